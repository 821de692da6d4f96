/*
 * Tests the reader of the circuit syntax through TCompiled, which compiles a scratch file with
 * fake hooks. The checks cover entry kinds, alias targets, evaluated values, the elements the
 * hooks create, and the error code, token, range and file. Error texts mark the expected range
 * with backquotes, which Unmark strips and turns into offsets. hooks.aliveModels counts live model
 * elements, so it can show when clearing the root freed them.
 */
#include "ntl/circuit_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loader_test_support.h"
#include "ntl/expression.h"

namespace nodra::ntl {
namespace {

using testing::TCompiled;
using testing::TFakeContainer;
using testing::TFakeModelElement;
using testing::TScratchDir;

struct TMarked {
  std::string text;
  // Both offsets stay -1 when the text has no marks.
  int32_t start = -1, end = -1;
};

// The expected error range stands between two backquotes.
TMarked Unmark(std::string s) {
  TMarked m;
  // Offset b is taken after the first mark is erased, so both offsets refer to the cleaned text:
  // "x`ab`y" becomes "xaby" with start 1 and end 3, and "``" gives an empty range.
  auto a = s.find('`');
  if (a != std::string::npos) {
    s.erase(a, 1);
    auto b = s.find('`');
    s.erase(b, 1);
    m.start = static_cast<int32_t>(a);
    m.end = static_cast<int32_t>(b);
  }
  m.text = s;
  return m;
}

// Follows aliases to the entry that holds the value.
std::string TargetName(TPropertyList& root, const std::string& path) {
  TProperty* e = root.Find(path);
  return e && e->Target() ? e->Target()->Name() : std::string("<none>");
}

TEST(CircuitReader, ElementsOfALibraryModel) {
  TScratchDir dir;
  TCompiled p;
  std::string text =
      "circuit X; node a; node Gnd = 0; float k = 2;\n"
      "{ E1 = M { p = a, q = Gnd, v = 2*k }\n  e2 = m { p = Gnd } }";
  p.Compile(dir.Write("p.ntl", text));
  ASSERT_EQ(p.error.Code, 0) << p.error.Token;
  EXPECT_EQ(p.root.Find("a")->Kind, pkNode);
  EXPECT_EQ(p.root.Find("Gnd")->Kind, pkFixedNode);
  EXPECT_EQ(p.root.Find("E1.p")->Kind, pkNodeRef);
  EXPECT_EQ(TargetName(p.root, "E1.p"), "a");
  EXPECT_EQ(p.root.Find("E1.q")->Kind, pkFixedNodeRef);
  EXPECT_EQ(p.root.Find("E1.v")->Kind, pkFormula);
  // E1.v is 2*k with k = 2, so it evaluates to 4.
  EXPECT_EQ(p.root.GetFloat("E1.v"), 4);
  // Declared entries first, then one entry per element in element order.
  ASSERT_EQ(p.root.Count(), 5);
  EXPECT_EQ(p.root.At(3)->Name(), "E1");
  EXPECT_EQ(p.root.At(4)->Name(), "e2");
  EXPECT_NE(dynamic_cast<TFakeModelElement*>(p.root.At(4)->Element()), nullptr);
  EXPECT_TRUE(p.root.CircuitComplete);
  // Each element tells the engine where its name stands.
  EXPECT_EQ(p.hooks.positions["E1"].start, static_cast<int32_t>(text.find("E1")));
  EXPECT_EQ(p.hooks.positions["E1"].end, static_cast<int32_t>(text.find("E1")) + 2);
}

TEST(CircuitReader, SubcircuitsAndParts) {
  TScratchDir dir;
  dir.Write("parts.ntl", "part P1 = M { v = 1k }\nsubcircuit Amp; node i, o; float gain = 2;\n"
                         "{ E1 = M { p = i, q = o, v = gain } }");
  TCompiled p;
  // cir and sub are accepted as short headers, and S is used before it is defined later in the
  // file.
  p.Compile(dir.Write("p.ntl",
                      "include \"parts.ntl\";\ncir Top; node a, b;\n"
                      "{ X1 = Amp { i = a, o = b }\n  X2 = S { n = a, k = 5, s = {some  text} }\n"
                      "  E2 = P1 { p = a, q = b } }\n"
                      "sub S; node n; float k; str s; { E = M { p = n, v = k } }"));
  ASSERT_EQ(p.error.Code, 0) << p.error.Token << " " << p.error.FileName;
  auto* x1 = dynamic_cast<TFakeContainer*>(p.root.Find("X1")->Element());
  ASSERT_NE(x1, nullptr);
  // A subcircuit element gets its own property list, whose parent is the root.
  EXPECT_EQ(x1->Properties->Parent, &p.root);
  EXPECT_TRUE(x1->Properties->CircuitComplete);
  EXPECT_EQ(TargetName(p.root, "X1.i"), "a");
  // Inside the subcircuit, E1's node refers to the subcircuit's own node i, not to a.
  EXPECT_EQ(TargetName(p.root, "X1.E1.p"), "i");
  EXPECT_EQ(p.root.GetFloat("X1.gain"), 2);
  EXPECT_EQ(p.root.GetFloat("X1.E1.v"), 2);
  // A subcircuit parameter declared without a value takes the element's.
  EXPECT_EQ(p.root.GetFloat("X2.k"), 5);
  EXPECT_EQ(p.root.GetFloat("X2.E.v"), 5);
  // Brace text keeps the inner double space.
  EXPECT_EQ(p.root.Find("X2.s")->Text, "some  text");
  // A part is its library model element itself, with the part's values.
  auto* e2 = dynamic_cast<TFakeModelElement*>(p.root.Find("E2")->Element());
  ASSERT_NE(e2, nullptr);
  EXPECT_EQ(e2->Name, "E2");
  // E2 is the part's model element; 1k from the part gives 1000.
  EXPECT_EQ(p.root.GetFloat("E2.v"), 1000);
  EXPECT_EQ(TargetName(p.root, "E2.p"), "a");
  EXPECT_EQ(p.root.Find("E2")->Kind, pkObject);
  // Clearing the root frees every model element, bringing aliveModels back to 0.
  p.root.Clear();
  EXPECT_EQ(p.hooks.aliveModels, 0);
}

TEST(CircuitReader, DeclarationsAndTexts) {
  TScratchDir dir;
  TCompiled p;
  p.Compile(dir.Write("p.ntl", "circuit X; node g = -1.5; float f = 4.7k; descr d = { a  b /* c */ };\n"
                               "str s = {x}; { E = M { } }"));
  ASSERT_EQ(p.error.Code, 0) << p.error.Token;
  EXPECT_EQ(*p.root.Find("g")->FloatCell(), -1.5L);
  EXPECT_EQ(p.root.GetFloat("f"), 4700);
  EXPECT_EQ(p.root.Find("d")->Kind, pkString);
  // The comment is dropped while the leading space and the inner spacing stay.
  EXPECT_EQ(p.root.Find("d")->Text, " a  b");
  EXPECT_EQ(p.root.Find("s")->Text, "x");
}

TEST(CircuitReader, ExternalModelsOfTheClassSyntaxServeElements) {
  TScratchDir dir;
  // An empty file is enough for the include to be found.
  dir.Write("fake.dll", "");
  dir.Write("lib.ntl", "include \"fake.dll\";\nexternal model R;\nexternal model V;");
  TCompiled p;
  p.Compile(dir.Write("p.ntl", "include \"lib.ntl\";\ncircuit D; node Gnd = 0, a, b;\n"
                               "{ V1 = V { #1 = a, #2 = Gnd, DC = 10 } R1 = R { #1 = a, #2 = b, R = 1k }"
                               " R2 = r { #1 = b, #2 = Gnd } }"));
  ASSERT_EQ(p.error.Code, 0) << p.error.Token;
  auto* r1 = dynamic_cast<TFakeModelElement*>(p.root.Find("R1")->Element());
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(r1->ModelName, "R");
  EXPECT_EQ(p.root.GetFloat("R1.R"), 1000);
  // R2 gives no R value but still reads 1000.
  EXPECT_EQ(p.root.GetFloat("R2.R"), 1000);
  EXPECT_EQ(TargetName(p.root, "R1.#2"), "b");
  // V1, R1 and R2 are the three live model elements.
  EXPECT_EQ(p.hooks.aliveModels, 3);
}

struct TErrorCase {
  const char* name;
  std::string text;
  int code;
  std::string token;
};

TEST(CircuitReader, ReportsErrorsAtTheirRange) {
  // Examples: "unknown name as a value" gives code 1 with token b. An empty range at the end of
  // the text, with an empty token, marks an unexpected end. For the undefined subcircuit
  // parameter, the empty range sits before the element's closing brace, and the token names k.
  const TErrorCase cases[] = {
      {"template without elements", "circuit T;\nnode Gnd = 0;\nnode Vcc = 10;\n{\n`}`", 14, "}"},
      {"separator after an element", "circuit X; node a; { E1 = M { p = a }`;` }", 20, ";"},
      {"top-level float without value", "circuit X; float k`;` { E = M { } }", 33, ";"},
      {"top-level text without value", "circuit X; descr d`,` e = {x}; { E = M { } }", 33, ","},
      {"subcircuit parameter left undefined",
       "circuit X; node a; { X1 = S { n = a ``} }\nsubcircuit S; node n; float k; { E = M { p = n, v = k } }", 32,
       "k"},
      {"subcircuit using itself", "circuit X; { X1 = S { } }\nsubcircuit S; { Y = `S` { } }", 31, "S"},
      {"subcircuits using each other",
       "circuit X; { X1 = S { } }\nsubcircuit S; { Y = T { } }\nsubcircuit T; { Z = `S` { } }", 31, "S"},
      {"a word before the header taken as one", "circle `5`; circuit X; { E = M { } }", 27, "5"},
      {"node declared with a name", "circuit X; node x; node n = `x`; { E = M { } }", 10, "x"},
      {"node value that does not parse", "circuit X; node n = `1.2.3`; { E = M { } }", 16, "1.2.3"},
      {"float value that is no number", "circuit X; float f = `y`; { E = M { } }", 10, "y"},
      {"name with a colon", "circuit X; node `a:b`; { E = M { } }", 3, "a:b"},
      {"keyword as a name", "circuit X; node `float`; { E = M { } }", 30, "float"},
      {"keyword as a circuit name", "circuit `subcircuit`; { E = M { } }", 30, "subcircuit"},
      {"missing circuit name", "circuit `;`", 27, ";"},
      {"missing semicolon after the header", "circuit X `node` a; { E = M { } }", 7, "node"},
      {"descr in capitals", "circuit X; `DESCR` d = {x}; { E = M { } }", 8, "DESCR"},
      {"text needs braces", "circuit X; descr d = `x`; { E = M { } }", 12, "x"},
      {"unclosed text", "circuit X; descr d = { x ;``", 54, ""},
      {"declaration separator", "circuit X; node a `b`; { E = M { } }", 19, "b"},
      {"new node name", "circuit X; node `5`; { E = M { } }", 21, "5"},
      {"redeclared", "circuit X; node a; float `a` = 1; { E = M { } }", 4, "a"},
      {"element named like a node", "circuit X; node a; { `a` = M { } }", 4, "a"},
      {"element without =", "circuit X; { E `M` { } }", 11, "M"},
      {"class of no name", "circuit X; { E = `5` { } }", 24, "5"},
      {"element without {", "circuit X; { E = M `p` }", 12, "p"},
      {"class defined nowhere", "circuit X; { E = `Nosuch` { } }", 25, "Nosuch"},
      {"parameter of no name", "circuit X; node a; { E = M { `5` = a } }", 22, "5"},
      {"parameter without =", "circuit X; node a; { E = M { p `a` } }", 11, "a"},
      {"value of no kind", "circuit X; { E = M { v = `*` } }", 9, "*"},
      {"missing , or }", "circuit X; node a; { E = M { p = a `;` } }", 15, ";"},
      {"unknown parameter", "circuit X; node a; { E = M { `zz` = a } }", 26, "zz"},
      {"parameter pointing at itself", "circuit X; { E1 = M { v = `E1.v` } }", 28, "E1.v"},
      {"formula for a node", "circuit X; float k = 1; { E = M { p = `2*k` } }", 42, "2*k"},
      {"node for a float", "circuit X; node a; { E = M { v = `a` } }", 17, "a"},
      {"text for a float", "circuit X; { E = M { v = `{x}` } }", 23, "x"},
      {"unknown name as a value", "circuit X; { E = M { p = `b` } }", 1, "b"},
      {"number for a text",
       "circuit X; { X1 = S { t = `5` } }\nsubcircuit S; str t; { E = M { } }", 53, "5"},
      {"section not closed", "circuit X; node a; { E = M { p = a }``", 13, ""},
      {"no header at all", "node a;``", 6, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScratchDir dir;
    TMarked m = Unmark(c.text);
    std::string file = dir.Write("p.ntl", m.text);
    TCompiled p;
    p.Compile(file);
    EXPECT_EQ(p.error.Code, c.code) << p.error.Token;
    EXPECT_EQ(p.error.Token, c.token);
    EXPECT_EQ(p.error.Start, m.start);
    EXPECT_EQ(p.error.End, m.end);
    // Every text here is a single file, so the error must name the compiled file itself.
    EXPECT_EQ(p.error.FileName, file);
  }
}

TEST(CircuitReader, ErrorsInASubcircuitPointIntoItsFile) {
  TScratchDir dir;
  TMarked sub = Unmark("subcircuit S; node n; { E = M { p = `q` } }");
  std::string subFile = dir.Write("s.ntl", sub.text);
  TCompiled p;
  p.Compile(dir.Write("p.ntl", "include \"s.ntl\"; circuit X; node a; { X1 = S { n = a } }"));
  EXPECT_EQ(p.error.Code, 1);
  // The error names the included file, with offsets measured in that file.
  EXPECT_EQ(p.error.FileName, subFile);
  EXPECT_EQ(p.error.Start, sub.start);
  EXPECT_EQ(p.error.End, sub.end);
}

TEST(CircuitReader, IntegerParametersKeepTheirValue) {
  TScratchDir dir;
  TCompiled p;
  p.Compile(dir.Write("p.ntl", "circuit X; node a; { E = MI { count = 7, p = a } }"));
  ASSERT_EQ(p.error.Code, 0) << p.error.Token;
  // The element's own list is reached through its Properties.
  TPropertyList& e = *p.root.Find("E")->Element()->Properties;
  EXPECT_EQ(*e.Find("count")->IntValue(), 3);
  EXPECT_EQ(TargetName(p.root, "E.p"), "a");
}

}  // namespace
}  // namespace nodra::ntl
