/*
 * Runs the editing state machine that all of a project's windows share. Busy counts the operations
 * in progress: StartDrawWire, StartLineMode and the first BeginPlacing each add one, and Cancel,
 * EndPlacing and Release take units away. Release shows the idle hint when Busy reaches zero.
 * Cancel ends only the innermost state, checked in this order: floating placement, wire in
 * progress, draw-wire command, line mode, then a window's drag or rectangle. Rotate and Flip share
 * Transform. Delete, Undo and Redo are refused while Busy is above zero, and each one that acts
 * marks the drawing changed.
 */
#include "schematic/edit_session.h"

#include <algorithm>

#include "schematic/graph_editor_core.h"
#include "schematic/graph_element.h"

namespace nodra::schematic {

// Nothing is erased, deleted or undone, and no hint or StateChanged call is made; Busy goes
// straight to zero.
void TEditSession::Reset() {
  Busy = 0;
  WireInProgress = DrawWireCommand = LineMode = LineStarted = MouseDown = Pasting = false;
  Floating.clear();
  Placement = nullptr;
  Wires.Clear();
  // The windows' own mouse flags are cleared too, so no window acts later on a drag or rectangle
  // begun before the reset.
  for (TGraphEditorCore* w : Windows) {
    w->DragPending = w->DragMoved = w->RectSelecting = w->LineShown = w->SwallowNextUp = false;
    w->CurrentElement = nullptr;
  }
}

void TEditSession::SetCursorAll(TCursorKind kind) {
  for (TGraphEditorCore* w : Windows) w->SetCursor(kind);
}

// Busy never drops below zero, and the idle hint is shown whenever Busy is zero after the call,
// even if it was zero already.
void TEditSession::Release() {
  if (Busy > 0) --Busy;
  if (Busy == 0) Hint(THint::Idle);
}

// Line mode wins over the draw-wire command when both are set.
TCursorKind TEditSession::IdleCursor() const {
  if (LineMode) return TCursorKind::Line;
  if (DrawWireCommand) return TCursorKind::Wire;
  return TCursorKind::Normal;
}

void TEditSession::StartDrawWire() {
  // Returning here keeps one Busy unit per armed command, so one Cancel always disarms it.
  if (DrawWireCommand) return;
  ++Busy;
  DrawWireCommand = true;
  SetCursorAll(TCursorKind::Wire);
  Changed();
}

void TEditSession::StartLineMode() {
  // Whatever was going on ends first.
  while (Busy > 0 && !LineMode) {
    const int before = Busy;
    Cancel();
    if (Busy >= before) break;
  }
  if (LineMode) return;
  LineMode = true;
  ++Busy;
  SetCursorAll(TCursorKind::Line);
  Hint(THint::LineStart);
  Changed();
}

void TEditSession::BeginPlacing(std::vector<ntl::TProperty*> entries, TPoint reference, IPlacement* placement) {
  // Busy rises only for the first batch. Replacing the floating list mid-placement keeps the
  // single unit that EndPlacing or Cancel later releases.
  if (Floating.empty()) ++Busy;
  Floating = std::move(entries);
  FloatingReference = reference;
  Placement = placement;
  SetCursorAll(TCursorKind::Arrow);
  Changed();
}

void TEditSession::EndPlacing() {
  // With nothing floating there is no unit to release, so a second call does nothing.
  if (Floating.empty()) return;
  Floating.clear();
  Placement = nullptr;
  Pasting = false;
  Release();
  SetCursorAll(IdleCursor());
  Changed();
}

void TEditSession::Cancel() {
  UndoBuffer.Enabled = true;
  for (TGraphEditorCore* w : Windows) w->EraseFeedback();
  if (!Floating.empty()) {
    // The elements never placed go without a trace; the one placed before is selected again.
    // One never drawn (the cursor did not move yet) has nothing to erase.
    const bool neverDrawn = Drawing.EraseLock > 0;
    Drawing.DrawLock = 0;
    Drawing.EraseLock = neverDrawn ? 1 : 0;
    bool enabled = UndoBuffer.Enabled;
    // Undo recording is off for this deletion, so the removed floating elements leave no undo
    // step; the previous setting is restored right after.
    UndoBuffer.Enabled = false;
    Drawing.DeleteSelection(false);
    UndoBuffer.Enabled = enabled;
    Drawing.EraseLock = 0;
    Floating.clear();
    Placement = nullptr;
    Angle = 0;
    Mirr = false;
    // If the element named by LastPlaced still exists, it becomes the selection again.
    if (ntl::TProperty* last = Drawing.FindEntry(LastPlaced)) Drawing.Select(last);
    if (Drawing.Desktop) Drawing.Desktop->RefreshPropertyEditor();
    Pasting = false;
    Release();
    SetCursorAll(IdleCursor());
  } else if (WireInProgress) {
    Wires.EraseBands();
    Wires.Clear();
    WireInProgress = false;
    Release();
    SetCursorAll(IdleCursor());
  } else if (DrawWireCommand) {
    DrawWireCommand = false;
    Release();
    SetCursorAll(IdleCursor());
  } else if (LineMode) {
    // Example: Busy 2 (the mode plus a started line) becomes 1 here. The next Cancel leaves line
    // mode and brings Busy to 0.
    if (LineStarted) {
      LineStarted = false;
      Hint(THint::LineStart);
      // The line's own step ends; line mode stays armed.
      if (Busy > 0) --Busy;
    } else {
      LineMode = false;
      Release();
      SetCursorAll(IdleCursor());
    }
  } else {
    // A drag or a rectangle in a window: the rectangle goes, a drag ends where it is.
    for (TGraphEditorCore* w : Windows) {
      w->RectSelecting = false;
      // A pending drag is finished by a MouseUp at the drag origin, converted to screen
      // coordinates, with no modifier keys held.
      if (w->DragPending) {
        w->MouseUp(w->View.ScreenX(w->DragOrigin.X), w->View.ScreenY(w->DragOrigin.Y), TKeys{});
      }
    }
  }
  // This check catches the branches that lower or keep Busy without calling Release, such as the
  // line-step branch.
  if (Busy == 0) Hint(THint::Idle);
  Changed();
}

void TEditSession::Transform(bool rotate) {
  if (Drawing.Selection.empty()) return;
  UndoBuffer.BeginGroup();
  TPoint c = Drawing.SelectionCentre();
  // Hiding the selection and raising both locks means each element's intermediate changes paint
  // nothing. StoreSelection writes the new fields back while the locks are still held.
  Drawing.HideSelection();
  ++Drawing.EraseLock, ++Drawing.DrawLock;
  if (rotate)
    Drawing.RotateSelection(90, c.X, c.Y);
  else
    Drawing.FlipSelection(c.X);
  Drawing.StoreSelection();
  --Drawing.EraseLock, --Drawing.DrawLock;
  // While placing, wires are left alone and the drawing is not marked changed. Example: Angle 180
  // plus 90 reduces to -90.
  if (Placing()) {
    // Remembered for the next placement of the same class.
    if (rotate)
      Angle = ReduceTurns(Angle + 90);
    else
      Mirr = !Mirr;
  } else {
    // The loop walks a copy of the selection, so it sees a fixed list even if AfterEdit changes
    // the selection.
    std::vector<ntl::TProperty*> selected = Drawing.Selection;
    for (ntl::TProperty* entry : selected) Wires.AfterEdit(entry);
  }
  Drawing.RefreshTexts();
  Drawing.ShowSelection();
  if (!Placing() && !MouseDown) Drawing.MarkChanged();
  if (Drawing.Desktop) Drawing.Desktop->RefreshPropertyEditor();
  Changed();
}

void TEditSession::Rotate() { Transform(true); }

void TEditSession::Flip() { Transform(false); }

bool TEditSession::DeleteSelection() {
  if (Busy > 0 || Drawing.Selection.empty()) return false;
  // Junctions at the deleted ends may no longer join three.
  std::vector<TPoint> contacts;
  for (ntl::TProperty* entry : Drawing.Selection)
    if (TGraphElement* e = TDrawing::ElementOf(entry))
      for (const TPoint& p : TWireManager::ContactPoints(*e)) contacts.push_back(p);
  Drawing.DeleteSelection(true);
  for (const TPoint& p : contacts) Wires.MaintainDotsAt(p.X, p.Y);
  if (Drawing.Desktop) Drawing.Desktop->RefreshPropertyEditor();
  Drawing.MarkChanged();
  Changed();
  return true;
}

bool TEditSession::Undo() {
  if (Busy > 0 || !UndoBuffer.CanUndo()) return false;
  UndoBuffer.Undo();
  Drawing.MarkChanged();
  Changed();
  return true;
}

bool TEditSession::Redo() {
  if (Busy > 0 || !UndoBuffer.CanRedo()) return false;
  UndoBuffer.Redo();
  Drawing.MarkChanged();
  Changed();
  return true;
}

}  // namespace nodra::schematic
