/*
 * Shows a TDrawing in a scroll area. The drawing is painted into an off-screen image through
 * canvas_, and paintEvent copies the changed parts to the viewport. view_ holds the centre (XPos,
 * YPos) and the world units per pixel (XDiv, YDiv); WorldX, WorldY and ScreenX, ScreenY convert
 * with it. Zooms, pans by step and fits go through PushView, which records history, sets the
 * scroll bars and redraws. Scrolling and middle-button dragging change view_ directly. Mouse and
 * key input goes to the zoom-window mode first, then to middle-button panning or to the
 * TGraphEditorCore built for the current session. Before each forwarded event, Editing copies the
 * grid and snap settings into that session.
 */
#include "app/schematic/schematic_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/schematic/schematic_cursors.h"
#include "app/settings/program_settings.h"
#include "schematic/drawing.h"
#include "schematic/geometry.h"
#include "schematic/graph_editor_core.h"

namespace nodra::app {

namespace {

using schematic::RoundNearest;

// Zooming stops here so that pixel conversions stay meaningful.
constexpr Extended kMinDiv = 1e-6L, kMaxDiv = 1e6L;
// Drawings without elements are shown as this box.
constexpr Extended kEmptyHalfSize = 10;
constexpr int kOriginColor = 7;   // silver
constexpr int kMinGridPixels = 4;  // closer grid dots are not drawn

// !(div > 0) also catches NaN and gives 0.1. Other values are clamped, so 1e-9 becomes 1e-6.
Extended Sane(Extended div) {
  if (!(div > 0)) return 0.1L;
  return std::clamp(div, kMinDiv, kMaxDiv);
}

}  // namespace

// Grid, step, colour and snap settings are always copied. The display switches (pins, names,
// values, markers) are copied only with withSwitches; otherwise the target keeps its own.
void ApplyProgramSettings(TSchematicSettings& target, const TProgramSettings& source, bool withSwitches) {
  target.GridVisible = source.GridVisible;
  target.GridActive = source.GridActive;
  target.GridDiv = source.GridDiv;
  target.GridColor = source.GridColor;
  target.ViewMoveCoeff = source.ViewMoveCoeff;
  target.ViewZoomCoeff = source.ViewZoomCoeff;
  schematic::TViewSwitches& s = target.Switches;
  s.ElementSelColor = source.ElementSelColor;
  s.BackgroundColor = source.BackgroundColor;
  s.ViewAutoRefresh = source.ViewAutoRefresh;
  target.Ortho = source.Ortho;
  target.PinSnap = source.PinSnap;
  target.PinSnapRadius = source.PinSnapRadius;
  target.ElementSelRadius = source.ElementSelRadius;
  if (!withSwitches) return;
  s.PinsVisible = source.PinsVisible;
  s.ElementNamesVisible = source.ElementNamesVisible;
  s.ModelNamesVisible = source.ModelNamesVisible;
  s.ElementValuesVisible = source.ElementValuesVisible;
  s.VMarkersVisible = source.VMarkersVisible;
  s.IMarkersVisible = source.IMarkersVisible;
}

TSchematicView::TSchematicView(const TSchematicSettings& settings, QWidget* parent)
    : QAbstractScrollArea(parent), settings_(settings), canvas_(image_) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // paintEvent fills every rectangle it is given from the image, so Qt does not need to clear it
  // first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setMinimumWidth(120);
  // Moves without a button pressed also arrive, so the core can track the cursor and its bands.
  viewport()->setMouseTracking(true);
  // Every primitive marks only its own pixels for repainting.
  canvas_.Touched = [this](const QRect& r) { viewport()->update(r); };
  // The history starts with the initial view.
  history_.push_front(view_);
  ResizeImage();
}

TSchematicView::~TSchematicView() {
  // The painter is ended before the image it draws on is destroyed.
  canvas_.Flush();
  // A window closed with zoom-to-window armed gives its count back (no menu refresh while it dies).
  if (zoomArmed_ && session_ && session_->Busy > 0) --session_->Busy;
  // The core is destroyed before the view leaves the drawing.
  core_.reset();
  LeaveDrawing();
}

