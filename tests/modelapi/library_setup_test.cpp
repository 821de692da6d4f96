// The program's library holder: refresh of the list into loaded libraries,
// disabling of entries that cannot be used, and the questions about classes.

#include "modelapi/library_setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ntl/class_loader.h"
#include "ntl/messages.h"

namespace nodra::modelapi {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// NODRA_BIN_DIR comes from the build. The directory must hold Partica.so and is also handed to
// every TLibrariesSetup as its third argument.
const std::string kBin = NODRA_BIN_DIR;
// Appended to an entry's file, this row of stars marks the entry as disabled. The missing-file
// test checks that the entry becomes exactly the path followed by kStars.
const std::string kStars = "***********";

// LowPass is registered both as a graphic and as a model class, so the class queries return
// different lists for kind 1 (model) and kind 2 (graphic). The graphic Main checks that a
// library's Main is still offered.
constexpr const char* kFilters =
    "graphic LowPass = { };\n"
    "model LowPass = { node #In, #Out; float R = 1k; };\n"
    "model HighPass = { node #In, #Out; };\n"
    "graphic Main = { };\n";
// The unknown include stops its pre-scan: the classes before it stay.
constexpr const char* kBroken =
    "model Amp = { node #A; };\n"
    "graphic AmpSym = { };\n"
    "include Nosuch;\n"
    "model After = { };\n";

// Each test gets a fresh directory holding the NTL texts, a text file named like a shared object,
// and a copy of Partica.so under another name.
class LibrarySetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Messages are compared as Polish text below, so the language is set before any setup writes
    // to the recording UI.
    SetLanguage(TLanguage::Polish);
    // The process id keeps parallel test processes apart. The remove_all that follows clears
    // anything left by an earlier run that had the same id.
    dir_ = fs::temp_directory_path() / ("nodra_library_setup_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    filters_ = Write("Filters.ntl", kFilters);
    broken_ = Write("Broken.ntl", kBroken);
    // This file only carries a shared-object extension. Loading it as a library fails, which gives
    // the error and the disabled entry in the "text renamed to so" row.
    notLibrary_ = Write("Text.so", "just some text\n");
    // The Models.so copy lets an entry that names Models.dll resolve to the .so file.
    // FindModelLibrary then reports Path("Models.so") as the file name.
    fs::copy_file(kBin + "/Partica.so", dir_ / "Models.so");
    partica_ = kBin + "/Partica.so";
    // This file is never created, so an entry pointing at it takes the missing-library path.
    missing_ = (dir_ / "Nosuch.ntl").string();
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps TearDown from throwing if the removal fails.
    fs::remove_all(dir_, ec);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::string p = (dir_ / name).string();
    // The temporary stream is flushed and closed at the end of the full expression, so the file is
    // complete before its path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Only Message entries of the given kind are counted; the other entry types that
  // TRecordingUserInterface records are ignored.
  static int Count(const TRecordingUserInterface& ui, TMsgKind kind) {
    int n = 0;
    // The bool adds 0 or 1 to the count.
    for (const auto& e : ui.entries) n += e.type == TRecordingUserInterface::Entry::Message && e.kind == kind;
    return n;
  }

  fs::path dir_;
  std::string filters_, broken_, notLibrary_, partica_, missing_;
};

// Each row builds its own list and setup, so no loaded library carries over from one row to the
// next.
TEST_F(LibrarySetupTest, RefreshTurnsEntriesIntoLibrariesOrDisablesThem) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;  // file, name
    Names after;                                              // names after the refresh
    // warnings and errors count UI messages, models counts loaded model libraries, and sources
    // counts the NTL files read into LibraryScope.
    int warnings, errors;
    size_t models;
    size_t sources;
  };
  // In the "missing file" row, Nosuch gives one warning and is disabled, so only Filters is read
  // (1 source). "text renamed to so" gives an error instead and loads 0 model libraries. Two names
  // for the same model file still load it only once.
  const std::vector<Row> rows = {
      {"two NTL libraries, one with an error", {{broken_, "Broken"}, {filters_, "Filters"}}, {"Broken", "Filters"}, 0, 0, 0, 2},
      {"missing file", {{missing_, "Nosuch"}, {filters_, "Filters"}}, {"**********", "Filters"}, 1, 0, 0, 1},
      {"model library", {{partica_, "Partica"}}, {"Partica"}, 0, 0, 1, 0},
      {"dll name resolved to so", {{Path("Models.dll"), "Models"}}, {"Models"}, 0, 0, 1, 0},
      {"text renamed to so", {{notLibrary_, "Text"}}, {"**********"}, 0, 1, 0, 0},
      {"same model file under two names", {{partica_, "P1"}, {partica_, "P2"}}, {"P1", "P2"}, 0, 0, 1, 0},
      {"disabled entry skipped", {{missing_, "**********"}, {filters_, "F"}}, {"**********", "F"}, 0, 0, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ntl::TKnownLibraryList list;
    for (const auto& [file, name] : row.entries) list.Add(file, name);
    TRecordingUserInterface ui;
    TLibrariesSetup setup(list, ui, kBin);
    setup.RefreshLibraries();
    Names after;
    for (size_t i = 0; i < list.Entries.size(); ++i) {
      after.push_back(setup.LibraryName(static_cast<int>(i)));
      // FileOf yields the stored path without any disable mark, so every entry still names the
      // file it was added with, including the disabled ones.
      EXPECT_EQ(ntl::TKnownLibraryList::FileOf(list.Entries[i]), row.entries[i].first);
    }
    EXPECT_EQ(after, row.after);
    EXPECT_EQ(Count(ui, TMsgKind::Warning), row.warnings);
    EXPECT_EQ(Count(ui, TMsgKind::Error), row.errors);
    EXPECT_EQ(setup.ModelLibraries.size(), row.models);
    // Sources is reached through a pointer, so it must already be set after the first refresh.
    EXPECT_EQ(setup.LibraryScope.Sources->size(), row.sources);

    // A second refresh reads the same and warns about nothing.
    ui.entries.clear();
    // Disabled entries are skipped and loaded libraries are kept, so the second pass emits no
    // message and the counts stay the same.
    setup.RefreshLibraries();
    EXPECT_TRUE(ui.entries.empty());
    EXPECT_EQ(setup.ModelLibraries.size(), row.models);
    EXPECT_EQ(setup.LibraryScope.Sources->size(), row.sources);
  }
}

