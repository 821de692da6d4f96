// The SVG canvas: colours by index on white paper, pen styles, arcs, texts
// with XML escaping; and whole drawings written as well-formed documents
// with one group per element.

#include "schematic/svg_canvas.h"

#include <gtest/gtest.h>

#include <string>

#include "drawn_project_support.h"
#include "schematic_test_support.h"
#include "xml_check.h"

namespace nodra::schematic {
namespace {

// Counts occurrences and moves on by one character after each, so overlapping ones count: "aa"
// occurs twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Worked cases: Rectangle(10, 20, 4, 2) becomes x 4, y 2, width 6, height 18; an arc in the box
// from 0,0 to 20,20 has radius 10 and starts at (20, 10) for 0 degrees; 30 and 390 degrees lie a
// full turn apart, giving a closed ellipse.
TEST(SvgCanvas, ShapesColoursAndPens) {
  struct TCase {
    const char* name;
    void (*paint)(TSvgCanvas&);
    // A piece looked for anywhere in the document, not the whole output.
    const char* expected;
  } cases[] = {
      {"a red line", [](TSvgCanvas& c) { c.SetPen({12, 0, 2}); c.Line(1, 2, 3, 4); },
       "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" stroke=\"#ff0000\" stroke-width=\"2\""},
      {"the paper's colour strokes black", [](TSvgCanvas& c) { c.SetPen({15, 0, 0}); c.Line(0, 0, 1, 1); },
       "stroke=\"#000000\" stroke-width=\"1\""},
      {"indexes wrap after dropping the sign", [](TSvgCanvas& c) { c.SetPen({-265, 0, 1}); c.Pixel(5, 6); },
       "<rect x=\"5\" y=\"6\" width=\"1\" height=\"1\" fill=\"#0000ff\"/>"},
      {"a dotted pen", [](TSvgCanvas& c) { c.SetPen({1, 2, 1}); c.Line(0, 0, 1, 1); },
       "stroke=\"#000080\" stroke-width=\"1\" stroke-dasharray=\"1 2\""},
      {"a filled rectangle keeps the paper's white", [](TSvgCanvas& c) { c.Rectangle(10, 20, 4, 2, 15); },
       "<rect x=\"4\" y=\"2\" width=\"6\" height=\"18\" fill=\"#ffffff\" stroke=\"#000000\""},
      {"a quarter arc counter-clockwise", [](TSvgCanvas& c) { c.Arc(0, 0, 20, 20, 0, 90); },
       "<path d=\"M 20 10 A 10 10 0 0 0 10 0\""},
      {"three quarters take the large arc", [](TSvgCanvas& c) { c.Arc(0, 0, 20, 20, 0, -90); },
       "A 10 10 0 1 0 10 20\""},
      {"equal angles close the ellipse", [](TSvgCanvas& c) { c.Arc(0, 0, 20, 10, 30, 390); },
       "<ellipse cx=\"10\" cy=\"5\" rx=\"10\" ry=\"5\" fill=\"none\""},
      {"a disc", [](TSvgCanvas& c) { c.Disc(0, 0, 4, 4, 10); }, "rx=\"2\" ry=\"2\" fill=\"#00ff00\""},
      {"text is escaped, control and broken bytes replaced",
       [](TSvgCanvas& c) { c.Text(3, 4, "a<b & \"c\"\x01\xff", TFontSpec{"Arial", 10}, false); },
       "<text x=\"3\" y=\"12\" font-family=\"Arial, monospace\" font-size=\"10\" fill=\"#000000\" "
       "xml:space=\"preserve\">a&lt;b &amp; &quot;c&quot; \xEF\xBF\xBD</text>"},
      {"a vertical text turns about its start",
       [](TSvgCanvas& c) { c.Text(3, 40, "up", TFontSpec{"Courier New", 10, 700, true}, true); },
       "transform=\"rotate(-90 3 40)\" font-family=\"Courier New, monospace\" font-size=\"10\" "
       "font-weight=\"bold\" font-style=\"italic\""},
      {"a group carries the element's name", [](TSvgCanvas& c) { c.BeginGroup("R&1"); },
       "<g data-element=\"R&amp;1\">\n</g>"},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.name);
    // A fresh 30 by 40 canvas per case; the result must contain the expected piece and be
    // well-formed XML.
    TSvgCanvas canvas(30, 40);
    t.paint(canvas);
    std::string doc = canvas.Document();
    EXPECT_NE(doc.find(t.expected), std::string::npos) << doc;
    // XmlProblem returns an empty string for a document it accepts.
    EXPECT_EQ(nodra::testing::XmlProblem(doc), "") << doc;
  }
}

TEST(SvgCanvas, TextExtentCountsCharactersNotBytes) {
  TSvgCanvas canvas(1, 1);
  // At size 10 each character is 6 pixels wide: "abcde" gives 30, and the four-character UTF-8
  // "żółć", eight bytes long, gives 24, not 48.
  EXPECT_EQ(canvas.TextExtent("abcde", TFontSpec{"x", 10}).Width, 30);
  EXPECT_EQ(canvas.TextExtent("żółć", TFontSpec{"x", 10}).Width, 24);
  // Even an empty text is one line high, the font size.
  EXPECT_EQ(canvas.TextExtent("", TFontSpec{"x", 10}).Height, 10);
}

TEST(RenderSvg, DrawingBecomesOneGroupPerElement) {
  testing::TTestDrawing t(
      "graphic R = Symbol { obj L1 = Line { X1 = -1; X2 = 1; }; obj A = Pin { X = -1; }; obj B = Pin { X = 1; };"
      "  obj N = Text { Y = 1; FormRef = -1; }; };\n"
      "graphic Main = { obj R1 = R { }; obj R2 = R { ActX = 10; }; obj W1 = Wire { X1 = 1; X2 = 9; };"
      "  obj L = FramedText { X = 4; Y = 4; }; obj T = Text { X = 4; Text = \"a<b & c\"; }; obj Gone = Line { }; };\n");
  ASSERT_EQ(t.compiled.error.Code, 0) << t.compiled.error.Token;
  // Gone is compiled and then deleted, to show that a deleted element gets no group.
  t.drawing.DeleteElement(t.drawing.FindEntry("Gone"), false);
  // Copied so the check at the end can show that rendering leaves the drawing's view switches as
  // they were.
  TViewSwitches before = t.drawing.Switches;
  std::string svg = RenderSvg(t.drawing, 20, 10);
  EXPECT_EQ(nodra::testing::XmlProblem(svg), "") << svg;
  EXPECT_EQ(Count(svg, "<g data-element="), 5u) << "deleted elements are not drawn";
  for (const char* name : {"R1", "R2", "W1", "L", "T"})
    EXPECT_NE(svg.find(std::string("<g data-element=\"") + name + "\""), std::string::npos) << name;
  // The framed text L comes after the plain text T in the output.
  EXPECT_LT(svg.find("data-element=\"T\""), svg.find("data-element=\"L\"")) << "labels come last";
  EXPECT_NE(svg.find(">R2</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">a&lt;b &amp; c</text>"), std::string::npos);
  // The framed label L is tied to no element and shows "?".
  EXPECT_NE(svg.find(">?</text>"), std::string::npos) << "a label on nothing";
  // Symbols from x = -1 to 11 at 20 pixels a unit, plus the margins.
  EXPECT_NE(svg.find("width=\"261\""), std::string::npos) << svg.substr(0, 200);
  EXPECT_TRUE(t.drawing.Switches.PinsVisible == before.PinsVisible &&
              t.drawing.Switches.BackgroundColor == before.BackgroundColor);
}

TEST(RenderSvg, EmptyAndFarFlungDrawingsStayValid) {
  // Even an empty drawing gets a document, 41 pixels wide.
  testing::TTestDrawing empty("graphic Main = { };\n");
  std::string svg = RenderSvg(empty.drawing);
  EXPECT_EQ(nodra::testing::XmlProblem(svg), "");
  EXPECT_NE(svg.find("width=\"41\""), std::string::npos);

  // Ends at ±1e30 with a 1e-30 rise must still give a valid document of modest size.
  testing::TTestDrawing far("graphic Main = { obj L1 = Line { X1 = -1e30; X2 = 1e30; Y2 = 1e-30; }; };\n");
  svg = RenderSvg(far.drawing);
  EXPECT_EQ(nodra::testing::XmlProblem(svg), "");
  EXPECT_LT(svg.size(), 2000u);
}

TEST(RenderSvg, DrawnExampleShowsNamesAndValues) {
  if (!testing::ModelLibraryBuilt()) GTEST_SKIP() << "the model library is not built";
  testing::TDrawnProject p(std::string(NODRA_TEST_DATA) + "/../../examples/divider_drawn.ntl");
  ASSERT_EQ(p.error.Code, 0) << p.error.Token;
  std::string svg = RenderSvg(p.drawing);
  EXPECT_EQ(nodra::testing::XmlProblem(svg), "");
  // One group per top-level element of the example drawing.
  EXPECT_EQ(Count(svg, "<g data-element="), p.drawing.TopLevel().size());
  for (const char* shown : {">R1</text>", ">10k</text>", ">V1</text>", ">10</text>", ">Voltage divider</text>"})
    EXPECT_NE(svg.find(shown), std::string::npos) << shown;
}

}  // namespace
}  // namespace nodra::schematic