// ---- editing ---------------------------------------------------------------

namespace {

schematic::TKeys KeysOf(Qt::KeyboardModifiers m) {
  return schematic::TKeys{(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0, (m & Qt::AltModifier) != 0};
}

}  // namespace

void TSchematicView::SetSession(schematic::TEditSession* session) {
  // Nothing happens for the same session that already has a core, or for null replaced by null.
  // The same non-null session without a core gets one.
  if (session == session_ && (core_ || !session)) return;
  // Disarming happens while session_ still points to the old session, so the Busy count that is
  // returned is the old session's.
  SetZoomArmed(false);  // the old session's count goes back with it
  core_.reset();
  session_ = session;
  if (!session_) {
    viewport()->unsetCursor();
    return;
  }
  core_ = std::make_unique<schematic::TGraphEditorCore>(*session_, *this);
  core_->CursorChanged = [this](schematic::TCursorKind kind) { ShowCursor(kind); };
  ShowCursor(session_->IdleCursor());
}

void TSchematicView::ShowCursor(schematic::TCursorKind kind) {
  shownCursor_ = kind;
  viewport()->setCursor(SchematicCursor(kind));
}

// Returns false without a core or a drawing. Otherwise it copies the window's current settings
// into the session and the drawing's grid step, so a changed setting applies from the next event.
bool TSchematicView::Editing() {
  if (!core_ || !drawing_) return false;
  schematic::TEditorSettings& e = session_->Settings;
  e.GridActive = settings_.GridActive;
  e.GridDiv = settings_.GridDiv;
  e.Ortho = settings_.Ortho;
  e.PinSnap = settings_.PinSnap;
  e.PinSnapRadius = settings_.PinSnapRadius;
  e.ElementSelRadius = settings_.ElementSelRadius;
  drawing_->GridDiv = settings_.GridDiv;
  return true;
}

// Returns false after it cancels an armed zoom, and true when there is nothing to edit. Otherwise
// the core's answer is returned.
bool TSchematicView::RightButton() {
  if (zoomArmed_) {
    ArmZoomWindow(false);
    return false;
  }
  return !Editing() || core_->RightButton();
}

void TSchematicView::LeaveDrawing() {
  if (!drawing_) return;
  // Removes every entry for this view from the drawing's editor list.
  std::erase(drawing_->Editors, static_cast<schematic::IEditorView*>(this));
  // Texts measure themselves in their editor: hand them to a window that stays.
  drawing_->SetEditorAll(drawing_->Editors.empty() ? nullptr : drawing_->Editors.front());
  drawing_ = nullptr;
}

void TSchematicView::SetDrawing(schematic::TDrawing* drawing) {
  // Setting the same non-null drawing again does nothing. Setting null ends the edit session
  // first.
  if (drawing == drawing_ && drawing) return;
  if (!drawing) SetSession(nullptr);
  LeaveDrawing();
  drawing_ = drawing;
  // The view is added only when it is not already listed, so the list has no duplicates.
  if (drawing_ && std::find(drawing_->Editors.begin(), drawing_->Editors.end(), this) == drawing_->Editors.end())
    drawing_->Editors.push_back(this);
  if (drawing_) drawing_->SetEditorAll(this);
  UpdateScrollBars();
  ClearAndRedraw();
}

// The window's horizontal middle shows XPos. With a width of 200, XPos 0 and XDiv 0.1, pixel 0 is
// -10 and pixel 200 is +10.
Extended TSchematicView::WorldX(int sx) const { return view_.XPos - Width() / 2.0L * view_.XDiv + sx * view_.XDiv; }

// Screen y runs down and world y runs up. With a height of 100, YPos 0 and YDiv 0.1, pixel 0 is 5
// and pixel 100 is -5.
Extended TSchematicView::WorldY(int sy) const { return Height() / 2.0L * view_.YDiv + view_.YPos - sy * view_.YDiv; }

void TSchematicView::SetInitialView(const TViewState& view) {
  view_ = view;
  view_.XDiv = Sane(view_.XDiv);
  view_.YDiv = Sane(view_.YDiv);
  // A new initial view replaces the whole history, so PreviousView cannot return to an earlier
  // drawing's views.
  history_.clear();
  history_.push_front(view_);
  UpdateScrollBars();
  ClearAndRedraw();
}

void TSchematicView::PushView(const TViewState& view) {
  // A zoom rectangle being drawn keeps its world anchor when the view pans under it.
  const Extended anchorX = WorldX(zoomAnchor_.x()), anchorY = WorldY(zoomAnchor_.y());
  view_ = view;
  if (zoomShown_) zoomAnchor_ = QPoint(ScreenX(anchorX), ScreenY(anchorY));
  history_.push_front(view_);
  while (history_.size() > static_cast<size_t>(kHistoryLimit)) history_.pop_back();
  UpdateScrollBars();
  ClearAndRedraw();
  emit ViewChanged();
}

void TSchematicView::PanLeft() {
  TViewState v = view_;
  // Moves by ViewMoveCoeff percent of the window width. With a width of 400, XDiv 0.05 and a
  // coefficient of 25, that is 400 * 0.05 * 25 / 100 = 5 world units.
  v.XPos -= Width() * v.XDiv * settings_.ViewMoveCoeff / 100;
  PushView(v);
}

void TSchematicView::PanRight() {
  TViewState v = view_;
  v.XPos += Width() * v.XDiv * settings_.ViewMoveCoeff / 100;
  PushView(v);
}

void TSchematicView::PanUp() {
  TViewState v = view_;
  // Up increases YPos because world y grows upward.
  v.YPos += Height() * v.YDiv * settings_.ViewMoveCoeff / 100;
  PushView(v);
}

void TSchematicView::PanDown() {
  TViewState v = view_;
  v.YPos -= Height() * v.YDiv * settings_.ViewMoveCoeff / 100;
  PushView(v);
}

void TSchematicView::Zoom(Extended factor) {
  // Zooming cancels an armed zoom window.
  ArmZoomWindow(false);
  TViewState v = view_;
  v.XDiv = Sane(v.XDiv * factor);
  v.YDiv = Sane(v.YDiv * factor);
  PushView(v);
}

// With a coefficient of 25, zooming in multiplies the units per pixel by 0.8 and zooming out by
// 1.25, so one step of each undoes the other unless Sane clamps.
void TSchematicView::ZoomIn() { Zoom(1 / (1 + settings_.ViewZoomCoeff / 100.0L)); }

void TSchematicView::ZoomOut() { Zoom(1 + settings_.ViewZoomCoeff / 100.0L); }

void TSchematicView::ZoomToFit() {
  ArmZoomWindow(false);
  schematic::TRect box = schematic::TRect::Of(-kEmptyHalfSize, -kEmptyHalfSize, kEmptyHalfSize, kEmptyHalfSize);
  if (drawing_) {
    drawing_->RecomputeBounds();
    if (!drawing_->Bounds.IsEmpty()) box = drawing_->Bounds;
  }
  TViewState v = view_;
  v.XPos = box.CentreX();
  v.YPos = box.CentreY();
  // Adds a tenth as margin. A box 40 units wide in a window 400 pixels wide gives 0.1 * 1.1 = 0.11
  // units per pixel.
  const Extended xd = (box.X2 - box.X1) / std::max(1, Width()) * 1.1L;
  const Extended yd = (box.Y2 - box.Y1) / std::max(1, Height()) * 1.1L;
  // A drawing of one point keeps the current scale.
  const Extended div = std::max(xd, yd);
  // The larger value fits both axes, and both axes get the same scale.
  v.XDiv = v.YDiv = div > 0 ? Sane(div) : view_.XDiv;
  PushView(v);
}

void TSchematicView::PreviousView() {
  // The current view is kept when it is the only entry.
  if (history_.size() < 2) return;
  // The current view is discarded, not kept for a step forward.
  history_.pop_front();
  view_ = history_.front();
  UpdateScrollBars();
  ClearAndRedraw();
  emit ViewChanged();
}

void TSchematicView::ClearAndRedraw() {
  // The colour is remembered so that paintEvent can notice when the setting changes.
  background_ = settings_.Switches.BackgroundColor;
  canvas_.BackgroundIndex = background_;
  canvas_.Fill(background_);
  // The whole window: world left, bottom, right and top of its edges.
  DrawGrid(WorldX(0), WorldY(Height()), WorldX(Width()), WorldY(0), true);
  if (drawing_) drawing_->Paint(*this);
  if (core_) core_->Repainted();
  // The fill erased the XOR rectangle while zoomShown_ still says it is shown. It is drawn again
  // so that the next XOR draw removes it instead of adding a second one.
  if (zoomShown_) DrawZoomRect();
  viewport()->update();
}

// A partial grid repair draws the origin mark only when the origin lies near the repaired area.
void TSchematicView::RedrawGrid(long double x1, long double y1, long double x2, long double y2) {
  DrawGrid(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), false);
}

