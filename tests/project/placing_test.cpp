// Placing symbols by class name over the real standard library: names,
// the element that follows the cursor, repeat after a click, Esc, the
// remembered orientation, a missing class and undo of a placement.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ntl/library_list.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "schematic/graph_editor_core.h"
#include "schematic/graph_element.h"
#include "schematic/graphic_factory.h"
#include "schematic/recording_canvas.h"

namespace nodra::project {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEmptyDrawing =
    "include StdLibrary;\r\n"
    "model Main = {\r\n"
    "};\r\n"
    "graphic Main = {\r\n"
    "};\r\n";

// An empty drawn project opened in graphics mode with one window's editing core.
class Placing : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(NODRA_BIN_DIR) / "Partica.so")) GTEST_SKIP() << "the model library is not built";
    auto& known = ntl::KnownLibraries();
    if (!known.FileOfName("StdLibrary")) known.Add(std::string(NODRA_BIN_DIR) + "/StdLibrary.ntl", "StdLibrary");
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() / ("nodra_placing_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir_);
    const std::string project = (dir_ / "p.ntl").string();
    std::ofstream(project, std::ios::binary) << kEmptyDrawing;
    std::ofstream(dir_ / "p.ini", std::ios::binary) << "[Global]\r\nEditMode=Graphics\r\n";
    d_ = std::make_unique<TDesktop>(TDesktopContext{&ui_, nullptr, nullptr, nullptr});
    d_->Run.LoadModelLibraries(ui_, NODRA_BIN_DIR, dir_.string());
    schematic::InstallGraphicHooks(*d_->Run.Hooks);
    d_->Open(project, SettingsFileOf(project));
    ASSERT_EQ(d_->EditMode, kModeGraphics) << d_->LastError.Token;
    view_.W = view_.H = 400;
    view_.Div = 0.05L;
    d_->Drawing.Editors.push_back(&view_);
    d_->Drawing.SetEditorAll(&view_);
    core_ = std::make_unique<schematic::TGraphEditorCore>(d_->EditSession, view_);
  }
  void TearDown() override {
    core_.reset();
    if (d_) {
      d_->Drawing.Editors.clear();
      d_->Drawing.SetEditorAll(nullptr);
      d_->Discarding = true;
      d_.reset();
    }
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  void Move(Extended x, Extended y) { core_->MouseMove(view_.ScreenX(x), view_.ScreenY(y), {}); }
  void Click(Extended x, Extended y) {
    Move(x, y);
    core_->MouseDown(view_.ScreenX(x), view_.ScreenY(y), {});
    core_->MouseUp(view_.ScreenX(x), view_.ScreenY(y), {});
  }

  // "R1 R ActX=2 ActY=1 Angle=90" for every live element of the drawing.
  std::vector<std::string> Drawn() {
    // A floating element keeps its place in its fields until it is placed.
    d_->Drawing.StoreSelection();
    std::vector<std::string> out;
    for (schematic::TGraphElement* e : d_->Drawing.TopLevel()) {
      ntl::TPropertyList& p = *e->Properties;
      std::string line = e->Name + " " + p.BaseClass;
      for (const char* key : {"ActX", "ActY", "Angle", "Mirr"})
        if (p.Find(key)) line += std::string(" ") + key + "=" + p.GetValueText(key);
      out.push_back(line);
    }
    return out;
  }
  // "R1=R" for every live element of the model Main.
  std::vector<std::string> Models() {
    std::vector<std::string> out;
    for (ntl::TProperty* p : d_->ModelMain()->Items())
      if (p->Kind == ntl::pkObject && p->Element() && !p->Element()->Marked && p->Name()[0] != '&')
        out.push_back(p->Name() + "=" + p->Element()->Properties->BaseClass);
    return out;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& e : ui_.entries)
      if (e.type == TRecordingUserInterface::Entry::Message) out.push_back(e.text);
    return out;
  }
  std::vector<std::string> Selected() {
    std::vector<std::string> out;
    for (ntl::TProperty* p : d_->Drawing.Selection) out.push_back(p->Name());
    return out;
  }

  TRecordingUserInterface ui_;
  std::unique_ptr<TDesktop> d_;
  schematic::TRecordingView view_;
  std::unique_ptr<schematic::TGraphEditorCore> core_;
  fs::path dir_;
};

