/*
 * Tests that the NTL writer turns a compiled project back into text that recompiles to the same
 * circuit. Each test compiles source written into a TScratchDir through TCompiled, then writes it
 * with WriteProjectLines, WriteDifferences, WriteClassDefinition or SaveGeneratedProject. The
 * output is checked against expected lines, and the round-trip tests recompile it and compare
 * Fingerprint values. The cases cover verbatim class copies, compression into named library
 * includes, flag-driven difference output, a Main with a base class, fresh project text, and the
 * save fallback when compression fails.
 */
#include "ntl/writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loader_test_support.h"
#include "ntl/class_loader.h"
#include "ntl/custom_element.h"
#include "ntl/fingerprint.h"

namespace nodra::ntl {
namespace {

using testing::TCompiled;
using testing::TScratchDir;

// Ends every line with CRLF, the same line ending kProject uses, so rewritten text can be fed back
// to Compile.
std::string Joined(const TStringList& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

// Only whole-line, exact matches count, so leading indentation is part of what each check asserts.
bool HasLine(const TStringList& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A project that uses every kind the writer knows. Its formulas are spaced
// as the writer spaces them: the fingerprint hashes a formula's text.
constexpr const char* kProject =
    "include \"fake.dll\";\r\n"
    "external model R;\r\n"
    "// A resistor class with its own default.\r\n"
    "model R10k = R { R = 10k; };\r\n"
    "model Divider = {\r\n"
    "  node top, mid, bottom;\r\n"
    "  float Rs = 4.7k;\r\n"
    "  obj Ra = R10k { #1 = .top; #2 = .mid; R = .Rs; };\r\n"
    "  obj Rb = R10k { #1 = .mid; #2 = .bottom; };\r\n"
    "};\r\n"
    "model Main = {\r\n"
    "  node Gnd = 0, Vcc = 12, Out;\r\n"
    "  float k = 2, f = 2 * k, g = k;\r\n"
    "  int n = 5;\r\n"
    "  str s = \"text\";\r\n"
    "  obj D1 = Divider { top = .Vcc; mid = .Out; bottom = .Gnd; Rs = 1k; };\r\n"
    "  obj D2 = Divider { top = .Vcc; };\r\n"
    "  D2.Rb.R = 2.2k;\r\n"
    "  obj Box = { float inner = 3; node p = .Out; };\r\n"
    "  obj R1 = R { #1 = .Out; #2 = .Gnd; R = 3 * .k; };\r\n"
    "};\r\n";

TEST(Writer, AWrittenProjectCompilesToTheSameCircuit) {
  TScratchDir dir;
  dir.Write("fake.dll", "");
  TCompiled first;
  first.Compile(dir.Write("p.ntl", kProject));
  ASSERT_EQ(first.error.Code, 0) << first.error.Token << " at " << first.error.Start;

  TStringList lines;
  // With compression off and no library class list, the expectations below need verbatim copies of
  // each used class, including R10k, which is reached only through Divider.
  TErrorInfo e = WriteProjectLines(&first.root, nullptr, false, nullptr, lines);
  ASSERT_EQ(e.Code, 0) << e.Token;
  EXPECT_EQ(lines[0], "include \"fake.dll\";");
  EXPECT_TRUE(HasLine(lines, "model Main = {"));
  EXPECT_TRUE(HasLine(lines, "  obj D1 = Divider {"));
  EXPECT_TRUE(HasLine(lines, "    top = .Vcc;"));
  EXPECT_TRUE(HasLine(lines, "    Rs = 1k;"));
  EXPECT_TRUE(HasLine(lines, "  float f = 2 * k;"));
  // Verbatim copies of every class used, directly or through another class.
  EXPECT_TRUE(HasLine(lines, "model R10k = R { R = 10k; };"));
  EXPECT_TRUE(HasLine(lines, "external model R;"));
  EXPECT_TRUE(HasLine(lines, "  obj Ra = R10k { #1 = .top; #2 = .mid; R = .Rs; };"));
  // The write must leave no entries behind in the root's library cache.
  EXPECT_TRUE(first.root.LibraryCache.empty());

  TCompiled second;
  second.Compile(dir.Write("q.ntl", Joined(lines)));
  ASSERT_EQ(second.error.Code, 0) << second.error.Token << " at " << second.error.Start << "\n" << Joined(lines);
  // Equal fingerprints show the rewritten text gives the same circuit. The value checks trace two
  // paths: the member override 2.2k gives 2200, and R = 3 * .k with k = 2 gives 6.
  EXPECT_EQ(Fingerprint(second.root), Fingerprint(first.root)) << Joined(lines);
  EXPECT_EQ(second.root.GetFloat("D2.Rb.R"), 2200);
  EXPECT_EQ(second.root.GetFloat("R1.R"), 6);
}

TEST(Writer, CompressionIncludesKnownLibrariesInsteadOfCopies) {
  TScratchDir dir;
  dir.Write("fake.dll", "");
  // Defines R10k in a library file, so the project can take it from there instead of declaring it
  // itself.
  std::string std = dir.Write("std.ntl", "include \"fake.dll\";\r\nexternal model R;\r\nmodel R10k = R { R = 10k; };\r\n");
  // The classes of the known libraries, as the library holder pre-scans them.
  TPropertyList libraryScope;
  libraryScope.Libraries = nullptr;
  // Collects the library's classes into libraryScope.Classes, which is passed below as the list of
  // known library classes.
  Prescan(libraryScope, std, false);
  ASSERT_EQ(libraryScope.Error.Code, 0);

  TCompiled p;
  // Registers the library path under the name StdLib, so that `include StdLib;` resolves.
  p.hooks.known.Add(std, "StdLib");
  p.Compile(dir.Write("p.ntl", "include StdLib;\r\nmodel Own = { float x = 1; };\r\n"
                               "model Main = { obj A = R10k {}; obj B = Own {}; };\r\n"));
  ASSERT_EQ(p.error.Code, 0) << p.error.Token;

  TStringList compressed;
  // When compressing, a class found in the known libraries becomes an include of the library's
  // name rather than a copy. The project's own class Own is still written out in full.
  ASSERT_EQ(WriteProjectLines(&p.root, nullptr, true, libraryScope.Classes, compressed).Code, 0);
  EXPECT_EQ(compressed[0], "include StdLib;");
  EXPECT_FALSE(HasLine(compressed, "model R10k = R { R = 10k; };"));
  EXPECT_TRUE(HasLine(compressed, "model Own = { float x = 1; };"));

  TStringList plain;
  // With compression off, the same library list still produces the dll include and copies of R10k
  // and R.
  ASSERT_EQ(WriteProjectLines(&p.root, nullptr, false, libraryScope.Classes, plain).Code, 0);
  EXPECT_EQ(plain[0], "include \"fake.dll\";");
  EXPECT_TRUE(HasLine(plain, "model R10k = R { R = 10k; };"));
  EXPECT_TRUE(HasLine(plain, "external model R;"));

  // Both texts compile back to the same circuit.
  for (const TStringList* text : {&compressed, &plain}) {
    TCompiled again;
    again.hooks.known.Add(std, "StdLib");
    again.Compile(dir.Write("again.ntl", Joined(*text)));
    ASSERT_EQ(again.error.Code, 0) << Joined(*text);
    EXPECT_EQ(Fingerprint(again.root), Fingerprint(p.root));
  }
}

TEST(Writer, DifferencesFollowTheFlagsAndOmissionRules) {
  TScratchDir dir;
  TCompiled p;
  p.Compile(dir.Write("p.ntl",
                      "model A = { float R = 1k; int n = 1; str s = \"a\"; node q; };\r\n"
                      "model Main = { node a; obj Same = A {}; obj Changed = A { R = 1.00001k; n = 2; s = \"b\"; q = .a; };"
                      " obj Gone = A { R = 5; }; };\r\n"));
  ASSERT_EQ(p.error.Code, 0) << p.error.Token;
  // Gone is marked and appears in none of the expected outputs below.
  p.root.Find("Gone")->Element()->SetMarked(1);

  // Flags 0 writes only object headers. The other two flag sets add each changed value; 1.00001k
  // counts as changed in a model scope. Only the set with kWriteNodes adds the node declaration
  // and the q = .a connection.
  struct TCase {
    const char* name;
    int flags;
    std::vector<std::string> lines;
  } cases[] = {
      {"headers only", 0, {"obj Same = A {};", "obj Changed = A {};"}},
      {"expanded without nodes", kCompareWithBase | kExpandObjects,
       {"obj Same = A {", "};", "obj Changed = A {", "  R = 1.00001k;", "  n = 2;", "  s = \"b\";", "};"}},
      {"expanded with nodes", kCompareWithBase | kWriteNodes,
       {"node a;", "obj Same = A {", "};", "obj Changed = A {", "  R = 1.00001k;", "  n = 2;", "  s = \"b\";",
        "  q = .a;", "};"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList lines;
    ASSERT_TRUE(WriteDifferences(p.root, lines, nullptr, c.flags, nullptr));
    EXPECT_EQ(lines, c.lines);
  }
  // Frees the library cache after the WriteDifferences calls above.
  FreeLibraryCache(p.root);

  // Nearly equal floats are omitted only in graphic scopes.
  TCompiled g;
  g.Compile(dir.Write("g.ntl", "graphic B = { float X = 1; };\r\nmodel Main = {};\r\n"));
  ASSERT_EQ(g.error.Code, 0);
  TPropertyList drawing;
  SetHooks(drawing, &g.hooks);
  drawing.ShareCompilation(g.root);
  // ClassKind 2 marks the drawing as a graphic scope; instance S of graphic class B is then
  // assembled by hand under it.
  drawing.ClassKind = 2;
  TStringList stack;
  auto element = std::make_unique<TCustomElement>();
  TPropertyList* object = element->Properties.get();
  object->ShareCompilation(g.root);
  object->Parent = &drawing;
  object->InstanceName = "S";
  LoadClass(*object, "B", 2, stack);
  ApplyClass(*object, "B", 2);
  object->BaseClass = "B";
  drawing.Add(TProperty::NewElement("S", std::move(element)));
  // 1.00001 against the class value 1 is close enough to be omitted in this graphic scope, unlike
  // R = 1.00001k in the model above.
  object->SetFloat("X", 1.00001L);
  TStringList lines;
  ASSERT_TRUE(WriteDifferences(drawing, lines, nullptr, kCompareWithBase | kWriteNodes, nullptr));
  EXPECT_EQ(lines, (TStringList{"obj S = B {", "};"}));
  // 1.1 is far enough from 1 to be written.
  object->SetFloat("X", 1.1L);
  lines.clear();
  ASSERT_TRUE(WriteDifferences(drawing, lines, nullptr, kCompareWithBase | kWriteNodes, nullptr));
  EXPECT_EQ(lines, (TStringList{"obj S = B {", "  X = 1.1;", "};"}));
}

TEST(Writer, MainWithABaseClassAndNewProjectText) {
  TScratchDir dir;
  TCompiled p;
  p.Compile(dir.Write("p.ntl", "model Base = { float k = 1; node n; };\r\nmodel Main = Base { k = 4; float extra = 2; };\r\n"));
  ASSERT_EQ(p.error.Code, 0);
  // With ClassKind 1 set, Main is written as its own definition. Only the override k = 4 and the
  // new member extra appear, not the inherited node n, and the definition is followed by one empty
  // line.
  p.root.ClassKind = 1;
  TStringList lines;
  std::string include;
  ASSERT_TRUE(WriteClassDefinition(p.root, "main", lines, include, false));
  EXPECT_EQ(lines, (TStringList{"model Main = Base {", "  k = 4;", "  float extra = 2;", "};", ""}));
  EXPECT_TRUE(include.empty());

  // Template text for a new project; it must compile to a root with no members.
  TStringList fresh = NewProjectLines();
  ASSERT_EQ(fresh.size(), 6u);
  EXPECT_EQ(fresh[0], "// Nodra 2.0 NTL Modeling Script");
  TCompiled empty;
  empty.Compile(dir.Write("new.ntl", Joined(fresh)));
  EXPECT_EQ(empty.error.Code, 0);
  EXPECT_EQ(empty.root.Count(), 0);
}

TEST(Writer, SavingFallsBackWithoutCompression) {
  TScratchDir dir;
  TCompiled p;
  p.Compile(dir.Write("p.ntl", "model A = { float x = 1; };\r\nmodel Main = { obj X = A {}; };\r\n"));
  ASSERT_EQ(p.error.Code, 0);
  // A library list in which class A refers to a class that does not exist.
  TPropertyList broken;
  broken.Libraries = nullptr;
  Prescan(broken, dir.Write("broken.ntl", "model A = Missing { };\r\n"), false);
  bool compress = true;
  // The save still succeeds after a failed compression: it clears compress, writes uncompressed
  // text and leaves two entries in the ui hooks. The file it writes recompiles to the same
  // fingerprint.
  ASSERT_TRUE(SaveGeneratedProject(dir / "out.ntl", &p.root, nullptr, compress, broken.Classes, p.hooks.ui));
  EXPECT_FALSE(compress);
  ASSERT_EQ(p.hooks.ui.entries.size(), 2u);
  TCompiled again;
  again.Compile(dir / "out.ntl");
  EXPECT_EQ(again.error.Code, 0);
  EXPECT_EQ(Fingerprint(again.root), Fingerprint(p.root));
}

}  // namespace
}  // namespace nodra::ntl
