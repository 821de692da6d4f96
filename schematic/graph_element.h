#pragma once
// The base of every drawable: a database object whose NTL properties have
// working copies in typed fields. Operations that take no element-specific
// action forward to the element's children (its pkObject entries), so a
// placed symbol answers for its lines, texts and pins.

#include <cstdint>
#include <functional>
#include <string>

#include "ntl/custom_element.h"
#include "ntl/extended.h"
#include "schematic/canvas.h"
#include "schematic/geometry.h"

namespace nodra::schematic {

class TDrawing;
class IDrawingHost;
class TGrDot;
class TGrPin;
class TGrWire;

class TGraphElement : public ntl::TCustomElement {
 public:
  TGraphElement() = default;

  // Virtual operations, in the order tools rely on.
  virtual void UpdateBounds();
  virtual TRect GetSavedBounds() const { return SavedBounds; }
  virtual void SaveBounds() { SavedBounds = Bounds; }
  virtual void Draw(IEditorView& editor);
  virtual void Show();
  virtual void Highlight();
  virtual void Unhighlight();
  // The element under (x, y) within radius, or nullptr.
  virtual TGraphElement* HitTest(Extended x, Extended y, Extended radius);
  virtual void Edit() {}
  virtual void FlipX(Extended x);
  virtual void MoveBy(Extended dx, Extended dy);
  virtual void Attach(bool activate);
  virtual void Detach() {}
  virtual void Rotate(Extended angle, Extended cx, Extended cy);
  virtual void Scale(Extended sx, Extended sy, Extended cx, Extended cy);
  virtual void Select();
  virtual void SetEditor(IEditorView* editor);
  virtual void Expand();
  virtual void Collapse();
  virtual void Erase(IEditorView& editor);
  virtual void Deselect();
  virtual void LoadFields();
  virtual void Reload();
  virtual void UpdateText();
  virtual void StoreFields();

  // The point rotations and flips of a selection of this one element turn about.
  virtual TPoint SelectionPoint() const { return TPoint{Bounds.CentreX(), Bounds.CentreY()}; }
  // Texts answer a click themselves even inside a symbol.
  virtual bool IsText() const { return false; }
  // Pins of a symbol are its children that are exactly pins (not dots).
  virtual bool IsPin() const { return false; }
  // A text showing a value of the symbol's model element (what a double click on the symbol edits).
  virtual bool IsValueText() const { return false; }
  // Probe labels are painted after everything else so that they lie on top.
  virtual bool IsProbeLabel() const { return false; }

  // What the wire tools and the netlist ask of an element instead of casting it.
  TGraphElement* AsGraphic() override { return this; }
  virtual TGrWire* AsWire() { return nullptr; }
  // Pins and every kind of dot (they share the pin's point).
  virtual TGrPin* AsPin() { return nullptr; }
  // Junction dots alone: empty dots mark something else.
  virtual TGrDot* AsJunction() { return nullptr; }
  // Calls visit with every point a wire can end on: a wire's two ends, the
  // pins among a symbol's live children.
  virtual void ForEachTerminal(const std::function<void(const TPoint&)>& visit) const;

  // The dotted name the drawing finds the element by (symbol, dot, part).
  std::string FullName() const;
  // The owning project, or nullptr.
  IDrawingHost* Host() const;

  // Erases the element in every editor window unless deleted or erasing is locked.
  void Hide();
  // A deleted element stays in the tree under a new name so that undo can
  // bring it back; the database's hidden mark is the flag, so the writer skips it.
  bool IsDeleted() const { return Marked != 0; }
  // Sets or clears the mark here and on every sub-object.
  void SetDeleted(bool value);
  // Sets Drawing and Owner here and below.
  void Bind(TDrawing* drawing, TGraphElement* owner);

  // Children in list order (graphic elements of the pkObject entries).
  void ForEachChild(const std::function<void(TGraphElement&)>& visit) const;
  void ForEachLiveChild(const std::function<void(TGraphElement&)>& visit) const;

  TDrawing* Drawing = nullptr;
  IEditorView* Editor = nullptr;
  TGraphElement* Owner = nullptr;  // the symbol holding this part; nullptr at the top level
  TRect Bounds;
  TRect SavedBounds;
  int32_t Layer = 0;
  bool Selected = false;
  bool Attached = false;
  bool Visible = true;
  bool Highlighted = false;

 protected:
  // Paints the element's own shape (children paint themselves). erase: in the
  // background colour, or again in XOR when highlighted.
  virtual void Paint(IEditorView& editor, bool erase) { (void)editor, (void)erase; }
  const TViewSwitches& Switches() const;
  // The pen of the element's own colour, the selection colour or the background.
  TPen PenFor(int64_t color, int64_t style, int64_t width, bool erase) const;
  int FillColor(int64_t color, bool erase) const;

  // Reading and writing the element's own properties. Writes happen only when
  // the value changes, so an undo buffer sees real changes alone.
  Extended ReadFloat(const char* name, Extended fallback) const;
  int64_t ReadInt(const char* name, int64_t fallback) const;
  std::string ReadString(const char* name, const std::string& fallback) const;
  void WriteFloat(const char* name, Extended value);
  void WriteInt(const char* name, int64_t value);
  void WriteString(const char* name, const std::string& value);
};

// A colour index as the colour table takes it: sign dropped, modulo 256.
int ColorIndex(int64_t value);
// A stored string without its surrounding quotes or braces.
std::string Unquoted(const std::string& text);

}  // namespace nodra::schematic