TEST_F(Placing, EachClickPlacesACopyAndEscRemovesTheFloatingOne) {
  ASSERT_NE(d_->PlaceByClass("R"), nullptr);
  EXPECT_TRUE(d_->EditSession.Placing());
  EXPECT_EQ(d_->EditSession.Busy, 1);
  EXPECT_EQ(Selected(), std::vector<std::string>{"R1"});
  Click(3, 2);
  Click(6, -1);
  // Two placed where clicked; the third waits, not drawn yet, for the cursor to move.
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"R1 R ActX=3 ActY=2 Angle=0 Mirr=0", "R2 R ActX=6 ActY=-1 Angle=0 Mirr=0",
                                               "R3 R ActX=0 ActY=0 Angle=0 Mirr=0"}));
  Move(9, 4);
  EXPECT_EQ(Drawn().back(), "R3 R ActX=9 ActY=4 Angle=0 Mirr=0");
  EXPECT_EQ(Models(), (std::vector<std::string>{"R1=R", "R2=R", "R3=R"}));
  EXPECT_EQ(d_->EditSession.Busy, 1);

  d_->CancelPlacement();
  EXPECT_FALSE(d_->EditSession.Placing());
  EXPECT_EQ(d_->EditSession.Busy, 0);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"R1 R ActX=3 ActY=2 Angle=0 Mirr=0", "R2 R ActX=6 ActY=-1 Angle=0 Mirr=0"}));
  EXPECT_EQ(Models(), (std::vector<std::string>{"R1=R", "R2=R"}));
  EXPECT_EQ(Selected(), std::vector<std::string>{"R2"});
  EXPECT_TRUE(d_->Modified);
  EXPECT_TRUE(d_->UndoBuffer.Enabled);
  // The name of the copy never placed is free again.
  ASSERT_NE(d_->PlaceByClass("R"), nullptr);
  EXPECT_EQ(d_->EditSession.Floating.front()->Name(), "R3");
}

TEST_F(Placing, TheFloatingCopyIsTurnedAndTheNextArrivesTurnedUntilEsc) {
  ASSERT_NE(d_->PlaceByClass("R"), nullptr);
  Move(2, 2);
  d_->EditSession.Rotate();
  d_->EditSession.Flip();
  Click(2, 2);
  EXPECT_EQ(Drawn().front(), "R1 R ActX=2 ActY=2 Angle=-90 Mirr=1");
  // The next copy arrives with the same orientation, is turned further, and so is the one after it.
  ASSERT_EQ(d_->EditSession.Floating.size(), 1u);
  EXPECT_EQ(Drawn().back(), "R2 R ActX=0 ActY=0 Angle=-90 Mirr=1");
  Move(5, 5);
  d_->EditSession.Rotate();
  Click(5, 5);
  EXPECT_EQ(Drawn()[1], "R2 R ActX=5 ActY=5 Angle=0 Mirr=1");
  EXPECT_EQ(Drawn().back(), "R3 R ActX=0 ActY=0 Angle=0 Mirr=1");

  d_->EditSession.Cancel();  // Esc
  ASSERT_NE(d_->PlaceByClass("R"), nullptr);
  EXPECT_EQ(Drawn().back(), "R3 R ActX=0 ActY=0 Angle=0 Mirr=0");
  // Another command ends the placement in progress: the floating resistor goes.
  ASSERT_NE(d_->PlaceByClass("C"), nullptr);
  EXPECT_EQ(Drawn().back(), "C1 C ActX=0 ActY=0 Angle=0 Mirr=0");
  EXPECT_EQ(Drawn().size(), 3u);
  EXPECT_EQ(d_->EditSession.Busy, 1);
}

