// The insert dialog without its window, over the real standard library, the
// model library and a library of the test's own: which classes the library
// and kind choices offer, type-ahead, what a chosen class shows (symbol,
// model, parameters, description), when "Wstaw" may be used, the
// class-change mode, and classes saved to a library while the program runs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "modelapi/library_setup.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "project/place_dialog_core.h"
#include "schematic/graph_element.h"
#include "schematic/graphic_factory.h"

namespace nodra::project {
namespace {

namespace fs = std::filesystem;

// Main is empty. Filter is a project model whose DefGraphic names R, and myAmp is a project symbol
// built on OpAmp with Filter as its DefModel. These project classes appear whichever library is
// chosen.
constexpr const char* kProject =
    "include StdLibrary;\r\n"
    "model Main = {\r\n"
    "};\r\n"
    "graphic Main = {\r\n"
    "};\r\n"
    "model Filter = { node #1, #2; float F = 1k; str Description = \"Own low-pass\"; str DefGraphic = \"R\"; };\r\n"
    "graphic myAmp = OpAmp { DefModel = \"Filter\"; };\r\n";

// The test's own library: model RB has no symbol of its name, and symbol rbox is built on R with
// RB as its model.
constexpr const char* kExtra =
    "model RB = { node #1, #2; float G = 2; };\r\n"
    "graphic rbox = R { DefModel = \"RB\"; };\r\n";

// Linear search, so the check works on the unsorted case lists as well as on the dialog's list.
bool Has(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Each test gets a fresh project, three extra library entries, a library setup and a dialog core,
// all torn down and restored afterwards.
class PlaceDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(NODRA_BIN_DIR) / "Partica.so")) GTEST_SKIP() << "the model library is not built";
    static std::atomic<int> counter{0};
    // The process id and a counter keep the directory of each test and process apart.
    dir_ = fs::temp_directory_path() / ("nodra_insert_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir_);
    extra_ = (dir_ / "Extra.ntl").string();
    std::ofstream(extra_, std::ios::binary) << kExtra;
    auto& known = ntl::KnownLibraries();
    // KnownLibraries is process-wide, so its entries are copied here and restored in TearDown;
    // otherwise the Adds below would carry over into later tests.
    saved_ = known.Entries;
    if (!known.FileOfName("StdLibrary")) known.Add(std::string(NODRA_BIN_DIR) + "/StdLibrary.ntl", "StdLibrary");
    // Partica and Extra are registered so the dialog can offer a model library and a text library
    // of the test's own.
    known.Add(std::string(NODRA_BIN_DIR) + "/Partica.so", "Partica");
    known.Add(extra_, "Extra");
    const std::string project = (dir_ / "p.ntl").string();
    std::ofstream(project, std::ios::binary) << kProject;
    std::ofstream(dir_ / "p.ini", std::ios::binary) << "[Global]\r\nEditMode=Graphics\r\n";
    d_ = std::make_unique<TDesktop>(TDesktopContext{&ui_, nullptr, nullptr, nullptr});
    d_->Run.LoadModelLibraries(ui_, NODRA_BIN_DIR, dir_.string());
    schematic::InstallGraphicHooks(*d_->Run.Hooks);
    d_->Open(project, SettingsFileOf(project));
    ASSERT_EQ(d_->EditMode, kModeGraphics) << d_->LastError.Token;
    setup_ = std::make_unique<modelapi::TLibrariesSetup>(known, ui_, NODRA_BIN_DIR);
    // RefreshLibraries runs before the dialog core is built on this setup, so the core sees the
    // three added libraries.
    setup_->RefreshLibraries();
    core_ = std::make_unique<TPlaceDialogCore>(*setup_);
  }
  void TearDown() override {
    // Objects are destroyed in reverse of creation: the dialog core, which uses the setup, goes
    // first, and the setup goes last.
    if (core_) core_->Close();
    core_.reset();
    if (d_) {
      d_->Discarding = true;
      d_.reset();
    }
    setup_.reset();
    // dir_ is empty only when SetUp skipped before making it, and then saved_ was never taken, so
    // nothing is restored.
    if (!dir_.empty()) ntl::KnownLibraries().Entries = saved_;
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  // Returns the position of a library name in the dialog's list, or -1 when it is absent. Position
  // 0 holds the all-libraries entry.
  int LibraryIndex(const std::string& name) const {
    const auto& libs = core_->Libraries();
    auto it = std::find(libs.begin(), libs.end(), name);
    return it == libs.end() ? -1 : static_cast<int>(it - libs.begin());
  }

  TRecordingUserInterface ui_;
  std::unique_ptr<TDesktop> d_;
  std::unique_ptr<modelapi::TLibrariesSetup> setup_;
  std::unique_ptr<TPlaceDialogCore> core_;
  std::vector<std::string> saved_;
  std::string extra_;
  fs::path dir_;
};

// The kept spelling of a run of names equal ignoring case is the first in input order, e.g. R, r,
// R leave only R.
TEST(PlaceDialogLists, SortedIgnoringCaseWithoutRepeats) {
  struct TCase {
    const char* Name;
    std::vector<std::string> In, Out;
  } cases[] = {
      {"sorted ignoring case", {"b", "C", "a"}, {"a", "b", "C"}},
      {"an equal neighbour ignoring case goes", {"R", "OpAmp", "r", "R"}, {"OpAmp", "R"}},
      {"only neighbours equal to the one before", {"Ab", "aB", "AC", "ab"}, {"Ab", "AC"}},
      {"empty stays empty", {}, {}},
  };
  for (TCase& c : cases) {
    SortClassNames(c.In);
    EXPECT_EQ(c.In, c.Out) << c.Name;
  }
}

// The Description line is removed and its unquoted text returned. An empty text and a missing line
// both give "".
TEST(PlaceDialogLists, DescriptionLeavesTheParameters) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Lines, Rest;
    std::string Description;
  } cases[] = {
      {"quoted text", {"float R = 1k;", "str Description = \"Low-pass\";", "str DefGraphic = \"R\";"},
       {"float R = 1k;", "str DefGraphic = \"R\";"}, "Low-pass"},
      {"empty text", {"str Description = \"\";", "node #1;"}, {"node #1;"}, ""},
      {"no description", {"float F = 1;"}, {"float F = 1;"}, ""},
  };
  for (TCase& c : cases) {
    EXPECT_EQ(TakeDescription(c.Lines), c.Description) << c.Name;
    EXPECT_EQ(c.Lines, c.Rest) << c.Name;
  }
}

