#pragma once
// The schematic of one project: the graphic Main object's property list,
// whose pkObject entries are the top-level drawables, with the selection,
// the lock counters that batch screen updates, and the operations the editor
// windows draw, hit-test and transform the schematic through.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ntl/extended.h"
#include "ntl/property_list.h"
#include "schematic/canvas.h"
#include "schematic/drawing_host.h"
#include "schematic/geometry.h"

namespace nodra::ntl {
class IUndoSink;
}

namespace nodra::schematic {

class TGraphElement;
class TGrPin;
class TGrWire;

class TDrawing {
 public:
  TDrawing();
  ~TDrawing();
  TDrawing(const TDrawing&) = delete;
  TDrawing& operator=(const TDrawing&) = delete;

  // Takes over the graphic Main object's list and binds every element to this drawing.
  void SetElements(std::unique_ptr<ntl::TPropertyList> elements);
  // Every property setter of the drawing's lists reports to sink, and so do deletions.
  void SetUndoSink(ntl::IUndoSink* sink);
  // Appends a new top-level element (placing, drawing wires): it joins this
  // drawing and its undo sink, its fields are loaded. Returns its entry.
  ntl::TProperty* Insert(const std::string& name, std::unique_ptr<TGraphElement> element);
  // The graphic element an entry holds, or nullptr (other kinds, other elements).
  static TGraphElement* ElementOf(const ntl::TProperty* entry);
  // A top-level element by name, or a part of a symbol by its dotted full name.
  ntl::TProperty* FindEntry(const std::string& fullName) const;
  TGraphElement* FindElement(const std::string& fullName) const;
  // The dotted name an entry is found by (symbol name, dot, part name).
  std::string FullNameOf(const ntl::TProperty* entry) const;
  std::vector<TGraphElement*> TopLevel(bool includeDeleted = false) const;

  void RecomputeBounds();
  // What a click at (x, y) means: the radius shrinks while more than one element answers.
  TGraphElement* ElementAt(Extended x, Extended y, Extended radius);
  // The first wire with an end at the point, else the first symbol pin there.
  TGraphElement* WireEndAt(Extended x, Extended y);
  // The first wire whose end or inner point lies on the point.
  TGrWire* WireThrough(Extended x, Extended y);
  // Centre for rotating and flipping the selection, on the grid.
  TPoint SelectionCentre();

  // Selection by entry; both lists change together.
  void Select(ntl::TProperty* entry);
  void Deselect(ntl::TProperty* entry);
  void ClearSelection();
  void SelectInRect(Extended x1, Extended y1, Extended x2, Extended y2);
  bool IsSelected(const ntl::TProperty* entry) const;

  void MoveSelection(Extended dx, Extended dy);
  void RotateSelection(Extended angle, Extended cx, Extended cy);
  void FlipSelection(Extended x);
  void StoreSelection();
  void ShowSelection();
  void HideSelection();
  void UnhighlightSelection();

  // Deletion keeps the element under a new name `&n` so that undo can bring it back.
  void DeleteElement(ntl::TProperty* entry, bool record);
  void DeleteSelection(bool record);

  void RefreshTexts();
  // Registers every probe label's watches, only while no names are watched yet.
  void AttachProbes(const std::vector<std::string>& watched);
  void MarkChanged();
  void SetEditorAll(IEditorView* editor);
  void Expand();
  void Collapse();
  void ReloadAll();
  // Paints every live element, framed texts last so that labels lie on top.
  void Paint(IEditorView& editor);

  std::unique_ptr<ntl::TPropertyList> Elements;
  std::vector<ntl::TProperty*> Selection;   // selected top-level entries, in selection order
  std::vector<std::string> SelectedNames;   // the same elements by full name
  TRect Bounds;
  bool Collapsed = false;
  bool Expanded = false;
  int EraseLock = 0;
  int DrawLock = 0;
  int64_t DeletedCounter = 0;

  // What the owning project lends the drawing.
  std::vector<IEditorView*> Editors;       // editor windows showing the drawing (not owned)
  TViewSwitches Switches;                   // the program's view settings
  Extended GridDiv = 1;                     // grid step the selection centre is rounded to
  ntl::TPropertyList* ModelMain = nullptr;  // the model Main list texts read their owners from (not owned)
  ntl::IUndoSink* UndoSink = nullptr;       // set with SetUndoSink (not owned)
  IDrawingHost* Desktop = nullptr;          // the owning project (not owned); nullptr: none
  bool SuppressResultRefresh = false;       // while probes attach in a batch

 private:
  void RepaintOldArea(const std::vector<TGraphElement*>& moved);
  std::string NextDeletedName();
  void RenameEntry(ntl::TProperty* entry, TGraphElement* element, const std::string& newName,
                   ntl::TPropertyList* list, bool record);
};

}  // namespace nodra::schematic
