#pragma once
// Arcs of a circle, running counter-clockwise from StartAngle to StopAngle.

#include "schematic/graph_element.h"

namespace nodra::schematic {

class TGrArc : public TGraphElement {
 public:
  TGrArc();  // properties X, Y, Radius, StartAngle, StopAngle, Color, Style, Weight, Layer, FixedRadius

  void UpdateBounds() override;
  TGraphElement* HitTest(Extended x, Extended y, Extended radius) override;
  void FlipX(Extended x) override;
  void MoveBy(Extended dx, Extended dy) override;
  void Rotate(Extended angle, Extended cx, Extended cy) override;
  void LoadFields() override;
  void Reload() override;
  void StoreFields() override;

  Extended X = 0, Y = 0, Radius = 1, StartAngle = 0, StopAngle = 0;
  int64_t Color = 15;
  int64_t Style = 0;
  int64_t Weight = 1;
  int64_t FixedRadius = 1;

 protected:
  void Paint(IEditorView& editor, bool erase) override;
};

}  // namespace nodra::schematic