void TSchematicView::DrawGrid(Extended left, Extended bottom, Extended right, Extended top, bool wholeSurface) {
  if (!settings_.GridVisible || image_.isNull()) return;
  Extended step = settings_.GridDiv;
  // A step of 0 becomes 1, and a negative step becomes positive.
  if (step == 0) step = 1;
  step = std::fabs(step);
  const Extended xdiv = view_.XDiv == 0 ? 0.1L : view_.XDiv;
  const Extended ydiv = view_.YDiv == 0 ? 0.1L : view_.YDiv;
  // For example, a step of 1 with XDiv 0.5 gives 2 pixels between dots, which is under the limit,
  // so no grid is drawn.
  if (step / xdiv < kMinGridPixels || step / ydiv < kMinGridPixels) return;
  // Only the visible part: a repaired area may reach beyond the window.
  left = std::max(left, WorldX(-1));
  right = std::min(right, WorldX(Width() + 1));
  bottom = std::max(bottom, WorldY(Height() + 1));
  top = std::min(top, WorldY(-1));
  canvas_.SetPen(schematic::TPen{settings_.GridColor, 0, 1, schematic::TPenMode::Copy});
  // Far from the origin a step no longer changes the coordinate: no grid there.
  if (std::fabs(left / step) > 1e15L || std::fabs(top / step) > 1e15L) return;
  // Crossings by index, so that rounding cannot run a row on forever.
  const Extended firstX = RoundNearest(left / step + 0.49L), firstY = RoundNearest(top / step - 0.49L);
  // With firstX 3, right 9.5 and step 1, floor(6.5) is 6, giving seven columns, 3 through 9. The
  // 1e-9 keeps a dot that lies exactly on the edge.
  const long columns = std::lround(static_cast<double>(std::floor((right / step - firstX) + 1e-9L))) + 1;
  // With firstY 7, bottom 1.2 and step 1, floor(5.8) is 5, giving six rows, 7 down to 2.
  const long rows = std::lround(static_cast<double>(std::floor((firstY - bottom / step) + 1e-9L))) + 1;
  // Each dot is drawn as a single pixel, which reports its own 1 x 1 rectangle.
  for (long r = 0; r < rows; ++r)
    for (long c = 0; c < columns; ++c) canvas_.Pixel(ScreenX((firstX + c) * step), ScreenY((firstY - r) * step));
  const int ox = ScreenX(0), oy = ScreenY(0);
  // A repaired area holding the origin gets its mark back too.
  if (!wholeSurface && !(ScreenX(left) - 4 <= ox && ox <= ScreenX(right) + 4 && ScreenY(top) - 4 <= oy &&
                         oy <= ScreenY(bottom) + 4))
    return;
  canvas_.SetPen(schematic::TPen{kOriginColor, 0, 1, schematic::TPenMode::Copy});
  // Two diagonals through the origin draw its X mark.
  canvas_.Line(ox - 3, oy - 3, ox + 4, oy + 4);
  canvas_.Line(ox - 3, oy + 3, ox + 4, oy - 4);
}