TEST_F(Placing, NamesAndModelsComeFromTheSymbol) {
  struct TCase {
    const char* Graphic;
    const char* Model;   // asked for; empty: the symbol's DefModel
    const char* Wanted;  // wanted name
    const char* Name;    // given name
    const char* Bound;   // model element, empty for none
  };
  const TCase cases[] = {
      {"VSin", "", "", "V1", "V1=Vsin"},
      {"Vrect", "", "", "V2", "V2=Vrect"},
      {"Ground", "", "", "Gnd1", "Gnd1=Ground"},
      {"Voltage", "", "", "Vs1", "Vs1=ConstVoltage"},
      {"Dz", "", "", "D1", "D1=Dz"},
      {"OpAmpLim", "", "", "U1", "U1=OpAmpLim"},
      {"NAND", "", "", "", ""},
      {"R", "", "Rload", "Rload", "Rload=R"},
      {"R", "", "V1", "R1", "R1=R"},  // a taken name is not reused
      {"R", "C", "", "R2", "R2=C"},   // the model asked for wins over DefModel
      {"Text", "", "", "Text1", ""},
      {"VMarker", "", "", "VMarker1", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Graphic + std::string(" ") + c.Wanted);
    ASSERT_NE(d_->PlaceByClass(c.Graphic, c.Model, {}, {}, c.Wanted), nullptr);
    const std::string name = d_->EditSession.Floating.back()->Name();
    if (*c.Name) {
      EXPECT_EQ(name, c.Name);
    }
    Click(0, 0);
    d_->CancelPlacement();
    std::vector<std::string> models = Models();
    const bool bound = std::find(models.begin(), models.end(), std::string(c.Bound)) != models.end();
    if (*c.Bound) {
      EXPECT_TRUE(bound) << name;
    }
    if (!*c.Bound && std::string(c.Graphic) != "NAND") {
      EXPECT_TRUE(std::none_of(models.begin(), models.end(), [&](const std::string& m) { return m.rfind(name + "=", 0) == 0; }))
          << name;
    }
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Placing, AMissingClassShowsTheErrorAndCreatesNothing) {
  SetLanguage(TLanguage::English);
  EXPECT_EQ(d_->PlaceByClass("NoSuchSymbol"), nullptr);
  SetLanguage(TLanguage::Polish);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Class not found: NoSuchSymbol");
  EXPECT_TRUE(Drawn().empty());
  EXPECT_TRUE(Models().empty());
  EXPECT_FALSE(d_->EditSession.IsBusy());
  EXPECT_TRUE(d_->UndoBuffer.Enabled);
  EXPECT_FALSE(d_->UndoBuffer.CanUndo());
  // A model class that does not exist leaves the symbol without a model element.
  ASSERT_NE(d_->PlaceByClass("R", "NoSuchModel"), nullptr);
  Click(1, 1);
  d_->CancelPlacement();
  EXPECT_EQ(Drawn().size(), 1u);
  EXPECT_TRUE(Models().empty());
}

TEST_F(Placing, APlacementIsOneUndoStep) {
  ASSERT_NE(d_->PlaceByClass("R"), nullptr);
  Click(2, 0);
  Click(4, 0);
  d_->CancelPlacement();
  ASSERT_EQ(Drawn().size(), 2u);
  ASSERT_TRUE(d_->EditSession.Undo());
  EXPECT_EQ(Drawn(), std::vector<std::string>{"R1 R ActX=2 ActY=0 Angle=0 Mirr=0"});
  EXPECT_EQ(Models(), std::vector<std::string>{"R1=R"});
  ASSERT_TRUE(d_->EditSession.Undo());
  EXPECT_TRUE(Drawn().empty());
  EXPECT_TRUE(Models().empty());
  EXPECT_FALSE(d_->EditSession.Undo());
  ASSERT_TRUE(d_->EditSession.Redo());
  ASSERT_TRUE(d_->EditSession.Redo());
  EXPECT_EQ(Drawn().size(), 2u);
  EXPECT_EQ(Models(), (std::vector<std::string>{"R1=R", "R2=R"}));
  // Undo is refused while an element floats.
  ASSERT_NE(d_->PlaceByClass("C"), nullptr);
  EXPECT_FALSE(d_->EditSession.Undo());
}

}  // namespace
}  // namespace nodra::project
