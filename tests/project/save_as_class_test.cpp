// Saving a drawn project as a library class over the real standard library:
// a new library on request, refused names, overwriting, self-reference, the
// include line, compression, an unwritable library, the project's flags, and
// a class saved from one project placed and simulated in another.

#include "project/save_as_class.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"
#include "ntl/same_text.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "schematic/graphic_factory.h"

namespace nodra::project {
namespace {

namespace fs = std::filesystem;
using O = TSaveAsClassOutcome;

// Two resistors in series between the terminals A and B (1k + 3k).
constexpr const char* kSeries =
    "include StdLibrary;\r\n"
    "model Main = {\r\n"
    "  obj R1 = R { R = 1k; };\r\n"
    "  obj R2 = R { R = 3k; };\r\n"
    "};\r\n"
    "graphic Main = {\r\n"
    "  obj R1 = R { };\r\n"
    "  obj R2 = R { ActX = 4; };\r\n"
    "  obj A = ModelPin { ActX = -2; };\r\n"
    "  obj B = ModelPin { ActX = 6; };\r\n"
    "};\r\n";

// Its symbol: a line between the pins A and B.
constexpr const char* kSymbol =
    "model Main = {\r\n"
    "};\r\n"
    "graphic Main = {\r\n"
    "  obj L1 = Line { X1 = -2; X2 = 2; };\r\n"
    "  obj A = Pin { X = -2; };\r\n"
    "  obj B = Pin { X = 2; };\r\n"
    "};\r\n";

// Reads in binary so the "\r\n" line ends the tests look for are kept as written.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The search resumes one character past each match, so overlapping matches count. For example,
// four line breaks in a row contain "\r\n\r\n\r\n" twice.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class SaveAsClass : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests are skipped when the model library is not built in NODRA_BIN_DIR.
    if (!fs::exists(fs::path(NODRA_BIN_DIR) / "Partica.so")) GTEST_SKIP() << "the model library is not built";
    auto& known = ntl::KnownLibraries();
    // The known-library list is shared by the whole process, so StdLibrary is added only if no
    // earlier test added it.
    if (!known.FileOfName("StdLibrary")) known.Add(std::string(NODRA_BIN_DIR) + "/StdLibrary.ntl", "StdLibrary");
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() / ("nodra_saveas_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir_);
    library_ = (dir_ / "mylib.ntl").string();
  }
  // When SetUp skipped before dir_ was assigned, dir_ is empty and nothing is removed.
  void TearDown() override {
    for (auto& d : desktops_) d->Discarding = true;
    desktops_.clear();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // Each desktop is kept in desktops_ until TearDown. Because they are held by unique_ptr, the
  // returned reference stays valid while later calls grow the vector.
  TDesktop& Open(const std::string& name, const std::string& text) {
    const std::string project = (dir_ / (name + ".ntl")).string();
    std::ofstream(project, std::ios::binary) << text;
    std::ofstream(dir_ / (name + ".ini"), std::ios::binary) << "[Global]\r\nEditMode=Graphics\r\n";
    auto d = std::make_unique<TDesktop>(TDesktopContext{&ui_, nullptr, nullptr, nullptr});
    // The model libraries from the binary and project directories are loaded before the graphic
    // hooks are installed and the project is opened.
    d->Run.LoadModelLibraries(ui_, NODRA_BIN_DIR, dir_.string());
    schematic::InstallGraphicHooks(*d->Run.Hooks);
    d->Open(project, SettingsFileOf(project));
    EXPECT_EQ(d->EditMode, kModeGraphics) << d->LastError.Token;
    desktops_.push_back(std::move(d));
    return *desktops_.back();
  }
  // As the expected library texts show, a Model request gives the class DefGraphic "Series4kSym",
  // while a Graphic request gives DefModel "Series4k" and DefName "X".
  TSaveAsClassRequest Model(const std::string& name, bool standalone = true) const {
    return {1, name, "Series4kSym", "", standalone, library_};
  }
  TSaveAsClassRequest Graphic(const std::string& name) const { return {2, name, "Series4k", "X", true, library_}; }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& e : ui_.entries)
      if (e.type == TRecordingUserInterface::Entry::Message) out.push_back(e.text);
    return out;
  }

  TRecordingUserInterface ui_;
  std::vector<std::unique_ptr<TDesktop>> desktops_;
  fs::path dir_;
  std::string library_;
};

