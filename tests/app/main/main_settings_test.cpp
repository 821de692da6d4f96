/*
 * Tests how the main window's settings are stored in an INI file in a temporary folder and
 * restored on the next run. Each test builds TMainForm and then calls Settings().Start with a
 * fresh QSettings over that file and a flag saying whether a project came on the command line;
 * Start returns which kind of start happened. After a start that loaded stored values the key
 * "ErrorLevel" is present, a normal close removes it, and a form destroyed without closing leaves
 * it, so the next start asks the abnormal-end question. Values are written back only when the form
 * closes. The fixture saves and restores the process-wide current folder, library list and colour
 * table.
 */
#include "app/main/main_settings.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QSettings>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <fstream>

#include "app/main/main_form.h"
#include "app/settings/algorithm_setup.h"
#include "app/settings/graph_setup.h"
#include "app/text/kwo_nodra2_syn.h"
#include "app/main/main_toolbars.h"
#include "app/schematic/schematic_view.h"
#include "app/text/mdi_child_text.h"
#include "app/settings/settings_messages.h"
#include "app/main/status_line.h"
#include "app/text/text_editor_style.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using test::App;
using test::TTempDir;
using Entry = TRecordingUserInterface::Entry;

// Counts entries of the given type whose text contains text anywhere; each match adds the bool 1
// to n.
int Count(const TRecordingUserInterface& ui, Entry::Type type, const std::string& text) {
  int n = 0;
  for (const auto& e : ui.entries) n += e.type == type && e.text.find(text) != std::string::npos;
  return n;
}

// Each test starts from the program's state at launch: the current folder
// and the library list are process-wide.
class MainSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    SetLanguage(TLanguage::Polish);
    folder_ = QDir::currentPath();
    libraries_ = ntl::KnownLibraries().Entries;
    ntl::KnownLibraries().Entries = {"/nowhere/Std.ntl*StdLib"};  // keeps the standard library lookup quiet
  }
  void TearDown() override {
    QDir::setCurrent(folder_);
    ntl::KnownLibraries().Entries = libraries_;
    // Loaded settings can change the program colour table, so it is reset to a default table after
    // every test.
    results::ProgramColorTable() = results::TColorTable();
  }
  // Each call opens a new QSettings on the same file; a store made inside a block is destroyed at
  // the block's end, which writes its pending values to the file.
  std::unique_ptr<QSettings> Store() const {
    return std::make_unique<QSettings>(QString::fromStdString(dir.File("Nodra.ini")), QSettings::IniFormat);
  }
  // Writes a small project file and returns its path; the tests only need the file to exist and
  // open.
  std::string Project(const std::string& name) const {
    const std::string file = dir.File(name);
    std::ofstream(file) << "circuit X;\n{\n}\n";
    return file;
  }

  TTempDir dir{"main_settings"};
  QString folder_;
  std::vector<std::string> libraries_;
};

TEST_F(MainSettingsTest, FirstStartUsesDefaultsAndTheCloseWritesEverythingWithoutMarker) {
  TRecordingUserInterface ui(TAnswer::Yes);
  {
    TMainForm form(&ui, NODRA_BIN_DIR);
    // false means no project on the command line; with no stored file the start is a first start.
    EXPECT_EQ(form.Settings().Start(Store(), false), TSettingsStart::FirstStart);
    EXPECT_EQ(Count(ui, Entry::Question, Msg(kMsgAbnormalEnd)), 0);
    // A first start keeps the default values.
    EXPECT_EQ(form.Settings().Settings(), TProgramSettings());
    EXPECT_FALSE(Store()->contains(QStringLiteral("ErrorLevel")));  // nothing written while running
    form.close();
  }
  auto store = Store();
  EXPECT_FALSE(store->contains(QStringLiteral("ErrorLevel")));
  // The close writes the defaults in use: XDivWidth 50, the default font, and the single library
  // set by the fixture.
  EXPECT_EQ(store->value(QStringLiteral("XDivWidth")).toInt(), 50);
  EXPECT_EQ(store->value(QStringLiteral("TextEditor/FontName")).toString(), QStringLiteral("Courier New"));
  EXPECT_EQ(store->value(QStringLiteral("LibsCount")).toInt(), 1);
}

