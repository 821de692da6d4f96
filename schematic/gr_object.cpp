#include "schematic/gr_object.h"

#include "ntl/property_list.h"
#include "schematic/drawing.h"

namespace nodra::schematic {

TGrObject::TGrObject() {
  for (const char* name : {"DefX", "DefY", "ActX", "ActY", "Angle"}) Properties->AddFloat(name, 0);
  Properties->AddFloat("ScX", 1);
  Properties->AddFloat("ScY", 1);
  for (const char* name : {"Mirr", "AngleLock", "Layer"}) Properties->AddInt(name, 0);
  Properties->AddString("DefModel", "\"\"");
  Properties->AddString("DefName", "\"\"");
}

void TGrObject::MoveBy(Extended dx, Extended dy) {
  P.ActX += dx;
  P.ActY += dy;
  MoveChildren(dx, dy);
}

void TGrObject::Rotate(Extended angle, Extended cx, Extended cy) {
  TPoint act = RotatePoint(P.ActX, P.ActY, angle, cx, cy);
  if (P.AngleLock != 0) {
    // An upright symbol only travels with its reference point.
    MoveChildren(act.X - P.ActX, act.Y - P.ActY);
  } else {
    TGraphElement::Rotate(angle, cx, cy);
    P.Angle += angle;
  }
  P.ActX = act.X;
  P.ActY = act.Y;
  P.Angle = ReduceTurns(P.Angle);
}

void TGrObject::FlipX(Extended x) {
  Extended actX = 2 * x - P.ActX;
  if (P.AngleLock != 0) {
    MoveChildren(actX - P.ActX, 0);
  } else {
    TGraphElement::FlipX(x);
    P.Mirr = P.Mirr != 0 ? 0 : 1;
    P.Angle = -P.Angle;
  }
  P.ActX = actX;
}

void TGrObject::Scale(Extended sx, Extended sy, Extended cx, Extended cy) {
  TGraphElement::Scale(sx, sy, cx, cy);
  P.ActX = cx + sx * (P.ActX - cx);
  P.ActY = cy + sy * (P.ActY - cy);
  P.ScX *= sx;
  P.ScY *= sy;
}

TPlacement TGrObject::ReadPlacement() const {
  TPlacement p;
  p.DefX = ReadFloat("DefX", 0);
  p.DefY = ReadFloat("DefY", 0);
  p.ActX = ReadFloat("ActX", 0);
  p.ActY = ReadFloat("ActY", 0);
  p.Angle = ReadFloat("Angle", 0);
  p.ScX = ReadFloat("ScX", 1);
  p.ScY = ReadFloat("ScY", 1);
  p.Mirr = ReadInt("Mirr", 0);
  p.AngleLock = ReadInt("AngleLock", 0);
  return p;
}

void TGrObject::ApplyPlacement() {
  TPlacement next = ReadPlacement();
  P.AngleLock = 0;  // the children follow every step, upright symbols too
  // Back to the class geometry about the current reference point. A zero
  // scale cannot be undone; that step is left out rather than dividing by it.
  Rotate(-P.Angle, P.ActX, P.ActY);
  if (P.ScX != 0 && P.ScY != 0) Scale(1 / P.ScX, 1 / P.ScY, P.ActX, P.ActY);
  if (P.Mirr != 0) FlipX(P.ActX);
  // The class's reference point may have changed.
  MoveChildren(-(next.DefX - P.DefX), -(next.DefY - P.DefY));
  P.DefX = next.DefX;
  P.DefY = next.DefY;
  // The new placement, then to the new place.
  P.ScX = P.ScY = 1;
  P.Mirr = 0;
  P.Angle = 0;
  Scale(next.ScX, next.ScY, P.ActX, P.ActY);
  if (next.Mirr != 0) FlipX(P.ActX);
  Rotate(next.Angle, P.ActX, P.ActY);
  MoveBy(next.ActX - P.ActX, next.ActY - P.ActY);
  P.AngleLock = next.AngleLock;
}

void TGrObject::Expand() {
  TGraphElement::Expand();
  P = TPlacement{};  // identity: the children are in the class geometry
  ApplyPlacement();
}

void TGrObject::Collapse() {
  // Only the children go back to the class geometry; the placement stays as it is.
  TGraphElement::Rotate(-P.Angle, P.ActX, P.ActY);
  if (P.ScX != 0 && P.ScY != 0) TGraphElement::Scale(1 / P.ScX, 1 / P.ScY, P.ActX, P.ActY);
  if (P.Mirr != 0) TGraphElement::FlipX(P.ActX);
  MoveChildren(P.DefX - P.ActX, P.DefY - P.ActY);
  StorePlacement();
  TGraphElement::Collapse();
}

void TGrObject::LoadFields() {
  P = ReadPlacement();
  Layer = static_cast<int32_t>(ReadInt("Layer", 0));
  TGraphElement::LoadFields();
}

void TGrObject::Reload() {
  Hide();
  if (Drawing) ++Drawing->EraseLock, ++Drawing->DrawLock;
  ForEachChild([](TGraphElement& c) { c.Reload(); });
  ApplyPlacement();
  if (Drawing) --Drawing->EraseLock, --Drawing->DrawLock;
  Show();
}

void TGrObject::StoreFields() {
  StorePlacement();
  TGraphElement::StoreFields();
}

void TGrObject::StorePlacement() {
  WriteFloat("DefX", P.DefX);
  WriteFloat("DefY", P.DefY);
  WriteFloat("ActX", P.ActX);
  WriteFloat("ActY", P.ActY);
  WriteFloat("Angle", P.Angle);
  WriteFloat("ScX", P.ScX);
  WriteFloat("ScY", P.ScY);
  WriteInt("Mirr", P.Mirr);
  WriteInt("AngleLock", P.AngleLock);
  WriteInt("Layer", Layer);
}

void TGrObject::Edit() {
  TGraphElement* value = nullptr;
  ForEachLiveChild([&](TGraphElement& child) {
    if (!value && child.IsValueText()) value = &child;
  });
  if (value) value->Edit();
}

}  // namespace nodra::schematic