// With No at the create question, the outcome is BackToDialog and no file is created. With Yes,
// the library is made, and the saved class contains no trace of the name Main.
TEST_F(SaveAsClass, AMissingLibraryIsCreatedOnYesAndNoReturnsToTheDialog) {
  TDesktop& d = Open("a", kSeries);
  // Assigning replaces the recorder in place, so desktops holding its address see the new answers
  // and an empty log.
  ui_ = TRecordingUserInterface(TAnswer::No);
  EXPECT_EQ(SaveProjectAsClass(d, Model("Series4k"), ui_), O::BackToDialog);
  EXPECT_FALSE(fs::exists(library_));
  ASSERT_EQ(ui_.entries.size(), 1u);
  EXPECT_EQ(ui_.entries[0].text, Msg(kMsgFileNotFound) + library_ + ". " + Msg(kMsgAskCreateLibrary));

  ui_ = TRecordingUserInterface(TAnswer::Yes);
  EXPECT_EQ(SaveProjectAsClass(d, Model("Series4k"), ui_), O::Saved);
  const std::string text = ReadAll(library_);
  EXPECT_NE(text.find("model Series4k = RootModel {\r\n  DefGraphic = \"Series4kSym\";\r\n"), std::string::npos)
      << text;
  EXPECT_EQ(Count(text, "Main"), 0u) << text;
  EXPECT_EQ(ui_.entries.back().type, TRecordingUserInterface::Entry::Status);
  EXPECT_EQ(ui_.entries.back().text, Msg(kMsgModelSaved));
  EXPECT_EQ(d.SaveAsModelStr, "Series4k");
  EXPECT_EQ(d.DefGraphicStr, "Series4kSym");

  // A library that cannot be made: the message, and the dialog again.
  TSaveAsClassRequest nowhere = Model("Series4k");
  // This path's directories do not exist, so creating the library fails even after Yes.
  nowhere.LibraryFile = (dir_ / "no" / "such" / "lib.ntl").string();
  ui_ = TRecordingUserInterface(TAnswer::Yes);
  EXPECT_EQ(SaveProjectAsClass(d, nowhere, ui_), O::BackToDialog);
  EXPECT_EQ(Messages(), std::vector<std::string>{MsgWith(kMsgCannotCreateFile, nowhere.LibraryFile)});
}

// The library already exists, so the only thing under test is the name check; the file must be
// unchanged byte for byte after each refused name.
TEST_F(SaveAsClass, InvalidClassNamesReturnToTheDialogAndLeaveTheLibrary) {
  TDesktop& d = Open("a", kSeries);
  std::ofstream(library_, std::ios::binary) << "model Old = { };\r\n";
  for (const char* name : {"", "  ", "4k", "a b", "x-y"}) {
    SCOPED_TRACE(name);
    ui_.entries.clear();
    EXPECT_EQ(SaveProjectAsClass(d, Model(name), ui_), O::BackToDialog);
    EXPECT_EQ(Messages(), std::vector<std::string>{Msg(kMsgInvalidClassName)});
    EXPECT_EQ(ReadAll(library_), "model Old = { };\r\n");
  }
}

TEST_F(SaveAsClass, AnExistingClassIsOverwrittenOnlyWhenConfirmed) {
  TDesktop& d = Open("s", kSymbol);
  const std::string before =
      "/* mine */\r\n"
      "graphic XY = Symbol { obj L1 = Line { }; };\r\n"
      "\r\n\r\n\r\n"
      "graphic Other = Symbol { obj P = Pin { }; };\r\n"
      "model XY = { };\r\n";
  std::ofstream(library_, std::ios::binary) << before;

  ui_ = TRecordingUserInterface(TAnswer::No);
  // Declining the overwrite ends the save (Ended, not BackToDialog); the one entry is the
  // question.
  EXPECT_EQ(SaveProjectAsClass(d, Graphic("XY"), ui_), O::Ended);
  EXPECT_EQ(ReadAll(library_), before);
  ASSERT_EQ(ui_.entries.size(), 1u);
  EXPECT_EQ(ui_.entries[0].text, Msg(kMsgAskOverwriteClass));

  ui_ = TRecordingUserInterface(TAnswer::Yes);
  EXPECT_EQ(SaveProjectAsClass(d, Graphic("XY"), ui_), O::Saved);
  const std::string after = ReadAll(library_);
  EXPECT_EQ(Count(after, "graphic XY = "), 1u) << after;
  EXPECT_EQ(Count(after, "obj L1 = Line { };"), 0u) << after;
  EXPECT_NE(after.find("graphic XY = Symbol {\r\n  DefName = \"X\";\r\n  DefModel = \"Series4k\";\r\n"),
            std::string::npos)
      << after;
  // The rest stays, blank lines collapsed; the model of the same name is another class.
  EXPECT_NE(after.find("/* mine */\r\n\r\ngraphic Other = Symbol { obj P = Pin { }; };\r\nmodel XY = { };\r\n\r\n"),
            std::string::npos)
      << after;
  // Removing the old XY and the blank lines around it leaves single blank lines between the
  // classes, never two in a row.
  EXPECT_EQ(Count(after, "\r\n\r\n\r\n"), 0u) << after;
  EXPECT_EQ(ui_.entries.back().text, Msg(kMsgGraphicSaved));
  EXPECT_EQ(d.SaveAsGraphicStr, "XY");
  EXPECT_EQ(d.DefModelStr, "Series4k");
  EXPECT_EQ(d.DefNameStr, "X");
}