TEST_F(MainSettingsTest, SecondStartReadsTheValuesReopensProjectsAndMarksTheRun) {
  const std::string one = Project("one.ntl");
  const std::string two = Project("two.ntl");
  const std::string library = dir.File("lib.ntl");
  std::ofstream(library) << "// no classes yet\n";
  {
    auto store = Store();
    TProgramSettings s;
    s.XDivWidth = 80;
    s.Simulation.ITL4 = 25;
    s.WorkDir = QString::fromStdString(dir.path.string());
    s.LibraryList = {library + "*X"};
    // OpenFiles is a "*"-separated list ending in "*", with two listed before one.
    s.OpenFiles = QString::fromStdString(two + "*" + one + "*");
    // Save fills the store, which writes to the file when it is destroyed at the block's end.
    s.Save(*store);
  }
  TRecordingUserInterface ui(TAnswer::Yes);
  TMainForm form(&ui, NODRA_BIN_DIR);
  EXPECT_EQ(form.Settings().Start(Store(), false), TSettingsStart::Loaded);
  EXPECT_EQ(Count(ui, Entry::Question, Msg(kMsgAbnormalEnd)), 0);
  // A loaded start leaves the marker present while the program runs.
  EXPECT_TRUE(Store()->contains(QStringLiteral("ErrorLevel")));
  EXPECT_EQ(form.Settings().Settings().XDivWidth, 80);
  EXPECT_EQ(form.Settings().Settings().Simulation.ITL4, 25);
  // WorkDir becomes the current folder; both sides are compared in canonical form because the
  // temporary path may contain links.
  EXPECT_EQ(QDir::currentPath(), QDir(QString::fromStdString(dir.path.string())).canonicalPath());
  EXPECT_EQ(ntl::KnownLibraries().Entries, std::vector<std::string>{library + "*X"});
  // Both projects of the last session are reopened.
  EXPECT_EQ(form.MdiArea().subWindowList().size(), 2);
  // Closing lists the active project first and clears the marker.
  form.close();
  auto store = Store();
  EXPECT_FALSE(store->contains(QStringLiteral("ErrorLevel")));
  // The close lists both projects again, and the stored list splits into two names.
  EXPECT_EQ(SplitOpenFiles(store->value(QStringLiteral("OpenFiles")).toString()).size(), 2);
  // The first library is stored under Lib1 in the same "file*name" form.
  EXPECT_EQ(store->value(QStringLiteral("Lib1")).toString().toStdString(), library + "*X");
}

TEST_F(MainSettingsTest, ProjectOnTheCommandLineKeepsTheLastSessionClosed) {
  const std::string one = Project("one.ntl");
  {
    auto store = Store();
    store->setValue(QStringLiteral("OpenFiles"), QString::fromStdString(one + "*"));
  }
  TRecordingUserInterface ui(TAnswer::Yes);
  TMainForm form(&ui, NODRA_BIN_DIR);
  // true means a project came on the command line, so the stored OpenFiles are not reopened.
  form.Settings().Start(Store(), true);
  EXPECT_TRUE(form.MdiArea().subWindowList().isEmpty());
}

TEST_F(MainSettingsTest, MissingProjectOfTheLastSessionIsReported) {
  {
    auto store = Store();
    store->setValue(QStringLiteral("OpenFiles"), QStringLiteral("/gone/away.ntl*"));
  }
  TRecordingUserInterface ui(TAnswer::Yes);
  TMainForm form(&ui, NODRA_BIN_DIR);
  form.Settings().Start(Store(), false);
  // Exactly one message names the missing project, and no window opens for it.
  EXPECT_EQ(Count(ui, Entry::Message, "away.ntl"), 1);
  EXPECT_TRUE(form.MdiArea().subWindowList().isEmpty());
}

// After an abnormal end the marker is still there: the question decides
// whether the stored values are trusted.
TEST_F(MainSettingsTest, MarkerLeftByACrashAsksBeforeLoading) {
  struct Case {
    const char* name;
    TAnswer answer;
    TSettingsStart start;
    int xDiv;
  };
  // The store holds 90, and the default is 50; the case's answer decides which one is used.
  const Case cases[] = {
      {"yes loads the values", TAnswer::Yes, TSettingsStart::Loaded, 90},
      {"no keeps the defaults", TAnswer::No, TSettingsStart::Declined, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto store = Store();
      // clear makes each case start from only these two keys.
      store->clear();
      store->setValue(QStringLiteral("XDivWidth"), 90);
      // The marker is present, as if the previous run had ended without closing.
      store->setValue(QStringLiteral("ErrorLevel"), 1);
    }
    TRecordingUserInterface ui(c.answer);
    TMainForm form(&ui, NODRA_BIN_DIR);
    EXPECT_EQ(form.Settings().Start(Store(), false), c.start);
    EXPECT_EQ(Count(ui, Entry::Question, Msg(kMsgAbnormalEnd)), 1);
    EXPECT_EQ(form.Settings().Settings().XDivWidth, c.xDiv);
    // Start writes nothing, so the stored 90 survives even when the values are declined.
    EXPECT_EQ(Store()->value(QStringLiteral("XDivWidth")).toInt(), 90);  // nothing written before the close
    form.close();
    EXPECT_FALSE(Store()->contains(QStringLiteral("ErrorLevel")));
    // The close writes the values in use: Yes keeps 90, while No writes the default 50 over it.
    EXPECT_EQ(Store()->value(QStringLiteral("XDivWidth")).toInt(), c.xDiv);
  }
}

