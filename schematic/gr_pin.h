#pragma once
// Point elements: a symbol's pins (connection points named after the model
// element's terminals), junction dots and empty dots.

#include <string>

#include "schematic/graph_element.h"

namespace nodra::schematic {

class TGrPin : public TGraphElement {
 public:
  TGrPin();  // properties X, Y

  void UpdateBounds() override;
  TGraphElement* HitTest(Extended x, Extended y, Extended radius) override;
  void FlipX(Extended x) override;
  void MoveBy(Extended dx, Extended dy) override;
  void Rotate(Extended angle, Extended cx, Extended cy) override;
  void Scale(Extended sx, Extended sy, Extended cx, Extended cy) override;
  void LoadFields() override;
  void Reload() override;
  void StoreFields() override;
  TPoint SelectionPoint() const override { return TPoint{X, Y}; }
  bool IsPin() const override { return true; }
  TGrPin* AsPin() override { return this; }
  // Renames the pin, and with it the terminal it stands for.
  void Edit() override;

  Extended X = 0, Y = 0;
  std::string NodeName;  // filled by connection analysis; not a property

 protected:
  void Paint(IEditorView& editor, bool erase) override;
};

class TGrDot : public TGrPin {
 public:
  TGraphElement* HitTest(Extended x, Extended y, Extended radius) override;
  bool IsPin() const override { return false; }
  TGrDot* AsJunction() override { return this; }
  void Edit() override {}

 protected:
  void Paint(IEditorView& editor, bool erase) override;
  // Half the disc's size in pixels per axis.
  void DiscBox(IEditorView& editor, int& x1, int& y1, int& x2, int& y2) const;
};

class TGrEmptyDot : public TGrDot {
 public:
  TGrDot* AsJunction() override { return nullptr; }

 protected:
  void Paint(IEditorView& editor, bool erase) override;
};

}  // namespace nodra::schematic
