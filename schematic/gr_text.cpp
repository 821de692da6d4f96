/*
 * Text elements, each with an anchor X, Y, a justification JstX, JstY clamped to -1..1, an angle,
 * a font, and a FormRef that selects what is shown. FormRef 0 shows the stored Text, -1 the
 * owner's name, -2 the class of the owner's model element, and positive values a formula result.
 * LoadFields reads the properties and recompiles the formula. UpdateText computes the text, and
 * ShowText stores it and redraws through Hide and Show. BoxIn lays the text out through the editor
 * canvas's text extent, caching the pixel size that PaintText later relies on; UpdateBounds and
 * Paint both use it.
 */
#include "schematic/gr_text.h"

#include <algorithm>
#include <cmath>

#include "ntl/custom_element.h"
#include "ntl/messages.h"
#include "ntl/property_list.h"
#include "ntl/same_text.h"
#include "ntl/scaled.h"
#include "schematic/drawing.h"

namespace nodra::schematic {

using ntl::TProperty;

// A text holding a quote goes in braces: say "hi" becomes {say "hi"}, while abc becomes "abc".
std::string QuotedText(const std::string& text) {
  if (text.find('"') != std::string::npos) return "{" + text + "}";
  return "\"" + text + "\"";
}

TGrText::TGrText() {
  Properties->AddFloat("X", 0);
  Properties->AddFloat("Y", 0);
  Properties->AddString("Text", "\"[Text]\"");
  Properties->AddString("Font", "\"Courier New\"");
  Properties->AddFloat("Height", 1);
  Properties->AddFloat("Angle", 0);
  Properties->AddInt("AngleLock", 0);
  Properties->AddInt("Color", 15);
  for (const char* name : {"Weight", "Italic", "Underlined", "JstX", "JstY", "Layer"}) Properties->AddInt(name, 0);
  Properties->AddString("Formula", "\"\"");
  Properties->AddInt("FormRef", 0);
  Properties->AddInt("DispMode", 0);
  Properties->AddInt("Visible", 1);
}

bool TGrText::IsDrawn() const {
  if (!Visible) return false;
  const TViewSwitches& s = Switches();
  // FormRef -1, -2 and 1 follow their view switches, and every other FormRef is drawn whenever the
  // text is visible.
  switch (FormRef) {
    case -1: return s.ElementNamesVisible;
    case -2: return s.ModelNamesVisible;
    case 1: return s.ElementValuesVisible;
    default: return true;
  }
}

bool TGrText::IsVertical() const {
  Extended a = ReduceAngle(Angle);
  // The bounds are exclusive: 90 and -90 are vertical, while exactly 45 or 135 is not.
  return (a > 45 && a < 135) || (a > -135 && a < -45);
}

bool TGrText::JustificationReversed() const {
  Extended a = ReduceAngle(Angle);
  // For example, -90 (reading down) and 180 swap justification, while 90 does not.
  return (a > -135 && a < -45) || a > 135 || a < -135;
}

TFontSpec TGrText::Font(const IEditorView& editor) const {
  TFontSpec font;
  font.Face = Unquoted(FontFace);
  // With Height 1 and YDiv 0.1 this gives 10 pixels. A zero YDiv, or a negative or NaN result,
  // gives 0, and the size is capped at 10000.
  Extended px = editor.YDiv() != 0 ? RoundNearest(Height / editor.YDiv()) : 0;
  font.PixelHeight = !(px > 0) ? 0 : px > 10000 ? 10000 : static_cast<int>(px);
  font.Weight = static_cast<int>(Weight < 0 ? 0 : Weight > 1000 ? 1000 : Weight);
  font.Italic = Italic != 0;
  font.Underlined = Underlined != 0;
  return font;
}

TRect TGrText::BoxIn(IEditorView& editor) {
  TTextExtent extent = editor.Canvas().TextExtent(Shown(), Font(editor));
  // The cached pixel size is why BoxIn is not const. PaintText reads TextWidth from the last
  // layout.
  TextWidth = extent.Width;
  TextHeight = extent.Height;
  // JstX 1 puts the anchor at the text's right end and -1 at its left end, with 0 centring it; the
  // sign flips for reversed angles.
  Extended jx = static_cast<Extended>(JustificationReversed() ? -JstX : JstX);
  Extended jy = static_cast<Extended>(JstY);
  if (IsVertical()) {
    // Reading upwards: the text's length runs along Y, its height along X, "below" is to the right.
    Extended length = TextWidth * editor.YDiv(), thickness = TextHeight * editor.XDiv();
    // Here JstX moves the box along Y: with JstX 1, the box runs from Y minus the length up to Y.
    Extended cx = X - jy * thickness / 2, cy = Y - jx * length / 2;
    return TRect::Of(cx - thickness / 2, cy - length / 2, cx + thickness / 2, cy + length / 2);
  }
  Extended w = TextWidth * editor.XDiv(), h = TextHeight * editor.YDiv();
  // For example, a width of 40 pixels at XDiv 0.05 gives w 2. With JstX 1 and X 10, the box runs
  // from 8 to 10. JstY 1 puts the box above the anchor, since world Y grows upwards.
  Extended cx = X - jx * w / 2, cy = Y + jy * h / 2;
  return TRect::Of(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
}

void TGrText::UpdateBounds() {
  Bounds = TRect::Empty();
  // The extent comes from the font, so only a text laid out in an editor has bounds.
  if (IsDeleted() || !Editor) return;
  Bounds = BoxIn(*Editor);
}

TGraphElement* TGrText::HitTest(Extended x, Extended y, Extended radius) {
  (void)radius;
  // The radius plays no part: only the bounds from the last UpdateBounds count.
  if (IsDeleted() || !IsDrawn() || !Bounds.Contains(x, y)) return nullptr;
  return this;
}

void TGrText::FlipX(Extended x) {
  X = 2 * x - X;
  // The justification flips along the axis that is horizontal on screen, and the angle is left as
  // it is.
  if (IsVertical())
    JstY = -JstY;
  else
    JstX = -JstX;
  TGraphElement::FlipX(x);
}

void TGrText::MoveBy(Extended dx, Extended dy) {
  X += dx, Y += dy;
  TGraphElement::MoveBy(dx, dy);
}

void TGrText::Rotate(Extended angle, Extended cx, Extended cy) {
  TPoint p = RotatePoint(X, Y, angle, cx, cy);
  X = p.X, Y = p.Y;
  // Only AngleLock 1 keeps the text upright; any other value turns it.
  if (AngleLock != 1) {
    Angle = ReduceAngle(Angle + angle);
  } else {
    // The text stays upright; its justification turns with the anchor instead.
    Extended turned = DropTurns(angle + Angle);
    // k counts the quarter turns between the new angle and the old one. C++ remainder keeps the
    // sign, so k ranges from -3 to 3, and the second loop handles the negative case.
    int64_t k = (static_cast<int64_t>(RoundNearest(turned / 90)) - static_cast<int64_t>(RoundNearest(ReduceTurns(Angle) / 90))) % 4;
    for (; k > 0; --k) {
      int64_t x = JstX;
      // A positive quarter turn maps (JstX, JstY) to (JstY, -JstX). For example, an anchor at the
      // right end (1, 0) becomes (0, -1), leaving the text below its anchor.
      JstX = JstY, JstY = -x;
    }
    for (; k < 0; ++k) {
      int64_t x = JstX;
      JstX = -JstY, JstY = x;
    }
  }
  TGraphElement::Rotate(angle, cx, cy);
}

void TGrText::Scale(Extended sx, Extended sy, Extended cx, Extended cy) {
  X = cx + sx * (X - cx);
  Y = cy + sy * (Y - cy);
  TGraphElement::Scale(sx, sy, cx, cy);
}

void TGrText::LoadFields() {
  X = ReadFloat("X", 0);
  Y = ReadFloat("Y", 0);
  Text = ReadString("Text", "\"[Text]\"");
  FontFace = ReadString("Font", "\"Courier New\"");
  Height = ReadFloat("Height", 1);
  Angle = ReadFloat("Angle", 0);
  AngleLock = ReadInt("AngleLock", 0);
  Color = ReadInt("Color", 15);
  Weight = ReadInt("Weight", 0);
  Italic = ReadInt("Italic", 0);
  Underlined = ReadInt("Underlined", 0);
  // Anything past -1 or 1 means the same side; clamping keeps negation safe.
  JstX = std::clamp<int64_t>(ReadInt("JstX", 0), -1, 1);
  JstY = std::clamp<int64_t>(ReadInt("JstY", 0), -1, 1);
  Layer = static_cast<int32_t>(ReadInt("Layer", 0));
  Formula = ReadString("Formula", "\"\"");
  FormRef = ReadInt("FormRef", 0);
  DispMode = ReadInt("DispMode", 0);
  Visible = ReadInt("Visible", 1) != 0;
  // The formula is compiled only after Formula and FormRef have been read, because compilation
  // depends on both.
  CompileFormula();
  TGraphElement::LoadFields();
}

void TGrText::Reload() {
  Hide();
  LoadFields();
  Show();
}

void TGrText::StoreFields() {
  WriteFloat("X", X);
  WriteFloat("Y", Y);
  WriteString("Text", Text);
  WriteString("Font", FontFace);
  WriteFloat("Height", Height);
  WriteFloat("Angle", Angle);
  WriteInt("AngleLock", AngleLock);
  WriteInt("Color", Color);
  WriteInt("Weight", Weight);
  WriteInt("Italic", Italic);
  WriteInt("Underlined", Underlined);
  WriteInt("JstX", JstX);
  WriteInt("JstY", JstY);
  WriteInt("Layer", Layer);
  WriteString("Formula", Formula);
  WriteInt("FormRef", FormRef);
  WriteInt("DispMode", DispMode);
  WriteInt("Visible", Visible ? 1 : 0);
  TGraphElement::StoreFields();
}

std::string TGrText::OwnerName() const { return Owner ? Owner->FullName() : ""; }

void TGrText::CompileFormula() {
  Compiled.reset();
  // Only FormRef 1 with an owner and a model is compiled. Any failure, including a compile error,
  // leaves Compiled empty.
  if (FormRef != 1 || !Drawing || !Drawing->ModelMain || !Owner) return;
  TProperty* entry = Drawing->ModelMain->FindResolved(OwnerName());
  ntl::TCustomElement* model = entry ? entry->Element() : nullptr;
  if (!model || !model->Properties) return;
  auto formula = ntl::TExpression::CreateFromText(Unquoted(Formula), nullptr, nullptr, model->Properties.get());
  if (formula->Error.Code == 0) Compiled = std::move(formula);
}

std::string TGrText::ComputeText() {
  if (FormRef > 0) {
    // Without a compiled formula, the formula is shown in brackets, for example [U]. This is
    // always the case for FormRef 2 and above, which are never compiled.
    if (!Compiled) return QuotedText("[" + Unquoted(Formula) + "]");
    // The formula is compiled again before each evaluation, so model changes are picked up. If
    // that compile fails, "?" is shown.
    CompileFormula();
    if (!Compiled) return "\"?\"";
    Extended value = Compiled->Evaluate();
    if (Compiled->Error.Code != 0)
      return QuotedText("[" + nodra::ErrorMessage(Compiled->Error.Code, Compiled->Error.Token) + "]");
    std::string shown = ntl::FormatScaled(value, 8);
    std::string formula = Unquoted(Formula);
    // DispMode 0 shows the bare value and 1 adds a plus sign to positive values. Mode 2 gives
    // U=value for formula U, and any other mode gives U = value.
    switch (DispMode) {
      case 0: break;
      case 1: if (value > 0) shown = "+" + shown; break;
      case 2: shown = formula + "=" + shown; break;
      default: shown = formula + " = " + shown; break;
    }
    return QuotedText(shown);
  }
  if (FormRef == -1) {
    std::string name = Owner ? Owner->Name : "";
    return QuotedText(name.empty() ? "[$E]" : name);
  }
  if (FormRef == -2) {
    TProperty* entry = Owner && Drawing && Drawing->ModelMain ? Drawing->ModelMain->FindResolved(OwnerName()) : nullptr;
    ntl::TCustomElement* model = entry ? entry->Element() : nullptr;
    std::string className = model && model->Properties ? model->Properties->BaseClass : "";
    return QuotedText(className.empty() ? "[$M]" : className);
  }
  // FormRef 0, and negative values other than -1 and -2, keep the stored Text.
  return Text;
}

void TGrText::ShowText(const std::string& text) {
  // A highlighted text is drawn in XOR, which must erase exactly what it drew.
  if (text == Text || Highlighted) return;
  Hide();
  Text = text;
  WriteString("Text", Text);
  Show();
}

void TGrText::UpdateText() {
  ShowText(ComputeText());
  TGraphElement::UpdateText();
}

void TGrText::Edit() {
  IDrawingHost* host = Host();
  if (!host) return;
  // A plain text is edited as shown, stored quoted again, and re-read with a redraw by Reload.
  if (FormRef == 0) {
    std::string value = Shown();
    if (!host->AskValue(FullName() + ".Text", value, false)) return;
    WriteString("Text", QuotedText(value));
    Reload();
    return;
  }
  if (FormRef == -1) {
    std::string value = Owner ? Owner->Name : "";
    if (!Owner || !host->AskValue(OwnerName() + ".$E", value, false)) return;
    host->RenameElement(OwnerName(), value);
    return;
  }
  // A value shown from one plain float property is edited in place.
  if (FormRef != 1 || !Compiled || Compiled->NodeKind != ntl::nkParameter || !Compiled->ParamList) return;
  ntl::TPropertyList* list = Compiled->ParamList;
  TProperty* entry = list->At(Compiled->TargetIndex);
  if (!entry || entry->Kind != ntl::pkFloat) return;
  std::string scope = list->FullInstanceName();
  std::string value = ntl::FormatScaled(list->GetFloatAt(Compiled->TargetIndex), 8);
  // The prompt names the property as scope.name, or just name when there is no scope.
  if (!host->AskValue(scope.empty() ? entry->Name() : scope + "." + entry->Name(), value, true)) return;
  std::optional<Extended> parsed = ntl::ParseScaled(value);
  if (!parsed) return;  // an unreadable value changes nothing
  list->SetFloatAt(Compiled->TargetIndex, *parsed);
  if (Drawing) Drawing->RefreshTexts();
  // Supply values decide node potentials, so their symbols change connections too.
  std::string symbolClass = Owner && Owner->Properties ? Owner->Properties->BaseClass : "";
  // SameText is used for the class name, so the comparison ignores case.
  host->ModelValueChanged(ntl::SameText(symbolClass, "Voltage") || ntl::SameText(symbolClass, "Ground"));
}

void TGrText::PaintText(IEditorView& editor, const TRect& box, bool erase) {
  ICanvas& canvas = editor.Canvas();
  canvas.SetPen(PenFor(Color, 0, 1, erase));
  // The screen point is the box's left top corner, since Y2 is the upper world edge.
  int x = editor.ScreenX(box.X1), y = editor.ScreenY(box.Y2);
  bool vertical = IsVertical();
  if (vertical) y += TextWidth;  // an upward text starts at its bottom
  canvas.Text(x, y, Shown(), Font(editor), vertical);
}

void TGrText::Paint(IEditorView& editor, bool erase) {
  if (!IsDrawn()) return;
  // The box is recomputed for the editor passed in rather than taken from Bounds.
  TRect box = BoxIn(editor);
  PaintText(editor, box, erase);
}

}  // namespace nodra::schematic
