/*
 * Tests the class syntax loader. Table cases compile scratch files and check each entry's kind and
 * value by kind, and error cases check the code, token, backquote-marked range and file. Other
 * tests cover base-entry order, elements made by the fake hooks and their freeing, ApplyText on an
 * already compiled scope, ReadBraceText, Prescan registration across mutually including files, and
 * the refusal of deep nesting. TCompiled and TScratchDir from the support header give each case
 * its own directory and compile result.
 */
#include "ntl/class_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loader_test_support.h"
#include "ntl/expression.h"
#include "ntl/loader_internal.h"
#include "ntl/messages.h"
#include "ntl/scaled.h"

namespace nodra::ntl {
namespace {

using testing::TCompiled;
using testing::TFakeContainer;
using testing::TFakeModelElement;
using testing::TScratchDir;

// A text with its expected error range between two backquotes, which are
// removed before the text is compiled.
struct TMarked {
  std::string text;
  // Both offsets stay -1 when the text carries no backquotes.
  int32_t start = -1, end = -1;
};

TMarked Unmark(std::string s) {
  TMarked m;
  auto a = s.find('`');
  if (a == std::string::npos) {
    m.text = s;
    return m;
  }
  s.erase(a, 1);
  // Looked up after the first mark is erased, so b is an offset in the cleaned text and marks the
  // exclusive end of the range.
  auto b = s.find('`');
  s.erase(b, 1);
  m.text = s;
  m.start = static_cast<int32_t>(a);
  m.end = static_cast<int32_t>(b);
  return m;
}

// The fake model library every table row may use.
constexpr const char* kLib = "include \"fake.dll\"; external model R; external model V;\n";

// What an entry must hold: kind, then a value by kind (number, text, integer,
// or the target's name for aliases, or the class of an object).
struct TEntryExpect {
  std::string path;
  uint8_t kind;
  std::string value;
};

// Numbers go through ParseScaled, so "1k" means 1000. Alias kinds compare the name of the target,
// pkObject compares the class through BaseClass, and pkNode or any other kind checks only the
// kind.
void CheckEntry(TPropertyList& root, const TEntryExpect& x) {
  SCOPED_TRACE(x.path);
  TProperty* e = root.Find(x.path);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Kind, x.kind);
  switch (x.kind) {
    case pkFloat:
    case pkFormula:
      // GetFloat evaluates formulas, so f = 2*y with y = 1 is compared with "2".
      EXPECT_EQ(root.GetFloat(x.path), *ParseScaled(x.value));
      break;
    case pkFixedNode:
      ASSERT_NE(e->FloatCell(), nullptr);
      EXPECT_EQ(*e->FloatCell(), *ParseScaled(x.value));
      break;
    case pkFloatRef:
    case pkFormulaRef:
    case pkNodeRef:
    case pkFixedNodeRef:
    case pkStringRef:
    case pkIntRef:
      ASSERT_NE(e->Target(), nullptr);
      EXPECT_EQ(e->Target()->Name(), x.value);
      break;
    case pkString:
      ASSERT_NE(e->StringValue(), nullptr);
      EXPECT_EQ(*e->StringValue(), x.value);
      break;
    case pkInt:
      ASSERT_NE(e->IntValue(), nullptr);
      EXPECT_EQ(*e->IntValue(), std::stoll(x.value));
      break;
    case pkObject:
      ASSERT_NE(e->Element(), nullptr);
      EXPECT_EQ(e->Element()->Properties->BaseClass, x.value);
      break;
    default:
      break;
  }
}

struct TEntriesCase {
  const char* name;
  std::string text;
  std::vector<TEntryExpect> entries;
};

TEST(ClassLoader, CompilesEntries) {
  // For "integers round halves to even": 2.5 becomes 2, 3.5 becomes 4, -2.5 becomes -2 and 1.4999
  // becomes 1.
  const TEntriesCase cases[] = {
      {"declarations", "model Main = { node a; float x = 1k; int n = 7; };",
       {{"a", pkNode, ""}, {"x", pkFloat, "1k"}, {"n", pkInt, "7"}}},
      {"derived class overrides its base",
       "model A = { float R = 1k; }; model B = A { R = 2k; }; model Main = { obj X = B { }; };",
       {{"X", pkObject, "B"}, {"X.R", pkFloat, "2k"}}},
      {"object body overrides the class",
       "model A = { float R = 1k; float C = 1n; }; model Main = { obj X = A { R = 5; }; };",
       {{"X.R", pkFloat, "5"}, {"X.C", pkFloat, "1n"}}},
      {"aliases by target kind",
       "model Main = { float y = 1, f = 2*y; float x = y, z = f; node m; node n = m; node k = 5;"
       " str s = \"t\"; str t; t = s; int i = 2; int j = i; };",
       {{"f", pkFormula, "2"}, {"x", pkFloatRef, "y"}, {"z", pkFormulaRef, "f"}, {"n", pkNodeRef, "m"},
        {"k", pkFixedNode, "5"}, {"t", pkStringRef, "s"}, {"j", pkIntRef, "i"}}},
      {"integers round halves to even",
       "model Main = { int a = 2.5, b = 3.5, c = -2.5, d = 1.4999; };",
       {{"a", pkInt, "2"}, {"b", pkInt, "4"}, {"c", pkInt, "-2"}, {"d", pkInt, "1"}}},
      {"texts keep their quotes or braces",
       "model Main = { str s = \"abc\"; descr d = {some  text} ; };",
       {{"s", pkString, "\"abc\""}, {"d", pkString, "{some  text}"}}},
      {"object reached by a dotted path and the parent by a leading dot",
       "model Main = { float Vcc = 5; node g; obj X = { float R; float rv = .Vcc; node p = .g; };"
       " X.R = 1k; };",
       {{"X.R", pkFloat, "1k"}, {"X.rv", pkFloatRef, "Vcc"}, {"X.p", pkNodeRef, "g"}}},
      {"object without a class keeps its own declarations",
       "model Main = { obj X = { float a = 1; obj Y = { float b = 2; }; }; X.Y.b = 3; };",
       {{"X.a", pkFloat, "1"}, {"X.Y.b", pkFloat, "3"}}},
      {"built-in model by name",
       "model Main = { node a, b; obj E1 = M { p = .a; q = .b; v = 3; }; };",
       {{"E1.p", pkNodeRef, "a"}, {"E1.q", pkNodeRef, "b"}, {"E1.v", pkFloat, "3"}}},
      {"external model bound from an included library",
       std::string(kLib) + "model Main = { node a; obj R1 = R { #1 = .a; R = 2k; }; };",
       {{"R1.#1", pkNodeRef, "a"}, {"R1.#2", pkNode, ""}, {"R1.R", pkFloat, "2k"}}},
      {"class derived from an external model",
       std::string(kLib) + "model R10k = R { R = 10k; }; model Main = { obj R1 = R10k { }; };",
       {{"R1", pkObject, "R10k"}, {"R1.R", pkFloat, "10k"}}},
      {"a model class and a graphic class share a name",
       "graphic Foo = { float g = 1; }; model Foo = { float m = 2; }; model Main = { obj X = Foo {}; };",
       {{"X.m", pkFloat, "2"}}},
      {"the first of two model classes of one name is used",
       "model Foo = { float first = 1; }; model Foo = { float second = 2; }; model Main = { obj X = Foo {}; };",
       {{"X.first", pkFloat, "1"}}},
      {"class names and keywords in any case",
       "MODEL main = { NODE a; Float x = 1; OBJ Y = foo {}; }; Model FOO = { float z = 3; };",
       {{"a", pkNode, ""}, {"Y.z", pkFloat, "3"}}},
      {"main derived from a class",
       "model Base = { float k = 1; node n; }; model Main = Base { k = 4; };",
       {{"k", pkFloat, "4"}, {"n", pkNode, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScratchDir dir;
    // Every case gets an empty fake.dll so that the include in kLib resolves.
    dir.Write("fake.dll", "");
    TCompiled p;
    p.Compile(dir.Write("p.ntl", c.text));
    // A compile error stops the case and prints the token and its offset.
    ASSERT_EQ(p.error.Code, 0) << p.error.Token << " at " << p.error.Start;
    for (const auto& x : c.entries) CheckEntry(p.root, x);
  }
}

TEST(ClassLoader, BaseEntriesComeFirst) {
  TScratchDir dir;
  TCompiled p;
  p.Compile(dir.Write("p.ntl",
                      "model A = { float a1 = 1; node a2; }; model B = A { float b1 = a1; };"
                      "model Main = { obj X = B { }; };"));
  ASSERT_EQ(p.error.Code, 0);
  TPropertyList& x = *p.root.Find("X")->Element()->Properties;
  std::vector<std::string> names;
  for (int32_t i = 0; i < x.Count(); ++i) names.push_back(x.At(i)->Name());
  // A's entries come before B's own. b1 = a1 becomes a float alias because a1 is a float.
  EXPECT_EQ(names, (std::vector<std::string>{"a1", "a2", "b1"}));
  EXPECT_EQ(x.At(2)->Kind, pkFloatRef);
  EXPECT_EQ(x.InstanceName, "X");
  EXPECT_EQ(x.Parent, &p.root);
  // Every class loaded is named once, main first.
  ASSERT_GE(p.root.ClassNames->size(), 3u);
  EXPECT_TRUE(SameText((*p.root.ClassNames)[0], "main"));
}

TEST(ClassLoader, ElementsComeFromTheHooks) {
  TScratchDir dir;
  dir.Write("fake.dll", "");
  TCompiled p;
  p.Compile(dir.Write("p.ntl", std::string(kLib) +
                                   "model Main = { obj R1 = R {}; obj E = M {}; obj C = { }; obj D = Sub {}; };"
                                   "model Sub = { float s = 1; }; model M = { float never = 1; };"));
  ASSERT_EQ(p.error.Code, 0) << p.error.Token;
  auto* r1 = dynamic_cast<TFakeModelElement*>(p.root.Find("R1")->Element());
  auto* e = dynamic_cast<TFakeModelElement*>(p.root.Find("E")->Element());
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(r1->Name, "R1");
  // A built-in name always means the built-in class.
  EXPECT_EQ(e->ModelName, "M");
  // The user-defined model M never takes effect, so the entry never is missing.
  EXPECT_EQ(p.root.Find("E.never"), nullptr);
  auto* c = dynamic_cast<TFakeContainer*>(p.root.Find("C")->Element());
  auto* d = dynamic_cast<TFakeContainer*>(p.root.Find("D")->Element());
  ASSERT_NE(c, nullptr);
  ASSERT_NE(d, nullptr);
  // The classless object becomes a container of kind 1, the number Prescan uses for model classes.
  EXPECT_EQ(c->Kind, 1);
  EXPECT_EQ(r1->Properties->Parent, &p.root);
  // Only R1 and E are model elements; C and D are containers.
  EXPECT_EQ(p.hooks.aliveModels, 2);
  p.root.Clear();
  EXPECT_EQ(p.hooks.aliveModels, 0);
}

struct TErrorCase {
  const char* name;
  std::string text;  // the expected range between backquotes
  int code;
  std::string token;
};

TEST(ClassLoader, ReportsErrorsAtTheirRange) {
  // Several codes match the circuit reader for the same fault: 4 for a redeclared name, 25 for a
  // missing class, 1 for an unknown name. A quoted string cut by either a carriage return or a
  // line feed gives 54. Loops give 28 through floats and 29 through nodes.
  const TErrorCase cases[] = {
      {"inherited name declared again",
       "model A = { float R = 1k; }; model B = A { float `R`; }; model Main = { obj X = B {}; };", 4, "R"},
      {"class not found", "model Main = { obj X1 = `Nosuch` { }; };", 25, "Nosuch"},
      {"base class not found", "model Main = `Nobase` { };", 25, "Nobase"},
      {"class containing itself", "model A = { obj X = `A` {}; }; model Main = { obj Y = A {}; };", 31, "A"},
      {"main containing itself", "model Main = { obj X = `Main` {}; };", 31, "Main"},
      {"float alias of a node", "model Main = { node m; float x = `m`; };", 17, "m"},
      {"node given a formula", "model Main = { float x = 1; node n = `2*x`; };", 42, "2*x"},
      {"dot after a parameter", "model Main = { float x; `x.y` = 1; };", 5, "x.y"},
      {"object assigned without obj", "model Main = { obj X1 = { float R; }; `X1` = 5; };", 43, "X1"},
      {"unknown name on the left", "model Main = { `foo` = 1; };", 26, "foo"},
      {"unknown name on the right", "model Main = { float x = `foo`; };", 1, "foo"},
      {"missing semicolon after a class", "model Main = { float x = 1; } `model` A = {};", 7, "model"},
      {"missing =", "model Main `{` };", 11, "{"},
      {"missing {", "model Main = `;`", 12, ";"},
      {"statement of no kind", "model Main = { `5`; };", 8, "5"},
      {"object of no class", "model Main = { obj X = `5` {}; };", 24, "5"},
      {"object without body", "model A = { }; model Main = { obj X = A `;` };", 12, ";"},
      {"node name", "model Main = { node `5`; };", 21, "5"},
      {"parameter name", "model Main = { float `;` };", 18, ";"},
      {"element name", "model Main = { obj `,` };", 20, ","},
      {"separator", "model Main = { node a `b`; };", 19, "b"},
      {"missing value", "model Main = { float x = `;` };", 23, ";"},
      {"missing value of an assignment", "model Main = { float x; x = `;` };", 23, ";"},
      {"text for a float", "model Main = { float x = \"a\"``; };", 23, ""},
      {"str needs a quote or brace", "model Main = { str s = `5`; };", 12, "5"},
      {"unclosed text", "model Main = { str s = `\"abc\r`};", 54, "\""},
      {"unclosed text cut by the line end", "model Main = { str s = `\"abc\n`};", 54, "\""},
      {"number that does not parse", "model Main = { float x = `1.2.3`; };", 16, "1.2.3"},
      {"external without model", "external `mdl` R;", 57, "mdl"},
      {"external model no library makes", "external model `Q`; model Main = { obj X = Q {}; };", 25, "Q"},
      {"unexpected end of text", "model Main = { float x = 1;``", 13, ""},
      {"parameter that is its own value", "model Main = { float x = `x`; };", 28, "x"},
      {"node linked round to itself", "model Main = { node a, b; a = b; b = `a`; };", 29, "a"},
      {"loop through three parameters", "model Main = { float a = 1; float b = a; float c = b; a = `c`; };", 28, "c"},
      {"loop through three nodes", "model Main = { node a, b, c; b = a; c = b; a = `c`; };", 29, "c"},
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
    EXPECT_EQ(p.error.FileName, file);
  }
}

TEST(ClassLoader, ErrorsInAnIncludedFileNameThatFile) {
  TScratchDir dir;
  TMarked lib = Unmark("model Bad = { float q = 1; node `q`; };");
  std::string libFile = dir.Write("lib.ntl", lib.text);
  std::string project = dir.Write("p.ntl", "include \"lib.ntl\";\nmodel Main = { obj X = Bad {}; };");
  TCompiled p;
  p.Compile(project);
  // q is declared twice inside Bad, which is the redeclaration code 4.
  EXPECT_EQ(p.error.Code, 4);
  EXPECT_EQ(p.error.FileName, libFile);
  EXPECT_EQ(p.error.Start, lib.start);
  EXPECT_EQ(p.error.End, lib.end);
}

TEST(ClassLoader, FormulaErrorsKeepTheirOwnCodeAndRange) {
  TScratchDir dir;
  std::string text = "model Main = { float a = 1; float x = a + SIN 30; };";
  TCompiled p;
  p.Compile(dir.Write("p.ntl", text));
  // Code 12 comes from the formula compiler, and the range stays within the formula's text.
  EXPECT_EQ(p.error.Code, 12);
  // The range lies inside the formula's text in the file.
  EXPECT_GE(p.error.Start, static_cast<int32_t>(text.find("a + SIN")));
  EXPECT_LE(p.error.End, static_cast<int32_t>(text.find(';', text.find("SIN"))));
}

TEST(ClassLoader, ElementsOfAFailedClassAreFreed) {
  TScratchDir dir;
  dir.Write("fake.dll", "");
  TCompiled p;
  p.Compile(dir.Write("p.ntl", std::string(kLib) +
                                   "model R10k = R { float R = 1; }; model Main = { obj X = R10k {}; obj Y = M {}; };"));
  EXPECT_EQ(p.error.Code, 4);
  EXPECT_EQ(p.root.Find("X"), nullptr);
  EXPECT_EQ(p.hooks.aliveModels, 0);
}

TEST(ClassLoader, ApplyTextChangesAnExistingScope) {
  TScratchDir dir;
  TCompiled p;
  p.Compile(dir.Write("p.ntl", "model Main = { float k = 2; obj X1 = { float R = 1; float C = 1; }; };"));
  ASSERT_EQ(p.error.Code, 0);

  TCodeDiv text;
  // The text assigns X1.C, reopens the existing X1 to make R a formula on the parent's k, and then
  // sets k = 4, so R evaluates to 2*4 = 8.
  text.LoadFromText("X1.C = 3; obj X1 = { R = 2*.k; }; k = 4;");
  ApplyText(p.root, text);
  ASSERT_EQ(p.root.Error.Code, 0);
  EXPECT_EQ(p.root.GetFloat("X1.C"), 3);
  // The formula compiled from a copy of its text and still follows k.
  EXPECT_EQ(p.root.Find("X1.R")->Kind, pkFormula);
  EXPECT_EQ(p.root.GetFloat("X1.R"), 8);

  TCodeDiv bad;
  bad.LoadFromText("nosuch = 1; k = 5; X1 = 2;");
  // With IgnoreUnknown set, nosuch is skipped and k = 5 is applied. X1 = 2 then fails with 43, the
  // same code as assigning an object without obj, and the statements before it stay applied.
  p.root.IgnoreUnknown = true;
  ApplyText(p.root, bad);
  EXPECT_EQ(p.root.Error.Code, 43);
  EXPECT_EQ(p.root.GetFloat("k"), 5);
}

TEST(ClassLoader, BraceTextKeepsTheSpacingOfItsTokens) {
  TPropertyList scope;
  TCodeDiv text;
  text.LoadFromText("{a  b /* c */ x{ d }}tail");
  scope.Source = &text;
  // The opening brace is consumed first; ReadBraceText starts after it.
  text.NextToken();
  // The comment is replaced by spaces: the nine characters between b and x become nine spaces, so
  // offsets are kept. Nested braces stay in the text.
  EXPECT_EQ(ReadBraceText(scope), "a  b         x{ d }");
  EXPECT_EQ(text.NextToken(), "tail");

  TCodeDiv open;
  open.LoadFromText("{ a { b }");
  scope.Source = &open;
  open.NextToken();
  EXPECT_EQ(ReadBraceText(scope), "\xFF");
  EXPECT_EQ(scope.Error.Code, 54);
  // The text is 9 characters long, so the error points at its end.
  EXPECT_EQ(scope.Error.Start, 9);
}

TEST(ClassLoader, PrescanRegistersEveryDefinitionOnce) {
  TScratchDir dir;
  dir.Write("a.ntl", "include \"b.ntl\"; model A = { }; graphic A = { }; model Shared = { float fromA = 1; };");
  // a.ntl and b.ntl include each other; each is read only once, which gives two sources.
  dir.Write("b.ntl", "include \"a.ntl\"; external model X; subcircuit S; part P = M { }; sub T;"
                     "model Shared = { float fromB = 1; }; model Inner = { model NotAClass = {}; };");
  TCompiled p;
  SetHooks(p.root, &p.hooks);
  Prescan(p.root, dir / "a.ntl", false);
  ASSERT_EQ(p.root.Error.Code, 0);
  EXPECT_EQ(p.root.Sources->size(), 2u);
  std::vector<std::string> seen;
  for (const auto& bm : *p.root.Classes)
    seen.push_back(bm->Name + ":" + std::to_string(bm->Kind) + (bm->External ? "e" : ""));
  // b.ntl is read at its include, before the rest of a.ntl; the first Shared wins.
  EXPECT_EQ(seen, (std::vector<std::string>{"X:1e", "S:1", "P:1", "T:1", "Shared:1", "Inner:1", "A:1", "A:2"}));
  TBookmark* shared = FindBookmark(p.root, "shared", 1);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->Source->FileName, dir / "b.ntl");

  // noIncludes reads the file alone.
  TPropertyList alone;
  // With noIncludes true, the include is not followed.
  Prescan(alone, dir / "a.ntl", true);
  EXPECT_EQ(alone.Sources->size(), 1u);
}

TEST(ClassLoader, DeepNestingIsRefusedNotOverflowed) {
  struct TCase {
    const char* name;
    std::string text;
  };
  std::string objects = "model Main = {";
  std::string chain;
  std::string circuit = "circuit X; { E = S0 { } }\r\n";
  // Each text nests 1000 levels: objects in objects, a chain of derived classes, and subcircuits
  // that each use the next.
  for (int i = 0; i < 1000; ++i) {
    objects += " obj o" + std::to_string(i) + " = {";
    chain += "model C" + std::to_string(i + 1) + " = C" + std::to_string(i) + " { };\r\n";
    circuit += "subcircuit S" + std::to_string(i) + "; { E = S" + std::to_string(i + 1) + " { } }\r\n";
  }
  // Closes the 1000 nested objects and then Main.
  objects += std::string(1000, '}') + "};";
  const TCase cases[] = {
      {"objects inside objects", objects},
      {"a long chain of base classes", "model C0 = { };\r\n" + chain + "model Main = C1000 { };"},
      {"subcircuits inside subcircuits", circuit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScratchDir dir;
    TCompiled p;
    p.Compile(dir.Write("p.ntl", c.text));
    EXPECT_EQ(p.error.Code, loader::kErrNestingTooDeep);
    // The message says what is too deep, and names the class or token where.
    const std::string text = ErrorMessage(p.error.Code, p.error.Token);
    // The message must quote the number 400 and the token where nesting stopped.
    EXPECT_NE(text.find("400"), std::string::npos) << text;
    EXPECT_NE(text.find(p.error.Token), std::string::npos) << text;
    EXPECT_FALSE(p.error.Token.empty());
    // The message must differ from the one for code 45, so the nesting error has its own text.
    EXPECT_NE(text, ErrorMessage(45, p.error.Token));
  }
}

}  // namespace
}  // namespace nodra::ntl
