/*
 * Keeps the two measuring cursors of one graph window and moves them when the coordinates bar, the
 * arrow keys or a left click in the plot ask for it. The constructor copies the cursor positions
 * from the window's settings record, and every move writes them back through Store, so the record
 * and cursors_ agree after each AfterMove. Moves that need curve data run inside WithCurve, which
 * holds the project run, builds the selected curve and then wakes the run. The dotted lines are
 * drawn through the window's PaintOverlay hook, which also notices a new legend selection and
 * queues a snap onto that curve.
 */
#include "app/graph/graph_cursors.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/graph/coordinates_bar.h"
#include "app/graph/graph_painter.h"
#include "app/graph/mdi_child_graphic.h"
#include "project/desktop.h"
#include "results/graph_model.h"

namespace nodra::app {

// The helper is a QObject child of the window, so it is destroyed with it, and Find locates it by
// the object name set here. Key presses are filtered on both the window and the plot box, but
// clicks count only from the plot box (see eventFilter).
TGraphCursors::TGraphCursors(TMDIChildGraphic& window, TCoordinates* bar) : QObject(&window), window_(window), bar_(bar) {
  setObjectName(QStringLiteral("GraphCursors"));
  const project::TGraphWindowSettings& s = window.PlotWindow().Settings;
  cursors_.X1 = s.CursorX1;
  cursors_.Y1 = s.CursorY1;
  cursors_.X2 = s.CursorX2;
  cursors_.Y2 = s.CursorY2;
  lastSelected_ = s.SelectedGraph;
  window.PaintOverlay = [this](QPainter& p, const results::TGraphModel& m, bool print) { Paint(p, m, print); };
  window.installEventFilter(this);
  // Keys reach the plot area first; it has the focus.
  if (auto* box = window.findChild<QWidget*>(QStringLiteral("PaintBox"))) box->installEventFilter(this);
}

TGraphCursors::~TGraphCursors() {
  // The window is going: the bar loses its target.
  if (bar_ && bar_->Target() == this) bar_->SetTarget(nullptr);
}

// A window never gets a second helper: when Find sees one it is returned, and the bar passed in
// this call is then ignored.
TGraphCursors& TGraphCursors::Of(TMDIChildGraphic& window, TCoordinates* bar) {
  if (TGraphCursors* c = Find(window)) return *c;
  return *new TGraphCursors(window, bar);
}

TGraphCursors* TGraphCursors::Find(TMDIChildGraphic& window) {
  return window.findChild<TGraphCursors*>(QStringLiteral("GraphCursors"), Qt::FindDirectChildrenOnly);
}

// The bar is held through a QPointer, which turns null when the bar is deleted; from then on the
// marks live in ownMarks_.
results::TMoveMarks& TGraphCursors::Marks() { return bar_ ? bar_->Model().Marks : ownMarks_; }

void TGraphCursors::SetCursorMode(bool on) {
  if (cursorMode_ == on) return;
  cursorMode_ = on;
  window_.Redraw();
}

int32_t TGraphCursors::FormulaCount() const {
  return static_cast<int32_t>(window_.PlotWindow().Settings.VarNames.size());
}

int32_t TGraphCursors::SelectedFormula() const { return window_.PlotWindow().Settings.SelectedGraph; }

void TGraphCursors::SelectFormula(int32_t index) {
  lastSelected_ = index;  // the caller moves the cursor itself
  window_.SelectFormula(index);
}

bool TGraphCursors::LogXAxis() const { return window_.PlotWindow().LogXAxis; }

// Example: with three formulas, a SelectedGraph of 3 or -1 gives null. The run comes from the run
// list only while that list is visible, and its index is clamped into the task's runs, so a stale
// index 5 with two runs picks run 1. DC and transient runs are read with the DC watches, and every
// other kind with the AC watches.
std::unique_ptr<results::TBufferCurve> TGraphCursors::SelectedCurve() const {
  const project::TGraphWindowSettings& s = window_.PlotWindow().Settings;
  const int32_t selected = s.SelectedGraph;
  const engine::TCircuit* circuit = window_.Desktop().Run.Circuit.get();
  if (selected < 0 || selected >= static_cast<int32_t>(s.VarNames.size()) || !circuit || !circuit->Buffers)
    return nullptr;
  const std::vector<const engine::TDataBuffer*> runs = results::TaskRuns(*circuit->Buffers, window_.PlotWindow().TaskId);
  if (runs.empty()) return nullptr;
  const QComboBox* list = window_.RunList();
  const int chosen = list && list->isVisible() ? std::clamp(list->currentIndex(), 0, int(runs.size()) - 1) : 0;
  const engine::TDataBuffer& run = *runs[static_cast<std::size_t>(chosen)];
  const bool dc = run.Kind == engine::kKindDC || run.Kind == engine::kKindTransient;
  return std::make_unique<results::TBufferCurve>(run, s.VarNames[static_cast<std::size_t>(selected)],
                                                 dc ? circuit->DCWatches : circuit->ACWatches);
}

// The curve lives only in the inner scope, so it is destroyed before Wake releases the buffers.
// When Hold fails, f never runs and callers keep their defaults: MoveCursor's outcome stays
// default-constructed and Search returns false.
bool TGraphCursors::WithCurve(const std::function<void(const results::ICurve*)>& f) {
  project::TProjectRun& run = window_.Desktop().Run;
  if (!run.Hold()) return false;  // the worker waits on the user: the buffers are not ours now
  {
    std::unique_ptr<results::TBufferCurve> curve = SelectedCurve();
    f(curve.get());
  }
  run.Wake();
  return true;
}

// xMin and xMax are the real X values at the plot's left and right edges. They are swapped when
// the left edge maps to the larger value, so MoveCursors always gets them in order.
void TGraphCursors::MoveCursor(Extended x1, Extended y1, Extended x2, Extended y2, results::TMoveMarks marks) {
  const results::TGraphModel& m = window_.Model();
  Extended xMin = m.ScreenToReal(0, 0).first, xMax = m.ScreenToReal(m.W, 0).first;
  if (xMin > xMax) std::swap(xMin, xMax);
  results::TMoveOutcome outcome;
  WithCurve([&](const results::ICurve* curve) {
    outcome = results::MoveCursors(cursors_, curve, SelectedFormula() >= 0, marks, x1, y1, x2, y2, xMin, xMax);
  });
  // The selection is cleared before AfterMove, so the Changed call in AfterMove sees no selected
  // formula.
  if (outcome.ClearSelection) SelectFormula(-1);
  if (outcome.Changed) AfterMove(true);
}

// Even when the run cannot be held and nothing snaps, the cursors are still stored, redrawn and
// reported.
void TGraphCursors::SnapCursor() {
  WithCurve([&](const results::ICurve* curve) { results::SnapToCurve(cursors_, curve); });
  AfterMove(true);
}

bool TGraphCursors::Search(results::TSearchMode mode) {
  bool found = false;
  WithCurve([&](const results::ICurve* curve) { found = results::FindExtremum(cursors_, curve, mode); });
  if (found) AfterMove(true);
  return found;
}

void TGraphCursors::Activate() {
  if (QMdiArea* area = window_.mdiArea()) area->setActiveSubWindow(&window_);
  window_.setFocus();
}

void TGraphCursors::Store() {
  project::TGraphWindowSettings& s = window_.PlotWindow().Settings;
  s.CursorX1 = cursors_.X1;
  s.CursorY1 = cursors_.Y1;
  s.CursorX2 = cursors_.X2;
  s.CursorY2 = cursors_.Y2;
}

// The view moves only when cursor 1 has a screen position outside the plot. A position beyond
// kCursorLimit gives no value, and then the view stays where it is. On a log X axis XPos is a
// decade, so X1 = 1000 gives XPos 3, and an X at or below zero is taken as 1.
void TGraphCursors::AfterMove(bool recentre) {
  Store();
  results::TGraphModel& m = window_.Model();
  project::TGraphWindowSettings& s = m.S();
  if (recentre) {
    // Cursor 1 off the plot: the view moves to it.
    const Extended x = LogXAxis() && cursors_.X1 <= 0 ? 1 : cursors_.X1;
    const std::optional<double> sx = m.ScreenX(x, results::TGraphModel::kCursorLimit);
    const std::optional<double> sy = m.ScreenY(cursors_.Y1, results::TGraphModel::kCursorLimit);
    bool moved = false;
    if (sx && (*sx < 0 || *sx > m.W)) {
      s.XPos = LogXAxis() ? std::log10(x) : x;
      moved = true;
    }
    if (sy && (*sy < 0 || *sy > m.H)) {
      s.YPos = cursors_.Y1;
      // YDiv is raised to at least 1e-4 of |YPos|. For example, YPos 5000 with YDiv 0.1 gives YDiv
      // 0.5, which is then passed through NormalizeDivs.
      if (s.YDiv < 1e-4L * std::fabs(s.YPos)) {
        s.YDiv = 1e-4L * std::fabs(s.YPos);
        m.NormalizeDivs();
      }
      moved = true;
    }
    if (moved) {
      s.IsOldWindow = true;
      m.Record();
    }
  }
  window_.Redraw();
  if (Changed) Changed();
}

// Without cursor mode, or while the run list has the focus, keys are not handled here and go on to
// their normal handling.
bool TGraphCursors::KeyPress(int key, bool ctrl) {
  if (!cursorMode_) return false;
  if (const QComboBox* list = window_.RunList(); list && list->hasFocus()) return false;
  const results::TGraphModel& m = window_.Model();
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      // A step is one pixel, or half a grid division with Ctrl, applied in screen space and then
      // converted back to a real value. Marks are set before the move so that MoveCursor and the
      // bar both see which coordinate the key changed.
      const double step = (ctrl ? m.XDivWidth / 2.0 : 1.0) * (key == Qt::Key_Left ? -1 : 1);
      const Extended x = LogXAxis() && cursors_.X1 <= 0 ? 1 : cursors_.X1;
      const std::optional<double> sx = m.ScreenX(x, results::TGraphModel::kCursorLimit);
      // When cursor 1 lies beyond the screen limit, the key is still consumed but nothing moves.
      if (!sx) return true;
      Marks() = {true, false};
      MoveCursor(m.ScreenToReal(*sx + step, 0).first, cursors_.Y1, cursors_.X2, cursors_.Y2, Marks());
      return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // Screen Y grows downward, so Up uses a negative pixel step.
      const double step = (ctrl ? m.YDivWidth / 2.0 : 1.0) * (key == Qt::Key_Up ? -1 : 1);
      const std::optional<double> sy = m.ScreenY(cursors_.Y1, results::TGraphModel::kCursorLimit);
      if (!sy) return true;
      Marks() = {false, true};
      MoveCursor(cursors_.X1, m.ScreenToReal(0, *sy + step).second, cursors_.X2, cursors_.Y2, Marks());
      return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // Enter and Space copy cursor 1 into cursor 2, the reference, and do not recentre the view.
      cursors_.X2 = cursors_.X1;
      cursors_.Y2 = cursors_.Y1;
      AfterMove(false);
      return true;
    default: return false;
  }
}

