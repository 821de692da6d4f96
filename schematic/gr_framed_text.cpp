/*
 * Framed probe labels are texts with a leader point (LX, LY), resolved to the pin of a top-level
 * element at that point or else to the node of a wire through it. A label shows that name when
 * FormRef is 0 or below, a voltage result when FormRef is 1, and a current result when it is 2.
 * Attach adds host watches for name labels, Detach removes every watch suffix, and UpdateText
 * attaches again when the text changes. Moves, flips and rotations move the leader point only when
 * it is not anchored on an unselected element.
 */
#include <cmath>

#include "ntl/property_list.h"
#include "ntl/scaled.h"
#include "schematic/drawing.h"
#include "schematic/gr_line.h"
#include "schematic/gr_pin.h"
#include "schematic/gr_text.h"

namespace nodra::schematic {

// Colour 7 and JstX -1 are set in both the properties and the fields, so they agree before any
// LoadFields.
TGrFramedText::TGrFramedText() {
  Properties->AddFloat("LX", -1);
  Properties->AddFloat("LY", -1);
  Properties->SetInt("Color", 7);
  Properties->SetInt("JstX", -1);
  Color = 7;
  JstX = -1;
}

// Labels with FormRef 1 follow the voltage-marker switch and those with FormRef 2 follow the
// current-marker switch; other labels are drawn whenever Visible is set.
bool TGrFramedText::IsDrawn() const {
  if (!Visible) return false;
  const TViewSwitches& s = Switches();
  if (FormRef == 1) return s.VMarkersVisible;
  if (FormRef == 2) return s.IMarkersVisible;
  return true;
}

void TGrFramedText::SaveBounds() {
  // The frame reaches past the text and the leader line to its point.
  SavedBounds = Bounds.Widened(Height / 2.5L);
  if (!SavedBounds.IsEmpty()) SavedBounds.Include(LX, LY);
}

bool TGrFramedText::LeaderAnchored() {
  if (!Attached || !Drawing || Shown() == "?") return false;
  // A field that differs from its stored property means the point has changed since the last
  // store, so the leader is not treated as anchored.
  if (ReadFloat("LX", LX) != LX || ReadFloat("LY", LY) != LY) return false;
  TGraphElement* under = Drawing->ElementAt(LX, LY, 1e-4L);
  // If the element under the point is selected, it moves along with the label, so the leader point
  // moves too.
  return under && (!under->Selected || under == this);
}

void TGrFramedText::FlipX(Extended x) {
  if (!LeaderAnchored()) LX = 2 * x - LX;
  TGrText::FlipX(x);
}

void TGrFramedText::MoveBy(Extended dx, Extended dy) {
  if (!LeaderAnchored()) LX += dx, LY += dy;
  TGrText::MoveBy(dx, dy);
}

void TGrFramedText::Rotate(Extended angle, Extended cx, Extended cy) {
  if (!LeaderAnchored()) {
    TPoint p = RotatePoint(LX, LY, angle, cx, cy);
    LX = p.X, LY = p.Y;
  }
  TGrText::Rotate(angle, cx, cy);
}

void TGrFramedText::LoadFields() {
  LX = ReadFloat("LX", -1);
  LY = ReadFloat("LY", -1);
  TGrText::LoadFields();
}

void TGrFramedText::StoreFields() {
  WriteFloat("LX", LX);
  WriteFloat("LY", LY);
  TGrText::StoreFields();
}

void TGrFramedText::UpdateText() {
  std::string before = Text;
  TGrText::UpdateText();
  // A label that now names something else watches that instead.
  if (Attached && Text != before) Attach(true);
}

void TGrFramedText::Edit() { Attach(true); }

void TGrFramedText::Attach(bool activate) {
  IDrawingHost* host = Host();
  // Only name labels with a host add watches. An attached label reuses its shown name. Example:
  // "R1.A" watches "R1.A:V" and "R1.A:I", while a node name without a dot watches only ":V".
  if (activate && FormRef <= 0 && host) {
    std::string name = Attached ? Shown() : ResolveName();
    if (!name.empty() && name != "?") {
      host->AddWatch(name + ":V");
      // Currents exist only for pins (a symbol name, a dot, the pin).
      if (name.find('.') != std::string::npos) host->AddWatch(name + ":I");
      // While SuppressResultRefresh is set, the result windows are not redrawn here.
      if (!Drawing->SuppressResultRefresh) host->RefreshResults();
    }
  }
  TGrText::Attach(activate);
}

void TGrFramedText::Detach() {
  IDrawingHost* host = Host();
  std::string name = Shown();
  if (FormRef <= 0 && host && !name.empty() && name != "?")
    for (const char* suffix : {":V", ":I", ":Vp", ":Ip", ":Va", ":Ia", ":Vx", ":Ix", ":Vy", ":Iy"})
      host->RemoveWatch(name + suffix);
  TGrText::Detach();
}

// The first matching pin of the first top-level element wins. A wire through the point is tried
// only after that, and no match gives an empty name.
std::string TGrFramedText::ResolveName() const {
  if (!Drawing) return "";
  for (TGraphElement* element : Drawing->TopLevel()) {
    std::string found;
    element->ForEachLiveChild([&](TGraphElement& child) {
      TGrPin* pin = child.AsPin();
      if (found.empty() && child.IsPin() && pin && SamePoint(pin->X, pin->Y, LX, LY))
        found = element->Name + "." + child.Name;
    });
    if (!found.empty()) return found;
  }
  if (TGrWire* wire = Drawing->WireThrough(LX, LY)) return wire->NodeName;
  return "";
}

std::string TGrFramedText::ComputeText() {
  std::string name = ResolveName();
  if (name.empty()) return "\"?\"";
  if (FormRef <= 0) return QuotedText(name);
  // Voltages of nodes and pins, currents into pins only.
  if (FormRef == 2 && name.find('.') == std::string::npos) return "\"?\"";
  if (!Drawing->Desktop) return "\"?\"";
  std::optional<Extended> value = Drawing->Desktop->ResultValue(name + (FormRef == 2 ? ":I" : ":V"));
  if (!value) return "\"?\"";
  return QuotedText(ntl::FormatScaled(*value, 4) + (FormRef == 2 ? "A" : "V"));
}

void TGrFramedText::Paint(IEditorView& editor, bool erase) {
  if (!IsDrawn()) return;
  TRect box = BoxIn(editor);
  // The frame is longer than the text by a fifth of its height at each end.
  Extended margin = Height / 2.5L;
  TRect frame = box;
  if (IsVertical())
    frame.Y1 -= margin, frame.Y2 += margin;
  else
    frame.X1 -= margin, frame.X2 += margin;
  ICanvas& canvas = editor.Canvas();
  canvas.SetPen(PenFor(Color, 0, 1, erase));
  int fx1 = editor.ScreenX(frame.X1), fy1 = editor.ScreenY(frame.Y2);
  int fx2 = editor.ScreenX(frame.X2), fy2 = editor.ScreenY(frame.Y1);
  canvas.Rectangle(fx1, fy1, fx2, fy2, ColorIndex(Switches().BackgroundColor));
  int px = editor.ScreenX(LX), py = editor.ScreenY(LY);
  // The nearest frame corner is chosen separately on each screen axis, and a tie goes to the first
  // corner.
  int cx = std::abs(px - fx1) <= std::abs(px - fx2) ? fx1 : fx2;
  int cy = std::abs(py - fy1) <= std::abs(py - fy2) ? fy1 : fy2;
  canvas.Line(cx, cy, px, py);
  PaintText(editor, box, erase);
}

}  // namespace nodra::schematic
