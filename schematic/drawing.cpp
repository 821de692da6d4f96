/*
 * Keeps a schematic's top-level drawables as the pkObject entries of one property list and drives
 * every editor operation through them. Selection, hit tests, moves and deletions first reach an
 * element through ElementOf, which skips entries that are not graphic. Selection and SelectedNames
 * run in parallel and must stay index-aligned. Deletion renames an entry to a fresh `&n` name
 * instead of removing it, so TopLevel(true) still returns deleted elements. Expand and Collapse
 * switch the symbols between class geometry and their own parts, tracked by two opposite flags.
 */
#include "schematic/drawing.h"

#include <algorithm>
#include <cmath>

#include "ntl/custom_element.h"
#include "ntl/undo_sink.h"
#include "schematic/gr_line.h"
#include "schematic/gr_object.h"
#include "schematic/gr_pin.h"
#include "schematic/gr_text.h"
#include "schematic/graph_element.h"

namespace nodra::schematic {

using ntl::TProperty;
using ntl::TPropertyList;

namespace {
// Caps how many times ElementAt shrinks its radius while more than one element answers.
constexpr int kMaxHitPasses = 30;
// Each ambiguous pass divides the radius by this: 3 becomes about 2.31, then 1.78.
constexpr Extended kHitShrink = 1.3L;
// Slack for the overlap test that decides which elements a moved element's old area uncovers.
constexpr Extended kRepaintTolerance = 0.1L;
}  // namespace

TDrawing::TDrawing() : Elements(std::make_unique<TPropertyList>()) {}

TDrawing::~TDrawing() = default;

namespace {
// Hands the sink to the list and, recursively, to the property list of every object element below
// it, so nested symbol parts record their changes too.
void SetSinkBelow(TPropertyList& list, ntl::IUndoSink* sink) {
  list.UndoSink = sink;
  for (TProperty* entry : list.Items())
    if (entry->Kind == ntl::pkObject && entry->Element() && entry->Element()->Properties)
      SetSinkBelow(*entry->Element()->Properties, sink);
}
}  // namespace

void TDrawing::SetUndoSink(ntl::IUndoSink* sink) {
  UndoSink = sink;
  SetSinkBelow(*Elements, sink);
}

// Clears the selection first, since its entries point into the list being replaced; a null list
// becomes an empty one.
void TDrawing::SetElements(std::unique_ptr<TPropertyList> elements) {
  Selection.clear();
  SelectedNames.clear();
  Elements = elements ? std::move(elements) : std::make_unique<TPropertyList>();
  SetSinkBelow(*Elements, UndoSink);
  // A loaded drawing has its symbols in class geometry until it is expanded.
  Collapsed = true;
  Expanded = false;
  for (TProperty* entry : Elements->Items())
    if (TGraphElement* e = ElementOf(entry)) {
      e->Name = entry->Name();
      // Binding runs before LoadFields, so an element reads its fields already joined to this
      // drawing.
      e->Bind(this, nullptr);
      e->LoadFields();
    }
  RecomputeBounds();
}

TProperty* TDrawing::Insert(const std::string& name, std::unique_ptr<TGraphElement> element) {
  if (!element) return nullptr;
  TGraphElement* e = element.get();
  e->Name = name;
  // InstanceName and Parent are set before the entry is added, so FullNameOf can later climb from
  // a part through these lists to Elements.
  if (e->Properties) {
    e->Properties->InstanceName = name;
    e->Properties->Parent = Elements.get();
    SetSinkBelow(*e->Properties, UndoSink);
  }
  int32_t index = Elements->Add(TProperty::NewElement(name, std::move(element)));
  e->Bind(this, nullptr);
  e->LoadFields();
  // Add's index is used to return the entry stored in the list.
  return Elements->At(index);
}

TGraphElement* TDrawing::ElementOf(const TProperty* entry) {
  if (!entry || entry->Kind != ntl::pkObject) return nullptr;
  ntl::TCustomElement* element = entry->Element();
  return element ? element->AsGraphic() : nullptr;
}

TProperty* TDrawing::FindEntry(const std::string& fullName) const {
  // An empty name answers nullptr without a lookup; an entry that holds no graphic element also
  // answers nullptr.
  if (fullName.empty()) return nullptr;
  TProperty* entry = Elements->Find(fullName);
  return ElementOf(entry) ? entry : nullptr;
}

TGraphElement* TDrawing::FindElement(const std::string& fullName) const { return ElementOf(FindEntry(fullName)); }

std::vector<TGraphElement*> TDrawing::TopLevel(bool includeDeleted) const {
  std::vector<TGraphElement*> result;
  for (TProperty* entry : Elements->Items())
    if (TGraphElement* e = ElementOf(entry))
      if (includeDeleted || !e->IsDeleted()) result.push_back(e);
  return result;
}

void TDrawing::RecomputeBounds() {
  Bounds = TRect::Empty();
  for (TGraphElement* e : TopLevel()) {
    e->UpdateBounds();
    Bounds.Union(e->Bounds);
  }
}

// Reads as a side effect: it recomputes Bounds from the live elements on every call.
TGraphElement* TDrawing::ElementAt(Extended x, Extended y, Extended radius) {
  // One walk of the list serves the bounds and every pass (hover asks this per mouse move).
  const std::vector<TGraphElement*> live = TopLevel();
  Bounds = TRect::Empty();
  for (TGraphElement* e : live) {
    e->UpdateBounds();
    Bounds.Union(e->Bounds);
  }
  TGraphElement* answer = nullptr;
  for (int pass = 0; pass < kMaxHitPasses; ++pass) {
    // A point outside every element's bounds, widened by the current radius, cannot be hit, so the
    // search stops.
    if (!Bounds.Widened(radius).Contains(x, y)) break;
    TGraphElement* first = nullptr;
    bool ambiguous = false;
    for (TGraphElement* top : live) {
      TGraphElement* hit = top->HitTest(x, y, radius);
      if (!hit) continue;
      // A text answers itself (a symbol's name label); any other part stands for its symbol.
      TGraphElement* meaning = hit->IsText() ? hit : top;
      // A second hit on this pass makes it ambiguous; the rest of the list is not tested.
      if (first) {
        ambiguous = true;
        break;
      }
      first = meaning;
    }
    // Even an ambiguous pass updates the answer to its first hit, so when shrinking leaves nothing
    // hit, the last pass that hit something decides.
    if (first) answer = first;
    if (!ambiguous) break;
    radius /= kHitShrink;
  }
  return answer;
}

// Wires win over pins: every wire end is tried before any symbol part.
TGraphElement* TDrawing::WireEndAt(Extended x, Extended y) {
  for (TGraphElement* e : TopLevel()) {
    TGrWire* wire = e->AsWire();
    if (wire && (SamePoint(wire->X1, wire->Y1, x, y) || SamePoint(wire->X2, wire->Y2, x, y))) return wire;
  }
  for (TGraphElement* e : TopLevel()) {
    TGraphElement* found = nullptr;
    // Only the first matching pin of a symbol is kept; later children are passed over by the
    // !found test.
    e->ForEachLiveChild([&](TGraphElement& child) {
      TGrPin* pin = child.AsPin();
      if (!found && child.IsPin() && pin && SamePoint(pin->X, pin->Y, x, y)) found = pin;
    });
    if (found) return found;
  }
  return nullptr;
}

TGrWire* TDrawing::WireThrough(Extended x, Extended y) {
  for (TGraphElement* e : TopLevel()) {
    TGrWire* w = e->AsWire();
    if (!w) continue;
    // An end match returns at once, before the inner-point test.
    if (SamePoint(w->X1, w->Y1, x, y) || SamePoint(w->X2, w->Y2, x, y)) return w;
    // An inner point: within the box and on the line, both to the coincidence tolerance.
    TRect box = TRect::Of(w->X1, w->Y1, w->X2, w->Y2).Widened(kCoincide);
    if (!box.Contains(x, y)) continue;
    Extended dx = w->X2 - w->X1, dy = w->Y2 - w->Y1;
    Extended length = std::hypot(dx, dy);
    // A zero-length wire has no direction to measure from, and dividing by it would fail.
    if (length == 0) continue;
    // Perpendicular distance is the cross product divided by the length. For a wire from (0,0) to
    // (4,0) and the point (2,0.5): |4·0.5 − 0·2| / 4 = 0.5.
    Extended distance = std::fabs(dx * (y - w->Y1) - dy * (x - w->X1)) / length;
    if (distance < kCoincide) return w;
  }
  return nullptr;
}

TPoint TDrawing::SelectionCentre() {
  TPoint centre;
  std::vector<TGraphElement*> selected;
  for (TProperty* entry : Selection)
    if (TGraphElement* e = ElementOf(entry)) selected.push_back(e);
  // One element gives its own selection point; several give the centre of their joint box. No
  // selection leaves the default point.
  if (selected.size() == 1) {
    selected[0]->UpdateBounds();
    centre = selected[0]->SelectionPoint();
  } else if (!selected.empty()) {
    TRect box;
    for (TGraphElement* e : selected) {
      e->UpdateBounds();
      box.Union(e->Bounds);
    }
    // Bounds of the whole drawing are refreshed as well, after the selected elements updated
    // theirs.
    RecomputeBounds();
    if (!box.IsEmpty()) centre = TPoint{box.CentreX(), box.CentreY()};
  }
  // On the grid whether or not snapping is on, so that turned symbols keep their pins on it.
  if (GridDiv > 0) {
    // With GridDiv 0.5, an x of 1.3 gives 2.6, RoundNearest takes that to 3, and the centre lands
    // on 1.5.
    centre.X = RoundNearest(centre.X / GridDiv) * GridDiv;
    centre.Y = RoundNearest(centre.Y / GridDiv) * GridDiv;
  }
  return centre;
}

std::string TDrawing::FullNameOf(const TProperty* entry) const {
  if (!entry) return "";
  std::string name = entry->Name();
  // Parts of symbols: the names of the scopes around them, up to the drawing's list.
  for (const TPropertyList* list = entry->Owner(); list && list != Elements.get(); list = list->Parent)
    name = list->InstanceName + "." + name;
  return name;
}

bool TDrawing::IsSelected(const TProperty* entry) const {
  return std::find(Selection.begin(), Selection.end(), entry) != Selection.end();
}

void TDrawing::Select(TProperty* entry) {
  TGraphElement* e = ElementOf(entry);
  // Deleted, non-graphic and already selected entries are ignored, so neither list gets
  // duplicates.
  if (!e || e->IsDeleted() || IsSelected(entry)) return;
  e->Select();
  e->Show();
  Selection.push_back(entry);
  SelectedNames.push_back(FullNameOf(entry));
}

void TDrawing::Deselect(TProperty* entry) {
  TGraphElement* e = ElementOf(entry);
  if (!e || e->IsDeleted() || !IsSelected(entry)) return;
  e->Deselect();
  e->Show();
  auto at = std::find(Selection.begin(), Selection.end(), entry);
  // The name goes first, because its index comes from `at`, which erasing from Selection would
  // invalidate.
  SelectedNames.erase(SelectedNames.begin() + (at - Selection.begin()));
  Selection.erase(at);
}

void TDrawing::ClearSelection() {
  for (TProperty* entry : Selection)
    if (TGraphElement* e = ElementOf(entry)) {
      e->Deselect();
      e->Show();
    }
  Selection.clear();
  SelectedNames.clear();
}

// Toggles every live element lying wholly inside the rectangle: selected ones are deselected and
// the rest are selected.
void TDrawing::SelectInRect(Extended x1, Extended y1, Extended x2, Extended y2) {
  TRect area = TRect::Of(x1, y1, x2, y2);
  std::vector<TProperty*> entries = Elements->Items();
  for (TProperty* entry : entries) {
    TGraphElement* e = ElementOf(entry);
    if (!e || e->IsDeleted()) continue;
    e->UpdateBounds();
    if (!e->Bounds.Inside(area)) continue;
    if (IsSelected(entry))
      Deselect(entry);
    else
      Select(entry);
  }
  if (Desktop) Desktop->RefreshPropertyEditor();
}

void TDrawing::RepaintOldArea(const std::vector<TGraphElement*>& moved) {
  TRect old;
  // Uses the bounds each element saved before it changed, so the caller must call SaveBounds
  // first.
  for (TGraphElement* e : moved) old.Union(e->GetSavedBounds());
  if (old.IsEmpty()) return;
  for (IEditorView* editor : Editors)
    if (editor) editor->RedrawGrid(old.X1, old.Y1, old.X2, old.Y2);
  // Whatever the moved elements covered is drawn again.
  for (TGraphElement* e : TopLevel()) {
    TRect saved = e->GetSavedBounds();
    for (TGraphElement* m : moved)
      if (saved.Overlaps(m->GetSavedBounds(), kRepaintTolerance)) {
        e->Show();
        break;
      }
  }
}

// Every element, deleted ones included, saves its bounds before anything moves, so RepaintOldArea
// compares old areas with old areas.
void TDrawing::MoveSelection(Extended dx, Extended dy) {
  RecomputeBounds();
  for (TGraphElement* e : TopLevel(true)) e->SaveBounds();
  std::vector<TGraphElement*> moved;
  for (TProperty* entry : Selection)
    if (TGraphElement* e = ElementOf(entry)) moved.push_back(e);
  for (TGraphElement* e : moved) {
    e->Hide();
    e->SaveBounds();
    e->MoveBy(dx, dy);
  }
  RepaintOldArea(moved);
  for (TGraphElement* e : moved) {
    // The bounds are shifted by the same offset rather than recomputed.
    e->Bounds.Shift(dx, dy);
    e->Show();
  }
}

void TDrawing::RotateSelection(Extended angle, Extended cx, Extended cy) {
  for (TProperty* entry : Selection)
    if (TGraphElement* e = ElementOf(entry)) {
      e->Hide();
      e->Rotate(angle, cx, cy);
      e->Show();
    }
}

void TDrawing::FlipSelection(Extended x) {
  for (TProperty* entry : Selection)
    if (TGraphElement* e = ElementOf(entry)) {
      e->Hide();
      e->FlipX(x);
      e->Show();
    }
}

void TDrawing::StoreSelection() {
  for (TProperty* entry : Selection)
    if (TGraphElement* e = ElementOf(entry)) e->StoreFields();
}

void TDrawing::ShowSelection() {
  for (TProperty* entry : Selection)
    if (TGraphElement* e = ElementOf(entry)) e->Show();
}

void TDrawing::HideSelection() {
  for (TProperty* entry : Selection)
    if (TGraphElement* e = ElementOf(entry)) e->Hide();
}

void TDrawing::UnhighlightSelection() {
  for (TProperty* entry : Selection)
    if (TGraphElement* e = ElementOf(entry)) e->Unhighlight();
}

std::string TDrawing::NextDeletedName() {
  // The counter rises before use, so the first deletion is named `&1` and no name repeats within
  // one drawing.
  ++DeletedCounter;
  return "&" + std::to_string(DeletedCounter);
}

void TDrawing::RenameEntry(TProperty* entry, TGraphElement* element, const std::string& newName, TPropertyList* list,
                           bool record) {
  std::string oldName = entry->Name();
  // The undo record carries the list, the new name and the old name, so undo can rename the entry
  // back.
  if (record && UndoSink) UndoSink->Record({ntl::TUndoKind::DeleteRename, list, newName, oldName, newName});
  entry->SetName(newName);
  if (element) {
    element->Name = newName;
    if (element->Properties) element->Properties->InstanceName = newName;
  }
}

void TDrawing::DeleteElement(TProperty* entry, bool record) {
  TGraphElement* e = ElementOf(entry);
  if (!e || e->IsDeleted()) return;
  std::string name = NextDeletedName();
  e->Hide();
  // DrawLock stays raised while the element leaves the selection; Paint reads this counter to
  // leave selected elements out.
  ++DrawLock;
  if (IsSelected(entry)) Deselect(entry);
  --DrawLock;
  e->Highlighted = false;
  RenameEntry(entry, e, name, Elements.get(), record);
  e->Detach();
  e->SetDeleted(true);
  e->Deselect();
}

void TDrawing::DeleteSelection(bool record) {
  // With recording on, a group start comes first, so the renames below are bracketed as one
  // deletion.
  if (record && UndoSink) UndoSink->Record({ntl::TUndoKind::GroupStart, Elements.get(), "", "", ""});
  for (TGraphElement* e : TopLevel(true)) e->SaveBounds();
  // The loop walks a copy of the names and looks each entry up again by full name.
  std::vector<std::string> names = SelectedNames;
  std::vector<TGraphElement*> removed;
  std::vector<std::string> deletedNames;
  for (const std::string& fullName : names) {
    TProperty* entry = FindEntry(fullName);
    TGraphElement* e = ElementOf(entry);
    if (!e || e->IsDeleted()) continue;
    std::string name = NextDeletedName();
    e->Hide();
    removed.push_back(e);
    deletedNames.push_back(name);
    // Only top-level entries are renamed and detached; a part of a placed symbol keeps its name.
    if (entry->Owner() == Elements.get()) {
      RenameEntry(entry, e, name, Elements.get(), record);
      e->Detach();
      e->SetDeleted(true);
      e->Deselect();
    } else {
      // A part of a placed symbol is hidden rather than deleted.
      e->Visible = false;
      e->StoreFields();
    }
    if (ModelMain) {
      // The model entry with the same full name is renamed to the same `&n` name and marked, so
      // drawing and model stay paired.
      TProperty* model = ModelMain->Find(fullName);
      if (model && model->Kind == ntl::pkObject) {
        RenameEntry(model, nullptr, name, ModelMain, record);
        if (ntl::TCustomElement* m = model->Element()) {
          m->Name = name;
          if (m->Properties) m->Properties->InstanceName = name;
          m->SetMarked(1);
        }
      }
    }
  }
  RepaintOldArea(removed);
  Selection.clear();
  SelectedNames.clear();
  if (Desktop)
    for (const std::string& name : deletedNames) Desktop->UpdateConnectivity(name);
  RefreshTexts();
}

void TDrawing::RefreshTexts() {
  for (TGraphElement* e : TopLevel()) e->UpdateText();
}

void TDrawing::AttachProbes(const std::vector<std::string>& watched) {
  // Runs only when the watch list passed in is empty.
  if (!watched.empty()) return;
  // One refresh of the result windows at the end instead of one per label.
  SuppressResultRefresh = true;
  for (TGraphElement* e : TopLevel())
    if (e->IsProbeLabel()) e->Attach(true);
  SuppressResultRefresh = false;
  if (Desktop) Desktop->RefreshResults();
}

void TDrawing::MarkChanged() {
  if (Desktop) Desktop->MarkChanged();
  // The open editors repaint only when the view switch ViewAutoRefresh is on; the project is told
  // about the change either way.
  if (Switches.ViewAutoRefresh)
    for (IEditorView* editor : Editors)
      if (editor) editor->Repaint();
}

void TDrawing::SetEditorAll(IEditorView* editor) {
  for (TGraphElement* e : TopLevel(true)) e->SetEditor(editor);
}

void TDrawing::Expand() {
  // The flag guard makes a repeated call do nothing. Each element is expanded and attached, and
  // only after all are done are their fields stored.
  if (Expanded) return;
  for (TGraphElement* e : TopLevel(true)) {
    e->Expand();
    e->Attach(false);
  }
  for (TGraphElement* e : TopLevel(true)) e->StoreFields();
  Expanded = true;
  Collapsed = false;
}

void TDrawing::Collapse() {
  if (Collapsed) return;
  for (TGraphElement* e : TopLevel(true)) {
    e->Collapse();
    e->StoreFields();
  }
  Collapsed = true;
  Expanded = false;
}

void TDrawing::ReloadAll() {
  // Reload runs on expanded symbols; fields are then stored for deleted elements too.
  if (!Expanded) Expand();
  for (TGraphElement* e : TopLevel()) e->Reload();
  for (TGraphElement* e : TopLevel(true)) e->StoreFields();
}

void TDrawing::Paint(IEditorView& editor) {
  // While locked (a new element waits for the cursor) the selection is not drawn; the rest is.
  const bool skipSelection = DrawLock > 0;
  const auto shown = [&](TGraphElement* e) {
    return !skipSelection || std::none_of(Selection.begin(), Selection.end(),
                                          [&](TProperty* entry) { return ElementOf(entry) == e; });
  };
  // Probe labels last, so that they lie on top.
  for (TGraphElement* e : TopLevel())
    if (!e->IsProbeLabel() && shown(e)) e->Draw(editor);
  for (TGraphElement* e : TopLevel())
    if (e->IsProbeLabel() && shown(e)) e->Draw(editor);
}

}  // namespace nodra::schematic
