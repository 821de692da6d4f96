// A project's windows as its desktop opens them: schematic windows from the
// stored sections with their captions and views, the sections written back,
// and the switch between text and graphics mode and back.

#include "app/main/desktop_windows.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMenu>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/main/main_form.h"
#include "engine/sim_thread.h"
#include "app/schematic/mdi_child_schematic.h"
#include "app/text/mdi_child_text.h"
#include "app/schematic/schematic_view.h"
#include "engine/engine_hooks.h"
#include "ntl/library_list.h"
#include "ntl/user_interface.h"
#include "project/project_settings.h"
#include "schematic/graph_element.h"
#include "schematic/graphic_factory.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

// Two R symbols with pins at X -1 and 1, and R2 moved to ActX 10 so its pins are at 9 and 11. W1
// runs from 1 to 9, joining R1's right pin to R2's left pin. The drawing spans X -1..11, so its
// centre is X 5, which the tests use.
constexpr const char* kSchematic =
    "graphic R = Symbol { obj L1 = Line { X1 = -1; X2 = 1; }; obj A = Pin { X = -1; }; obj B = Pin { X = 1; }; };\r\n"
    "model R = { node A, B; float R = 1k; };\r\n"
    "graphic Main = {\r\n"
    "  obj R1 = R { };\r\n"
    "  obj R2 = R { ActX = 10; };\r\n"
    "  obj W1 = Wire { X1 = 1; X2 = 9; };\r\n"
    "};\r\n"
    "model Main = {\r\n"
    "  obj R1 = R { };\r\n"
    "  obj R2 = R { };\r\n"
    "};\r\n";

// Compile hooks that return their own known library list, which the tests leave empty.
struct THooks : engine::TEngineCompileHooks {
  using engine::TEngineCompileHooks::TEngineCompileHooks;
  ntl::TKnownLibraryList known;
  const ntl::TKnownLibraryList& KnownLibraryList() override { return known; }
};

// The program around one project: hooks, the window area and the desktop.
struct TProgram {
  // Answers Yes to every question the desktop asks.
  TRecordingUserInterface ui{TAnswer::Yes};
  THooks hooks{{}, ui};
  project::TDesktopList list;
  TSchematicSettings settings;
  QMdiArea mdi;
  TDesktopWindows windows{mdi, settings};
  std::unique_ptr<project::TDesktop> desktop;

  // The graphic hooks are installed before any desktop opens, and the area is shown so the
  // schematic views have a size to draw into.
  TProgram() {
    schematic::InstallGraphicHooks(hooks);
    mdi.resize(800, 600);
    mdi.show();
  }
  // The desktop goes first, while the window area, hooks and ui it was given still exist. The
  // stored settings checked after each scope are written then.
  ~TProgram() { desktop.reset(); }
  // Each call makes a new desktop that works through this program's ui, hooks, list and windows,
  // and reads its settings from the file beside the project.
  void Open(const std::string& file) {
    desktop = std::make_unique<project::TDesktop>(project::TDesktopContext{&ui, &hooks, &list, &windows});
    desktop->Open(file, project::SettingsFileOf(file));
  }
};

// Binary mode keeps the CRLF line ends exactly as written.
void Write(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

std::string Read(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class DesktopWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::App(); }
};