TEST_F(PlaceDialog, LibraryAndKindChooseTheClasses) {
  core_->Open(*d_);
  EXPECT_EQ(core_->Caption(), Msg(72650));
  // At least the all-libraries entry and the three libraries registered in SetUp must be listed.
  ASSERT_GE(core_->Libraries().size(), 4u);
  EXPECT_EQ(core_->Libraries().front(), Msg(modelapi::kMsgAllLibraries));
  EXPECT_FALSE(core_->Graphics()) << "models come first";
  struct TCase {
    const char* Name;
    std::string Library;  // empty: all libraries
    bool Graphics;
    std::vector<std::string> In, Out;
    bool ShowsGraphics, GraphicsEnabled;
  } cases[] = {
      {"all models", "", false, {"R", "Dz", "Filter", "RB", "OpAmp"}, {"Main", "rbox", "myAmp"}, false, true},
      {"all graphics", "", true, {"R", "Dz", "rbox", "myAmp", "OpAmp"}, {"Main", "Filter", "RB"}, true, true},
      {"one library's models and the project's", "Extra", false, {"RB", "Filter"}, {"R", "Dz", "rbox"}, false, true},
      {"one library's graphics and the project's", "Extra", true, {"rbox", "myAmp"}, {"R", "OpAmp", "RB"}, true, true},
      {"a model library offers models only", "Partica", true, {"ExternalModel", "Filter"}, {"Dz", "rbox", "myAmp"},
       false, false},
  };
  for (const TCase& c : cases) {
    // The library is set before the kind, so the Partica case asks for graphics from a library
    // that has none.
    core_->SetLibrary(c.Library.empty() ? 0 : LibraryIndex(c.Library));
    core_->SetGraphics(c.Graphics);
    EXPECT_EQ(core_->Graphics(), c.ShowsGraphics) << c.Name;
    // For Partica the kind stays on models and the graphics choice is disabled, even though
    // graphics was asked for.
    EXPECT_EQ(core_->GraphicsEnabled(), c.GraphicsEnabled) << c.Name;
    const std::vector<std::string>& classes = core_->Classes();
    for (const std::string& name : c.In) EXPECT_TRUE(Has(classes, name)) << c.Name << ": " << name;
    for (const std::string& name : c.Out) EXPECT_FALSE(Has(classes, name)) << c.Name << ": " << name;
    // A list equal to its own SortClassNames result is sorted and has no names repeated ignoring
    // case.
    std::vector<std::string> sorted = classes;
    SortClassNames(sorted);
    EXPECT_EQ(sorted, classes) << c.Name << ": sorted, each once";
  }
}