// A missing file yields exactly one UI entry. Its entry turns into path plus stars, no source is
// found under its old name, and the insert dialog offers only its leading item.
TEST_F(LibrarySetupTest, MissingFileWarnsWithItsPathAndBecomesElevenStars) {
  ntl::TKnownLibraryList list;
  list.Add(missing_, "Nosuch");
  TRecordingUserInterface ui;
  TLibrariesSetup setup(list, ui, kBin);
  setup.RefreshLibraries();
  EXPECT_EQ(list.Entries[0], missing_ + kStars);
  ASSERT_EQ(ui.entries.size(), 1u);
  EXPECT_EQ(ui.entries[0].text, "Nie znaleziono biblioteki \"" + missing_ + "\".");
  EXPECT_EQ(setup.FindLibrarySource("Nosuch"), nullptr);
  EXPECT_TRUE(setup.InsertDialogLibraries() == Names{"<wszystkie biblioteki>"});
}

TEST_F(LibrarySetupTest, QuestionsAboutLibrariesAndTheirClasses) {
  ntl::TKnownLibraryList list;
  list.Add(filters_, "Filters");
  list.Add(missing_, "Gone");
  list.Add(broken_, "Broken");
  list.Add(Path("Models.dll"), "Models");
  TRecordingUserInterface ui;
  TLibrariesSetup setup(list, ui, kBin);
  int refreshed = 0;
  // RefreshViews callbacks run during the refresh; a single RefreshLibraries call must invoke the
  // callback once.
  setup.RefreshViews.push_back([&] { ++refreshed; });
  setup.RefreshLibraries();
  EXPECT_EQ(refreshed, 1);

  // Lookups ignore letter case. FindLibrarySource searches only NTL sources, so the model library
  // Models is not found there, and FindModelLibrary does not find Filters.
  ASSERT_NE(setup.FindLibrarySource("filters"), nullptr);
  EXPECT_EQ(setup.FindLibrarySource("FILTERS")->FileName, filters_);
  EXPECT_EQ(setup.FindLibrarySource("Models"), nullptr);
  EXPECT_EQ(setup.FindLibrarySource("Unknown"), nullptr);
  ASSERT_NE(setup.FindModelLibrary("models"), nullptr);
  EXPECT_EQ(setup.FindModelLibrary("Models")->FileName, Path("Models.so"));
  EXPECT_EQ(setup.FindModelLibrary("Filters"), nullptr);
  // The list has four entries, so -1 and 4 are both out of range and give an empty name. Index 1,
  // the disabled Gone entry, gives the star marker.
  EXPECT_EQ(setup.LibraryName(-1), "");
  EXPECT_EQ(setup.LibraryName(4), "");
  EXPECT_EQ(setup.LibraryName(1), "**********");

  struct Case {
    const char* name;
    std::string library;
    // 1 asks for model classes and 2 for graphic classes.
    int kind;
    Names expected;
  };
  const std::vector<Case> cases = {
      {"model classes in registration order", "Filters", 1, {"LowPass", "HighPass"}},
      {"graphic classes, Main included", "Filters", 2, {"LowPass", "Main"}},
      {"classes before an error", "Broken", 1, {"Amp"}},
      {"model names of a model library", "Models", 1, {"ExternalModel"}},
      {"graphic kind asks no model library", "Models", 2, {}},
      {"disabled entry offers nothing", "**********", 1, {}},
      {"unknown name", "Nosuch", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The vector starts with "stale", so each case proves that LibraryClassNames replaces the list
    // rather than appending to it; the empty expectations show it is cleared.
    Names got{"stale"};
    setup.LibraryClassNames(c.library, c.kind, got);
    EXPECT_EQ(got, c.expected);
  }
  // The disabled Gone entry is left out; the other entries follow the leading item in list order.
  EXPECT_EQ(setup.InsertDialogLibraries(), (Names{"<wszystkie biblioteki>", "Filters", "Broken", "Models"}));
  // ActiveLibraries lists only model libraries, so it holds just the loaded Models library.
  ASSERT_EQ(setup.ActiveLibraries().size(), 1u);
  EXPECT_EQ(setup.ActiveLibraries()[0], setup.FindModelLibrary("Models"));
}

TEST_F(LibrarySetupTest, ClassNamesOfKindJoinsProjectLibrariesAndPrimitives) {
  ntl::TKnownLibraryList list;
  list.Add(filters_, "Filters");
  // The file is read once but listed under both names, which is why LowPass and HighPass appear
  // twice in the results.
  list.Add(filters_, "SameFile");  // read once, offered under both names
  list.Add(partica_, "Partica");
  TRecordingUserInterface ui;
  TLibrariesSetup setup(list, ui, kBin);
  setup.RefreshLibraries();

  const std::string project = Write("Project.ntl",
                                    "model Main = { };\nmodel Stage = { };\nmodel LowPass = { };\n"
                                    "graphic Main = { };\ngraphic Arc = { };\ngraphic Logo = { };\n");
  ntl::TPropertyList netlist, drawing;
  // Passing true to Prescan reads the project file without following includes.
  ntl::Prescan(netlist, project, true);
  ntl::Prescan(drawing, project, true);
  TProjectScopes scopes{&netlist, &drawing};

  Names models;
  setup.ClassNamesOfKind(scopes, 1, models);
  // The project's LowPass meets the library's: neighbours shrink to one.
  EXPECT_EQ(models, (Names{"Stage", "LowPass", "HighPass", "LowPass", "HighPass", "ExternalModel"}));
  Names graphics;
  setup.ClassNamesOfKind(scopes, 2, graphics);
  // A library's Main is offered; only the project's own is left out.
  EXPECT_EQ(graphics, (Names{"Arc", "Logo", "LowPass", "Main", "LowPass", "Main", "Arc", "Dot", "EmptyDot",
                             "FramedText", "Line", "Pin", "Text", "Wire"}));

  Names stale{"stale"};
  // Empty scopes contribute no project classes, and the stale content is still replaced.
  setup.ClassNamesOfKind(TProjectScopes{}, 1, stale);
  EXPECT_EQ(stale, (Names{"LowPass", "HighPass", "LowPass", "HighPass", "ExternalModel"}));
}

TEST_F(LibrarySetupTest, ModelLibrariesStayLoadedAfterTheirEntryGoes) {
  ntl::TKnownLibraryList list;
  list.Add(partica_, "Partica");
  TRecordingUserInterface ui;
  TLibrariesSetup setup(list, ui, kBin);
  setup.RefreshLibraries();
  ASSERT_EQ(setup.ModelLibraries.size(), 1u);
  TDLL* loaded = setup.ModelLibraries[0].get();

  // The entry is removed, but the refresh must not unload a model library that may still have live
  // objects.
  list.Entries.clear();
  setup.RefreshLibraries();
  ASSERT_EQ(setup.ModelLibraries.size(), 1u);
  EXPECT_EQ(setup.ModelLibraries[0].get(), loaded);
  EXPECT_EQ(setup.FindModelLibrary("Partica"), nullptr);  // no longer named
  // Creating an element after the entry is gone shows that the library code is still usable; the
  // unique_ptr owns the object.
  std::unique_ptr<TModelObject> model(loaded->CreateElement("R"));
  EXPECT_NE(model, nullptr);

  // Registered again under another name: the loaded one serves it.
  list.Add(partica_, "Again");
  // Re-adding the same file under a new name reuses the loaded TDLL instead of loading the file a
  // second time.
  setup.RefreshLibraries();
  EXPECT_EQ(setup.ModelLibraries.size(), 1u);
  EXPECT_EQ(setup.FindModelLibrary("again"), loaded);
}

// The include names BaseLib, which is resolved through the setup's known list rather than by file
// name.
TEST_F(LibrarySetupTest, IncludeInsideALibraryUsesTheSetupsList) {
  const std::string base = Write("Base.ntl", "model BaseAmp = { };\n");
  const std::string user = Write("User.ntl",
                                 "include BaseLib, \"Models.dll\";\nmodel UserAmp = BaseAmp { };\n");
  ntl::TKnownLibraryList list;
  list.Add(user, "User");
  list.Add(base, "BaseLib");
  TRecordingUserInterface ui;
  TLibrariesSetup setup(list, ui, kBin);
  setup.RefreshLibraries();
  // No message at all means both include targets were resolved without a warning or an error.
  EXPECT_TRUE(ui.entries.empty());
  // The included model library is not loaded by an NTL library.
  EXPECT_TRUE(setup.ModelLibraries.empty());
  Names got;
  setup.LibraryClassNames("User", 1, got);
  EXPECT_EQ(got, Names{"UserAmp"});
  // got is reused here, which works because LibraryClassNames replaces the contents.
  setup.LibraryClassNames("BaseLib", 1, got);
  EXPECT_EQ(got, Names{"BaseAmp"});
}

TEST_F(LibrarySetupTest, ReloadReadsTheDrawingSourcesAgain) {
  const std::string project = Write("Project.ntl", "graphic Main = { };\n");
  const std::string symbols = Write("Symbols.ntl", "graphic Old = { };\n");
  ntl::TPropertyList netlist, drawing;
  ntl::Prescan(drawing, project, true);
  ntl::Prescan(drawing, symbols, true);
  ntl::TClassList borrowed;
  // A borrowed class list is attached here; after the reload, LibraryClasses must be null.
  drawing.LibraryClasses = &borrowed;

  // Symbols.ntl is rewritten after the first prescan, so finding Saved afterwards proves the file
  // was read again.
  Write("Symbols.ntl", "graphic Old = { };\ngraphic Saved = { };\n");
  ntl::TKnownLibraryList list;
  TRecordingUserInterface ui;
  TLibrariesSetup setup(list, ui, kBin);
  int refreshed = 0;
  setup.RefreshViews.push_back([&] { ++refreshed; });
  const TProjectScopes projects[] = {{&netlist, &drawing}};
  // The known list is empty, so only the given project scopes are reloaded.
  setup.ReloadLibraries(projects);

  EXPECT_EQ(refreshed, 1);
  ASSERT_EQ(drawing.Sources->size(), 2u);
  EXPECT_EQ((*drawing.Sources)[0]->FileName, project);
  EXPECT_EQ((*drawing.Sources)[1]->FileName, symbols);
  EXPECT_NE(ntl::FindBookmark(drawing, "Saved", 2), nullptr);
  EXPECT_EQ(drawing.LibraryClasses, nullptr);
  // After the reload, both scopes point at the first reread source, the project file, and the
  // netlist's current file is the project.
  EXPECT_EQ(drawing.Source, (*drawing.Sources)[0].get());
  EXPECT_EQ(netlist.Source, (*drawing.Sources)[0].get());
  EXPECT_EQ(netlist.CurrentFile, project);
}

}  // namespace
}  // namespace nodra::modelapi
