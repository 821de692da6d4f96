// Bounds, hit tests, transforms and the fields/properties round trip of the
// drawables, each kind made by the factory as the class loader makes it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ntl/property_list.h"
#include "schematic/drawing.h"
#include "schematic/gr_arc.h"
#include "schematic/gr_line.h"
#include "schematic/gr_object.h"
#include "schematic/gr_pin.h"
#include "schematic/gr_text.h"
#include "schematic/graphic_factory.h"
#include "schematic/recording_canvas.h"

namespace nodra::schematic {
namespace {

// Builds a built-in through the factory and returns it as T. If the element is not a T, `e` still
// owns it and frees it on return, so the caller gets null. `release` runs only after the cast
// succeeds, so ownership moves to the returned pointer exactly once.
template <typename T>
std::unique_ptr<T> Make(const std::string& className) {
  std::unique_ptr<ntl::TCustomElement> e = CreateGraphicBuiltIn(className);
  auto* typed = dynamic_cast<T*>(e.get());
  if (!typed) return nullptr;
  e.release();
  return std::unique_ptr<T>(typed);
}

// Sets the four ends, then recomputes Bounds so the box matches them before any test reads it. The
// ends may come in any order.
std::unique_ptr<TGrLine> Line(Extended x1, Extended y1, Extended x2, Extended y2) {
  auto l = Make<TGrLine>("Line");
  l->X1 = x1, l->Y1 = y1, l->X2 = x2, l->Y2 = y2;
  l->UpdateBounds();
  return l;
}

// The arc keeps the factory's centre (0,0) and Radius 1, so every bounds expectation below lies on
// the unit circle.
std::unique_ptr<TGrArc> Arc(Extended start, Extended stop) {
  auto a = Make<TGrArc>("Arc");
  a->StartAngle = start, a->StopAngle = stop;
  a->UpdateBounds();
  return a;
}

// Compares corner by corner within 1e-9, since corners built from cos and sin are not exact in
// either type.
void ExpectRect(const TRect& r, Extended x1, Extended y1, Extended x2, Extended y2) {
  EXPECT_NEAR(static_cast<double>(r.X1), static_cast<double>(x1), 1e-9);
  EXPECT_NEAR(static_cast<double>(r.Y1), static_cast<double>(y1), 1e-9);
  EXPECT_NEAR(static_cast<double>(r.X2), static_cast<double>(x2), 1e-9);
  EXPECT_NEAR(static_cast<double>(r.Y2), static_cast<double>(y2), 1e-9);
}

// Gives "Name=value" strings in list order, so one vector comparison checks names, default values
// and order together.
std::vector<std::string> NamesOf(ntl::TPropertyList& list) {
  std::vector<std::string> names;
  for (ntl::TProperty* p : list.Items()) names.push_back(p->Name() + "=" + list.GetValueText(p->Name()));
  return names;
}

// Class names match without regard to case ("line", "WIRE", "emptydot"). Wire shares Line's
// property list, and Dot and EmptyDot share Pin's, so the exact type is checked separately below.
TEST(GraphicFactory, BuiltInClassesHaveTheirPropertiesInOrder) {
  struct {
    const char* className;
    std::vector<std::string> properties;
  } cases[] = {
      {"line", {"X1=0", "Y1=0", "X2=0", "Y2=0", "Color=15", "Style=0", "Weight=1", "Layer=0"}},
      {"WIRE", {"X1=0", "Y1=0", "X2=0", "Y2=0", "Color=15", "Style=0", "Weight=1", "Layer=0"}},
      {"Symbol", {"DefX=0", "DefY=0", "ActX=0", "ActY=0", "Angle=0", "ScX=1", "ScY=1", "Mirr=0", "AngleLock=0",
                  "Layer=0", "DefModel=\"\"", "DefName=\"\""}},
      {"Pin", {"X=0", "Y=0"}},
      {"Dot", {"X=0", "Y=0"}},
      {"emptydot", {"X=0", "Y=0"}},
      {"Text", {"X=0", "Y=0", "Text=\"[Text]\"", "Font=\"Courier New\"", "Height=1", "Angle=0", "AngleLock=0",
                "Color=15", "Weight=0", "Italic=0", "Underlined=0", "JstX=0", "JstY=0", "Layer=0", "Formula=\"\"",
                "FormRef=0", "DispMode=0", "Visible=1"}},
      {"FramedText", {"X=0", "Y=0", "Text=\"[Text]\"", "Font=\"Courier New\"", "Height=1", "Angle=0",
                      "AngleLock=0", "Color=7", "Weight=0", "Italic=0", "Underlined=0", "JstX=-1", "JstY=0",
                      "Layer=0", "Formula=\"\"", "FormRef=0", "DispMode=0", "Visible=1", "LX=-1", "LY=-1"}},
      {"Arc", {"X=0", "Y=0", "Radius=1", "StartAngle=0", "StopAngle=0", "Color=15", "Style=0", "Weight=1",
               "Layer=0", "FixedRadius=1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    auto e = CreateGraphicBuiltIn(c.className);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(dynamic_cast<TGraphElement*>(e.get()), nullptr);
    EXPECT_EQ(NamesOf(*e->Properties), c.properties);
  }
  // A model class name such as Resistor has no drawable, and neither does the empty name.
  EXPECT_EQ(CreateGraphicBuiltIn("Resistor"), nullptr);
  EXPECT_EQ(CreateGraphicBuiltIn(""), nullptr);
  // The exact kinds behind the names that share a base.
  EXPECT_NE(dynamic_cast<TGrWire*>(CreateGraphicBuiltIn("Wire").get()), nullptr);
  // Line and Wire list the same properties, but only the Wire name yields a TGrWire.
  EXPECT_EQ(dynamic_cast<TGrWire*>(CreateGraphicBuiltIn("Line").get()), nullptr);
  EXPECT_NE(dynamic_cast<TGrEmptyDot*>(CreateGraphicBuiltIn("EmptyDot").get()), nullptr);
  // Pin and Dot both hold only X and Y; only the pin answers IsPin.
  EXPECT_TRUE(dynamic_cast<TGraphElement*>(CreateGraphicBuiltIn("Pin").get())->IsPin());
  EXPECT_FALSE(dynamic_cast<TGraphElement*>(CreateGraphicBuiltIn("Dot").get())->IsPin());
}

TEST(GraphElement, BoundsPerKind) {
  {
    SCOPED_TRACE("line: box of its ends");
    // The ends (3,-1) and (1,2) give x from 1 to 3 and y from -1 to 2, whatever order the ends
    // come in.
    ExpectRect(Line(3, -1, 1, 2)->Bounds, 1, -1, 3, 2);
  }
  {
    SCOPED_TRACE("pin: the point");
    // A pin's box collapses to its own point.
    auto p = Make<TGrPin>("Pin");
    p->X = 2, p->Y = 5;
    p->UpdateBounds();
    ExpectRect(p->Bounds, 2, 5, 2, 5);
  }
  // Each box spans both end points plus every axis extreme the arc passes counterclockwise. From
  // -45 to 45 it passes 0, so x reaches 1. From 80 to 100 it passes 90, so y reaches 1, with x
  // from cos 100 (negative) to cos 80. Equal ends and 90→0 both sweep past all four extremes,
  // giving the full box -1..1.
  struct {
    const char* name;
    Extended start, stop, x1, y1, x2, y2;
  } arcs[] = {
      {"first quadrant: ends only", 0, 90, 0, 0, 1, 1},
      {"upper half reaches the top", 0, 180, -1, 0, 1, 1},
      {"through zero reaches the right", -45, 45, std::cos(kPi / 4), -std::sin(kPi / 4), 1, std::sin(kPi / 4)},
      {"equal ends: the whole circle", 30, 30, -1, -1, 1, 1},
      {"three quarters from 90", 90, 0, -1, -1, 1, 1},
      {"small arc past 90", 80, 100, std::cos(Radians(100)), std::sin(Radians(80)), std::cos(Radians(80)), 1},
  };
  for (const auto& c : arcs) {
    SCOPED_TRACE(c.name);
    ExpectRect(Arc(c.start, c.stop)->Bounds, c.x1, c.y1, c.x2, c.y2);
  }
  {
    // The line keeps its ends, yet once deleted its box is the empty one.
    SCOPED_TRACE("deleted elements have the empty box");
    auto l = Line(0, 0, 1, 1);
    l->SetDeleted(true);
    l->UpdateBounds();
    EXPECT_TRUE(l->Bounds.IsEmpty());
  }
  {
    // Measuring a text takes an editor; with none set, the box stays empty.
    SCOPED_TRACE("a text has no bounds without an editor");
    auto t = Make<TGrText>("Text");
    t->UpdateBounds();
    EXPECT_TRUE(t->Bounds.IsEmpty());
  }
}

// The recording canvas sets 0.6 of the pixel height per character: at 0.1
// world units per pixel a text of Height 1 and four characters is 2.4 wide
// and 1 high.
TEST(GraphElement, TextBoundsFollowJustificationAndDirection) {
  // Worked example for "centred": four characters give a width of 2.4, so x runs ±1.2 and y ±0.5.
  // JstX -1 puts the left end at the anchor and +1 the right end. JstY -1 puts the box below the
  // anchor and +1 above it. At 90 degrees the width runs along y instead of x.
  struct {
    const char* name;
    Extended angle;
    int64_t jstX, jstY;
    Extended x1, y1, x2, y2;
  } cases[] = {
      {"centred", 0, 0, 0, -1.2L, -0.5L, 1.2L, 0.5L},
      {"left end at the anchor, below it", 0, -1, -1, 0, -1, 2.4L, 0},
      {"right end at the anchor, above it", 0, 1, 1, -2.4L, 0, 0, 1},
      {"upside down swaps left and right", 180, -1, 0, -2.4L, -0.5L, 0, 0.5L},
      {"vertical reads upwards from the anchor", 90, -1, 0, -0.5L, 0, 0.5L, 2.4L},
      {"vertical, below means to the right", 90, 0, -1, 0, -1.2L, 1, 1.2L},
      {"turned down reverses the sense", -90, -1, 0, -0.5L, -2.4L, 0.5L, 0},
      {"45 degrees is still horizontal", 45, -1, 0, 0, -0.5L, 2.4L, 0.5L},
  };
  // One view measures every case, so all share the same units per pixel.
  TRecordingView view;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = Make<TGrText>("Text");
    // Text holds the quoted literal. The expected width 2.4 counts four characters, so the quotes
    // are not measured.
    t->Text = "\"ABCD\"";
    t->Angle = c.angle;
    t->JstX = c.jstX;
    t->JstY = c.jstY;
    t->SetEditor(&view);
    t->UpdateBounds();
    ExpectRect(t->Bounds, c.x1, c.y1, c.x2, c.y2);
  }
}

TEST(GraphElement, HitTestsPerKind) {
  TRecordingView view;
  // On the diagonal from (0,0) to (4,2), the point (2,1.05) is about 0.045 off the line and hits
  // with r 0.1. The point (2,1.5) is about 0.45 off and misses. (4.5,2.25) lies on the line's
  // extension 0.56 past the end and misses, so the test is against the segment.
  auto diagonal = Line(0, 0, 4, 2);
  auto horizontal = Line(0, 0, 4, 0);
  auto vertical = Line(1, 0, 1, 4);
  auto arc = Arc(0, 90);
  auto pin = Make<TGrPin>("Pin");
  auto dot = Make<TGrDot>("Dot");
  auto text = Make<TGrText>("Text");
  text->Text = "\"ABCD\"";
  text->SetEditor(&view);
  // The helpers already set bounds for the lines and the arc; the other three get theirs here,
  // before any hit test.
  for (TGraphElement* e : std::initializer_list<TGraphElement*>{pin.get(), dot.get(), text.get()}) e->UpdateBounds();

  // The pin and the dot both sit at the origin. At 0.15 with r 0.1 the pin hits and the dot
  // misses, while the dot still hits at a distance of about 0.071. The text box spans ±1.2 by
  // ±0.5, so (1.3,0) is outside by only 0.1, yet it misses with r 0.5: the radius does not widen a
  // text's box.
  struct {
    const char* name;
    TGraphElement* element;
    Extended x, y, r;
    bool hit;
  } cases[] = {
      {"on a diagonal line", diagonal.get(), 2, 1.05L, 0.1L, true},
      {"beside a diagonal line", diagonal.get(), 2, 1.5L, 0.1L, false},
      {"past the end of a line", diagonal.get(), 4.5L, 2.25L, 0.1L, false},
      {"near a horizontal line", horizontal.get(), 2, 0.05L, 0.1L, true},
      {"near a vertical line", vertical.get(), 1.05L, 2, 0.1L, true},
      {"off a vertical line", vertical.get(), 1.2L, 2, 0.1L, false},
      {"on the arc", arc.get(), std::cos(kPi / 4), std::sin(kPi / 4), 0.05L, true},
      {"inside the circle", arc.get(), 0.5L, 0.5L, 0.05L, false},
      {"on the circle outside the arc", arc.get(), 0, -1, 0.05L, false},
      {"a pin catches a tenth further", pin.get(), 0.15L, 0, 0.1L, true},
      {"a dot does not", dot.get(), 0.15L, 0, 0.1L, false},
      {"a dot under the radius", dot.get(), 0.05L, 0.05L, 0.1L, true},
      {"inside a text's box", text.get(), 1, 0.4L, 0, true},
      {"outside a text's box", text.get(), 1.3L, 0, 0.5L, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // HitTest returns the element it hits, or null, so a hit means the returned pointer is the
    // element itself.
    EXPECT_EQ(c.element->HitTest(c.x, c.y, c.r) == c.element, c.hit);
  }

  // Hidden and deleted elements answer null even where they would otherwise hit.
  text->Visible = false;
  EXPECT_EQ(text->HitTest(0, 0, 0), nullptr) << "an invisible text";
  diagonal->SetDeleted(true);
  EXPECT_EQ(diagonal->HitTest(2, 1, 0.1L), nullptr) << "a deleted element";
}

// Once bound to a drawing, elements consult its Switches. The test expects the pin to drop out
// with PinsVisible, and the FormRef -1 text to drop out with ElementNamesVisible.
TEST(GraphElement, HitTestsFollowTheViewSwitches) {
  TDrawing drawing;
  auto pin = Make<TGrPin>("Pin");
  auto names = Make<TGrText>("Text");
  TRecordingView view;
  names->FormRef = -1;
  names->SetEditor(&view);
  pin->Bind(&drawing, nullptr);
  names->Bind(&drawing, nullptr);
  pin->UpdateBounds();
  names->UpdateBounds();
  EXPECT_EQ(pin->HitTest(0, 0, 0.1L), pin.get());
  EXPECT_EQ(names->HitTest(0, 0, 0), names.get());
  drawing.Switches.PinsVisible = false;
  drawing.Switches.ElementNamesVisible = false;
  EXPECT_EQ(pin->HitTest(0, 0, 0.1L), nullptr);
  EXPECT_EQ(names->HitTest(0, 0, 0), nullptr);
}

// Trace: rotating (1,0)-(2,0) by 90 about the origin gives (0,1)-(0,2). FlipX(1) sends X1 from 0
// to 2. Scale(2,3,0,1) doubles x about 0, so X1 becomes 4, and triples y about 1, so Y2 becomes
// 1+3·1 = 4. MoveBy(-4,-4) then brings X2 (4) and Y2 (4) to 0.
TEST(GraphElement, LineAndPinTransforms) {
  auto l = Line(1, 0, 2, 0);
  l->Rotate(90, 0, 0);
  EXPECT_NEAR(static_cast<double>(l->X1), 0, 1e-12);
  EXPECT_NEAR(static_cast<double>(l->Y1), 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(l->Y2), 2, 1e-12);
  l->FlipX(1);
  EXPECT_NEAR(static_cast<double>(l->X1), 2, 1e-12);
  l->Scale(2, 3, 0, 1);
  EXPECT_NEAR(static_cast<double>(l->X1), 4, 1e-12);
  EXPECT_NEAR(static_cast<double>(l->Y2), 4, 1e-12);
  l->MoveBy(-4, -4);
  EXPECT_NEAR(static_cast<double>(l->X2), 0, 1e-12);
  EXPECT_NEAR(static_cast<double>(l->Y2), 0, 1e-12);

  auto p = Make<TGrPin>("Pin");
  p->X = 3, p->Y = 1;
  // The pin (3,1) sits at offset (2,0) from (1,1). Turned clockwise by 90, the offset becomes
  // (0,-2), giving (1,-1).
  p->Rotate(-90, 1, 1);
  EXPECT_NEAR(static_cast<double>(p->X), 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(p->Y), -1, 1e-12);
}

// A rotation adds the angle to both ends and reduces the result into (-180,180]: -90-90 = -180 is
// stored as 180, and 100+90 = 190 wraps to -170. FlipX maps the ends to 180-stop and 180-start, so
// 0..90 becomes 90..180 and -90..0 becomes 180..-90. Rotating about (1,0) leaves the centre at X
// 1; flipping about 0 moves it to -1.
TEST(GraphElement, ArcTransforms) {
  struct {
    const char* name;
    Extended start, stop;
    bool flip;
    Extended angle;
    Extended newStart, newStop;
  } cases[] = {
      {"quarter turn", 0, 90, false, 90, 90, 180},
      {"reaching minus 180 stores 180", -90, 0, false, -90, 180, -90},
      {"past 180 wraps", 100, 170, false, 90, -170, -100},
      {"flip mirrors and swaps the ends", 0, 90, true, 0, 90, 180},
      {"flip of a lower arc", -90, 0, true, 0, 180, -90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = Arc(c.start, c.stop);
    a->X = 1;
    if (c.flip)
      a->FlipX(0);
    else
      a->Rotate(c.angle, 1, 0);
    EXPECT_NEAR(static_cast<double>(a->StartAngle), static_cast<double>(c.newStart), 1e-9);
    EXPECT_NEAR(static_cast<double>(a->StopAngle), static_cast<double>(c.newStop), 1e-9);
    EXPECT_NEAR(static_cast<double>(a->X), c.flip ? -1 : 1, 1e-12);
  }
  // Scaling leaves arcs alone.
  auto a = Arc(0, 90);
  // After a threefold scale the centre and Radius are unchanged.
  a->X = 2;
  a->Scale(3, 3, 0, 0);
  EXPECT_EQ(a->X, 2);
  EXPECT_EQ(a->Radius, 1);
}

// With AngleLock 0 or 2, the turn goes into Angle and the justification is kept. With lock 1,
// Angle stays and the justification turns instead: (-1,0) becomes (0,1) for +90 and (0,-1) for -90
// or 270, and (-1,1) becomes (1,-1) for 180. A 30-degree turn is not a quarter, so nothing
// changes.
TEST(GraphElement, TextRotation) {
  struct {
    const char* name;
    int64_t lock;
    Extended angle, rotate;
    int64_t jstX, jstY;
    Extended newAngle;
    int64_t newJstX, newJstY;
  } cases[] = {
      {"unlocked text turns", 0, 0, 90, -1, 1, 90, -1, 1},
      {"unlocked text wraps to 180", 0, 90, 90, -1, 0, 180, -1, 0},
      {"locked text turns its justification left", 1, 0, 90, -1, 0, 0, 0, 1},
      {"locked text turns its justification right", 1, 0, -90, -1, 0, 0, 0, -1},
      {"locked, three quarters left is one right", 1, 0, 270, -1, 0, 0, 0, -1},
      {"locked, half turn", 1, 0, 180, -1, 1, 0, 1, -1},
      {"locked, small turns change nothing", 1, 0, 30, -1, 1, 0, -1, 1},
      {"lock 2 turns the text", 2, 0, 90, 1, 0, 90, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = Make<TGrText>("Text");
    t->AngleLock = c.lock;
    t->Angle = c.angle;
    t->JstX = c.jstX;
    t->JstY = c.jstY;
    t->X = 1;
    t->Rotate(c.rotate, 0, 0);
    EXPECT_NEAR(static_cast<double>(t->Angle), static_cast<double>(c.newAngle), 1e-9);
    EXPECT_EQ(t->JstX, c.newJstX);
    EXPECT_EQ(t->JstY, c.newJstY);
  }
  // Four quarter turns of a locked text restore its justification.
  auto t = Make<TGrText>("Text");
  // Each of the first three quarter turns must leave (-1,1); the fourth must restore it.
  t->AngleLock = 1;
  t->JstX = -1;
  t->JstY = 1;
  for (int i = 0; i < 4; ++i) {
    t->Rotate(90, 0, 0);
    if (i < 3) {
      EXPECT_FALSE(t->JstX == -1 && t->JstY == 1);
    }
  }
  EXPECT_EQ(t->JstX, -1);
  EXPECT_EQ(t->JstY, 1);
}

TEST(GraphElement, TextFlipNegatesTheJustificationAcrossTheMirror) {
  // Flipping about x=0 sends X from 1 to -1. While the text is horizontal, the flip negates JstX
  // and keeps JstY.
  auto t = Make<TGrText>("Text");
  t->X = 1;
  t->JstX = -1;
  t->JstY = 1;
  t->FlipX(0);
  EXPECT_EQ(t->X, -1);
  EXPECT_EQ(t->JstX, 1);
  EXPECT_EQ(t->JstY, 1);
  t->Angle = 90;  // vertical: the mirror crosses its height
  t->FlipX(0);
  EXPECT_EQ(t->JstX, 1);
  EXPECT_EQ(t->JstY, -1);
}

TEST(GraphElement, FieldsAndPropertiesRoundTrip) {
  // StoreFields writes every field into its property; the copy then rebuilds the same fields from
  // those properties alone through LoadFields.
  auto text = Make<TGrFramedText>("FramedText");
  text->X = 1.5L, text->Y = -2, text->Text = "\"V1\"", text->FontFace = "\"Arial\"", text->Height = 2;
  text->Angle = 90, text->AngleLock = 1, text->Color = 3, text->Weight = 700, text->Italic = 1;
  text->Underlined = 1, text->JstX = 1, text->JstY = -1, text->Layer = 4, text->Formula = "\"R*2\"";
  text->FormRef = 1, text->DispMode = 2, text->Visible = false, text->LX = 7, text->LY = 8;
  text->StoreFields();
  auto copy = Make<TGrFramedText>("FramedText");
  // Another element reads the same values from the same property texts.
  for (ntl::TProperty* p : text->Properties->Items()) {
    // Each property is copied through whichever typed value it holds (string, int or float), so
    // the two lists must have the same names.
    ntl::TProperty* q = copy->Properties->Find(p->Name());
    ASSERT_NE(q, nullptr) << p->Name();
    if (p->StringValue()) copy->Properties->SetString(p->Name(), *p->StringValue());
    if (p->IntValue()) copy->Properties->SetInt(p->Name(), *p->IntValue());
    if (p->FloatCell()) copy->Properties->SetFloat(p->Name(), *p->FloatCell());
  }
  copy->LoadFields();
  EXPECT_EQ(copy->X, 1.5L);
  EXPECT_EQ(copy->Y, -2);
  EXPECT_EQ(copy->Text, "\"V1\"");
  EXPECT_EQ(copy->FontFace, "\"Arial\"");
  EXPECT_EQ(copy->Height, 2);
  EXPECT_EQ(copy->Angle, 90);
  EXPECT_EQ(copy->AngleLock, 1);
  EXPECT_EQ(copy->Color, 3);
  EXPECT_EQ(copy->Weight, 700);
  EXPECT_EQ(copy->Italic, 1);
  EXPECT_EQ(copy->Underlined, 1);
  EXPECT_EQ(copy->JstX, 1);
  EXPECT_EQ(copy->JstY, -1);
  EXPECT_EQ(copy->Layer, 4);
  EXPECT_EQ(copy->Formula, "\"R*2\"");
  EXPECT_EQ(copy->FormRef, 1);
  EXPECT_EQ(copy->DispMode, 2);
  EXPECT_FALSE(copy->Visible);
  EXPECT_EQ(copy->LX, 7);
  EXPECT_EQ(copy->LY, 8);

  auto arc = Make<TGrArc>("Arc");
  arc->X = 1, arc->Y = 2, arc->Radius = 3, arc->StartAngle = 4, arc->StopAngle = 5, arc->Color = 6;
  arc->Style = 2, arc->Weight = 3, arc->Layer = 9, arc->FixedRadius = 0;
  // After StoreFields, the property texts show the new values in the declared order.
  arc->StoreFields();
  EXPECT_EQ(NamesOf(*arc->Properties),
            (std::vector<std::string>{"X=1", "Y=2", "Radius=3", "StartAngle=4", "StopAngle=5", "Color=6", "Style=2",
                                      "Weight=3", "Layer=9", "FixedRadius=0"}));
  // LoadFields alone picks up properties set by name, without any StoreFields first.
  auto line = Make<TGrLine>("Line");
  line->Properties->SetFloat("X2", 4);
  line->Properties->SetInt("Weight", 3);
  line->LoadFields();
  EXPECT_EQ(line->X2, 4);
  EXPECT_EQ(line->Weight, 3);
}

TEST(GraphElement, SymbolTransformsItsChildren) {
  auto symbol = Make<TGrObject>("Symbol");
  auto pin = CreateGraphicBuiltIn("Pin");
  auto* p = dynamic_cast<TGrPin*>(pin.get());
  p->X = 1;
  // The pin becomes a child property of the symbol, so the symbol's transforms reach it through
  // `p`.
  symbol->Properties->Add(ntl::TProperty::NewElement("A", std::move(pin)));

  // Turning 90 about the origin moves the pin from (1,0) to (0,1). The next turn of 270 makes 360,
  // which reduces to 0 and brings the pin back to X 1.
  symbol->Rotate(90, 0, 0);
  EXPECT_NEAR(static_cast<double>(p->Y), 1, 1e-12);
  EXPECT_EQ(symbol->P.Angle, 90);
  symbol->Rotate(270, 0, 0);
  EXPECT_EQ(symbol->P.Angle, 0) << "a whole turn reduces away";

  // Flipping an upright symbol moves it without mirroring; twice restores it.
  symbol->P.AngleLock = 1;
  // With the lock set, FlipX(2) sends ActX from 0.5 to 2·2-0.5 = 3.5. The pin shifts by the same
  // 3, and Mirr stays 0.
  symbol->P.ActX = 0.5L;
  Extended before = p->X;
  symbol->FlipX(2);
  EXPECT_EQ(symbol->P.ActX, 3.5L);
  EXPECT_NEAR(static_cast<double>(p->X - before), 3, 1e-12);
  EXPECT_EQ(symbol->P.Mirr, 0);
  symbol->FlipX(2);
  EXPECT_NEAR(static_cast<double>(p->X), static_cast<double>(before), 1e-12);

  // Unlocked: children mirror, the mirror flag toggles and the angle negates.
  symbol->P.AngleLock = 0;
  // Unlocked, flipping about 0 negates the pin's X, sets Mirr to 1, and turns the angle of 30 into
  // -30.
  symbol->P.Angle = 30;
  symbol->FlipX(0);
  EXPECT_EQ(symbol->P.Mirr, 1);
  EXPECT_EQ(symbol->P.Angle, -30);
  EXPECT_NEAR(static_cast<double>(p->X), static_cast<double>(-before), 1e-12);

  // Starting from ScX and ScY of 1, the factors become 2 and 3, and the child's X doubles about
  // the origin.
  symbol->Scale(2, 3, 0, 0);
  EXPECT_EQ(symbol->P.ScX, 2);
  EXPECT_EQ(symbol->P.ScY, 3);
  EXPECT_NEAR(static_cast<double>(p->X), static_cast<double>(-2 * before), 1e-12);
}

}  // namespace
}  // namespace nodra::schematic