TEST_F(MainSettingsTest, CrashedRunLeavesTheMarkerForTheNextStart) {
  TRecordingUserInterface ui(TAnswer::Yes);
  {
    auto store = Store();
    store->setValue(QStringLiteral("XDivWidth"), 60);
  }
  {
    TMainForm form(&ui, NODRA_BIN_DIR);
    // The stored value makes this a loaded start, so the marker is set; destroying the form
    // without close never removes it.
    form.Settings().Start(Store(), false);
    // destroyed without closing, as a crash would end it
  }
  TMainForm form(&ui, NODRA_BIN_DIR);
  form.Settings().Start(Store(), false);
  // The next start finds the marker and asks the abnormal-end question once.
  EXPECT_EQ(Count(ui, Entry::Question, Msg(kMsgAbnormalEnd)), 1);
}

TEST_F(MainSettingsTest, TextEditorSettingsReachOpenAndNewWindows) {
  const std::string one = Project("one.ntl");
  const std::string two = Project("two.ntl");
  TRecordingUserInterface ui(TAnswer::Yes);
  TMainForm form(&ui, NODRA_BIN_DIR);
  form.Settings().Start(Store(), false);
  TMDIChildText* first = form.OpenTextFile(QString::fromStdString(one));
  ASSERT_NE(first, nullptr);
  TTextEditorSettings look;
  look.BackgroundColor = 15;  // white
  // KeywordColor is an index into the program colour table, so the expectation maps it with
  // TableColor.
  look.KeywordColor = 12;
  look.KeywordStyle = kStyleBold;
  look.FontSize = 14;
  // SetTextEditor must restyle the window already open, and the window opened afterwards must get
  // the same look.
  form.Settings().SetTextEditor(look);
  TMDIChildText* second = form.OpenTextFile(QString::fromStdString(two));
  ASSERT_NE(second, nullptr);
  for (TMDIChildText* w : {first, second}) {
    QsciLexer* lexer = w->Editor()->lexer();
    const int keyword = static_cast<int>(ntl::THighlightAttribute::ReservedWord);
    EXPECT_EQ(lexer->paper(keyword), QColor(Qt::white));
    EXPECT_EQ(lexer->color(keyword), TableColor(results::ProgramColorTable(), 12));
    EXPECT_TRUE(lexer->font(keyword).bold());
    EXPECT_EQ(lexer->font(keyword).pointSize(), 14);
    // The bold style applies only to keywords; comments stay regular.
    EXPECT_FALSE(lexer->font(static_cast<int>(ntl::THighlightAttribute::Comment)).bold());
  }
}

TEST_F(MainSettingsTest, ToolbarPlacesAndVisibilitySurviveARestart) {
  TRecordingUserInterface ui(TAnswer::Yes);
  {
    TMainForm form(&ui, NODRA_BIN_DIR);
    form.Settings().Start(Store(), false);
    TMainToolbars& bars = form.Settings().Toolbars();
    // By default the Coordinates toolbar sits in the bottom area.
    EXPECT_EQ(form.toolBarArea(bars.Bar(TToolbar::Coordinates)), Qt::BottomToolBarArea);
    // Triggering the checked view action hides the Digital toolbar.
    form.Action(TCmd::ViewToolbarDigital)->trigger();  // hides it
    EXPECT_TRUE(bars.Bar(TToolbar::Digital)->isHidden());
    // addToolBar moves the existing Main toolbar into the bottom area.
    form.addToolBar(Qt::BottomToolBarArea, bars.Bar(TToolbar::Main));
    form.close();
  }
  // The close stores the Main toolbar's place under DockSite1 and the hidden Digital bar as false.
  EXPECT_EQ(Store()->value(QStringLiteral("DockSite1")).toInt(), 2);
  EXPECT_FALSE(Store()->value(QStringLiteral("DigitTBVisible")).toBool());
  TMainForm form(&ui, NODRA_BIN_DIR);
  form.Settings().Start(Store(), false);
  TMainToolbars& bars = form.Settings().Toolbars();
  EXPECT_EQ(form.toolBarArea(bars.Bar(TToolbar::Main)), Qt::BottomToolBarArea);
  // The Primitives toolbar was not moved and comes back at the top.
  EXPECT_EQ(form.toolBarArea(bars.Bar(TToolbar::Primitives)), Qt::TopToolBarArea);
  EXPECT_TRUE(bars.Bar(TToolbar::Digital)->isHidden());
  // After the restart each view action's check state follows its bar's visibility.
  EXPECT_FALSE(form.Action(TCmd::ViewToolbarDigital)->isChecked());
  EXPECT_TRUE(form.Action(TCmd::ViewToolbarMain)->isChecked());
}

