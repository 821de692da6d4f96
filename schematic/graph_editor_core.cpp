/*
 * Turns the mouse and key events of one editor window into edits of the session's drawing. Several
 * windows share one TEditSession: each joins Session.Windows when constructed and leaves when
 * destroyed. The session holds the shared state (busy count, line, wire and placement modes, wire
 * bands, undo), while positions for rubber-band feedback are kept per window. MouseDown picks a
 * path by mode (finishing or starting a line, placement, wire step, starting a wire, or select and
 * drag). MouseMove advances whichever path is active, and MouseUp finishes it. All feedback is
 * drawn in XOR, so drawing it a second time erases it.
 */
#include "schematic/graph_editor_core.h"

#include <cmath>
#include <cstdlib>
#include <functional>

#include "schematic/gr_line.h"
#include "schematic/gr_pin.h"
#include "schematic/graph_element.h"

namespace nodra::schematic {

using ntl::TProperty;

namespace {

constexpr Extended kFineStep = 0.05L;
constexpr Extended kTextStepDivisor = 2.5L;
constexpr int kLineClickPixels = 4;
constexpr int kWireClickPixels = 3;
constexpr int kDotted = 2;
constexpr int kXorWhite = 15;

// A step of zero or less leaves v unchanged. For example, 1.37 with step 0.5 gives
// RoundNearest(2.74) * 0.5 = 1.5.
Extended Snap(Extended v, Extended step) { return step > 0 ? RoundNearest(v / step) * step : v; }

bool Within(int ax, int ay, int bx, int by, int pixels) {
  return std::abs(ax - bx) <= pixels && std::abs(ay - by) <= pixels;
}

// Calls visit with every wire end and every pin of a live symbol, in element order.
void ForEachContact(TDrawing& drawing, const std::function<void(const TPoint&)>& visit) {
  for (TGraphElement* e : drawing.TopLevel()) e->ForEachTerminal(visit);
}

}  // namespace

TGraphEditorCore::TGraphEditorCore(TEditSession& session, IEditorView& view) : Session(session), View(view) {
  Session.Windows.push_back(this);
}

TGraphEditorCore::~TGraphEditorCore() { std::erase(Session.Windows, this); }

Extended TGraphEditorCore::WorldX(int sx) const {
  // The view centre XPos sits at the middle of the window. With XPos 10, width 200 and XDiv 0.1,
  // screen x 0 maps to 0 and x 100 maps to 10.
  return View.XPos() - View.Width() / 2.0L * View.XDiv() + sx * View.XDiv();
}

Extended TGraphEditorCore::WorldY(int sy) const {
  // Screen y grows downwards, so row 0 is the top edge, YPos plus half the height in world units.
  return View.Height() / 2.0L * View.YDiv() + View.YPos() - sy * View.YDiv();
}

// The pixel radius is converted with XDiv for both axes.
Extended TGraphEditorCore::SelectionRadius() const { return Session.Settings.ElementSelRadius * View.XDiv(); }

void TGraphEditorCore::SetCursor(TCursorKind kind) {
  if (kind == Cursor) return;
  Cursor = kind;
  if (CursorChanged) CursorChanged(kind);
}

bool TGraphEditorCore::SingleTextSelected() const {
  const auto& selection = Session.Drawing.Selection;
  if (selection.size() != 1) return false;
  TGraphElement* e = TDrawing::ElementOf(selection.front());
  return e && e->IsText();
}

// The offset from origin is what gets snapped, so a dragged element keeps any off-grid position it
// had. Ctrl+Alt forces the fine step, and a lone selected text moves by a grid of 2.5: with grid
// 1, that is a step of 0.4.
TPoint TGraphEditorCore::SnapRelative(TPoint target, TPoint origin, TKeys keys) const {
  const TEditorSettings& s = Session.Settings;
  Extended step = kFineStep;
  if (s.GridActive && !(keys.Ctrl && keys.Alt) && s.GridDiv > 0)
    step = SingleTextSelected() ? s.GridDiv / kTextStepDivisor : s.GridDiv;
  return TPoint{origin.X + Snap(target.X - origin.X, step), origin.Y + Snap(target.Y - origin.Y, step)};
}

// Unlike SnapRelative, neither Ctrl+Alt nor a selected text changes the step here.
TPoint TGraphEditorCore::SnapAbsolute(TPoint p) const {
  const TEditorSettings& s = Session.Settings;
  Extended step = s.GridActive && s.GridDiv > 0 ? s.GridDiv : kFineStep;
  return TPoint{Snap(p.X, step), Snap(p.Y, step)};
}

// ---- hover ---------------------------------------------------------------

void TGraphEditorCore::Hover(int sx, int sy, TKeys keys) {
  TEditSession& s = Session;
  const Extended x = WorldX(sx), y = WorldY(sy);
  TGraphElement* hit = s.Drawing.ElementAt(x, y, SelectionRadius());
  const Extended grid = s.Settings.GridDiv > 0 ? s.Settings.GridDiv : 1;
  // The anchor defaults to the nearest grid crossing, using 1 when no grid is set. Each contact
  // within PinSnapRadius pixels on both axes then replaces it.
  s.Wires.Anchor = TPoint{Snap(x, grid), Snap(y, grid)};
  // Shift without Ctrl counts as near even with no contact in reach.
  bool near = keys.Shift && !keys.Ctrl;
  const Extended rx = s.Settings.PinSnapRadius * View.XDiv(), ry = s.Settings.PinSnapRadius * View.YDiv();
  // The last contact in element order wins.
  ForEachContact(s.Drawing, [&](const TPoint& p) {
    if (std::fabs(p.X - x) <= rx && std::fabs(p.Y - y) <= ry) {
      s.Wires.Anchor = p;
      near = true;
    }
  });
  if (s.LineMode)
    SetCursor(TCursorKind::Line);
  else if ((near && (s.Settings.PinSnap || keys.Shift) && !keys.Ctrl) || s.DrawWireCommand)
    SetCursor(TCursorKind::Wire);
  else
    SetCursor(hit ? TCursorKind::Arrow : TCursorKind::Normal);
}

void TGraphEditorCore::ShiftChanged(bool down, TKeys keys) {
  TEditSession& s = Session;
  // Shift is ignored while the session is busy, unless a draw-wire command is active. Releasing it
  // restores the normal cursor only when no wire is being drawn.
  if (s.IsBusy() && !s.DrawWireCommand) return;
  if (down && !keys.Ctrl)
    SetCursor(TCursorKind::Wire);
  else if (!down && !s.WireInProgress && !s.DrawWireCommand)
    SetCursor(TCursorKind::Normal);
}

// ---- left button ---------------------------------------------------------

void TGraphEditorCore::MouseDown(int sx, int sy, TKeys keys, bool fromRelease) {
  TEditSession& s = Session;
  // fromRelease marks a call made from MouseUp, which must leave the button counted as up.
  s.MouseDown = !fromRelease;
  const TPoint world{WorldX(sx), WorldY(sy)};
  // The order matters: a started line is finished before a new one can start, and placement and a
  // wire in progress take the click before any selection.
  if (s.LineMode && s.LineStarted) {
    FinishLine(SnapAbsolute(world), !fromRelease);
    return;
  }
  if (s.LineMode) {
    StartLine(SnapAbsolute(world));
    return;
  }
  if (s.Placing()) {
    if (s.Placement) s.Placement->Commit();
    return;
  }
  if (s.WireInProgress) {
    WireStep(!fromRelease);
    return;
  }
  // A click without a move before it decides by the cursor there.
  if (!s.IsBusy() || s.DrawWireCommand) Hover(sx, sy, keys);
  if (Cursor == TCursorKind::Wire) {
    // The screen start point lets MouseUp tell a click from a drag.
    WireStartX = sx, WireStartY = sy;
    s.WireInProgress = true;
    s.Wires.Ortho = s.Settings.Ortho;
    s.Wires.StartWire();
    ++s.Busy;
    s.Changed();
    return;
  }
  // While another operation keeps the session busy, a click selects nothing.
  if (s.IsBusy()) return;
  SelectAndDrag(sx, sy, keys);
}

void TGraphEditorCore::SelectAndDrag(int sx, int sy, TKeys keys) {
  TEditSession& s = Session;
  TDrawing& d = s.Drawing;
  const Extended x = WorldX(sx), y = WorldY(sy);
  CurrentElement = nullptr;
  TGraphElement* hit = d.ElementAt(x, y, SelectionRadius());
  if (hit) {
    // The wiring around the element may be out of step (a loaded drawing): mend it first.
    if (TProperty* entry = d.FindEntry(hit->FullName()); entry && !hit->Owner) {
      s.Wires.Ortho = s.Settings.Ortho;
      s.Wires.AfterEdit(entry);
      hit = d.ElementAt(x, y, SelectionRadius());
    }
  }
  // Without Ctrl, a click on empty space or on an unselected element clears the selection. A click
  // on a selected element keeps the selection, so the whole group drags; with Ctrl, such a click
  // deselects it instead.
  if (!keys.Ctrl && (!hit || !hit->Selected)) {
    d.ClearSelection();
    if (!hit && d.Desktop) d.Desktop->RefreshPropertyEditor();
  }
  if (hit) {
    TProperty* entry = d.FindEntry(hit->FullName());
    if (!hit->Selected)
      d.Select(entry);
    else if (keys.Ctrl)
      d.Deselect(entry);
    if (d.Desktop) d.Desktop->RefreshPropertyEditor();
    // CurrentElement is set only when exactly one element is selected; DoubleClick edits it.
    if (d.Selection.size() == 1) CurrentElement = TDrawing::ElementOf(d.Selection.front());
    s.UndoBuffer.BeginGroup();
    DragPending = true;
    DragMoved = false;
    DragOrigin = TPoint{x, y};
    ++s.Busy;
  } else {
    // An empty-space click starts a rectangle in screen coordinates.
    RectSelecting = true;
    RectX1 = RectX2 = sx;
    RectY1 = RectY2 = sy;
  }
  s.Changed();
}

void TGraphEditorCore::MouseMove(int sx, int sy, TKeys keys) {
  TEditSession& s = Session;
  TDrawing& d = s.Drawing;
  const TPoint world{WorldX(sx), WorldY(sy)};
  if (DragPending) {
    TPoint t = SnapRelative(world, DragOrigin, keys);
    // A move smaller than the snap step changes nothing.
    if (SamePoint(t.X, t.Y, DragOrigin.X, DragOrigin.Y)) return;
    s.Wires.Ortho = s.Settings.Ortho;
    // The first real move prepares the bands, and each later move erases the previous bands before
    // moving.
    if (!s.Wires.Prepared)
      s.Wires.PrepareDrag();
    else
      s.Wires.EraseBands();
    if (!DragMoved) {
      // The bounds are recomputed once, on the first real move of a drag.
      d.RecomputeBounds();
      DragMoved = true;
    }
    d.MoveSelection(t.X - DragOrigin.X, t.Y - DragOrigin.Y);
    // The origin advances to the snapped point, so each step is relative to the last one.
    DragOrigin = t;
    s.Wires.UpdateBands(t.X, t.Y, false);
    s.Wires.DrawBands();
    // Wires stretched as bands show the wire cursor in every window.
    if (!s.Wires.Bands.empty()) s.SetCursorAll(TCursorKind::Wire);
    return;
  }
  if (s.Placing()) {
    SetCursor(TCursorKind::Arrow);
    TPoint t = SnapRelative(world, s.FloatingReference, keys);
    if (d.EraseLock > 0) {
      // A new element not drawn yet: it jumps to the cursor and appears there;
      // where it was, nothing is to be erased or repaired.
      for (ntl::TProperty* entry : d.Selection)
        if (TGraphElement* e = TDrawing::ElementOf(entry)) {
          e->MoveBy(t.X - s.FloatingReference.X, t.Y - s.FloatingReference.Y);
          e->Bounds.Shift(t.X - s.FloatingReference.X, t.Y - s.FloatingReference.Y);
        }
      // Clearing both locks lets later moves erase and redraw the selection as usual.
      d.DrawLock = d.EraseLock = 0;
      d.ShowSelection();
    } else if (!SamePoint(t.X, t.Y, s.FloatingReference.X, s.FloatingReference.Y)) {
      d.DrawLock = 0;
      d.MoveSelection(t.X - s.FloatingReference.X, t.Y - s.FloatingReference.Y);
    }
    s.FloatingReference = t;
    return;
  }
  if (RectSelecting) {
    // The XOR rectangle is drawn twice: once to erase the old one and once to show the new one.
    DrawSelectionRect();
    RectX2 = sx, RectY2 = sy;
    DrawSelectionRect();
    return;
  }
  if (s.WireInProgress) {
    MoveWireEnd(world.X, world.Y);
    return;
  }
  if (s.LineStarted) {
    SetCursor(TCursorKind::Line);
    TPoint p = SnapAbsolute(world);
    // The rubber line is erased only if one is shown, then redrawn to the snapped point in this
    // window's screen coordinates.
    if (LineShown) DrawRubberLine();
    LineToX = View.ScreenX(p.X), LineToY = View.ScreenY(p.Y);
    LineShown = true;
    DrawRubberLine();
    return;
  }
  Hover(sx, sy, keys);
}

void TGraphEditorCore::MoveWireEnd(Extended x, Extended y) {
  TEditSession& s = Session;
  // The nearest wire end or pin, unless the nearest grid crossing is nearer still.
  bool found = false;
  TPoint best;
  Extended bestDistance = 0;
  // Returns true when p becomes the best point. A tie keeps the earlier point, and there is no
  // radius limit.
  const auto consider = [&](TPoint p) {
    Extended d = (p.X - x) * (p.X - x) + (p.Y - y) * (p.Y - y);
    if (found && d >= bestDistance) return false;
    found = true, best = p, bestDistance = d;
    return true;
  };
  const std::function<void(const TPoint&)> considerEach = [&](const TPoint& p) { consider(p); };
  for (TGraphElement* e : s.Drawing.TopLevel()) {
    // A wire's second end counts only when its first did not become the best.
    if (TGrWire* w = e->AsWire()) {
      if (!consider(TPoint{w->X1, w->Y1})) consider(TPoint{w->X2, w->Y2});
      continue;
    }
    e->ForEachTerminal(considerEach);
  }
  const Extended grid = s.Settings.GridDiv > 0 ? s.Settings.GridDiv : 1;
  // The grid crossing is considered last, so it wins only when strictly nearer. A pin at squared
  // distance 0.04 loses to a crossing at 0.01.
  consider(TPoint{Snap(x, grid), Snap(y, grid)});
  s.Wires.UpdateBands(best.X, best.Y, true);
  s.SetCursorAll(TCursorKind::Wire);
}

void TGraphEditorCore::MouseUp(int sx, int sy, TKeys keys) {
  TEditSession& s = Session;
  TDrawing& d = s.Drawing;
  s.MouseDown = false;
  if (s.LineStarted) {
    // A release near the first point waits for a click; a drag draws one line.
    if (Within(sx, sy, LineFromX, LineFromY, kLineClickPixels)) return;
    // This call comes from a release, so FinishLine ends the line without starting another.
    MouseDown(sx, sy, keys, true);
    return;
  }
  if (DragPending) {
    DragPending = false;
    // A drag without any movement stores nothing, but the bands are cleared and the session is
    // released either way.
    if (DragMoved) {
      d.RefreshTexts();
      d.UnhighlightSelection();
      d.StoreSelection();
      std::vector<TProperty*> selected = d.Selection;
      for (TProperty* entry : selected) s.Wires.AfterEdit(entry);
      s.Wires.Commit();
      if (d.Desktop) d.Desktop->RefreshPropertyEditor();
      d.MarkChanged();
    }
    s.Wires.Clear();
    s.Release();
    s.Changed();
    return;
  }
  if (RectSelecting) {
    DrawSelectionRect();
    RectSelecting = false;
    // The rectangle runs from the press point to the release point.
    d.SelectInRect(WorldX(RectX1), WorldY(RectY1), WorldX(sx), WorldY(sy));
    s.Changed();
    return;
  }
  if (s.WireInProgress) {
    // This is the release of the click that WireStep used to continue the wire, and it must not
    // end the new segment.
    if (SwallowNextUp) {
      SwallowNextUp = false;
      return;
    }
    // A release near the press point is a click, so the wire waits for the next click. Otherwise
    // the segment ends at the release point.
    if (Within(sx, sy, WireStartX, WireStartY, kWireClickPixels)) return;
    MoveWireEnd(WorldX(sx), WorldY(sy));
    WireStep(false);
  }
}

void TGraphEditorCore::WireStep(bool realClick) {
  TEditSession& s = Session;
  TDrawing& d = s.Drawing;
  // Without a band, there is nothing to commit.
  if (s.Wires.Bands.empty()) return;
  s.Wires.EraseBands();
  s.UndoBuffer.BeginGroup();
  const TWireInfo& band = *s.Wires.Bands.front();
  // The next segment's anchor is the band's second point.
  s.Wires.Anchor = band.Points[1];
  const TPoint end = band.Points[band.PointCount - 1];
  // The wire goes on unless it ends on a wire end, a pin or a wire.
  const bool goOn = !d.WireEndAt(end.X, end.Y) && !d.WireThrough(end.X, end.Y);
  // Continue is set only for this one commit.
  s.Wires.Continue = goOn;
  s.Wires.Commit();
  s.Wires.Continue = false;
  s.WireInProgress = false;
  s.Release();
  // Only a real click starts the next segment, whose screen start follows the anchor.
  if (realClick && goOn) {
    s.WireInProgress = true;
    s.Wires.StartWire();
    ++s.Busy;
    SwallowNextUp = true;
    WireStartX = View.ScreenX(s.Wires.Anchor.X), WireStartY = View.ScreenY(s.Wires.Anchor.Y);
  }
  if (!s.WireInProgress) SetCursor(s.IdleCursor());
  s.Changed();
}

// ---- lines ---------------------------------------------------------------

void TGraphEditorCore::StartLine(TPoint p) {
  TEditSession& s = Session;
  s.UndoBuffer.BeginGroup();
  ++s.Busy;
  s.LineStarted = true;
  s.LineStart = p;
  // Every window of the session places its rubber line start at p, each in its own screen
  // coordinates.
  for (TGraphEditorCore* w : s.Windows) {
    w->LineFromX = w->LineToX = w->View.ScreenX(p.X);
    w->LineFromY = w->LineToY = w->View.ScreenY(p.Y);
    w->LineShown = false;
  }
  s.Hint(THint::LineEnd);
  s.Changed();
}

void TGraphEditorCore::FinishLine(TPoint p, bool realClick) {
  TEditSession& s = Session;
  // A zero-length line is ignored, and the line stays started.
  if (SamePoint(p.X, p.Y, s.LineStart.X, s.LineStart.Y)) return;
  for (TGraphEditorCore* w : s.Windows) w->EraseFeedback();
  s.Wires.CreateLine(s.LineStart.X, s.LineStart.Y, p.X, p.Y);
  s.LineStarted = false;
  // Busy is never decremented below zero.
  if (s.Busy > 0) --s.Busy;
  s.Drawing.MarkChanged();
  // A real click chains the next line from this end point, while a release after a drag stops line
  // drawing.
  if (realClick)
    StartLine(p);
  else
    s.Hint(THint::LineStart);
  s.Changed();
}

// ---- feedback ------------------------------------------------------------

void TGraphEditorCore::DrawRubberLine() {
  ICanvas& c = View.Canvas();
  // A dotted white XOR pen means the same call also erases the line.
  c.SetPen(TPen{kXorWhite, kDotted, 1, TPenMode::Xor});
  c.Line(LineFromX, LineFromY, LineToX, LineToY);
}

void TGraphEditorCore::DrawSelectionRect() {
  ICanvas& c = View.Canvas();
  c.SetPen(TPen{kXorWhite, kDotted, 1, TPenMode::Xor});
  c.Rectangle(RectX1, RectY1, RectX2, RectY2, -1);
}

void TGraphEditorCore::EraseFeedback() {
  if (LineShown) DrawRubberLine();
  LineShown = false;
  // Erasing the rectangle also ends rectangle selection.
  if (RectSelecting) DrawSelectionRect();
  RectSelecting = false;
}

void TGraphEditorCore::Repainted() {
  // Redraws the XOR feedback that the flags say this window shows.
  if (Session.WireInProgress || DragPending) Session.Wires.DrawBandsIn(View);
  if (LineShown) DrawRubberLine();
  if (RectSelecting) DrawSelectionRect();
}

// ---- other buttons -------------------------------------------------------

void TGraphEditorCore::DoubleClick() {
  // Only an idle session and a still-present element chosen by the last single selection lead to
  // an edit.
  if (Session.IsBusy() || !CurrentElement || CurrentElement->IsDeleted()) return;
  CurrentElement->Edit();
  Session.Drawing.RefreshTexts();
  Session.Changed();
}

bool TGraphEditorCore::RightButton() {
  // Returns true when nothing is in progress. Otherwise it cancels the running operation and
  // returns false.
  if (!Session.IsBusy()) return true;
  Session.Cancel();
  return false;
}

}  // namespace nodra::schematic
