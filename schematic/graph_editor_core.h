#pragma once
// What one schematic window decides from the mouse: hover and the cursor,
// selection by click, Ctrl+click and rectangle, dragging with snapping and
// the wires following, drawing wires by clicks or by dragging, lines, and
// the XOR feedback of each. The window only converts its events into these
// calls (screen pixels and modifier keys) and shows the cursor it is told.

#include <functional>

#include "schematic/canvas.h"
#include "schematic/edit_session.h"

namespace nodra::schematic {

class TGraphElement;

class TGraphEditorCore {
 public:
  // Joins the session's windows; leaves them when destroyed.
  TGraphEditorCore(TEditSession& session, IEditorView& view);
  ~TGraphEditorCore();
  TGraphEditorCore(const TGraphEditorCore&) = delete;
  TGraphEditorCore& operator=(const TGraphEditorCore&) = delete;

  // Left button. fromRelease: a release acting as a click (a drag that ends a line or wire).
  void MouseDown(int sx, int sy, TKeys keys, bool fromRelease = false);
  void MouseMove(int sx, int sy, TKeys keys);
  void MouseUp(int sx, int sy, TKeys keys);
  // Opens the element under the last click for editing; refused while busy.
  void DoubleClick();
  // True when the context menu is to open; while busy the right button cancels.
  bool RightButton();
  // Shift pressed or released without a mouse move.
  void ShiftChanged(bool down, TKeys keys);

  Extended WorldX(int sx) const;
  Extended WorldY(int sy) const;
  // A move target snapped relative to origin: grid steps, 0.05 off the grid
  // or with Ctrl+Alt, 0.4 of a step for a single selected text.
  TPoint SnapRelative(TPoint target, TPoint origin, TKeys keys) const;
  // A line point snapped to the grid (or to 0.05 off the grid).
  TPoint SnapAbsolute(TPoint p) const;

  // Removes this window's XOR feedback (selection rectangle, rubber line).
  void EraseFeedback();
  // The whole window was painted again: XOR feedback is drawn anew.
  void Repainted();

  TCursorKind Cursor = TCursorKind::Normal;
  std::function<void(TCursorKind)> CursorChanged;

  bool DragPending = false;
  bool DragMoved = false;
  TPoint DragOrigin;
  bool RectSelecting = false;
  int RectX1 = 0, RectY1 = 0, RectX2 = 0, RectY2 = 0;
  TGraphElement* CurrentElement = nullptr;
  bool SwallowNextUp = false;
  int WireStartX = 0, WireStartY = 0;
  // The rubber line of the line mode, in screen pixels.
  int LineFromX = 0, LineFromY = 0, LineToX = 0, LineToY = 0;
  bool LineShown = false;

  TEditSession& Session;
  IEditorView& View;

 private:
  friend class TEditSession;
  void SetCursor(TCursorKind kind);
  void Hover(int sx, int sy, TKeys keys);
  Extended SelectionRadius() const;
  void SelectAndDrag(int sx, int sy, TKeys keys);
  void WireStep(bool realClick);
  void MoveWireEnd(Extended x, Extended y);
  void StartLine(TPoint p);
  void FinishLine(TPoint p, bool realClick);
  void DrawRubberLine();
  void DrawSelectionRect();
  bool SingleTextSelected() const;
};

}  // namespace nodra::schematic
