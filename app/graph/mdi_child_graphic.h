#pragma once
// TMDIChildGraphic: a graph window, the curves of one analysis task over a
// thin Qt layer on results::TGraphModel. It paints into an off-screen image
// (holding the simulation thread while it reads the buffers), answers the
// pan and zoom buttons on mouse-down, the zoom window, legend selection and
// the popup menu, and keeps its view in the plot window record of the run.
//
// For the cursor read-out, export and printing: PlottedSeries gives the
// curves per formula and run, Model the world/screen mapping, PaintOverlay
// paints after the curves, and Render draws with either palette.

#include <QImage>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include "app/graph/graph_painter.h"
#include "project/project_run.h"
#include "results/graph_model.h"

class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;

namespace nodra::project {
class TDesktop;
}

namespace nodra::app {

class TAddWatchDialog;
class TGraphPaintBox;

class TMDIChildGraphic : public QMdiSubWindow {
  Q_OBJECT

 public:
  TMDIChildGraphic(project::TDesktop& desktop, project::TPlotWindow& window, TAddWatchDialog& editor,
                   QWidget* parent = nullptr);
  ~TMDIChildGraphic() override;

  project::TPlotWindow& PlotWindow() const { return *window_; }
  project::TDesktop& Desktop() const { return desktop_; }
  results::TGraphModel& Model() { return model_; }

  // A formula over one run as it is plotted.
  struct TPlotted {
    size_t Formula = 0;
    int Run = 0;  // index in the run list (0: the most recent run)
    const engine::TDataBuffer* Buffer = nullptr;
    const results::TSeries* Series = nullptr;
  };
  // Valid until the next redraw.
  const std::vector<TPlotted>& PlottedSeries() const { return plotted_; }
  // Painted after the curves, on screen and in print (cursors).
  std::function<void(QPainter&, const results::TGraphModel&, bool print)> PaintOverlay;
  // The whole graph at the window's plot size with either palette.
  void Render(QPainter& painter, bool print);
  // The same at another size (printing, the clipboard); the window's view is kept.
  void RenderAt(QPainter& painter, const QSize& size, bool print);
  const QImage& Image() const { return image_; }

  // Reads the buffers again and repaints. full: formulas or results changed
  // (everything evaluated again); otherwise only new points are read.
  void Redraw(bool full = false);
  // Fit, view commands and history (as the buttons do).
  void ZoomAll();
  void ZoomPrevious();
  void ZoomWindowMode(bool on);
  bool ZoomWindowPending() const { return zoomWindow_; }
  // Points drawn per run at the last redraw (the display refresh compares).
  int32_t PointsDrawn() const { return pointsDrawn_; }
  bool AllComplete() const { return allComplete_; }
  void SetDivisionWidths(int x, int y);
  // The run list (shown only for repeated tasks).
  QComboBox* RunList() const { return runs_; }
  // The legend: select formula i (-1: none).
  void SelectFormula(int i);

  // Popup commands.
  void AddFormula();
  void DeleteFormula();
  void EditFormula();
  QMenu* Popup() const { return popup_; }
  QAction* PopupAction(int message) const;

  // Set by the owner.
  std::function<void()> FormulasChanged;  // the desktop's lists follow, other windows redraw
  std::function<void()> RepeatRequested;
  std::function<void()> ExtendRequested;
  std::function<void()> Activated;
  std::function<void(TMDIChildGraphic&)> Closed;
  std::function<bool(QDialog&)> Exec;  // runs the formula editor
  std::function<void(const QString&)> StatusText;

  // Paint box events (the widget forwards them).
  void PlotMousePress(QMouseEvent* event);
  void PlotMouseMove(QMouseEvent* event);
  void PlotMouseRelease(QMouseEvent* event);
  void PlotDoubleClick(QMouseEvent* event);
  void PlotResized();
  TGraphPaintBox* PaintBox() const { return box_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildPanel(QWidget* panel);
  void BuildPopup();
  void PrepareRunList(const std::vector<const engine::TDataBuffer*>& runs);
  void Compose();
  void Collect(bool full);
  void FitView();
  const engine::TWatchList* Watches() const;
  bool AcKind() const;
  TGraphLegend Legend() const;

  project::TDesktop& desktop_;
  project::TPlotWindow* window_;
  TAddWatchDialog& editor_;
  results::TGraphModel model_;
  results::TSeriesCache cache_;
  std::vector<TPlotted> plotted_;
  std::vector<bool> failed_;
  QImage image_;
  TGraphPaintBox* box_;
  QComboBox* runs_;
  QLabel* secParameter_;
  QMenu* popup_;
  std::vector<std::pair<int, QAction*>> actions_;
  QPushButton* zoomWindowButton_ = nullptr;
  bool zoomWindow_ = false;
  std::optional<QPoint> corner_;
  QPoint dragEnd_;
  int32_t pointsDrawn_ = 0;
  bool allComplete_ = false;
  bool fitted_ = false;
  size_t runCount_ = 0;
};

}  // namespace nodra::app