// The Options commands open their dialogs; OK puts the values into the
// settings, a refused value leaves them as they were.
TEST_F(MainSettingsTest, OptionsCommandsChangeTheSettingsOnOk) {
  TRecordingUserInterface ui(TAnswer::Yes);
  TMainForm form(&ui, NODRA_BIN_DIR);
  form.Settings().Start(Store(), false);
  ASSERT_TRUE(form.Action(TCmd::OptionsGraphs)->isEnabled());
  // With the form as context the zero-delay timer runs inside the modal dialog's loop; accept
  // closes it with the typed values.
  QTimer::singleShot(0, &form, [&] {
    TGraphSetup& dialog = form.Settings().GraphDialog();
    dialog.XField()->setText(QStringLiteral("60"));
    dialog.YField()->setText(QStringLiteral("20"));
    dialog.accept();
  });
  form.Action(TCmd::OptionsGraphs)->trigger();
  EXPECT_EQ(form.Settings().Settings().XDivWidth, 60);
  EXPECT_EQ(form.Settings().Settings().YDivWidth, 20);

  QTimer::singleShot(0, &form, [&] {
    TAlgorithmSetup& dialog = form.Settings().AlgorithmDialog();
    dialog.Field("ITL2")->setText(QStringLiteral("0"));
    // ITL2 0 is refused: a message is shown and the dialog stays open, so a second accept with 99
    // is needed.
    dialog.accept();  // refused: the dialog stays
    dialog.Field("ITL2")->setText(QStringLiteral("99"));
    dialog.accept();
  });
  form.Action(TCmd::OptionsAlgorithm)->trigger();
  // The refused value produced exactly one invalid-settings message.
  EXPECT_EQ(Count(ui, Entry::Message, Msg(engine::kMsgSettingsInvalid)), 1);
  EXPECT_EQ(form.Settings().Settings().Simulation.ITL2, 99);

  // reject leaves the values as they were, so XDivWidth stays 60.
  QTimer::singleShot(0, &form, [&] { form.Settings().GraphDialog().reject(); });
  form.Action(TCmd::OptionsGraphs)->trigger();
  EXPECT_EQ(form.Settings().Settings().XDivWidth, 60);
}

// A drawn project opens through its desktop in schematic windows; it is
// recorded at close like a text project, and the schematic switches and grid
// come from the settings and go back to them.
TEST_F(MainSettingsTest, DrawnProjectsAndSchematicSwitchesAreKept) {
  namespace fs = std::filesystem;
  const fs::path examples = fs::path(NODRA_SOURCE_DIR) / "examples";
  // The drawn example has an .ini file with the same stem beside it, and both are copied under
  // matching names.
  fs::copy_file(examples / "divider_drawn.ntl", dir.path / "drawn.ntl");
  fs::copy_file(examples / "divider_drawn.ini", dir.path / "drawn.ini");
  const std::string text = Project("text.ntl");
  {
    auto store = Store();
    // Grid and pins are switched off in the store, so the test can show that Start reads them into
    // SchematicSettings.
    store->setValue(QStringLiteral("GridVisible"), false);
    store->setValue(QStringLiteral("PinsVisible"), false);
  }
  // Any question at close is answered No.
  TRecordingUserInterface ui(TAnswer::No);
  {
    TMainForm form(&ui, NODRA_BIN_DIR);
    form.Settings().Start(Store(), false);
    EXPECT_FALSE(form.SchematicSettings().GridVisible);
    EXPECT_FALSE(form.SchematicSettings().Switches.PinsVisible);
    ASSERT_NE(form.OpenTextFile(QString::fromStdString(text)), nullptr);
    // The drawn project opens as a desktop in schematic windows rather than as a text window.
    ASSERT_NE(form.OpenProject(QString::fromStdString(dir.File("drawn.ntl"))), nullptr);
    ASSERT_NE(form.ActiveDesktop(), nullptr);
    // A switch changed while running must reach the store at close.
    form.SchematicSettings().Switches.VMarkersVisible = false;
    form.close();
  }
  auto store = Store();
  const QStringList files = SplitOpenFiles(store->value(QStringLiteral("OpenFiles")).toString());
  ASSERT_EQ(files.size(), 2);
  EXPECT_TRUE(files[0].endsWith(QStringLiteral("drawn.ntl")));  // the active project first
  EXPECT_TRUE(files[1].endsWith(QStringLiteral("text.ntl")));
  EXPECT_FALSE(store->value(QStringLiteral("VMarkersVisible")).toBool());
  // GridVisible is written back as read; ElementNamesVisible was never set in the store and is
  // written as true.
  EXPECT_FALSE(store->value(QStringLiteral("GridVisible")).toBool());
  EXPECT_TRUE(store->value(QStringLiteral("ElementNamesVisible")).toBool());
}

}  // namespace
}  // namespace nodra::app