QImage TSchematicView::Image() {
  // The image is returned by value, after painting has ended.
  canvas_.Flush();
  return image_;
}

void TSchematicView::ResizeImage() {
  canvas_.Flush();
  // The image is at least 1 x 1, even for an empty viewport.
  const QSize size = viewport()->size().expandedTo(QSize(1, 1));
  // The image is created again only when its size changes. A new image's pixels are set by the
  // ClearAndRedraw that follows a resize.
  if (image_.size() != size) image_ = QImage(size, QImage::Format_RGB32);
}

void TSchematicView::paintEvent(QPaintEvent* event) {
  // The configured background changed since the last clear: take it now.
  if (settings_.Switches.BackgroundColor != background_) ClearAndRedraw();
  canvas_.Flush();
  QPainter p(viewport());
  // Only the rectangle that needs painting is copied from the image.
  p.drawImage(event->rect(), image_, event->rect());
}

void TSchematicView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  ResizeImage();
  UpdateScrollBars();
  ClearAndRedraw();
}

void TSchematicView::UpdateScrollBars() {
  // Bar values are pixels of world position: the range covers the drawing
  // with half a window on each side, and the current centre.
  schematic::TRect box = schematic::TRect::Of(-kEmptyHalfSize, -kEmptyHalfSize, kEmptyHalfSize, kEmptyHalfSize);
  if (drawing_) {
    drawing_->RecomputeBounds();
    if (!drawing_->Bounds.IsEmpty()) box = drawing_->Bounds;
  }
  const auto px = [](Extended v) {
    // Values are limited to plus or minus 1e9 so they fit in an int.
    return static_cast<int>(std::clamp<Extended>(RoundNearest(v), -1e9L, 1e9L));
  };
  const int w = Width(), h = Height();
  // Setting the range and value below may call scrollContentsBy. syncingBars_ makes that call
  // leave the view alone.
  syncingBars_ = true;
  QScrollBar* hb = horizontalScrollBar();
  // The bar value is the centre in pixels. For example, XPos 5 and XDiv 0.01 give 500.
  const int hv = px(view_.XPos / view_.XDiv);
  // The range always includes the current centre, so setting the value never clamps the centre,
  // even when it lies outside the drawing.
  hb->setRange(std::min(px(box.X1 / view_.XDiv) - w / 2, hv), std::max(px(box.X2 / view_.XDiv) + w / 2, hv));
  hb->setPageStep(std::max(1, w));
  hb->setSingleStep(std::max(1, w / 20));
  hb->setValue(hv);
  QScrollBar* vb = verticalScrollBar();
  // The value is negated because the bar grows downward while world y grows upward.
  const int vv = px(-view_.YPos / view_.YDiv);
  vb->setRange(std::min(px(-box.Y2 / view_.YDiv) - h / 2, vv), std::max(px(-box.Y1 / view_.YDiv) + h / 2, vv));
  vb->setPageStep(std::max(1, h));
  vb->setSingleStep(std::max(1, h / 20));
  vb->setValue(vv);
  syncingBars_ = false;
}

