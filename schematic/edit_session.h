#pragma once
// The editing of one project's schematic, shared by all its windows: the
// Busy counter of operations in progress, the wire, draw-wire, line and
// placing states, and the commands that act on the selection (rotate, flip,
// delete, undo, redo). Each window turns its own mouse input into these
// operations through a TGraphEditorCore; none of this knows a toolkit.

#include <functional>
#include <string>
#include <vector>

#include "ntl/extended.h"
#include "schematic/drawing.h"
#include "schematic/undo_buffer.h"
#include "schematic/wire_manager.h"

namespace nodra::schematic {

class TGraphEditorCore;

enum class TCursorKind { Normal, Arrow, Wire, Line, Zoom };

// Modifier keys held with a mouse event.
struct TKeys {
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
};

// The program's editor settings the windows decide with.
struct TEditorSettings {
  bool GridActive = true;
  Extended GridDiv = 1;
  bool Ortho = true;
  bool PinSnap = true;
  int PinSnapRadius = 5;     // pixels
  int ElementSelRadius = 5;  // pixels
  bool operator==(const TEditorSettings&) const = default;
};

// Elements being placed follow the cursor until a click commits them; the
// placing commands fill the session's floating list and answer these.
class IPlacement {
 public:
  virtual ~IPlacement() = default;
  // A click: the floating elements stay where they are (the next may follow).
  virtual void Commit() = 0;
};

// Hints of the line mode and of the idle window.
enum class THint { Idle, LineStart, LineEnd };

class TEditSession {
 public:
  TEditSession(TDrawing& drawing, TWireManager& wires, TUndoBuffer& undo)
      : Drawing(drawing), Wires(wires), UndoBuffer(undo) {}
  TEditSession(const TEditSession&) = delete;
  TEditSession& operator=(const TEditSession&) = delete;

  bool IsBusy() const { return Busy > 0; }
  // Back to idle without touching the drawing (the drawing is being closed).
  void Reset();
  // The first window of the project (where Cancel of a command acts), or nullptr.
  TGraphEditorCore* FirstWindow() const { return Windows.empty() ? nullptr : Windows.front(); }

  // "Rysuj przewód": the next click starts a wire.
  void StartDrawWire();
  // Line mode: clicks draw a chain of lines until Cancel.
  void StartLineMode();
  // Esc or the right button while busy: ends the innermost operation.
  void Cancel();
  // Rotating by 90 degrees counter-clockwise and flipping, about the selection's centre.
  bool CanTransform() const { return !Drawing.Selection.empty(); }
  void Rotate();
  void Flip();
  // Refused while busy; false when nothing happened.
  bool DeleteSelection();
  bool Undo();
  bool Redo();
  // The cursor every window shows when no state of its own decides.
  TCursorKind IdleCursor() const;

  // Floating elements being placed (their entries are selected) and the
  // point they were last moved to.
  bool Placing() const { return !Floating.empty(); }
  void BeginPlacing(std::vector<ntl::TProperty*> entries, TPoint reference, IPlacement* placement);
  void EndPlacing();

  TDrawing& Drawing;
  TWireManager& Wires;
  TUndoBuffer& UndoBuffer;
  TEditorSettings Settings;
  std::vector<TGraphEditorCore*> Windows;  // the project's windows, first one first (not owned)

  int Busy = 0;
  bool WireInProgress = false;
  bool DrawWireCommand = false;
  bool LineMode = false;
  bool LineStarted = false;
  TPoint LineStart;
  bool MouseDown = false;
  std::vector<ntl::TProperty*> Floating;
  TPoint FloatingReference;
  IPlacement* Placement = nullptr;
  bool Pasting = false;
  // The orientation of the last placed symbol, turned while floating.
  Extended Angle = 0;
  bool Mirr = false;
  std::string LastPlaced;  // full name of the element placed last

  // Told when the menus, cursors or hints may have to change.
  std::function<void()> StateChanged;
  std::function<void(THint)> ShowHint;

 private:
  friend class TGraphEditorCore;
  void SetCursorAll(TCursorKind kind);
  void Release();  // Busy - 1, the idle hint when it reaches 0
  void Changed() {
    if (StateChanged) StateChanged();
  }
  void Hint(THint hint) {
    if (ShowHint) ShowHint(hint);
  }
  void Transform(bool rotate);
};

}  // namespace nodra::schematic
