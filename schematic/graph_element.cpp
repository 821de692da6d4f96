/*
 * Implements the default behaviour of every drawable: most virtual operations recurse into the
 * child elements found among the entries of the element's property list, and bounds are the union
 * of the live children's bounds. Show and Hide paint in every editor window of the drawing unless
 * the drawing's DrawLock or EraseLock counter is raised, which lets Highlight and Unhighlight
 * repaint a whole subtree once. Pen and fill colours come from the drawing's view switches. The
 * typed Read and Write helpers resolve a property by name, fall back when it is missing or of
 * another kind, and skip writes that would not change the value.
 */
#include "schematic/graph_element.h"

#include <cstdlib>

#include "ntl/property_list.h"
#include "schematic/drawing.h"
#include "schematic/gr_pin.h"

namespace nodra::schematic {

using ntl::TProperty;

// Example: -300 gives magnitude 300 and index 44; for the most negative int64 the unsigned
// negation yields 2^63, so the index is 0.
int ColorIndex(int64_t value) {
  // Sign dropped first; the most negative value must not overflow.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return static_cast<int>(magnitude % 256);
}

// Only one matching pair is removed: "\"ab\"" becomes ab, while "\"ab}" and a lone quote character
// come back unchanged.
std::string Unquoted(const std::string& text) {
  if (text.size() >= 2 && ((text.front() == '"' && text.back() == '"') || (text.front() == '{' && text.back() == '}')))
    return text.substr(1, text.size() - 2);
  return text;
}

// Deleted children are visited too, and entries that hold no graphic element are skipped.
void TGraphElement::ForEachChild(const std::function<void(TGraphElement&)>& visit) const {
  if (!Properties) return;
  // Copy: a visitor may change the list (a child renamed or replaced).
  std::vector<TProperty*> entries = Properties->Items();
  for (TProperty* entry : entries)
    if (TGraphElement* child = TDrawing::ElementOf(entry)) visit(*child);
}

void TGraphElement::ForEachLiveChild(const std::function<void(TGraphElement&)>& visit) const {
  ForEachChild([&](TGraphElement& child) {
    if (!child.IsDeleted()) visit(child);
  });
}

// Bounds are reset first, so a deleted element or one without properties ends with empty bounds;
// each live child recomputes its own bounds before they are merged.
void TGraphElement::UpdateBounds() {
  Bounds = TRect::Empty();
  if (IsDeleted() || !Properties) return;
  // Read-only walks use the list itself: hover and drag ask every element many times a second.
  for (TProperty* entry : Properties->Items())
    if (TGraphElement* c = TDrawing::ElementOf(entry); c && !c->IsDeleted()) {
      c->UpdateBounds();
      Bounds.Union(c->Bounds);
    }
}

// The element's own shape is painted before its children, so the children lie on top of it.
void TGraphElement::Draw(IEditorView& editor) {
  Editor = &editor;
  Paint(editor, false);
  ForEachLiveChild([&](TGraphElement& c) { c.Draw(editor); });
}

void TGraphElement::Erase(IEditorView& editor) {
  Paint(editor, true);
  ForEachLiveChild([&](TGraphElement& c) { c.Erase(editor); });
}

// A null slot in the drawing's editor list is skipped.
void TGraphElement::Show() {
  if (IsDeleted() || !Drawing || Drawing->DrawLock > 0) return;
  for (IEditorView* e : Drawing->Editors)
    if (e) Draw(*e);
}

void TGraphElement::Hide() {
  if (IsDeleted() || !Drawing || Drawing->EraseLock > 0) return;
  for (IEditorView* e : Drawing->Editors)
    if (e) Erase(*e);
}

// The element is hidden first in its current, non-XOR colours, and both locks are then raised so
// that the Hide and Show calls of children bound to the same drawing do nothing. The flag is set
// down the tree, the locks are lowered, and one Show paints everything again in XOR. The early
// return makes a repeated call a no-op.
void TGraphElement::Highlight() {
  if (Highlighted) return;
  Hide();
  if (Drawing) ++Drawing->EraseLock, ++Drawing->DrawLock;
  Highlighted = true;
  ForEachChild([](TGraphElement& c) { c.Highlight(); });
  if (Drawing) --Drawing->EraseLock, --Drawing->DrawLock;
  Show();
}

// Mirrors Highlight: it erases in XOR while the flag is still set, then repaints once in normal
// colours.
void TGraphElement::Unhighlight() {
  if (!Highlighted) return;
  Hide();
  if (Drawing) ++Drawing->EraseLock, ++Drawing->DrawLock;
  Highlighted = false;
  ForEachChild([](TGraphElement& c) { c.Unhighlight(); });
  if (Drawing) --Drawing->EraseLock, --Drawing->DrawLock;
  Show();
}

// Points outside the bounds widened by radius are rejected at once. Live children are then asked
// in list order and the first hit wins; at this level the element never returns itself.
TGraphElement* TGraphElement::HitTest(Extended x, Extended y, Extended radius) {
  if (IsDeleted() || !Properties || !Bounds.Widened(radius).Contains(x, y)) return nullptr;
  for (TProperty* entry : Properties->Items())
    if (TGraphElement* c = TDrawing::ElementOf(entry); c && !c->IsDeleted())
      if (TGraphElement* found = c->HitTest(x, y, radius)) return found;
  return nullptr;
}

void TGraphElement::FlipX(Extended x) {
  ForEachChild([&](TGraphElement& c) { c.FlipX(x); });
}

void TGraphElement::MoveBy(Extended dx, Extended dy) {
  ForEachChild([&](TGraphElement& c) { c.MoveBy(dx, dy); });
}

// Only the pins among the live direct children are reported, each by its X and Y.
void TGraphElement::ForEachTerminal(const std::function<void(const TPoint&)>& visit) const {
  if (!Properties) return;
  // Read-only: the list itself, no copy (hover asks every element).
  for (TProperty* entry : Properties->Items())
    if (TGraphElement* c = TDrawing::ElementOf(entry); c && !c->IsDeleted() && c->IsPin())
      if (TGrPin* pin = c->AsPin()) visit(TPoint{pin->X, pin->Y});
}

void TGraphElement::Attach(bool activate) {
  (void)activate;
  Attached = true;
}

void TGraphElement::Rotate(Extended angle, Extended cx, Extended cy) {
  ForEachChild([&](TGraphElement& c) { c.Rotate(angle, cx, cy); });
}

void TGraphElement::Scale(Extended sx, Extended sy, Extended cx, Extended cy) {
  ForEachChild([&](TGraphElement& c) { c.Scale(sx, sy, cx, cy); });
}

void TGraphElement::Select() {
  Selected = true;
  ForEachChild([](TGraphElement& c) { c.Select(); });
}

void TGraphElement::Deselect() {
  Selected = false;
  ForEachChild([](TGraphElement& c) { c.Deselect(); });
}

void TGraphElement::SetEditor(IEditorView* editor) {
  Editor = editor;
  ForEachChild([&](TGraphElement& c) { c.SetEditor(editor); });
}

void TGraphElement::Expand() {
  ForEachChild([](TGraphElement& c) { c.Expand(); });
}

void TGraphElement::Collapse() {
  ForEachChild([](TGraphElement& c) { c.Collapse(); });
}

void TGraphElement::LoadFields() {
  ForEachChild([](TGraphElement& c) { c.LoadFields(); });
}

void TGraphElement::Reload() {
  ForEachChild([](TGraphElement& c) { c.Reload(); });
}

void TGraphElement::UpdateText() {
  ForEachLiveChild([](TGraphElement& c) { c.UpdateText(); });
}

void TGraphElement::StoreFields() {
  ForEachChild([](TGraphElement& c) { c.StoreFields(); });
}

// Example: a part named Pin2 inside a symbol named R1 gives "R1.Pin2".
std::string TGraphElement::FullName() const { return Owner ? Owner->FullName() + "." + Name : Name; }

IDrawingHost* TGraphElement::Host() const { return Drawing ? Drawing->Desktop : nullptr; }

void TGraphElement::SetDeleted(bool value) { SetMarked(value ? 1 : 0); }

// Each child's Name is overwritten with the name of its entry. Deleted children are bound as well.
void TGraphElement::Bind(TDrawing* drawing, TGraphElement* owner) {
  Drawing = drawing;
  Owner = owner;
  if (!Properties) return;
  for (TProperty* entry : Properties->Items())
    if (TGraphElement* child = TDrawing::ElementOf(entry)) {
      child->Name = entry->Name();  // the entry's name is the one the drawing finds it by
      child->Bind(drawing, this);
    }
}

// The function-local static gives unbound elements a reference that remains valid.
const TViewSwitches& TGraphElement::Switches() const {
  static const TViewSwitches defaults;
  return Drawing ? Drawing->Switches : defaults;
}

// Example: a style of 9 becomes 0, a width of 100 becomes 64 and a width of -3 becomes 0.
TPen TGraphElement::PenFor(int64_t color, int64_t style, int64_t width, bool erase) const {
  TPen pen;
  // Stored values are whatever the text says; the pen gets sane ones.
  pen.Style = style < 0 || style > 6 ? 0 : static_cast<int>(style);
  pen.Width = width < 0 ? 0 : width > 64 ? 64 : static_cast<int>(width);
  pen.Mode = Highlighted ? TPenMode::Xor : TPenMode::Copy;
  pen.Color = FillColor(color, erase);
  return pen;
}

// The order of checks decides the colour: an unhighlighted erase uses the background, a selected
// element uses the selection colour over its own, and every other case uses its own colour. Each
// result passes through ColorIndex.
int TGraphElement::FillColor(int64_t color, bool erase) const {
  const TViewSwitches& s = Switches();
  // Erasing a highlighted element draws it again in XOR, which restores the screen.
  if (erase && !Highlighted) return ColorIndex(s.BackgroundColor);
  if (Selected) return ColorIndex(s.ElementSelColor);
  return ColorIndex(color);
}

Extended TGraphElement::ReadFloat(const char* name, Extended fallback) const {
  if (!Properties || !Properties->FindResolved(name)) return fallback;
  return Properties->GetFloat(name);
}

// An integer cell is used directly. A float kind is rounded only when it lies within ±9.2e18, so
// the cast cannot overflow int64; for example, 2.6 gives 3. Any other kind returns the fallback.
int64_t TGraphElement::ReadInt(const char* name, int64_t fallback) const {
  if (!Properties) return fallback;
  TProperty* entry = Properties->FindResolved(name);
  if (!entry) return fallback;
  if (int64_t* v = entry->IntValue()) return *v;
  if (ntl::IsFloatKind(entry->Kind)) {
    Extended v = Properties->GetFloat(name);
    if (v > -9.2e18L && v < 9.2e18L) return static_cast<int64_t>(RoundNearest(v));
  }
  return fallback;
}

std::string TGraphElement::ReadString(const char* name, const std::string& fallback) const {
  if (!Properties) return fallback;
  TProperty* entry = Properties->FindResolved(name);
  if (!entry || !entry->StringValue()) return fallback;
  return *entry->StringValue();
}

// Only a plain pkFloat entry is written. When the stored cell already equals the value, nothing is
// set.
void TGraphElement::WriteFloat(const char* name, Extended value) {
  if (!Properties) return;
  TProperty* entry = Properties->FindResolved(name);
  if (!entry || entry->Kind != ntl::pkFloat) return;  // a formula keeps its formula
  Extended* cell = entry->FloatCell();
  if (cell && *cell == value) return;
  Properties->SetFloat(name, value);
}

// This uses the same pattern as WriteFloat, restricted to pkInt entries.
void TGraphElement::WriteInt(const char* name, int64_t value) {
  if (!Properties) return;
  TProperty* entry = Properties->FindResolved(name);
  if (!entry || entry->Kind != ntl::pkInt) return;
  if (entry->IntValue() && *entry->IntValue() == value) return;
  Properties->SetInt(name, value);
}

// This uses the same pattern as WriteFloat, restricted to pkString entries.
void TGraphElement::WriteString(const char* name, const std::string& value) {
  if (!Properties) return;
  TProperty* entry = Properties->FindResolved(name);
  if (!entry || entry->Kind != ntl::pkString) return;
  if (entry->StringValue() && *entry->StringValue() == value) return;
  Properties->SetString(name, value);
}

}  // namespace nodra::schematic