void TSchematicView::scrollContentsBy(int dx, int dy) {
  if (syncingBars_) return;
  // Scrolling moves the view by whole pixels; the bars' steps are not views of the history.
  view_.XPos -= dx * view_.XDiv;
  // Moving the bar 10 steps right gives dx = -10 and raises XPos by 10 * XDiv, which matches the
  // value of XPos / XDiv set in UpdateScrollBars.
  view_.YPos += dy * view_.YDiv;
  // The current history entry is overwritten instead of a new one being pushed.
  if (!history_.empty()) history_.front() = view_;
  ClearAndRedraw();
  emit ViewChanged();
}

void TSchematicView::wheelEvent(QWheelEvent* event) {
  // Ctrl with the wheel zooms by one step in the wheel's direction. Without Ctrl the wheel scrolls
  // through the bars.
  if (event->modifiers() & Qt::ControlModifier) {
    const int delta = event->angleDelta().y();
    if (delta > 0) ZoomIn();
    if (delta < 0) ZoomOut();
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

void TSchematicView::SetZoomArmed(bool armed) {
  // Setting the same state again changes no count.
  if (armed == zoomArmed_) return;
  zoomArmed_ = armed;
  // An armed zoom is an operation in progress: delete, undo and redo wait for it.
  if (!session_) return;
  if (armed)
    ++session_->Busy;
  else if (session_->Busy > 0)
    --session_->Busy;
  // StateChanged lets the menus follow the new Busy count.
  if (session_->StateChanged) session_->StateChanged();
}

void TSchematicView::ArmZoomWindow(bool armed) {
  // Disarming when not armed does nothing and does not emit ZoomWindowDone.
  if (!armed && !zoomArmed_) return;
  // Any rectangle being drawn is erased first.
  CancelZoomRect();
  SetZoomArmed(armed);
  // After disarming, the arrow is shown until the next mouse move puts back the editor's cursor.
  ShowCursor(armed ? schematic::TCursorKind::Zoom : schematic::TCursorKind::Arrow);
  if (!armed) emit ZoomWindowDone();
}

void TSchematicView::DrawZoomRect() {
  // The XOR pen means drawing the same rectangle twice erases it.
  canvas_.SetPen(schematic::TPen{15, 0, 1, schematic::TPenMode::Xor});
  // -1 draws the outline without a fill.
  canvas_.Rectangle(zoomAnchor_.x(), zoomAnchor_.y(), zoomCorner_.x(), zoomCorner_.y(), -1);
}

void TSchematicView::CancelZoomRect() {
  // Drawing the shown rectangle once more erases it.
  if (!zoomShown_) return;
  DrawZoomRect();
  zoomShown_ = false;
}

QPoint TSchematicView::Constrained(const QPoint& at) const {
  // The rectangle keeps the window's proportions, led by the axis dragged further.
  const int w = std::max(1, Width()), h = std::max(1, Height());
  int dx = at.x() - zoomAnchor_.x(), dy = at.y() - zoomAnchor_.y();
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  // Compares |dy| / h with |dx| / w by cross-multiplying in long long. In a 400 x 200 window, a
  // drag of (100, 80) gives 32000 >= 20000, so dy leads and dx becomes 80 * 400 / 200 = 160.
  if (std::abs(dy) * static_cast<long long>(w) >= std::abs(dx) * static_cast<long long>(h))
    dx = sign(dx) * static_cast<int>(std::lround(std::abs(dy) * static_cast<double>(w) / h));
  else
    dy = sign(dy) * static_cast<int>(std::lround(std::abs(dx) * static_cast<double>(h) / w));
  return zoomAnchor_ + QPoint(dx, dy);
}

void TSchematicView::ZoomWindowAt(const QPoint& at) {
  if (zoomShown_) {
    CancelZoomRect();
    // A rectangle without width or height leaves the mode armed.
    if (zoomCorner_.x() == zoomAnchor_.x() || zoomCorner_.y() == zoomAnchor_.y()) return;
    const Extended x1 = WorldX(zoomAnchor_.x()), x2 = WorldX(zoomCorner_.x());
    const Extended y1 = WorldY(zoomAnchor_.y()), y2 = WorldY(zoomCorner_.y());
    TViewState v;
    v.XPos = (x1 + x2) / 2;
    v.YPos = (y1 + y2) / 2;
    // Only the width sets the scale; Constrained already gave the rectangle the window's
    // proportions.
    v.XDiv = v.YDiv = Sane(std::fabs(x2 - x1) / std::max(1, Width()));
    // The zoom is disarmed before PushView, so the Busy count has dropped before ViewChanged is
    // emitted.
    SetZoomArmed(false);
    ShowCursor(schematic::TCursorKind::Arrow);
    PushView(v);
    emit ZoomWindowDone();
    return;
  }
  // The first click sets the anchor, and the corner starts on the same point.
  zoomAnchor_ = zoomCorner_ = at;
  zoomShown_ = true;
}

void TSchematicView::keyPressEvent(QKeyEvent* event) {
  // Escape cancels an armed zoom before the editor sees the key.
  if (event->key() == Qt::Key_Escape && zoomArmed_) {
    ArmZoomWindow(false);
    event->accept();
    return;
  }
  if (Editing()) {
    switch (event->key()) {
      case Qt::Key_Escape: session_->Cancel(); event->accept(); return;
      case Qt::Key_Delete: session_->DeleteSelection(); event->accept(); return;
      // Pressing Shift is passed to the core together with the current modifiers.
      case Qt::Key_Shift: core_->ShiftChanged(true, KeysOf(event->modifiers())); event->accept(); return;
      default: break;
    }
  }
  // Arrow keys pan by the configured step, as the bar's buttons do.
  switch (event->key()) {
    // Arrow keys pan whether or not the view is editing.
    case Qt::Key_Left: PanLeft(); break;
    case Qt::Key_Right: PanRight(); break;
    case Qt::Key_Up: PanUp(); break;
    case Qt::Key_Down: PanDown(); break;
    // Other keys go to the scroll area.
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  event->accept();
}

void TSchematicView::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Shift && Editing()) {
    core_->ShiftChanged(false, KeysOf(event->modifiers()));
    event->accept();
    return;
  }
  QAbstractScrollArea::keyReleaseEvent(event);
}

void TSchematicView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click is ignored while the zoom window is armed.
  if (event->button() == Qt::LeftButton && !zoomArmed_ && Editing()) {
    core_->DoubleClick();
    event->accept();
    return;
  }
  QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void TSchematicView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && zoomArmed_) {
    // While armed, a left click starts or finishes the zoom rectangle and is not passed to the
    // editor.
    ZoomWindowAt(event->position().toPoint());
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton && Editing()) {
    // The click gives the view the focus, so later keys reach the view.
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    core_->MouseDown(at.x(), at.y(), KeysOf(event->modifiers()));
    event->accept();
    return;
  }
  if (event->button() == Qt::MiddleButton) {
    // Middle-button panning works with or without an edit session.
    panning_ = true;
    panFrom_ = event->position().toPoint();
    viewport()->setCursor(Qt::ClosedHandCursor);
    event->accept();
    return;
  }
  QAbstractScrollArea::mousePressEvent(event);
}