TEST_F(DesktopWindowsTest, SchematicWindowsFromTheSectionsAndBack) {
  test::TTempDir dir("desktop_windows");
  const std::string file = dir.File("Filtr.ntl");
  Write(file, kSchematic);
  // Graphics mode with two window sections, G0 and G1. Coord gives x, y, width and height;
  // XDiv/YDiv set the scale and XPos/YPos the view position.
  Write(project::SettingsFileOf(file),
        "[Global]\r\nEditMode=Graphics\r\nGraphEditWindows=G0@G1\r\n"
        "[G0]\r\nCoord=5 6 400 300\r\nXDiv=0.05\r\nYDiv=0.05\r\nXPos=5\r\nYPos=0\r\n"
        "[G1]\r\nCoord=50 60 300 200\r\nXDiv=0.2\r\nYDiv=0.2\r\nXPos=0\r\nYPos=0\r\n");
  {
    TProgram p;
    p.Open(file);
    // On failure the desktop's error code is printed.
    ASSERT_EQ(p.desktop->EditMode, project::kModeGraphics) << p.desktop->LastError.Code;
    auto windows = p.windows.SchematicWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(p.windows.TextWindow(), nullptr);
    // Schematic captions number the windows in section order: G0 becomes (1) and G1 becomes (2).
    EXPECT_EQ(test::ShownTitle(*windows[0]), "Filtr.ntl (1)");
    EXPECT_EQ(test::ShownTitle(*windows[1]), "Filtr.ntl (2)");
    // The view state is read from the G0 section: scale 0.05 on both axes, position 5, 0.
    EXPECT_EQ(windows[0]->View().View(), (TViewState{Extended(0.05), Extended(0.05), 5, 0}));
    EXPECT_EQ(windows[1]->geometry(), QRect(50, 60, 300, 200));
    EXPECT_EQ(windows[0]->View().Drawing(), &p.desktop->Drawing);
    // The wire between the symbols is on the screen.
    TSchematicView& view = windows[0]->View();
    const QImage image = view.Image();
    // X 5 is the middle of W1 (1..9) on Y 0. The alpha byte is masked off before the colour is
    // compared.
    EXPECT_EQ(image.pixel(view.ScreenX(5), view.ScreenY(0)) & 0xFFFFFF, 0xFFFFFFu);
    // Zooming changes only window 0's view; the stored XDiv checked below, 0.05 / 1.2 ≈ 0.0417, is
    // this zoom, and XPos stays 5.
    windows[0]->View().ZoomIn();
    // Closing the second window leaves the drawing to the first, and its section goes.
    for (schematic::TGraphElement* e : p.desktop->Drawing.TopLevel()) e->SetEditor(&windows[1]->View());
    delete windows[1];
    // Only window 0's view is still registered as an editor of the drawing.
    EXPECT_EQ(p.desktop->Drawing.Editors.size(), 1u);
    EXPECT_EQ(p.desktop->Drawing.FindElement("W1")->Editor, &windows[0]->View());
  }
  auto stored = project::LoadProjectSettings(project::SettingsFileOf(file));
  ASSERT_TRUE(stored.has_value());
  // One section left, because window 1 was deleted before the desktop wrote its settings.
  ASSERT_EQ(stored->GraphEditWindows.size(), 1u);
  EXPECT_EQ(stored->GraphEditWindows[0].Coord, (project::TRect{5, 6, 400, 300}));
  // ViewOf turns a stored section back into a view state so the zoom can be compared.
  const TViewState zoomed = TMDIChildSchematic::ViewOf(stored->GraphEditWindows[0]);
  EXPECT_NEAR(static_cast<double>(zoomed.XDiv), 0.05 / 1.2, 1e-12) << "the zoomed view is stored";
  EXPECT_NEAR(static_cast<double>(zoomed.XPos), 5, 1e-12);
}

