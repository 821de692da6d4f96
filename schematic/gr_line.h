#pragma once
// Straight lines of a drawing: plain lines, and wires that connection
// analysis gives a node name.

#include <string>

#include "schematic/graph_element.h"

namespace nodra::schematic {

class TGrLine : public TGraphElement {
 public:
  TGrLine();  // properties X1, Y1, X2, Y2, Color, Style, Weight, Layer

  void UpdateBounds() override;
  TGraphElement* HitTest(Extended x, Extended y, Extended radius) override;
  void FlipX(Extended x) override;
  void MoveBy(Extended dx, Extended dy) override;
  void Rotate(Extended angle, Extended cx, Extended cy) override;
  void Scale(Extended sx, Extended sy, Extended cx, Extended cy) override;
  void LoadFields() override;
  void Reload() override;
  void StoreFields() override;
  TPoint SelectionPoint() const override { return TPoint{(X1 + X2) / 2, (Y1 + Y2) / 2}; }

  Extended X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int64_t Color = 15;
  int64_t Style = 0;
  int64_t Weight = 1;

 protected:
  void Paint(IEditorView& editor, bool erase) override;
};

class TGrWire : public TGrLine {
 public:
  TGrWire* AsWire() override { return this; }
  void ForEachTerminal(const std::function<void(const TPoint&)>& visit) const override;

  std::string NodeName;  // filled by connection analysis; not a property
};

}  // namespace nodra::schematic
