#pragma once
// Undo and redo of a graphics-mode project. Every edit is one of two kinds
// of database change: a property value assigned, or an element made,
// renamed or hidden. Nothing is ever freed by an edit (a deleted element
// stays under a hidden name), so each change is recorded as a small textual
// command and replayed backwards or forwards; markers split the commands
// into user actions.

#include <memory>
#include <string>
#include <vector>

#include "ntl/undo_sink.h"
#include "schematic/drawing.h"

namespace nodra::schematic {

using ntl::TUndoKind;
using TUndoCommand = ntl::TUndoRecord;

// What the project does around undo; harmless defaults.
class IUndoHost {
 public:
  virtual ~IUndoHost() = default;
  // An operation of the editor is under way: undo and redo do nothing then.
  virtual bool Busy() { return false; }
  // The Undo and Redo menu items follow CanUndo and CanRedo.
  virtual void RefreshUndoMenu() {}
  virtual void MarkModified() {}
};

class TUndoBuffer : public ntl::IUndoSink {
 public:
  // Undo and redo act on the drawing and on its model Main.
  explicit TUndoBuffer(TDrawing& drawing, IUndoHost* host = nullptr) : Drawing(drawing), Host(host) {}

  void Record(const TUndoCommand& record) override;
  void BeginGroup() { Record({TUndoKind::GroupStart, nullptr, "", "", ""}); }
  void Undo();
  void Redo();
  bool CanUndo() const { return Position > 0; }
  bool CanRedo() const { return Position < static_cast<int>(Commands.size()); }
  void ClearAll();

  bool Enabled = true;
  int Position = 0;  // commands done; those from here on can be redone
  int GroupStart = 0;
  bool Replaying = false;
  std::vector<std::unique_ptr<TUndoCommand>> Commands;
  TDrawing& Drawing;
  IUndoHost* Host = nullptr;

 private:
  void Apply(TUndoCommand& command, bool undo);
  void AssignValue(ntl::TPropertyList* list, const std::string& name, const std::string& value);
  // Renames an element found by its current name; hidden elements come back, others go.
  bool RenameElement(ntl::TPropertyList* list, const std::string& from, const std::string& to, bool hide);
  // The graphic elements the commands from..to (exclusive) touch.
  std::vector<TGraphElement*> Touched(int from, int to) const;
  TGraphElement* ElementOfList(const ntl::TPropertyList* list) const;
  void AfterReplay();
};

}  // namespace nodra::schematic