TEST_F(DesktopWindowsTest, ModeSwitchRoundTrip) {
  test::TTempDir dir("desktop_modes");
  const std::string file = dir.File("Dzielnik.ntl");
  Write(file, kSchematic);
  // No window sections, only the mode.
  Write(project::SettingsFileOf(file), "[Global]\r\nEditMode=Graphics\r\n");
  TProgram p;
  p.Open(file);
  // With no sections, a single default window is opened.
  ASSERT_EQ(p.windows.SchematicWindows().size(), 1u) << "one default window without sections";
  EXPECT_EQ(test::ShownTitle(*p.windows.SchematicWindows()[0]), "Dzielnik.ntl (1)");
  // The context menu's last command opens a second window, zoomed to fit.
  QMenu& menu = p.windows.SchematicWindows()[0]->ContextMenu();
  // The menu is expected to hold seven actions; the last one is the "new window" command.
  ASSERT_EQ(menu.actions().size(), 7);
  menu.actions().back()->trigger();
  ASSERT_EQ(p.windows.SchematicWindows().size(), 2u);
  TMDIChildSchematic* second = p.windows.SchematicWindows()[1];
  EXPECT_EQ(test::ShownTitle(*second), "Dzielnik.ntl (2)");
  // Fitting the drawing's X range -1..11 centres the view at (−1 + 11) / 2 = 5.
  EXPECT_NEAR(static_cast<double>(second->View().XPos()), 5.0, 1e-9) << "centred on the drawing (-1..11)";
  // The desktop's own list follows the window area's list.
  EXPECT_EQ(p.desktop->SchematicWindows.size(), 2u);

  // Switching to text replaces every schematic window with a single text window.
  p.desktop->SwitchToText();
  EXPECT_EQ(p.desktop->EditMode, project::kModeText);
  EXPECT_TRUE(p.windows.SchematicWindows().empty());
  ASSERT_NE(p.windows.TextWindow(), nullptr);
  // The text window's caption has no window number.
  EXPECT_EQ(test::ShownTitle(*p.windows.TextWindow()), "Dzielnik.ntl");
  // The text is generated from the drawing, so it contains the graphic Main section.
  EXPECT_TRUE(p.windows.TextWindow()->Text().contains("graphic Main")) << "the generated text shows the drawing";
  EXPECT_EQ(p.mdi.subWindowList().size(), 1);

  // Both schematic windows come back, so their layout is kept while the project is in text mode;
  // W1 is still in the drawing afterwards.
  ASSERT_TRUE(p.desktop->SwitchToGraphics());
  EXPECT_EQ(p.windows.TextWindow(), nullptr);
  ASSERT_EQ(p.windows.SchematicWindows().size(), 2u) << "both windows come back";
  EXPECT_EQ(p.mdi.subWindowList().size(), 2);
  EXPECT_NE(p.desktop->Drawing.FindElement("W1"), nullptr);
}

TEST_F(DesktopWindowsTest, MainWindowOpensSchematicsAndSwitchesModes) {
  test::TTempDir dir("main_form_modes");
  const std::string file = dir.File("Uklad.ntl");
  Write(file, kSchematic);
  Write(project::SettingsFileOf(file), "[Global]\r\nEditMode=Graphics\r\n");
  // Answers No, so nothing is saved by a question.
  TRecordingUserInterface ui{TAnswer::No};
  {
    TMainForm form(&ui, NODRA_BIN_DIR);
    form.resize(900, 700);
    QMdiSubWindow* first = form.OpenProject(QString::fromStdString(file));
    auto* schematic = qobject_cast<TMDIChildSchematic*>(first);
    ASSERT_NE(schematic, nullptr);
    EXPECT_EQ(test::ShownTitle(*schematic), "Uklad.ntl (1)");
    // Opening a project that is already open returns its existing window.
    EXPECT_EQ(form.OpenProject(QString::fromStdString(file)), first) << "an open project comes to the front";
    // Activating the window and refreshing the menus makes the commands follow this project's
    // mode.
    form.MdiArea().setActiveSubWindow(first);
    form.UpdateMenuItems();
    ASSERT_NE(form.ActiveDesktop(), nullptr);
    EXPECT_TRUE(form.Action(TCmd::EditTextMode)->isEnabled());
    EXPECT_TRUE(form.Action(TCmd::EditGraphicMode)->isChecked());
    EXPECT_TRUE(form.Action(TCmd::ViewPins)->isEnabled());

    // A display switch repaints without the pins.
    TSchematicView& view = schematic->View();
    // Two pixels right of and two above the left pin of R1 at X -1, since screen Y grows downward.
    const int px = view.ScreenX(-1) + 2, py = view.ScreenY(0) - 2;  // on R1's left pin square
    const QRgb withPins = view.Image().pixel(px, py);
    // The command turns PinsVisible off in the form's settings and repaints; the second trigger
    // below turns it back on before the mode checks.
    form.Action(TCmd::ViewPins)->trigger();
    EXPECT_FALSE(form.SchematicSettings().Switches.PinsVisible);
    EXPECT_NE(view.Image().pixel(px, py), withPins);
    form.Action(TCmd::ViewPins)->trigger();

    // Text mode takes the place of the schematic window, so one window remains.
    form.Action(TCmd::EditTextMode)->trigger();
    ASSERT_NE(form.ActiveText(), nullptr);
    EXPECT_EQ(form.MdiArea().subWindowList().size(), 1);
    EXPECT_TRUE(form.Action(TCmd::EditTextMode)->isChecked());
    // Makes the new text window active before the next command, as the loop in the next test does.
    form.MdiArea().setActiveSubWindow(form.MdiArea().subWindowList().front());
    form.Action(TCmd::EditGraphicMode)->trigger();
    ASSERT_EQ(form.MdiArea().subWindowList().size(), 1);
    EXPECT_NE(qobject_cast<TMDIChildSchematic*>(form.MdiArea().subWindowList().front()), nullptr);

    // Closing the project's window closes the project and stores its settings.
    form.MdiArea().subWindowList().front()->close();
    EXPECT_EQ(form.ActiveDesktop(), nullptr);
  }
  auto stored = project::LoadProjectSettings(project::SettingsFileOf(file));
  ASSERT_TRUE(stored.has_value());
  // The mode it was left in, graphics, and one window section are stored.
  EXPECT_EQ(stored->EditMode, project::TEditMode::Graphics);
  EXPECT_EQ(stored->GraphEditWindows.size(), 1u);
}