void TSchematicView::mouseMoveEvent(QMouseEvent* event) {
  // While a rectangle is shown, the old one is erased and the new one drawn; the editor receives
  // no moves.
  if (zoomShown_) {
    DrawZoomRect();
    zoomCorner_ = Constrained(event->position().toPoint());
    DrawZoomRect();
    return;
  }
  if (panning_) {
    const QPoint at = event->position().toPoint();
    const QPoint d = at - panFrom_;
    panFrom_ = at;
    // No movement means no redraw.
    if (d.isNull()) return;
    // Dragging right moves the view left, so the drawing follows the hand.
    view_.XPos -= d.x() * view_.XDiv;
    view_.YPos += d.y() * view_.YDiv;
    // The view is changed directly during the drag and enters the history only on release.
    UpdateScrollBars();
    ClearAndRedraw();
    emit ViewChanged();
    return;
  }
  if (!zoomArmed_ && Editing()) {
    const QPoint at = event->position().toPoint();
    core_->MouseMove(at.x(), at.y(), KeysOf(event->modifiers()));
    // The window may show a cursor of its own (zoom ended) that the editor does not know of.
    if (shownCursor_ != core_->Cursor) ShowCursor(core_->Cursor);
    event->accept();
    return;
  }
  QAbstractScrollArea::mouseMoveEvent(event);
}

void TSchematicView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && zoomShown_) {
    // A release near the anchor waits for a second click; a drag zooms at once.
    const QPoint d = event->position().toPoint() - zoomAnchor_;
    // For example, a release at the anchor plus (3, 2) leaves the rectangle waiting for a second
    // click.
    if (std::abs(d.x()) > 5 || std::abs(d.y()) > 5) ZoomWindowAt(event->position().toPoint());
    return;
  }
  if (event->button() == Qt::MiddleButton && panning_) {
    panning_ = false;
    // Back to what the editor showed before the pan.
    if (core_)
      ShowCursor(zoomArmed_ ? schematic::TCursorKind::Zoom : core_->Cursor);
    else
      viewport()->unsetCursor();
    // The view the drag ended at is one step of the history.
    PushView(view_);
    return;
  }
  if (event->button() == Qt::LeftButton && !zoomArmed_ && Editing()) {
    const QPoint at = event->position().toPoint();
    // The release goes to the core only when no zoom is armed.
    core_->MouseUp(at.x(), at.y(), KeysOf(event->modifiers()));
    event->accept();
    return;
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

}  // namespace nodra::app