// The names are a class the project uses, the same name in another case, and the project's own
// class Main. Each one ends the save with kMsgClassRefersToItself and leaves the empty library
// untouched.
TEST_F(SaveAsClass, AClassTheProjectUsesCannotBeSavedUnderItsName) {
  TDesktop& d = Open("a", kSeries);
  std::ofstream(library_, std::ios::binary) << "";
  for (const char* name : {"R", "r", "Main"}) {
    SCOPED_TRACE(name);
    ui_.entries.clear();
    EXPECT_EQ(SaveProjectAsClass(d, Model(name), ui_), O::Ended);
    EXPECT_EQ(Messages(), std::vector<std::string>{Msg(kMsgClassRefersToItself)});
    EXPECT_EQ(ReadAll(library_), "");
  }
}

TEST_F(SaveAsClass, CompressedClassesIncludeTheirLibrariesStandaloneOnesCopyThem) {
  TDesktop& d = Open("a", kSeries);
  struct TCase {
    const char* name;
    bool standalone;
    bool copies;  // the resistor's definition is in the library
  } cases[] = {{"standalone", true, true}, {"compressed", false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The library is rewritten for each case, so the first case's output does not carry into the
    // second. It starts with two include lines, one of which repeats StdLibrary.
    std::ofstream(library_, std::ios::binary) << "include Zeta, StdLibrary;\r\nmodel Old = { };\r\ninclude Alpha;\r\n";
    EXPECT_EQ(SaveProjectAsClass(d, Model("Series4k", c.standalone), ui_), O::Saved);
    const std::string text = ReadAll(library_);
    // Only the standalone save copies the resistor's definition, as exactly one "external model
    // R;".
    EXPECT_EQ(Count(text, "external model R;") == 1, c.copies) << text;
    // One include line, first, sorted, each name once; the project's model library too.
    EXPECT_EQ(Count(text, "include"), 1u) << text;
    const std::string first = text.substr(0, text.find("\r\n"));
    // The merged include line holds the quoted model library file first, then Alpha, StdLibrary
    // and Zeta, each once.
    EXPECT_TRUE(first.starts_with("include \"Partica.")) << first;
    EXPECT_TRUE(first.ends_with("\",Alpha,StdLibrary,Zeta;")) << first;
    EXPECT_NE(text.find(";\r\n\r\nmodel Old = { };\r\n\r\nmodel Series4k = RootModel {"), std::string::npos) << text;
  }
}

TEST_F(SaveAsClass, AnUnwritableLibraryIsToldAndNothingChanges) {
  TDesktop& d = Open("a", kSeries);
  // Too long a name for the temporary file written beside it.
  const std::string library = (dir_ / (std::string(250, 'l') + ".ntl")).string();
  std::ofstream(library, std::ios::binary) << "model Old = { };\r\n";
  TSaveAsClassRequest request = Model("Series4k");
  request.LibraryFile = library;
  d.SaveAsModelStr = "before";
  ui_.entries.clear();
  // A failed write ends the save, leaves the library as it was, and does not change the desktop's
  // remembered class name.
  EXPECT_EQ(SaveProjectAsClass(d, request, ui_), O::Ended);
  EXPECT_EQ(Messages(), std::vector<std::string>{MsgWith(kMsgLibraryNotWritten, library)});
  EXPECT_EQ(ReadAll(library), "model Old = { };\r\n");
  EXPECT_EQ(d.SaveAsModelStr, "before");
  // No temporary text of this process is left behind.
  const std::string temp = "nodra-class-" + std::to_string(::getpid()) + "-";
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(temp)) << entry.path();
}