TEST_F(DesktopWindowsTest, ProjectWithoutSettingsOpensInTextModeAndStoresItsMode) {
  // Every row opens a project without P.ini, uses the mode commands and
  // closes it: the settings file then holds the mode it was left in.
  enum class TStart { Copy, New };
  // One row per scenario: how the project starts, the example file copied without its settings,
  // the mode commands used, whether a schematic window remains, and the mode expected in the
  // settings file.
  struct TRow {
    const char* name;
    TStart start;
    const char* source;  // copied without its settings
    std::vector<TCmd> commands;
    bool graphicsAfter;
    const char* storedMode;
  } rows[] = {
      {"closed as text", TStart::Copy, "divider_drawn.ntl", {}, false, "Text"},
      {"switched to graphics", TStart::Copy, "divider_drawn.ntl", {TCmd::EditGraphicMode}, true, "Graphics"},
      {"there and back", TStart::Copy, "divider_drawn.ntl", {TCmd::EditGraphicMode, TCmd::EditTextMode}, false,
       "Text"},
      {"no graphic Main stays text", TStart::Copy, "divider.ntl", {TCmd::EditGraphicMode}, false, "Text"},
      {"new project", TStart::New, "", {}, false, "Text"},
  };
  for (const TRow& r : rows) {
    test::TTempDir dir("no_settings");
    const std::string file = dir.File("Projekt.ntl");
    if (r.start == TStart::Copy) {
      std::ifstream in(std::string(NODRA_SOURCE_DIR "/examples/") + r.source, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      Write(file, text.str());
    }
    TRecordingUserInterface ui{TAnswer::No};
    {
      TMainForm form(&ui, NODRA_BIN_DIR);
      form.resize(900, 700);
      // NewProject starts from a file name that was never written; the other rows open a copied
      // example.
      QMdiSubWindow* first = r.start == TStart::New ? form.NewProject(QString::fromStdString(file))
                                                    : form.OpenProject(QString::fromStdString(file));
      // Without a settings file, the project opens in text mode through its desktop.
      ASSERT_NE(qobject_cast<TMDIChildText*>(first), nullptr) << r.name;
      ASSERT_NE(form.ActiveDesktop(), nullptr) << r.name << ": opened through its desktop";
      EXPECT_TRUE(form.Action(TCmd::EditGraphicMode)->isEnabled()) << r.name;
      EXPECT_TRUE(form.Action(TCmd::EditTextMode)->isChecked()) << r.name;
      // Messages from opening are cleared, so any error seen below comes from the mode commands.
      ui.entries.clear();
      for (TCmd cmd : r.commands) {
        // Each mode switch replaces the project's window, so the remaining window is activated
        // again before every command.
        form.MdiArea().setActiveSubWindow(form.MdiArea().subWindowList().front());
        form.Action(cmd)->trigger();
      }
      ASSERT_EQ(form.MdiArea().subWindowList().size(), 1) << r.name;
      QMdiSubWindow* window = form.MdiArea().subWindowList().front();
      // A window still in text mode gets an edit, and SaveActive writes it through the desktop, so
      // closing it later has nothing to ask.
      if (auto* text = qobject_cast<TMDIChildText*>(window)) {
        // Saved through the desktop: closing asks nothing afterwards.
        text->Editor()->SendScintilla(QsciScintilla::SCI_APPENDTEXT, 4UL, "// x");
        EXPECT_TRUE(form.SaveActive()) << r.name;
        EXPECT_NE(Read(file).find("// x"), std::string::npos) << r.name;
      }
      EXPECT_EQ(qobject_cast<TMDIChildSchematic*>(window) != nullptr, r.graphicsAfter) << r.name;
      const bool errorShown = !ui.entries.empty() && ui.entries.back().kind == TMsgKind::Error;
      // Only divider.ntl, which has no graphic Main, shows an error when asked for graphics, and
      // it stays in text mode.
      EXPECT_EQ(errorShown, std::string(r.source) == "divider.ntl") << r.name << ": only the text without a drawing fails";
      // The settings file is written only when the project closes.
      EXPECT_FALSE(std::filesystem::exists(project::SettingsFileOf(file))) << r.name << ": written on closing";
      const size_t before = ui.entries.size();
      window->close();
      // Closing adds no message, so no question was asked.
      EXPECT_EQ(ui.entries.size(), before) << r.name << ": no question";
      EXPECT_EQ(form.ActiveDesktop(), nullptr) << r.name;
    }
    // Read after the form is gone; the file holds the mode the project was left in.
    std::ifstream in(project::SettingsFileOf(file), std::ios::binary);
    std::ostringstream ini;
    ini << in.rdbuf();
    EXPECT_NE(ini.str().find(std::string("EditMode=") + r.storedMode), std::string::npos) << r.name << "\n" << ini.str();
  }
}

TEST_F(DesktopWindowsTest, SimulationThreadServesEveryProjectAndEndsWithTheWindow) {
  // The window closing through its close event, or just going away with a
  // project open: the projects leave the thread first, nothing waits.
  for (const bool closeFirst : {true, false}) {
    test::TTempDir dir("sim_thread");
    const std::string file = dir.File("Projekt.ntl");
    std::ifstream in(NODRA_SOURCE_DIR "/examples/divider_drawn.ntl", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Write(file, text.str());
    // A second copy under another name gives a second project.
    Write(dir.File("Drugi.ntl"), text.str());
    TRecordingUserInterface ui{TAnswer::No};
    // The time is measured over the whole scope, so the check at the end shows that destroying the
    // form does not wait for the worker.
    const auto start = std::chrono::steady_clock::now();
    {
      TMainForm form(&ui, NODRA_BIN_DIR);
      ASSERT_NE(form.OpenProject(QString::fromStdString(file)), nullptr);
      project::TDesktop* one = form.ActiveDesktop();
      ASSERT_NE(form.OpenProject(QString::fromStdString(dir.File("Drugi.ntl"))), nullptr);
      project::TDesktop* two = form.ActiveDesktop();
      ASSERT_TRUE(one && two && one != two);
      // Both projects use the form's single simulation thread and share one manager.
      EXPECT_EQ(one->Run.Thread, &form.SimThread());
      EXPECT_EQ(two->Run.Thread, &form.SimThread()) << "one thread for all projects";
      EXPECT_NE(one->Run.Manager, nullptr);
      EXPECT_EQ(one->Run.Manager, two->Run.Manager);
      ASSERT_TRUE(one->SwitchToGraphics());
      EXPECT_FALSE(form.SimThread().Progress().Busy);
      if (closeFirst) {
        EXPECT_TRUE(form.close());
        EXPECT_EQ(form.ActiveDesktop(), nullptr);
        // Hold returning false after the close shows that the worker has ended.
        EXPECT_FALSE(form.SimThread().Hold()) << "the worker has ended";
      }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << closeFirst;
    // Either way of closing writes the first project's settings file.
    EXPECT_TRUE(std::filesystem::exists(project::SettingsFileOf(file))) << closeFirst;
  }
}

}  // namespace
}  // namespace nodra::app
