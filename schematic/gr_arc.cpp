/*
 * An arc keeps its centre, radius and end angles as fields mirrored in its property list.
 * LoadFields reads the fields with defaults, StoreFields writes them back, and each transform
 * changes the fields before calling the base class. The bounds combine the two end points with any
 * of the four axis extremes the arc passes through, and hit testing and painting both work from
 * these fields.
 */
#include "schematic/gr_arc.h"

#include <cmath>
#include <utility>

#include "ntl/property_list.h"

namespace nodra::schematic {

// These defaults match the field initialisers and the LoadFields defaults, so a new arc reads back
// unchanged.
TGrArc::TGrArc() {
  Properties->AddFloat("X", 0);
  Properties->AddFloat("Y", 0);
  Properties->AddFloat("Radius", 1);
  Properties->AddFloat("StartAngle", 0);
  Properties->AddFloat("StopAngle", 0);
  Properties->AddInt("Color", 15);
  Properties->AddInt("Style", 0);
  Properties->AddInt("Weight", 1);
  Properties->AddInt("Layer", 0);
  Properties->AddInt("FixedRadius", 1);
}

// Equal start and stop angles count as a full turn in AngleInArc, so all four extremes are
// included. Example: centre (0,0), radius 2, start 0, stop 90 gives the ends (2,0) and (0,2), the
// top extreme (0,2), and the box (0,0)-(2,2). A deleted arc keeps an empty box.
void TGrArc::UpdateBounds() {
  Bounds = TRect::Empty();
  if (IsDeleted()) return;
  Bounds.Include(X + Radius * std::cos(Radians(StartAngle)), Y + Radius * std::sin(Radians(StartAngle)));
  Bounds.Include(X + Radius * std::cos(Radians(StopAngle)), Y + Radius * std::sin(Radians(StopAngle)));
  // The extreme points of the circle that the arc passes through.
  if (AngleInArc(0, StartAngle, StopAngle)) Bounds.Include(X + Radius, Y);
  if (AngleInArc(90, StartAngle, StopAngle)) Bounds.Include(X, Y + Radius);
  if (AngleInArc(180, StartAngle, StopAngle)) Bounds.Include(X - Radius, Y);
  if (AngleInArc(-90, StartAngle, StopAngle)) Bounds.Include(X, Y - Radius);
}

// Example: with Radius 5 and a tolerance of 1, a point 5.5 from the centre passes the distance
// test and one at 6 fails. A click exactly on the centre takes angle 0.
TGraphElement* TGrArc::HitTest(Extended x, Extended y, Extended radius) {
  if (IsDeleted() || !Bounds.Widened(radius).Contains(x, y)) return nullptr;
  if (std::fabs(std::hypot(x - X, y - Y) - Radius) >= radius) return nullptr;
  Extended angle = (x == X && y == Y) ? 0 : DirectionOf(x - X, y - Y);
  return AngleInArc(angle, StartAngle, StopAngle) ? this : nullptr;
}

// Example: start 0 and stop 90 become 180 and 90, then swap, giving start 90 and stop 180: the
// quarter from the top to the left.
void TGrArc::FlipX(Extended x) {
  X = 2 * x - X;
  // A mirrored arc runs the other way round: its ends swap.
  Extended start = ReduceAngle(180 - StartAngle);
  Extended stop = ReduceAngle(180 - StopAngle);
  StartAngle = stop;
  StopAngle = start;
  TGraphElement::FlipX(x);
}

void TGrArc::MoveBy(Extended dx, Extended dy) {
  X += dx, Y += dy;
  TGraphElement::MoveBy(dx, dy);
}

// Both angles turn with the centre and are reduced into (-180, 180]. Example: start 150 rotated by
// 90 becomes -120.
void TGrArc::Rotate(Extended angle, Extended cx, Extended cy) {
  TPoint p = RotatePoint(X, Y, angle, cx, cy);
  X = p.X, Y = p.Y;
  StartAngle = ReduceAngle(StartAngle + angle);
  StopAngle = ReduceAngle(StopAngle + angle);
  TGraphElement::Rotate(angle, cx, cy);
}

void TGrArc::LoadFields() {
  X = ReadFloat("X", 0);
  Y = ReadFloat("Y", 0);
  Radius = ReadFloat("Radius", 1);
  StartAngle = ReadFloat("StartAngle", 0);
  StopAngle = ReadFloat("StopAngle", 0);
  Color = ReadInt("Color", 15);
  Style = ReadInt("Style", 0);
  Weight = ReadInt("Weight", 1);
  Layer = static_cast<int32_t>(ReadInt("Layer", 0));
  FixedRadius = ReadInt("FixedRadius", 1);
  TGraphElement::LoadFields();
}

// The old image is erased with the old fields before LoadFields changes them, then the arc is
// drawn again with the new ones.
void TGrArc::Reload() {
  Hide();
  LoadFields();
  Show();
}

void TGrArc::StoreFields() {
  WriteFloat("X", X);
  WriteFloat("Y", Y);
  WriteFloat("Radius", Radius);
  WriteFloat("StartAngle", StartAngle);
  WriteFloat("StopAngle", StopAngle);
  WriteInt("Color", Color);
  WriteInt("Style", Style);
  WriteInt("Weight", Weight);
  WriteInt("Layer", Layer);
  WriteInt("FixedRadius", FixedRadius);
  TGraphElement::StoreFields();
}

void TGrArc::Paint(IEditorView& editor, bool erase) {
  ICanvas& canvas = editor.Canvas();
  canvas.SetPen(PenFor(Color, Style, Weight, erase));
  int x1, y1, x2, y2;
  // Example: Radius 10 with XDiv 0.5 gives 20 pixels. A negative or NaN result gives 0, and
  // anything over 100000 is clamped. Otherwise the box corners are mapped through both axes, with
  // Y+Radius giving the top row.
  if (FixedRadius != 0 && editor.XDiv() != 0) {
    // A circle on the screen whatever the axes' scales.
    Extended r = RoundNearest(Radius / editor.XDiv());
    int pr = !(r > 0) ? 0 : r > 100000 ? 100000 : static_cast<int>(r);
    int cx = editor.ScreenX(X), cy = editor.ScreenY(Y);
    x1 = cx - pr, y1 = cy - pr, x2 = cx + pr, y2 = cy + pr;
  } else {
    x1 = editor.ScreenX(X - Radius), y1 = editor.ScreenY(Y + Radius);
    x2 = editor.ScreenX(X + Radius), y2 = editor.ScreenY(Y - Radius);
  }
  canvas.Arc(x1, y1, x2, y2, static_cast<double>(StartAngle), static_cast<double>(StopAngle));
  // After painting, the pen is set again with weight 0.
  canvas.SetPen(PenFor(Color, Style, 0, erase));
}

}  // namespace nodra::schematic
