#pragma once
// The measuring cursors of one graph window: their state (kept in the
// window's record, so they are saved with it), the moves and searches the
// coordinates bar asks for, the arrow keys and clicks in the plot, and the
// dotted cursor lines painted over the curves while cursor mode is on.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "results/coordinates_model.h"
#include "results/plot_curve.h"

class QPainter;

namespace nodra::results {
class TGraphModel;
}

namespace nodra::app {

class TMDIChildGraphic;
class TCoordinates;

class TGraphCursors : public QObject, public results::ICursorTarget {
  Q_OBJECT

 public:
  // bar: the coordinates bar, whose marks the arrow keys set and moves read.
  TGraphCursors(TMDIChildGraphic& window, TCoordinates* bar);
  ~TGraphCursors() override;

  // The window's cursors helper, made on first use.
  static TGraphCursors& Of(TMDIChildGraphic& window, TCoordinates* bar);
  static TGraphCursors* Find(TMDIChildGraphic& window);

  TMDIChildGraphic& Window() const { return window_; }
  void SetCursorMode(bool on);
  bool CursorMode() const { return cursorMode_; }
  // Told after every change the bar shows (cursors, selection).
  std::function<void()> Changed;

  // results::ICursorTarget
  int32_t FormulaCount() const override;
  int32_t SelectedFormula() const override;
  void SelectFormula(int32_t index) override;
  const results::TPlotCursors& Cursors() const override { return cursors_; }
  bool LogXAxis() const override;
  void MoveCursor(Extended x1, Extended y1, Extended x2, Extended y2, results::TMoveMarks marks) override;
  void SnapCursor() override;
  bool Search(results::TSearchMode mode) override;
  void Activate() override;

  // Arrow keys, Enter/Space and a click in the plot; true when handled.
  bool KeyPress(int key, bool ctrl);
  bool PlotClick(int x, int y);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The selected formula over the chosen run; null when none is selected,
  // nothing is plotted yet, or the simulation thread cannot be held.
  std::unique_ptr<results::TBufferCurve> SelectedCurve() const;
  // Runs f over the selected curve with the simulation thread held; false
  // (f not run) when the worker cannot be held.
  bool WithCurve(const std::function<void(const results::ICurve*)>& f);
  results::TMoveMarks& Marks();
  void Paint(QPainter& painter, const results::TGraphModel& model, bool print);
  void Store();  // cursors into the window's record
  void AfterMove(bool recentre);

  TMDIChildGraphic& window_;
  QPointer<TCoordinates> bar_;
  results::TMoveMarks ownMarks_;  // when there is no bar
  results::TPlotCursors cursors_;
  bool cursorMode_ = false;
  int32_t lastSelected_ = -2;
};

}  // namespace nodra::app
