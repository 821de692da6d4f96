#pragma once
// A placed symbol: its children hold placed coordinates, while the
// placement properties say how the class's own geometry was turned,
// scaled, mirrored and moved to get there.

#include <string>

#include "schematic/graph_element.h"

namespace nodra::schematic {

// The nine numbers of a placement.
struct TPlacement {
  Extended DefX = 0, DefY = 0, ActX = 0, ActY = 0, Angle = 0, ScX = 1, ScY = 1;
  int64_t Mirr = 0, AngleLock = 0;
};

class TGrObject : public TGraphElement {
 public:
  TGrObject();  // DefX, DefY, ActX, ActY, Angle, ScX, ScY, Mirr, AngleLock, Layer, DefModel, DefName

  void FlipX(Extended x) override;
  void MoveBy(Extended dx, Extended dy) override;
  void Rotate(Extended angle, Extended cx, Extended cy) override;
  void Scale(Extended sx, Extended sy, Extended cx, Extended cy) override;
  void Expand() override;
  void Collapse() override;
  void LoadFields() override;
  void Reload() override;
  void StoreFields() override;
  TPoint SelectionPoint() const override { return TPoint{P.ActX, P.ActY}; }
  // Edits the first value the symbol shows.
  void Edit() override;

  // Moves the children from the current placement to the one in the properties.
  void ApplyPlacement();
  TPlacement ReadPlacement() const;

  TPlacement P;  // the placement the children are in now

 private:
  void StorePlacement();
  void MoveChildren(Extended dx, Extended dy) { TGraphElement::MoveBy(dx, dy); }
};

}  // namespace nodra::schematic