// The steps run in order, each starting from the selection the step before left. After "OPAMPL"
// selects OpAmpLim, Up lands on OpAmp, so OpAmp sits directly before OpAmpLim in the list.
TEST_F(PlaceDialog, TypeAheadAndArrowsMoveTheSelection) {
  core_->Open(*d_);
  core_->SetGraphics(true);
  const std::vector<std::string>& classes = core_->Classes();
  ASSERT_FALSE(classes.empty());
  struct TStep {
    const char* Name;
    std::string Typed;  // typed text, or "" with Delta
    int Delta;
    std::string Chosen, NameBox;
  } steps[] = {
      {"a prefix ignoring case", "opa", 0, "OpAmp", "opa"},
      {"a longer prefix", "OPAMPL", 0, "OpAmpLim", "OPAMPL"},
      {"Up moves and shows the name", "", -1, "OpAmp", "OpAmp"},
      {"no match selects the first", "qqq", 0, classes.front(), "qqq"},
      {"Up at the top stays", "", -1, classes.front(), classes.front()},
      {"Down moves on", "", 1, classes[1], classes[1]},
  };
  for (const TStep& s : steps) {
    // Delta 0 marks a typing step; any other value moves the selection by that many rows.
    if (s.Delta == 0)
      core_->TypeAhead(s.Typed);
    else
      core_->Step(s.Delta);
    EXPECT_EQ(core_->ChosenClass(), s.Chosen) << s.Name;
    EXPECT_EQ(core_->NameText(), s.NameBox) << s.Name;
  }
}

// Filter takes its symbol R from DefGraphic, Dz takes the symbol of its own name, and RB has
// neither, so RB shows no picture and cannot be accepted.
TEST_F(PlaceDialog, ChosenClassShowsSymbolModelAndDescription) {
  core_->Open(*d_);
  struct TCase {
    const char* Name;
    bool Graphics;
    std::string Typed, Graphic, Model, Parameter, Description;
    bool Picture;
  } cases[] = {
      {"a symbol names its model", true, "R", "R", "R", "float R = ", "", true},
      {"a project symbol with a project model", true, "myAmp", "myAmp", "Filter", "float F = ", "Own low-pass", true},
      {"a model names its symbol", false, "Filter", "R", "Filter", "float F = ", "Own low-pass", true},
      {"a standard model takes the symbol of its name", false, "Dz", "Dz", "Dz", "Bv = ", "", true},
      {"a model without a symbol", false, "RB", "", "RB", "float G = ", "", false},
      {"a library symbol over a library model", true, "rbox", "rbox", "RB", "float G = ", "", true},
  };
  for (const TCase& c : cases) {
    core_->SetGraphics(c.Graphics);
    core_->TypeAhead(c.Typed);
    ASSERT_EQ(core_->ChosenClass(), c.Typed) << c.Name;
    const TPlaceSelection& s = core_->Selection();
    EXPECT_EQ(s.GraphicClass, c.Graphic) << c.Name;
    EXPECT_EQ(s.ModelClass, c.Model) << c.Name;
    EXPECT_EQ(s.Description, c.Description) << c.Name;
    EXPECT_TRUE(std::any_of(s.Parameters.begin(), s.Parameters.end(),
                            [&](const std::string& l) { return l.find(c.Parameter) != std::string::npos; }))
        << c.Name << ": " << c.Parameter;
    // TakeDescription has already removed the Description line, so it must not appear among the
    // parameters.
    EXPECT_FALSE(std::any_of(s.Parameters.begin(), s.Parameters.end(),
                             [](const std::string& l) { return l.find("Description") != std::string::npos; }))
        << c.Name;
    EXPECT_EQ(core_->Picture() != nullptr, c.Picture) << c.Name;
    EXPECT_EQ(core_->CanAccept(), !c.Graphic.empty()) << c.Name << ": Wstaw only with a symbol";
  }
  // Showing a selection builds scratch objects, yet it must leave no undo step and must not mark
  // the project modified.
  EXPECT_FALSE(d_->UndoBuffer.CanUndo()) << "previews leave no undo step";
  EXPECT_FALSE(d_->Modified);
}

