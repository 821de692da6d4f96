/*
 * Keeps every recorded change in Commands, with Position as the cursor between done and redoable
 * ones; GroupStart markers split them into user actions. Undo applies the commands of the action
 * before the cursor backwards with their old values, and Redo applies the next action forwards.
 * Both set Replaying, so Record ignores the changes they cause. Deletion and creation are renames
 * to and from hidden "&n" names, so Apply only renames elements and reassigns values.
 */
#include "schematic/undo_buffer.h"

#include <functional>
#include <utility>

#include "ntl/class_loader.h"
#include "ntl/code_div.h"
#include "ntl/custom_element.h"
#include "ntl/property_list.h"
#include "schematic/graph_element.h"

namespace nodra::schematic {

using ntl::TProperty;
using ntl::TPropertyList;

namespace {

enum class TDeleted { Keep, Hide, Restore };

// Calls visit on every graphic element of the drawing, parts and deleted ones included.
void ForEachElement(const TDrawing& drawing, const std::function<bool(TGraphElement&)>& visit) {
  // visit returns true to stop the whole walk; a child's stop also skips its remaining siblings
  // and every later top-level element.
  std::function<bool(TGraphElement&)> walk = [&](TGraphElement& e) {
    if (visit(e)) return true;
    bool stop = false;
    e.ForEachChild([&](TGraphElement& child) {
      if (!stop) stop = walk(child);
    });
    return stop;
  };
  for (TGraphElement* e : drawing.TopLevel(true))
    if (walk(*e)) return;
}

TGraphElement* TopOf(TGraphElement* e) {
  while (e && e->Owner) e = e->Owner;
  return e;
}

}  // namespace

void TUndoBuffer::Record(const TUndoCommand& record) {
  if (Replaying || !Enabled) return;
  if (Host) Host->RefreshUndoMenu();
  const bool marker = record.Kind == TUndoKind::GroupStart;
  // A change whose old and new values match is dropped unless its old value is empty; markers
  // never stop here.
  if (record.NewValue == record.OldValue && !marker && !record.OldValue.empty()) return;
  if (marker) {
    // A user action without changes leaves no marker of its own.
    if (Position == 0 || Commands[Position - 1]->Kind == TUndoKind::GroupStart) return;
    // After an undo the cursor sits on the undone action's marker. A new action steps over that
    // marker and reuses it, so the redo tail is cut only when a real change follows.
    if (Position < static_cast<int>(Commands.size()) && Commands[Position]->Kind == TUndoKind::GroupStart) {
      ++Position;
      return;
    }
  }
  // A new change made after undos discards everything that could still have been redone.
  Commands.resize(Position);
  Commands.push_back(std::make_unique<TUndoCommand>(record));
  ++Position;
  if (Host) {
    Host->RefreshUndoMenu();
    Host->MarkModified();
  }
}

void TUndoBuffer::ClearAll() {
  Commands.clear();
  Position = 0;
  GroupStart = 0;
}

// A linear search of the whole tree, deleted elements included; a null list finds nothing.
TGraphElement* TUndoBuffer::ElementOfList(const TPropertyList* list) const {
  TGraphElement* found = nullptr;
  if (!list) return nullptr;
  ForEachElement(Drawing, [&](TGraphElement& e) {
    if (e.Properties.get() != list) return false;
    found = &e;
    return true;
  });
  return found;
}

// Property changes map to the top-level owner of the changed list's element, and other kinds to an
// element found by name. Markers and unknown names add nothing, and one element may appear several
// times.
std::vector<TGraphElement*> TUndoBuffer::Touched(int from, int to) const {
  std::vector<TGraphElement*> result;
  for (int i = from; i < to; ++i) {
    const TUndoCommand& c = *Commands[i];
    TGraphElement* e = nullptr;
    if (c.Kind == TUndoKind::PropertyChange)
      e = TopOf(ElementOfList(c.List));
    else if (c.Kind != TUndoKind::GroupStart)
      e = Drawing.FindElement(c.Name);
    if (e) result.push_back(e);
  }
  return result;
}

void TUndoBuffer::AssignValue(TPropertyList* list, const std::string& name, const std::string& value) {
  if (!list) return;
  ntl::TCodeDiv divider;
  // Builds one assignment from name and value in the list's text syntax and applies it as parsed
  // code; the element then reloads its fields.
  divider.LoadFromText(name + "=" + value + "};");
  // The list keeps reading its own text afterwards, and an old error must not block the assignment.
  ntl::TCodeDiv* source = list->Source;
  std::string file = list->CurrentFile;
  ntl::TErrorInfo error = list->Error;
  list->Error = ntl::TErrorInfo{};
  ntl::ApplyText(*list, divider);
  list->Source = source;
  list->CurrentFile = file;
  list->Error = error;
  if (TGraphElement* e = ElementOfList(list)) e->LoadFields();
}

bool TUndoBuffer::RenameElement(TPropertyList* list, const std::string& from, const std::string& to, bool hide) {
  if (!list) return false;
  int32_t index = list->IndexOfName(from);
  if (index < 0) return false;
  TProperty* entry = list->At(index);
  if (entry->Kind != ntl::pkObject) return false;
  ntl::TCustomElement* element = entry->Element();
  // A hidden graphic element is deselected, detached and flagged deleted, while other elements are
  // only marked. A restored one is re-attached only after the rename, under its new name.
  if (TGraphElement* g = TDrawing::ElementOf(entry)) {
    if (hide) {
      if (Drawing.IsSelected(entry)) Drawing.Deselect(entry);
      g->Detach();
      g->SetDeleted(true);
      g->Deselect();
    } else {
      g->SetDeleted(false);
    }
  } else if (element) {
    element->SetMarked(hide ? 1 : 0);
  }
  entry->SetName(to);
  if (element) {
    element->Name = to;
    if (element->Properties) element->Properties->InstanceName = to;
  }
  if (!hide)
    if (TGraphElement* g = TDrawing::ElementOf(entry)) g->Attach(true);
  return true;
}

void TUndoBuffer::Apply(TUndoCommand& c, bool undo) {
  TPropertyList* elements = Drawing.Elements.get();
  // Kinds 2 and 4 reach the drawing and the model Main together, unless
  // recorded for one list alone (a model element's own rename).
  bool both = c.List == elements || c.List == nullptr;
  auto renameBoth = [&](const std::string& from, const std::string& to, bool hide) {
    if (both) {
      RenameElement(elements, from, to, hide);
      RenameElement(Drawing.ModelMain, from, to, hide);
    } else {
      RenameElement(c.List, from, to, hide);
    }
  };
  switch (c.Kind) {
    case TUndoKind::PropertyChange:
      AssignValue(c.List, c.Name, undo ? c.OldValue : c.NewValue);
      break;
    case TUndoKind::DeleteRename:
    case TUndoKind::ReplaceRename:
      if (c.Kind == TUndoKind::ReplaceRename) both = false;
      // Undo brings the hidden element back under its old name, redo hides it again.
      renameBoth(c.Name, c.OldValue, !undo);
      // Swapping turns the record around for the next replay: an undo with Name "&7" and OldValue
      // "R1" renames &7 to R1, leaving Name "R1" and OldValue "&7" for redo to hide again.
      std::swap(c.Name, c.OldValue);
      break;
    case TUndoKind::Created:
    case TUndoKind::ReplaceCreated:
      if (c.Kind == TUndoKind::ReplaceCreated) both = false;
      if (undo) {
        // Undo hides a created element under a fresh hidden name and keeps its visible name in
        // OldValue; redo renames it back, as in "W3" → "&12" → "W3".
        std::string hidden = "&" + std::to_string(++Drawing.DeletedCounter);
        renameBoth(c.Name, hidden, true);
        c.OldValue = c.Name;
        c.Name = hidden;
      } else {
        renameBoth(c.Name, c.OldValue, false);
        c.Name = c.OldValue;
      }
      break;
    case TUndoKind::Renamed: {
      const std::string& from = undo ? c.Name : c.OldValue;
      const std::string& to = undo ? c.OldValue : c.Name;
      // Renames in both lists whatever c.List says; a list without the name is skipped, and the
      // renamed entry ends up selected.
      for (TPropertyList* list : {elements, Drawing.ModelMain}) {
        if (!list) continue;
        int32_t index = list->IndexOfName(from);
        if (index < 0) continue;
        TProperty* entry = list->At(index);
        entry->SetName(to);
        if (ntl::TCustomElement* e = entry->Element()) {
          e->Name = to;
          if (e->Properties) e->Properties->InstanceName = to;
        }
      }
      Drawing.Select(Drawing.FindEntry(to));
      break;
    }
    default:
      break;
  }
}

void TUndoBuffer::AfterReplay() {
  bool enabled = Enabled;
  // Recording is off while the drawing refreshes, so changes the refresh makes stay out of the
  // buffer; the previous setting comes back at the end.
  Enabled = false;
  Drawing.RefreshTexts();
  // Names may have changed under the selection.
  for (size_t i = 0; i < Drawing.Selection.size(); ++i) Drawing.SelectedNames[i] = Drawing.FullNameOf(Drawing.Selection[i]);
  Drawing.MarkChanged();
  if (!Drawing.Switches.ViewAutoRefresh)
    for (TGraphElement* e : Drawing.TopLevel()) e->Show();
  if (Drawing.Desktop) Drawing.Desktop->RefreshPropertyEditor();
  if (Host) {
    Host->MarkModified();
    Host->RefreshUndoMenu();
  }
  Enabled = enabled;
}

void TUndoBuffer::Undo() {
  GroupStart = Position;
  if (Host && Host->Busy()) return;
  Replaying = true;
  Drawing.ClearSelection();
  // A trailing marker of an action that changed nothing is passed first, so
  // that one undo always takes back one action with changes.
  while (Position > 0 && Commands[Position - 1]->Kind == TUndoKind::GroupStart) --Position;
  int start = Position;
  while (start > 0 && Commands[start - 1]->Kind != TUndoKind::GroupStart) --start;
  // The touched elements are hidden before the commands change them.
  for (TGraphElement* e : Touched(start, Position)) e->Hide();
  // Walks back to a marker, which stays after the cursor. With [M a b M c] and Position 5, c is
  // undone and Position stops at 3; the next undo takes back b and a and stops at 0.
  while (Position > 0) {
    TUndoCommand& c = *Commands[--Position];
    if (c.Kind == TUndoKind::GroupStart) break;
    Apply(c, true);
  }
  AfterReplay();
  Replaying = false;
}

void TUndoBuffer::Redo() {
  GroupStart = Position;
  if (Host && Host->Busy()) return;
  Replaying = true;
  Drawing.ClearSelection();
  int count = static_cast<int>(Commands.size());
  int first = Position;
  // Steps over the action's own marker, then applies commands up to the next marker, leaving
  // Position just before it.
  if (first < count && Commands[first]->Kind == TUndoKind::GroupStart) ++first;
  int end = first;
  while (end < count && Commands[end]->Kind != TUndoKind::GroupStart) ++end;
  for (TGraphElement* e : Touched(first, end)) e->Hide();
  Position = first;
  while (Position < end) Apply(*Commands[Position++], false);
  AfterReplay();
  Replaying = false;
}

}  // namespace nodra::schematic