// The library exists, so no create question is asked. The cases reach Saved, Ended (R is used by
// the project) and BackToDialog ("9" is not a valid name).
TEST_F(SaveAsClass, TheProjectFlagsAreAsBeforeWhateverTheOutcome) {
  TDesktop& d = Open("a", kSeries);
  std::ofstream(library_, std::ios::binary) << "";
  struct TCase {
    const char* name;
    const char* className;
    O outcome;
  } cases[] = {{"saved", "Series4k", O::Saved}, {"refused", "R", O::Ended}, {"bad name", "9", O::BackToDialog}};
  for (const TCase& c : cases)
    for (bool modified : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (modified ? " modified" : " unmodified"));
      d.Modified = modified;
      // NetlistStale is set opposite to Modified, so each flag is checked on its own in both
      // states.
      d.NetlistStale = !modified;
      EXPECT_EQ(SaveProjectAsClass(d, Model(c.className), ui_), c.outcome);
      EXPECT_EQ(d.Modified, modified);
      EXPECT_EQ(d.NetlistStale, !modified);
    }
}

// Both classes go into the same library: the model saved compressed from "a", and the symbol from
// "s" that names it as DefModel.
TEST_F(SaveAsClass, ASavedModelAndSymbolArePlacedAndSimulatedInAnotherProject) {
  {
    TDesktop& a = Open("a", kSeries);
    ui_ = TRecordingUserInterface(TAnswer::Yes);
    ASSERT_EQ(SaveProjectAsClass(a, Model("Series4k", false), ui_), O::Saved);
    TDesktop& s = Open("s", kSymbol);
    ASSERT_EQ(SaveProjectAsClass(s, Graphic("Series4kSym"), ui_), O::Saved);
  }
  // A 10 V source, the new class, and 4k to ground: the class's pins at (-2,0) and (2,0).
  TDesktop& b = Open("b",
                     "include StdLibrary, \"mylib.ntl\";\r\n"
                     "model Main = {\r\n"
                     "  obj V1 = V { DC = 10; };\r\n"
                     "  obj R3 = R { R = 4k; };\r\n"
                     "  obj G1 = Ground { };\r\n"
                     "  obj G2 = Ground { };\r\n"
                     "};\r\n"
                     "graphic Main = {\r\n"
                     "  obj V1 = V { ActX = -2; ActY = -2; };\r\n"
                     "  obj R3 = R { ActX = 4; };\r\n"
                     "  obj G1 = Ground { ActX = 6; };\r\n"
                     "  obj G2 = Ground { ActX = -2; ActY = -4; };\r\n"
                     "};\r\n");
  // On failure, the last message shown explains why the class could not be placed.
  ASSERT_NE(b.PlaceByClass("Series4kSym"), nullptr) << (Messages().empty() ? "" : Messages().back());
  b.CommitPlacement();
  b.CancelPlacement();
  ASSERT_TRUE(b.SaveProject());
  const std::string saved = ReadAll(dir_ / "b.ntl");
  // The placed instance is named from the symbol's DefName "X", here X1, and is of the model class
  // Series4k.
  EXPECT_NE(saved.find("obj X1 = Series4k"), std::string::npos) << saved;

  cli::TCliEnvironment env{"C", NODRA_BIN_DIR, dir_.string()};
  std::ostringstream out, err;
  int code = cli::RunCli({"--lang", "en", "op", (dir_ / "b.ntl").string()}, env, out, err);
  // The CLI's --lang switch changes the language, so Polish is restored before the assertion; an
  // early return on failure can no longer skip it.
  SetLanguage(TLanguage::Polish);
  // 10 V across 1k + 3k + 4k = 8k drives 1.25 mA, so the node above R3 sits at 4k × 1.25 mA = 5 V.
  ASSERT_EQ(code, cli::kExitOk) << err.str();
  // The middle of the divider at 5 V, and inside the class 10 V - 1k * 1.25 mA.
  EXPECT_NE(out.str().find(":V\t5\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(":V\t8.75\n"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace nodra::project
