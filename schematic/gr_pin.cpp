/*
 * Point elements (pins, junction dots and empty dots) that each keep one world point X, Y. Every
 * transform moves that point and then passes the call on to the base class. LoadFields and
 * StoreFields copy the point to and from the X and Y properties. Pins are drawn as a small square
 * and are hit only while pins are visible. Dots are drawn as a disc of fixed world radius, filled
 * with the point colour or, for an empty dot, with the background colour.
 */
#include "schematic/gr_pin.h"

#include <cmath>

#include "ntl/property_list.h"
#include "schematic/drawing_host.h"

namespace nodra::schematic {

namespace {
constexpr Extended kPinHalfSide = 0.15L;
constexpr Extended kDotRadius = 0.2L;
constexpr int kPointColor = 15;

// Converts a world length to whole pixels at perPixel world units per pixel, clamped to ±100000,
// with a zero scale giving 0. For example, 0.15 at 0.05 per pixel gives 3.
int Pixels(Extended world, Extended perPixel) {
  if (perPixel == 0) return 0;
  Extended v = RoundNearest(world / perPixel);
  if (!(v > -100000)) return -100000;  // NaN too
  return v > 100000 ? 100000 : static_cast<int>(v);
}
}  // namespace

TGrPin::TGrPin() {
  Properties->AddFloat("X", 0);
  Properties->AddFloat("Y", 0);
}

void TGrPin::UpdateBounds() {
  // The bounds shrink to the single point, and a deleted pin has empty bounds.
  Bounds = TRect::Empty();
  if (IsDeleted()) return;
  Bounds = TRect::Of(X, Y, X, Y);
}

TGraphElement* TGrPin::HitTest(Extended x, Extended y, Extended radius) {
  // The pin is tested against a square, not a circle. With radius 0.2, a point within 0.3 of the
  // pin on both axes is a hit.
  if (IsDeleted() || !Switches().PinsVisible) return nullptr;
  // A pin is small: the extra tenth lets a click land on it at any zoom.
  if (std::fabs(X - x) < radius + 0.1L && std::fabs(Y - y) < radius + 0.1L) return this;
  return nullptr;
}

void TGrPin::FlipX(Extended x) {
  // Mirrors about the vertical line at x: with X 3 and x 5, X becomes 7.
  X = 2 * x - X;
  TGraphElement::FlipX(x);
}

void TGrPin::MoveBy(Extended dx, Extended dy) {
  X += dx, Y += dy;
  TGraphElement::MoveBy(dx, dy);
}

void TGrPin::Rotate(Extended angle, Extended cx, Extended cy) {
  TPoint p = RotatePoint(X, Y, angle, cx, cy);
  X = p.X, Y = p.Y;
  TGraphElement::Rotate(angle, cx, cy);
}

void TGrPin::Scale(Extended sx, Extended sy, Extended cx, Extended cy) {
  X = cx + sx * (X - cx);
  Y = cy + sy * (Y - cy);
  TGraphElement::Scale(sx, sy, cx, cy);
}

void TGrPin::LoadFields() {
  X = ReadFloat("X", 0);
  Y = ReadFloat("Y", 0);
  TGraphElement::LoadFields();
}

void TGrPin::Reload() {
  Hide();
  LoadFields();
  Show();
}

void TGrPin::StoreFields() {
  WriteFloat("X", X);
  WriteFloat("Y", Y);
  TGraphElement::StoreFields();
}

void TGrPin::Edit() {
  IDrawingHost* host = Host();
  std::string value = Name;
  // The current name is offered as the starting answer, and the rename happens only when the host
  // reports that the user accepted.
  if (host && host->AskValue(FullName() + ".$E", value, false)) host->RenameElement(FullName(), value);
}

void TGrPin::Paint(IEditorView& editor, bool erase) {
  if (!Switches().PinsVisible) return;
  // The square's half side is converted per axis, so at 0.05 units per pixel it spans 3 pixels on
  // each side of the centre.
  int hx = Pixels(kPinHalfSide, editor.XDiv()), hy = Pixels(kPinHalfSide, editor.YDiv());
  int x = editor.ScreenX(X), y = editor.ScreenY(Y);
  editor.Canvas().SetPen(PenFor(kPointColor, 0, 1, erase));
  editor.Canvas().Rectangle(x - hx, y - hy, x + hx, y + hy, -1);
}

TGraphElement* TGrDot::HitTest(Extended x, Extended y, Extended radius) {
  if (IsDeleted()) return nullptr;
  // Unlike a pin, a dot has no extra tenth and is hit even while pins are hidden.
  if (std::fabs(X - x) < radius && std::fabs(Y - y) < radius) return this;
  return nullptr;
}

void TGrDot::DiscBox(IEditorView& editor, int& x1, int& y1, int& x2, int& y2) const {
  // The disc box is centred on the screen point, with radius 0.2 converted per axis: at 0.05 units
  // per pixel it reaches 4 pixels each way.
  int rx = Pixels(kDotRadius, editor.XDiv()), ry = Pixels(kDotRadius, editor.YDiv());
  int x = editor.ScreenX(X), y = editor.ScreenY(Y);
  x1 = x - rx, y1 = y - ry, x2 = x + rx, y2 = y + ry;
}

void TGrDot::Paint(IEditorView& editor, bool erase) {
  int x1, y1, x2, y2;
  DiscBox(editor, x1, y1, x2, y2);
  editor.Canvas().SetPen(PenFor(kPointColor, 0, 1, erase));
  editor.Canvas().Disc(x1, y1, x2, y2, FillColor(kPointColor, erase));
}

void TGrEmptyDot::Paint(IEditorView& editor, bool erase) {
  int x1, y1, x2, y2;
  DiscBox(editor, x1, y1, x2, y2);
  editor.Canvas().SetPen(PenFor(kPointColor, 0, 1, erase));
  // Filling with the background colour leaves only the pen's outline visible.
  editor.Canvas().Disc(x1, y1, x2, y2, ColorIndex(Switches().BackgroundColor));
}

}  // namespace nodra::schematic
