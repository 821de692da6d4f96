#pragma once
// Texts of a drawing: plain labels, element and model names, formula values,
// and framed probe labels with a leader line to the point they name.

#include <memory>
#include <string>

#include "ntl/expression.h"
#include "schematic/graph_element.h"

namespace nodra::schematic {

class TGrText : public TGraphElement {
 public:
  TGrText();  // the sixteen text properties (see the factory) with their defaults

  void UpdateBounds() override;
  TGraphElement* HitTest(Extended x, Extended y, Extended radius) override;
  void FlipX(Extended x) override;
  void MoveBy(Extended dx, Extended dy) override;
  void Rotate(Extended angle, Extended cx, Extended cy) override;
  void Scale(Extended sx, Extended sy, Extended cx, Extended cy) override;
  void LoadFields() override;
  void Reload() override;
  void UpdateText() override;
  void StoreFields() override;
  void Edit() override;
  TPoint SelectionPoint() const override { return TPoint{X, Y}; }
  bool IsText() const override { return true; }
  bool IsValueText() const override { return FormRef == 1; }

  // Drawn and hit only when visible and its view switch is on.
  virtual bool IsDrawn() const;
  // Vertical texts read upwards: Angle in (45, 135) or (-135, -45).
  bool IsVertical() const;
  // Left and right justification swap for texts turned past 135 or into (-135, -45).
  bool JustificationReversed() const;
  // The text as shown, without its quotes.
  std::string Shown() const { return Unquoted(Text); }
  TFontSpec Font(const IEditorView& editor) const;
  // The text's box in world units as laid out in that editor.
  TRect BoxIn(IEditorView& editor);
  // Compiles Formula in the scope of the owner's model element (FormRef 1 only).
  void CompileFormula();
  // The owner's full dotted name, empty without an owner.
  std::string OwnerName() const;

  Extended X = 0, Y = 0;
  std::string Text = "\"[Text]\"";  // with its quotes
  std::string FontFace = "\"Courier New\"";
  int64_t Color = 15;
  Extended Height = 1;
  int64_t Weight = 0, Italic = 0, Underlined = 0;
  Extended Angle = 0;
  int64_t AngleLock = 0;
  int64_t JstX = 0, JstY = 0;
  std::string Formula = "\"\"";
  int64_t FormRef = 0;
  int64_t DispMode = 0;
  int TextWidth = 0, TextHeight = 0;  // pixels, from the last layout
  std::unique_ptr<ntl::TExpression> Compiled;

 protected:
  void Paint(IEditorView& editor, bool erase) override;
  // The text UpdateText would show now (with quotes).
  virtual std::string ComputeText();
  // Stores a new displayed text, redrawing when it changed.
  void ShowText(const std::string& text);
  void PaintText(IEditorView& editor, const TRect& box, bool erase);
};

class TGrFramedText : public TGrText {
 public:
  TGrFramedText();  // the text properties, then LX, LY; Color 7, JstX -1

  bool IsDrawn() const override;
  bool IsProbeLabel() const override { return true; }
  void SaveBounds() override;
  void FlipX(Extended x) override;
  void MoveBy(Extended dx, Extended dy) override;
  void Rotate(Extended angle, Extended cx, Extended cy) override;
  void LoadFields() override;
  void StoreFields() override;
  void UpdateText() override;
  void Edit() override;
  // Registers the label's name as watched results (labels that show a value only mark themselves).
  void Attach(bool activate) override;
  // Drops the watches of the label's name.
  void Detach() override;

  // The name the leader point lands on: a symbol pin (symbol.pin) or a wire's node; empty when none.
  std::string ResolveName() const;
  // The leader point stays where it is while it sits on something else that is not moving.
  bool LeaderAnchored();

  Extended LX = -1, LY = -1;

 protected:
  void Paint(IEditorView& editor, bool erase) override;
  std::string ComputeText() override;
};

// A text as the NTL string property stores it: in quotes, or in braces when it holds a quote.
std::string QuotedText(const std::string& text);

}  // namespace nodra::schematic