// Clicks below the plot area, in the legend strip, and clicks made while a zoom window is pending
// are left to the window. Cursor 2 keeps its place.
bool TGraphCursors::PlotClick(int x, int y) {
  const results::TGraphModel& m = window_.Model();
  if (!cursorMode_ || window_.ZoomWindowPending() || y > m.H) return false;
  const auto [rx, ry] = m.ScreenToReal(x, y);
  MoveCursor(rx, ry, cursors_.X2, cursors_.Y2, Marks());
  return true;
}

// A key press from either watched object is consumed exactly when KeyPress handles it. Mouse
// presses are only observed and never consumed, so the window's own click handling still runs.
bool TGraphCursors::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    return KeyPress(key->key(), key->modifiers().testFlag(Qt::ControlModifier));
  }
  if (event->type() == QEvent::MouseButtonPress && watched != &window_) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      const QPoint pos = mouse->position().toPoint();
      PlotClick(pos.x(), pos.y());
    }
  }
  return false;
}

// Paint runs inside the window's paint, so a selection change is acted on through zero-delay
// timers instead of moving the cursor mid-paint. SelectFormula updates lastSelected_ itself, so a
// selection made through this helper does not trigger a snap.
void TGraphCursors::Paint(QPainter& painter, const results::TGraphModel& m, bool print) {
  const int32_t selected = SelectedFormula();
  if (selected != lastSelected_) {
    // A new curve was picked in the legend: cursor 1 goes onto it, once the paint is over.
    lastSelected_ = selected;
    if (selected >= 0) QTimer::singleShot(0, this, [this] { SnapCursor(); });
    else if (Changed) QTimer::singleShot(0, this, [this] { if (Changed) Changed(); });
  }
  // Printed copies and windows outside cursor mode get no cursor lines, but the selection check
  // above runs for them anyway.
  if (print || !cursorMode_) return;
  // A non-positive X on a log axis is drawn at 1, the same as in AfterMove.
  const Extended x1 = LogXAxis() && cursors_.X1 <= 0 ? 1 : cursors_.X1;
  const Extended x2 = LogXAxis() && cursors_.X2 <= 0 ? 1 : cursors_.X2;
  const auto limit = results::TGraphModel::kCursorLimit;
  const std::optional<double> sx1 = m.ScreenX(x1, limit), sy1 = m.ScreenY(cursors_.Y1, limit);
  const std::optional<double> sx2 = m.ScreenX(x2, limit), sy2 = m.ScreenY(cursors_.Y2, limit);
  painter.save();
  painter.setClipRect(QRect(0, 0, m.W, m.H));
  // On the screen image the lines invert what lies under them, so they show
  // on every curve colour; a vector copy gets plain grey lines.
  const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
  QPen pen(raster ? QColor(Qt::white) : QColor(Qt::gray), 1, Qt::DotLine);
  painter.setPen(pen);
  // White under Difference inverts like an XOR pen but leaves the pixels
  // opaque, so grabs and copies of the image show the lines too.
  if (raster) painter.setCompositionMode(QPainter::CompositionMode_Difference);
  auto cross = [&](double x, double y) {
    painter.drawLine(QPointF(x, 0), QPointF(x, m.H));
    painter.drawLine(QPointF(0, y), QPointF(m.W, y));
  };
  // Each cross is drawn only when both of its coordinates are within the screen limit. Cursor 2
  // goes first, so cursor 1 is drawn over it.
  if (sx2 && sy2) {
    cross(*sx2, *sy2);
    cross(*sx2 + 1, *sy2 + 1);  // the reference cursor is drawn twice: heavier
  }
  if (sx1 && sy1) cross(*sx1, *sy1);
  painter.restore();
}

}  // namespace nodra::app