TEST_F(PlaceDialog, EveryOfferedClassPreviewsWithoutATrace) {
  core_->Open(*d_);
  const int32_t before = d_->ModelMain()->Count();
  for (bool graphics : {false, true}) {
    core_->SetGraphics(graphics);
    // Selecting each row by index must give a selection whose class of the current kind is that
    // row's name.
    for (int i = 0; i < static_cast<int>(core_->Classes().size()); ++i) {
      core_->Select(i);
      const std::string& name = core_->Classes()[i];
      EXPECT_EQ(graphics ? core_->Selection().GraphicClass : core_->Selection().ModelClass, name);
    }
  }
  // Any message recorded while previewing counts as a failure.
  EXPECT_EQ(d_->ModelMain()->Count(), before) << "scratch objects stay out of the circuit";
  EXPECT_FALSE(d_->UndoBuffer.CanUndo());
  for (const auto& e : ui_.entries)
    if (e.type == TRecordingUserInterface::Entry::Message) ADD_FAILURE() << "message: " << e.text;
}

TEST_F(PlaceDialog, InsertPlacesAFloatingElement) {
  core_->Open(*d_);
  core_->SetGraphics(true);
  core_->TypeAhead("myAmp");
  // Place puts the chosen symbol into the edit session as a floating element. CancelPlacement at
  // the end removes it again.
  ASSERT_TRUE(core_->Place());
  ASSERT_TRUE(d_->EditSession.Placing());
  ASSERT_EQ(d_->EditSession.Floating.size(), 1u);
  const std::string name = d_->EditSession.Floating.front()->Name();
  EXPECT_EQ(name, "U1") << "named after the symbol's DefName";
  // The drawing element keeps the symbol class, while the model element takes Filter from myAmp's
  // DefModel.
  EXPECT_EQ(d_->Drawing.FindElement(name)->Properties->BaseClass, "myAmp");
  EXPECT_EQ(d_->ModelMain()->Find(name)->Element()->Properties->BaseClass, "Filter");
  d_->CancelPlacement();
}

TEST_F(PlaceDialog, ClassChangeModeFixesTheKindAndPreselects) {
  core_->Open(*d_);
  core_->SetGraphics(false);
  // "opamp" is matched ignoring case, and the kind is fixed to graphics, with both kind choices
  // disabled.
  core_->OpenForClass(*d_, "opamp", true);
  EXPECT_EQ(core_->Caption(), Msg(72651));
  EXPECT_TRUE(core_->Graphics());
  EXPECT_FALSE(core_->GraphicsEnabled());
  EXPECT_FALSE(core_->ModelsEnabled());
  EXPECT_EQ(core_->ChosenClass(), "OpAmp") << "the current class, found ignoring case";
  // While the page fixes the kind, SetGraphics(false) is ignored.
  core_->SetGraphics(false);
  EXPECT_TRUE(core_->Graphics()) << "the page fixes the kind";
  core_->OpenForClass(*d_, "Dz", false);
  EXPECT_EQ(core_->ChosenClass(), "Dz");
  EXPECT_TRUE(core_->CanAccept()) << "a model without a symbol may still be chosen";
  core_->Close();

  // Reopening in insert mode restores its caption and the kind set before class-change mode, which
  // was models.
  core_->Open(*d_);
  EXPECT_EQ(core_->Caption(), Msg(72650));
  EXPECT_FALSE(core_->Graphics()) << "insert mode keeps its own kind";
  EXPECT_TRUE(core_->GraphicsEnabled());
}

TEST_F(PlaceDialog, ClassSavedToALibraryShowsAtTheNextOpen) {
  core_->Open(*d_);
  core_->SetGraphics(true);
  EXPECT_FALSE(Has(core_->Classes(), "Saved"));
  core_->Close();
  // Appending keeps the kExtra classes and adds one more symbol that points at RB.
  std::ofstream(extra_, std::ios::binary | std::ios::app) << "graphic Saved = R { DefModel = \"RB\"; };\r\n";
  modelapi::TProjectScopes scopes{d_->ModelMain(), d_->Drawing.Elements.get()};
  // The dialog is closed before the reload and opened after it. The project's model Main and
  // drawing elements go in as a single scope, and only the next Open lists Saved.
  setup_->ReloadLibraries({&scopes, 1});
  core_->Open(*d_);
  EXPECT_TRUE(Has(core_->Classes(), "Saved"));
  core_->TypeAhead("Saved");
  EXPECT_NE(core_->Picture(), nullptr);
  EXPECT_EQ(core_->Selection().ModelClass, "RB");
}

}  // namespace
}  // namespace nodra::project
