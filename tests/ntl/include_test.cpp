/*
 * Tests how NTL include statements find and read their items. FindIncludeFile is checked on its
 * own for search order and name forms. Whole compiles through TCompiled and its fake hooks check
 * quoted files, registered library names, model libraries and error positions. They also check
 * that mutually including files are read once and that a failing library is reported once. The
 * last tests cover TKnownLibraryList, whose entries join a file and a name with an asterisk, and
 * RegisterStandardLibrary.
 */
#include "ntl/include.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "loader_test_support.h"
#include "ntl/class_loader.h"
#include "ntl/library_list.h"
#include "ntl/loader_messages.h"
#include "ntl/messages.h"

namespace nodra::ntl {
namespace {

using testing::TCompiled;
using testing::TScratchDir;

// Restores the current folder when the test ends.
class TCurrentFolder {
 public:
  // Saves the process-wide current folder before switching, so the destructor can put it back for
  // the tests that run later.
  explicit TCurrentFolder(const std::filesystem::path& p) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(p);
  }
  ~TCurrentFolder() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

TEST(Include, SearchesBesideTheFileThenTheProgramThenTheCurrentFolder) {
  TScratchDir here, program, current;
  struct TCase {
    const char* name;
    bool inHere, inProgram, inCurrent;
    const char* expected;  // "here", "program", "current" or "" for not found
  } cases[] = {
      {"beside the including file first", true, true, true, "here"},
      {"then the program folder", false, true, true, "program"},
      {"then the current folder", false, false, true, "current"},
      {"nowhere", false, false, false, ""},
  };
  // The third search step looks in the current folder, so it points at the scratch folder current
  // for the rest of this test.
  TCurrentFolder cd(current.Path());
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new name per row, lib0 to lib3, keeps files written by earlier rows out of later ones:
    // without it the nowhere row would find lib2 in current.
    std::string file = "lib" + std::to_string(row++) + ".ntl";
    if (c.inHere) here.Write(file, "");
    if (c.inProgram) program.Write(file, "");
    if (c.inCurrent) current.Write(file, "");
    // The including file p.ntl is never written; only its folder is used as the first place to
    // search.
    auto found = FindIncludeFile(file, here / "p.ntl", program.Path().string());
    std::string expected = std::string(c.expected) == "here"      ? here / file
                           : std::string(c.expected) == "program" ? program / file
                           : std::string(c.expected) == "current" ? current / file
                                                                  : "";
    EXPECT_EQ(found.value_or(""), expected);
  }
  // A relative folder in the name is kept; only the bare name is tried in the current folder.
  here.Write("sub/deep.ntl", "");
  EXPECT_EQ(FindIncludeFile("sub/deep.ntl", here / "p.ntl", "").value_or(""), here / "sub/deep.ntl");
  current.Write("other.ntl", "");
  // The absolute folder does not exist, so the search falls back to the bare name other.ntl in the
  // current folder.
  EXPECT_EQ(FindIncludeFile("/no/such/folder/other.ntl", here / "p.ntl", "").value_or(""), current / "other.ntl");
  // A model library named .dll is found by its .so.
  here.Write("models.so", "");
  // The returned path keeps the .dll name even though only models.so exists on disk.
  EXPECT_EQ(FindIncludeFile("models.dll", here / "p.ntl", "").value_or(""), here / "models.dll");
  // The extension test ignores letter case and looks only at the last extension.
  EXPECT_TRUE(IsModelLibraryFile("A.DLL"));
  EXPECT_TRUE(IsModelLibraryFile("libx.so"));
  EXPECT_FALSE(IsModelLibraryFile("a.dll.ntl"));
}

TEST(Include, ReadsFilesRegisteredLibrariesAndModelLibraries) {
  TScratchDir dir, libs;
  dir.Write("mylib.ntl", "model FromMine = { float a = 1; };");
  std::string std = libs.Write("Standard.ntl", "external model R; model FromStd = { float b = 2; };");
  dir.Write("fake.dll", "");
  dir.Write("copy/fake.dll", "");
  TCompiled p;
  p.hooks.known.Add(libs / "Disabled.ntl", "**********");
  p.hooks.known.Add(std, "StdLib");
  // The first include lists a quoted file, a registered name in other letter case, and a quoted
  // model library with blanks around its name. The second include names a fake.dll in a subfolder.
  p.Compile(dir.Write("p.ntl",
                      "include \"mylib.ntl\", stdlib, \" fake.dll \";\ninclude \"copy/fake.dll\";\n"
                      "model Main = { obj X = FromMine {}; obj Y = FromStd {}; obj Z = R { R = 5; }; };"));
  ASSERT_EQ(p.error.Code, 0) << p.error.Token;
  EXPECT_EQ(p.root.Sources->size(), 3u);
  // The second include of the same module keeps the first library.
  EXPECT_EQ(p.root.Libraries->size(), 1u);
  // Both library files are loaded, but TFakeLibrary hands out one module per bare file name, so
  // both are the module of fake.dll.
  EXPECT_EQ(p.hooks.libraryLoads, 2);
  EXPECT_EQ(p.root.GetFloat("Z.R"), 5);
}

TEST(Include, IgnoresModelLibrariesWithoutALibraryList) {
  TScratchDir dir;
  dir.Write("bad.dll", "");
  TCompiled p;
  p.root.Libraries = nullptr;
  // With Libraries null the model library is skipped: no load, no error, and the bookmark for
  // model A is still made.
  Prescan(p.root, dir.Write("lib.ntl", "include \"bad.dll\"; model A = {};"), false);
  EXPECT_EQ(p.root.Error.Code, 0);
  EXPECT_EQ(p.hooks.libraryLoads, 0);
  EXPECT_NE(FindBookmark(p.root, "A", 1), nullptr);
}

struct TErrorCase {
  const char* name;
  std::string text;  // expected range between backquotes
  int code;
  std::string token;
};

TEST(Include, ReportsErrorsAtTheItem) {
  const TErrorCase cases[] = {
      {"unregistered library", "include `Nosuch`;", 36, "Nosuch"},
      {"registered library whose file is gone", "include `Gone`;", 36, "Gone"},
      {"missing file", "include `\"missing.ntl\";`\nmodel Main = {};", 36, "missing.ntl"},
      {"no item", "include `5`;", 37, "5"},
      {"no item at the end", "include``", 37, ""},
      {"missing separator", "include \"a.ntl\" `\"`b.ntl\";", 19, "\""},
      {"separator of another kind", "include \"a.ntl\"`.`", 19, "."},
      {"unclosed name", "include `\"a.ntl`\r;", 54, "\""},
      {"model library that does not load", "include `\"bad.dll\";`", -1, "bad.dll"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TScratchDir dir;
    dir.Write("a.ntl", "");
    dir.Write("b.ntl", "");
    dir.Write("bad.dll", "");
    // The backquotes mark the expected error range and are removed. b is searched after the first
    // erase, so both offsets count in the stripped text. For "include `Nosuch`;" a is 8 and b is
    // 14, the span of Nosuch.
    std::string text = c.text;
    auto a = text.find('`');
    text.erase(a, 1);
    auto b = text.find('`');
    text.erase(b, 1);
    TCompiled p;
    // The name Gone is registered to a file that is never written, which the
    // registered-but-missing row relies on.
    p.hooks.known.Add(dir / "gone.ntl", "Gone");
    std::string file = dir.Write("p.ntl", text);
    p.Compile(file);
    EXPECT_EQ(p.error.Code, c.code);
    EXPECT_EQ(p.error.Token, c.token);
    EXPECT_EQ(p.error.Start, static_cast<int32_t>(a));
    EXPECT_EQ(p.error.End, static_cast<int32_t>(b));
    EXPECT_EQ(p.error.FileName, file);
  }
}

TEST(Include, AFailingModelLibraryIsReportedOnce) {
  TScratchDir dir;
  dir.Write("bad.dll", "");
  TCompiled p;
  p.Compile(dir.Write("p.ntl", "include \"bad.dll\";\nmodel Main = {};"));
  EXPECT_EQ(p.error.Code, -1);
  // Exactly one message reaches the interface, the one the hooks show on the failed load, and it
  // names bad.dll.
  ASSERT_EQ(p.hooks.ui.entries.size(), 1u);
  EXPECT_NE(p.hooks.ui.entries[0].text.find("bad.dll"), std::string::npos);
}

TEST(Include, ErrorsInsideAnIncludedFileStayThere) {
  TScratchDir dir;
  std::string lib = dir.Write("lib.ntl", "include Nosuch;");
  TCompiled p;
  p.Compile(dir.Write("p.ntl", "include \"lib.ntl\"; model Main = {};"));
  EXPECT_EQ(p.error.Code, 36);
  EXPECT_EQ(p.error.FileName, lib);
  // FileName and Start point into lib.ntl: 8 is the length of "include " before Nosuch.
  EXPECT_EQ(p.error.Start, 8);
}

TEST(Include, MutualIncludesAreReadOnce) {
  TScratchDir dir;
  dir.Write("a.ntl", "include \"b.ntl\", \"a.ntl\"; model FromA = { float a = 1; };");
  dir.Write("b.ntl", "include \"a.ntl\"; model FromB = { float b = 2; };");
  TCompiled p;
  p.Compile(dir.Write("p.ntl", "include \"a.ntl\";\nmodel Main = { obj X = FromA {}; obj Y = FromB {}; };"));
  ASSERT_EQ(p.error.Code, 0);
  // a includes b and itself, and b includes a, yet p, a and b are each read once, giving three
  // sources.
  EXPECT_EQ(p.root.Sources->size(), 3u);
}

TEST(KnownLibraries, NamesAndFiles) {
  TKnownLibraryList list;
  list.Add("/x/StdLibrary.ntl", "StdLibrary");
  list.Entries.push_back("/x/Old.ntl***********");
  list.Add("/x/Partica.dll", "Partica");
  EXPECT_EQ(list.FileOfName("stdlibrary").value_or(""), "/x/StdLibrary.ntl");
  EXPECT_FALSE(list.FileOfName("**********").has_value());
  EXPECT_FALSE(list.NameOfFile("/x/Old.ntl").has_value());
  // Name and file lookups ignore letter case, as when /X/PARTICA.DLL finds Partica.
  EXPECT_EQ(list.NameOfFile("/X/PARTICA.DLL").value_or(""), "Partica");
  // FileOf splits at the first asterisk, and NameOf keeps everything after it, asterisks included.
  EXPECT_EQ(TKnownLibraryList::FileOf("a*b*c"), "a");
  EXPECT_EQ(TKnownLibraryList::NameOf("a*b*c"), "b*c");
}

TEST(KnownLibraries, StandardLibraryRegistration) {
  TScratchDir program, current;
  current.Write("StdLibrary.ntl", "");
  {
    SCOPED_TRACE("beside the program first");
    program.Write("StdLibrary.ntl", "");
    TKnownLibraryList list;
    TRecordingUserInterface ui;
    // The program folder is searched before the current one, and a found library is stored as its
    // path, an asterisk and StdLibrary.
    EXPECT_TRUE(RegisterStandardLibrary(list, ui, program.Path().string(), current.Path().string()));
    ASSERT_EQ(list.Entries.size(), 1u);
    EXPECT_EQ(list.Entries[0], (program / "StdLibrary.ntl") + "*StdLibrary");
    EXPECT_TRUE(ui.entries.empty());
    // A list that has entries is left alone.
    EXPECT_FALSE(RegisterStandardLibrary(list, ui, program.Path().string(), current.Path().string()));
    EXPECT_EQ(list.Entries.size(), 1u);
    // Removing the program copy lets the next block fall through to the current folder.
    std::filesystem::remove(program / "StdLibrary.ntl");
  }
  {
    SCOPED_TRACE("then the current folder");
    TKnownLibraryList list;
    TRecordingUserInterface ui;
    EXPECT_TRUE(RegisterStandardLibrary(list, ui, program.Path().string(), current.Path().string()));
    EXPECT_EQ(list.Entries[0], (current / "StdLibrary.ntl") + "*StdLibrary");
    std::filesystem::remove(current / "StdLibrary.ntl");
  }
  {
    SCOPED_TRACE("missing");
    TKnownLibraryList list;
    TRecordingUserInterface ui;
    SetLanguage(TLanguage::English);
    EXPECT_FALSE(RegisterStandardLibrary(list, ui, program.Path().string(), current.Path().string()));
    SetLanguage(TLanguage::Polish);
    EXPECT_TRUE(list.Entries.empty());
    ASSERT_EQ(ui.entries.size(), 1u);
    EXPECT_EQ(ui.entries[0].text, "File not found: StdLib.ntl");
    EXPECT_EQ(ui.entries[0].kind, TMsgKind::Error);
  }
}

}  // namespace
}  // namespace nodra::ntl
