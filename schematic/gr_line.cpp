/*
 * Lines keep both end points as fields mirrored in their properties. Transforms change the fields
 * and then call the base class, and the bounds are the box of the two ends. Hit testing measures
 * the vertical and horizontal distance to the line through the ends, but only inside the widened
 * box. TGrWire adds a node name and reports its two ends as terminals.
 */
#include "schematic/gr_line.h"

#include <cmath>

#include "ntl/property_list.h"

namespace nodra::schematic {

TGrLine::TGrLine() {
  for (const char* name : {"X1", "Y1", "X2", "Y2"}) Properties->AddFloat(name, 0);
  Properties->AddInt("Color", 15);
  Properties->AddInt("Style", 0);
  Properties->AddInt("Weight", 1);
  Properties->AddInt("Layer", 0);
}

void TGrLine::UpdateBounds() {
  Bounds = TRect::Empty();
  if (IsDeleted()) return;
  Bounds = TRect::Of(X1, Y1, X2, Y2);
}

// Example: for the line (0,0)-(10,5) with tolerance 0.5, a click at (4,2.4) meets lineY 2, which
// lies inside (1.9, 2.9), so it is a hit. A vertical line uses only the second test, and a
// zero-length line fails both.
TGraphElement* TGrLine::HitTest(Extended x, Extended y, Extended radius) {
  if (IsDeleted() || !Bounds.Widened(radius).Contains(x, y)) return nullptr;
  // Measured along whichever axes the line spans, so steep and flat lines both catch clicks.
  if (X1 != X2) {
    Extended lineY = Y1 + (Y2 - Y1) * (x - X1) / (X2 - X1);
    if (lineY > y - radius && lineY < y + radius) return this;
  }
  if (Y1 != Y2) {
    Extended lineX = X1 + (X2 - X1) * (y - Y1) / (Y2 - Y1);
    if (lineX > x - radius && lineX < x + radius) return this;
  }
  return nullptr;
}

void TGrLine::FlipX(Extended x) {
  X1 = 2 * x - X1;
  X2 = 2 * x - X2;
  TGraphElement::FlipX(x);
}

void TGrLine::MoveBy(Extended dx, Extended dy) {
  X1 += dx, Y1 += dy, X2 += dx, Y2 += dy;
  TGraphElement::MoveBy(dx, dy);
}

void TGrLine::Rotate(Extended angle, Extended cx, Extended cy) {
  TPoint a = RotatePoint(X1, Y1, angle, cx, cy);
  TPoint b = RotatePoint(X2, Y2, angle, cx, cy);
  X1 = a.X, Y1 = a.Y, X2 = b.X, Y2 = b.Y;
  TGraphElement::Rotate(angle, cx, cy);
}

// Each end's offset from (cx, cy) is multiplied by the factors. Example: sx 2 and cx 1 move X1
// from 3 to 5. A negative factor mirrors the end.
void TGrLine::Scale(Extended sx, Extended sy, Extended cx, Extended cy) {
  X1 = cx + sx * (X1 - cx);
  Y1 = cy + sy * (Y1 - cy);
  X2 = cx + sx * (X2 - cx);
  Y2 = cy + sy * (Y2 - cy);
  TGraphElement::Scale(sx, sy, cx, cy);
}

void TGrLine::LoadFields() {
  X1 = ReadFloat("X1", 0);
  Y1 = ReadFloat("Y1", 0);
  X2 = ReadFloat("X2", 0);
  Y2 = ReadFloat("Y2", 0);
  Color = ReadInt("Color", 15);
  Style = ReadInt("Style", 0);
  Weight = ReadInt("Weight", 1);
  Layer = static_cast<int32_t>(ReadInt("Layer", 0));
  TGraphElement::LoadFields();
}

// The old image is erased before the fields change, and the line is drawn again with the new ones.
void TGrLine::Reload() {
  Hide();
  LoadFields();
  Show();
}

void TGrLine::StoreFields() {
  WriteFloat("X1", X1);
  WriteFloat("Y1", Y1);
  WriteFloat("X2", X2);
  WriteFloat("Y2", Y2);
  WriteInt("Color", Color);
  WriteInt("Style", Style);
  WriteInt("Weight", Weight);
  WriteInt("Layer", Layer);
  TGraphElement::StoreFields();
}

void TGrLine::Paint(IEditorView& editor, bool erase) {
  ICanvas& canvas = editor.Canvas();
  canvas.SetPen(PenFor(Color, Style, Weight, erase));
  int x1 = editor.ScreenX(X1), y1 = editor.ScreenY(Y1);
  int x2 = editor.ScreenX(X2), y2 = editor.ScreenY(Y2);
  canvas.Line(x1, y1, x2, y2);
  canvas.Pixel(x2, y2);  // the end pixel a line leaves out
  // After drawing, the pen is set again with weight 0, as in the arc painter.
  canvas.SetPen(PenFor(Color, Style, 0, erase));
}

// Terminals are visited as the start point first, then the end point.
void TGrWire::ForEachTerminal(const std::function<void(const TPoint&)>& visit) const {
  visit(TPoint{X1, Y1});
  visit(TPoint{X2, Y2});
}

}  // namespace nodra::schematic
