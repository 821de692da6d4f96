#pragma once
// The graph window without its widget: the view over one plot window's
// settings record (divisions, centre, logarithmic X), the mapping between
// world and screen, fitting the view to the data, the view history, the
// scale labels and the curves of every formula as screen polylines. The
// widget only paints what this gives; tests and benchmarks drive it alone.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_buffer.h"
#include "engine/watch.h"
#include "ntl/extended.h"
#include "project/ini_file.h"
#include "project/project_run.h"

namespace nodra::results {

// One formula over one run, evaluated once per stored point. X is already
// log10 on a logarithmic axis; a point whose value failed, or whose X lies
// before the task's start, is a break (Valid false).
struct TSeries {
  int32_t ErrorCode = 0;  // the formula does not compile (then empty)
  std::vector<double> X, Y;
  std::vector<uint8_t> Valid;
  size_t Size() const { return X.size(); }
};

// Evaluates new points only: buffers grow by appending, so a series keeps
// what it has and reads the rest. A buffer that shrank is read again.
class TSeriesCache {
 public:
  TSeriesCache();
  ~TSeriesCache();
  // The series of formula over buffer with the watch list of its kind.
  const TSeries& Get(const std::string& formula, const engine::TDataBuffer& buffer,
                     const engine::TWatchList& watches, bool logX, Extended startX);
  void Clear();

 private:
  struct TEntry;
  std::vector<std::unique_ptr<TEntry>> entries_;
};

// A view as the history keeps it.
struct TView {
  Extended XPos = 0, YPos = 0, XDiv = 0, YDiv = 0;
  bool operator==(const TView&) const = default;
};

// Up to 100 views, the newest first.
class TViewHistory {
 public:
  static constexpr size_t kCapacity = 100;
  void Push(const TView& view);
  // Drops the newest and gives the one below it; nullopt with fewer than 2.
  std::optional<TView> Back();
  void Clear() { views_.clear(); }
  size_t Size() const { return views_.size(); }

 private:
  std::vector<TView> views_;
};

// A screen point of a curve (pixels, y downwards).
struct TScreenPoint {
  int32_t X = 0, Y = 0;
  bool operator==(const TScreenPoint&) const = default;
};
using TPolyline = std::vector<TScreenPoint>;

// A grid line and its label.
struct TScaleMark {
  int32_t Pixel = 0;
  Extended Value = 0;
  std::string Label;
};

class TGraphModel {
 public:
  static constexpr double kCurveLimit = 16500;
  static constexpr double kCursorLimit = 32767;

  explicit TGraphModel(project::TPlotWindow& window) : Window(&window) {}

  project::TPlotWindow* Window;  // the run side's record of this window (settings, task)
  project::TGraphWindowSettings& S() const { return Window->Settings; }

  // Division widths in pixels (program settings) and the plot area.
  int32_t XDivWidth = 50, YDivWidth = 30;
  int32_t W = 400, H = 240;
  TViewHistory History;

  bool LogX() const { return Window->LogXAxis; }
  int32_t XDivCount() const;
  int32_t YDivCount() const;
  // A new plot size: the division counts follow (scaled as the last fit left them).
  void Resize(int32_t w, int32_t h);
  // New division widths: the counts are derived again.
  void SetDivisionWidths(int32_t xWidth, int32_t yWidth);

  // Left X (log10 on a logarithmic axis) and top Y of the plot area.
  Extended XL() const;
  Extended YT() const;
  // World to screen; nullopt for an X that has no place on a logarithmic
  // axis and for the undefined value. limit: the clamp of the result.
  std::optional<double> ScreenX(Extended x, double limit = kCurveLimit) const;
  std::optional<double> ScreenY(Extended y, double limit = kCurveLimit) const;
  // Screen to world (10 raised to X on a logarithmic axis).
  std::pair<Extended, Extended> ScreenToReal(double x, double y) const;

  // The first m * 10^k >= 0.9 * div, m in 1, 2, 5, k from kFrom upwards; 0 becomes 1E-15 first.
  static Extended NormalizeDiv(Extended div, int kFrom);
  void NormalizeDivs();

  // Fits the view to the task's X range and to the values of the series
  // (the caller passes those to take: every formula that compiles, or the
  // selected one). Nothing but the counts changes with 4 points or fewer.
  void ZoomAll(int32_t pointCount, const std::vector<const TSeries*>& series);
  // The view commands; each sets IsOldWindow and records the new view.
  void ZoomIn(bool xAxis);
  void ZoomOut(bool xAxis);
  void Pan(int dx, int dy);  // in units of 2.3 divisions, y upwards
  // The rectangle between two screen corners; false when they coincide.
  bool ZoomWindow(double x1, double y1, double x2, double y2);
  // "Poprzedni widok": false with fewer than two views.
  bool ZoomPrevious();
  TView CurrentView() const;
  void Record() { History.Push(CurrentView()); }

  // Grid lines inside the plot with their labels.
  std::vector<TScaleMark> XScale() const;
  std::vector<TScaleMark> YScale() const;
  // Digits for the labels: the smallest n in 2..7 at which the last two
  // values differ when written with n digits, plus one (8 when never).
  static int LabelDigits(Extended a, Extended b);

  // The curve of a series as polylines in screen pixels, one per unbroken
  // stretch. Points falling into one pixel column are one vertical stroke
  // (entry, lowest, highest, exit), so the cost of painting is bounded by
  // the width, not by the number of points; segments crossing the left or
  // right edge are cut there.
  std::vector<TPolyline> Trace(const TSeries& series) const;
  // The same without the column collapse: one vertex per point (tests, reference).
  std::vector<TPolyline> TracePlain(const TSeries& series) const;

  // The window's section of the settings file, every key of its table.
  void WriteData(project::TIniFile& ini, const std::string& section) const;
  void ReadData(const project::TIniFile& ini, const std::string& section);

 private:
  std::vector<TPolyline> TraceImpl(const TSeries& series, bool collapse) const;
  void AfterViewCommand();
  // Ratio of the fitted division counts to the plain ones.
  double xRatio_ = 0, yRatio_ = 0;
};

// The buffer a window shows: the last buffer of its task, or the one of the
// chosen run when the run list holds two or more runs.
const engine::TDataBuffer* FindWindowBuffer(const engine::TDataBufferList& buffers, int32_t taskId,
                                            std::optional<int32_t> runIndex = std::nullopt);
// The runs of a task, the most recently created buffer first. The operating
// point is never a window's run, even when a stored window's task identifier
// is the one the operating point got.
std::vector<const engine::TDataBuffer*> TaskRuns(const engine::TDataBufferList& buffers, int32_t taskId);
// The run list's entries: each run's own repeat value with 8 digits.
std::vector<std::string> RunListEntries(const std::vector<const engine::TDataBuffer*>& runs);

}  // namespace nodra::results
