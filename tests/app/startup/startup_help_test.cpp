/*
 * Tests start-up and help. These cover loading the language module beside the program, the help
 * pages that follow the loaded language, the generated models page, start-up timing and its
 * window, the About box and the icon files. Whether a module is loaded is global state, so SetUp
 * and TearDown unload it and every test starts in Polish. FakeProgram puts copies of the built
 * English module, under the names a case needs, next to a program path that is itself never
 * created.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QXmlStreamReader>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/main/about_box.h"
#include "app/main/app_icon.h"
#include "app/main/help_window.h"
#include "app/main/language_module.h"
#include "app/main/main_form.h"
#include "app/startup/startup_driver.h"
#include "app/startup/startup_form.h"
#include "app/startup/startup_timing.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "partica/model_table.h"
#include "resources/generators/model_catalog.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using test::App;
using test::TTempDir;

const QString kBin = QStringLiteral(NODRA_BIN_DIR);

std::string ReadFile(const std::string& name) {
  // Opened in binary mode so the bytes of the html and desktop files are compared unchanged.
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class StartupHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    // Unloaded at both ends, so a module one test loads cannot change another test's texts.
    UnloadLanguageModule();
  }
  void TearDown() override { UnloadLanguageModule(); }
  // A program file in dir whose modules are copies of the built one.
  QString FakeProgram(const TTempDir& dir, std::initializer_list<const char*> moduleNames) {
    for (const char* name : moduleNames)
      std::filesystem::copy_file((kBin + "/Nodra.ENG").toStdString(), dir.File(name));
    return QString::fromStdString(dir.File("Nodra"));
  }
  TRecordingUserInterface ui;
};

// The abbreviation replaces the extension of the program's file name, or is appended when there is
// none. A dot in a folder name does not count as an extension, and an empty abbreviation gives an
// empty path.
TEST_F(StartupHelpTest, ModuleFileNameReplacesTheExtension) {
  struct TCase {
    const char* name;
    const char* program;
    const char* abbreviation;
    const char* expected;
  };
  const TCase cases[] = {
      {"extension replaced", "/opt/nodra/Nodra.exe", "ENG", "/opt/nodra/Nodra.ENG"},
      {"two letters", "/opt/nodra/Nodra.exe", "EN", "/opt/nodra/Nodra.EN"},
      {"no extension: appended", "/opt/nodra/Nodra", "ENG", "/opt/nodra/Nodra.ENG"},
      {"a dot in the folder only", "/opt/no.dra/Nodra", "ENG", "/opt/no.dra/Nodra.ENG"},
      {"empty abbreviation loads nothing", "/opt/nodra/Nodra", "", ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(LanguageModuleFile(c.program, c.abbreviation).toStdString(), c.expected) << c.name;
}

// ReInit tries the three-letter module first, then the two-letter one, and otherwise stays in
// Polish without a message. It returns the loaded file's path, or an empty string. The text of
// kMsgLanguageMarker shows which language is active.
TEST_F(StartupHelpTest, ModuleChoiceFullNameThenTwoLettersThenPolish) {
  struct TCase {
    const char* name;
    std::initializer_list<const char*> files;
    const char* loaded;  // "" when Polish stays
  };
  const TCase cases[] = {
      {"three-letter module", {"Nodra.ENG"}, "Nodra.ENG"},
      {"two-letter fallback", {"Nodra.EN"}, "Nodra.EN"},
      {"both: the full name wins", {"Nodra.ENG", "Nodra.EN"}, "Nodra.ENG"},
      {"none: Polish silently", {}, ""},
  };
  for (const TCase& c : cases) {
    TTempDir dir("module");
    const QString program = FakeProgram(dir, c.files);
    const QString loaded = ReInit(program);
    EXPECT_EQ(QFileInfo(loaded).fileName().toStdString(), c.loaded) << c.name;
    // A non-empty expected name means a module should be loaded.
    EXPECT_EQ(LanguageModuleLoaded(), *c.loaded != 0) << c.name;
    EXPECT_EQ(AppText(kMsgLanguageMarker), *c.loaded ? "ENG" : "PL") << c.name;
    EXPECT_EQ(CurrentLanguage(), *c.loaded ? TLanguage::English : TLanguage::Polish) << c.name;
    UnloadLanguageModule();
  }
  // A file that is not a module leaves Polish.
  TTempDir dir("broken");
  // A file with the module's name but not its content.
  std::ofstream(dir.File("Nodra.ENG")) << "not a translation";
  EXPECT_TRUE(ReInit(QString::fromStdString(dir.File("Nodra"))).isEmpty());
  EXPECT_EQ(AppText(kMsgLanguageMarker), "PL");
}

TEST_F(StartupHelpTest, BuiltModuleCarriesEveryTextOfTheTable) {
  ASSERT_FALSE(ReInit(kBin + "/Nodra").isEmpty());
  struct TCase {
    int id;
    const char* english;
  };
  const TCase samples[] = {
      {70000, "&File"},         {70020, "&Print netlist"},   {70041, "Replace..."},
      {70122, "&About..."},     {70422, "&All"},             {7, "Semicolon expected."},
      {65483, "Information"},   {70081, "&Check project"},
  };
  for (const TCase& c : samples) EXPECT_EQ(AppText(c.id).toStdString(), c.english) << c.id;
  // Every message, line breaks and quotes included, comes out as the table's English.
  int checked = 0;
  // Covers every id under 100000 that has a message. `checked` guards against a loop that silently
  // compared nothing.
  for (int id = 0; id < 100000; ++id) {
    if (!HasMsg(id)) continue;
    ++checked;
    EXPECT_EQ(AppText(id).toStdString(), MsgIn(id, TLanguage::English)) << id;
  }
  EXPECT_GT(checked, 200);
  // The windows take their texts from it.
  TMainForm form(&ui, NODRA_BIN_DIR);
  EXPECT_EQ(form.menuBar()->actions().at(0)->text(), "&File");
  EXPECT_EQ(form.Action(TCmd::EditFind)->text(), "Find...");
}

TEST_F(StartupHelpTest, HelpFileFollowsTheLanguageMarker) {
  // Before a module is loaded, the Polish help file is used. After loading, it becomes the
  // absolute path of Nodra_ENG.html. Topic 1 adds "_models" to the stem, and topic 0 is the main
  // file.
  EXPECT_EQ(QFileInfo(HelpFileName(kBin)).fileName(), "Nodra.html");
  ASSERT_FALSE(ReInit(kBin + "/Nodra").isEmpty());
  const QString english = HelpFileName(kBin);
  EXPECT_EQ(english, QFileInfo(kBin + "/Nodra_ENG.html").absoluteFilePath());
  EXPECT_EQ(QFileInfo(HelpTopicFile(english, 1)).fileName(), "Nodra_ENG_models.html");
  EXPECT_EQ(HelpTopicFile(english, 0), english);
}

// The module is unloaded, so the Polish pages open.
TEST_F(StartupHelpTest, HelpCommandsOpenTheRightPages) {
  TMainForm form(&ui, NODRA_BIN_DIR);
  EXPECT_TRUE(form.Action(TCmd::HelpTopics)->isEnabled());
  EXPECT_EQ(form.Action(TCmd::HelpTopics)->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(form.Action(TCmd::HelpModels)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
  form.Action(TCmd::HelpTopics)->trigger();
  EXPECT_TRUE(form.Help().isVisible());
  EXPECT_EQ(QFileInfo(form.Help().Page()).fileName(), "Nodra.html");
  EXPECT_TRUE(form.Help().Browser()->toPlainText().contains(QString::fromUtf8("Podstawy NTL")));
  form.Action(TCmd::HelpModels)->trigger();
  EXPECT_EQ(QFileInfo(form.Help().Page()).fileName(), "Nodra_models.html");
  EXPECT_TRUE(form.Help().Browser()->toPlainText().contains("OpAmpLim"));
  EXPECT_TRUE(ui.entries.empty());

  TTempDir empty("nohelp");
  // A folder without help: showing the contents fails with one error naming the missing file.
  THelpWindow missing(HelpFileName(QString::fromStdString(empty.path.string())), ui);
  EXPECT_FALSE(missing.ShowContents());
  ASSERT_EQ(ui.entries.size(), 1u);
  EXPECT_EQ(ui.entries[0].kind, TMsgKind::Error);
  EXPECT_NE(ui.entries[0].text.find("Nodra.html"), std::string::npos);
}

// DescribeModels must follow ModelTable entry for entry. Each model needs terminals and an id
// anchor in both pages.
TEST_F(StartupHelpTest, ModelsPageListsEveryModelOfTheTable) {
  const auto models = help::DescribeModels();
  const auto table = partica::ModelTable();
  ASSERT_EQ(models.size(), table.size());
  const std::string page = ReadFile((kBin + "/Nodra_models.html").toStdString());
  const std::string pageEng = ReadFile((kBin + "/Nodra_ENG_models.html").toStdString());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(models[i].Name, table[i].name);
    EXPECT_FALSE(models[i].Terminals.empty()) << table[i].name;
    const std::string anchor = std::string("id=\"") + table[i].name + "\"";
    EXPECT_NE(page.find(anchor), std::string::npos) << table[i].name;
    EXPECT_NE(pageEng.find(anchor), std::string::npos) << table[i].name;
  }
  // The resistor as a sample: its pins and its parameter with the default.
  const auto r = std::find_if(models.begin(), models.end(), [](const help::TModelInfo& m) { return m.Name == "R"; });
  ASSERT_NE(r, models.end());
  EXPECT_EQ(r->Terminals, (std::vector<std::string>{"#1", "#2"}));
  ASSERT_EQ(r->Parameters.size(), 1u);
  EXPECT_EQ(r->Parameters[0].Name, "R");
  EXPECT_EQ(r->Parameters[0].Default, "1k");
  EXPECT_NE(page.find("<td>R</td><td>1k</td>"), std::string::npos);
  // The file beside the program must equal byte for byte what ModelsPage builds from the same
  // descriptions.
  EXPECT_EQ(page, help::ModelsPage(models, false));  // the page beside the program is current
}

TEST_F(StartupHelpTest, StartupTimingReadsSettingsThenClosesTheWindow) {
  using S = TStartupTiming::TStep;
  struct TCase {
    const char* name;
    std::int64_t at;
    bool visible;
    S expected;
  };
  // Created at 1000; settings read in the pass at 1201 and finished at 1300.
  const TCase passes[] = {
      {"too early for the settings", 1100, true, S::None},
      {"exactly 200 ms is not yet more", 1200, true, S::None},
      {"settings due", 1201, true, S::ReadSettings},
      {"window stays 1500 ms after reading", 2800, true, S::None},
      {"window closes", 2801, true, S::CloseStartupWindow},
      {"nothing more", 5000, false, S::None},
  };
  // Settings are due once more than 200 ms have passed, so 1201 and not 1200. The window closes
  // once more than 1500 ms have passed since SettingsRead(1300), so 2801 and not 2800. After that,
  // every pass returns None.
  TStartupTiming timing(1000);
  for (const TCase& c : passes) {
    const S step = timing.Pass(c.at, c.visible);
    EXPECT_EQ(step, c.expected) << c.name;
    if (step == S::ReadSettings) timing.SettingsRead(1300);
  }
  EXPECT_TRUE(timing.StartupWindowClosed());
  // A start-up window that went away early ends the passes without a close.
  TStartupTiming hidden(0);
  // The window is already gone here. 201 is past 200 ms, so the settings are read, but no close is
  // ever returned.
  hidden.Pass(201, false);
  hidden.SettingsRead(201);
  EXPECT_EQ(hidden.Pass(5000, false), S::None);
  EXPECT_TRUE(hidden.Done(false));
  EXPECT_FALSE(hidden.StartupWindowClosed());
}

TEST_F(StartupHelpTest, StartupWindowGoesByItselfAfterTheSettings) {
  TStartupForm startup;
  EXPECT_EQ(startup.lblTitle->text(), QString::fromUtf8("UNIWERSALNY SYMULATOR UKŁADÓW ELEKTRONICZNYCH"));
  EXPECT_EQ(startup.lblVersion->text(), "wersja 2.4.0");
  EXPECT_TRUE(startup.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(startup.windowFlags() & Qt::FramelessWindowHint);
  startup.show();
  std::int64_t now = 0;
  int reads = 0;
  TStartupDriver driver(startup, [&] { ++reads; }, [&] { return now; });
  driver.Start();
  // The clock is the lambda's `now`. The read happens in the pass at 210, so the window must close
  // after 210 + 1500 = 1710.
  now = 150;
  driver.Pass();
  EXPECT_EQ(reads, 0);
  now = 210;
  driver.Pass();
  EXPECT_EQ(reads, 1);
  now = 1700;
  driver.Pass();
  EXPECT_TRUE(startup.isVisible());
  // 1711 is the first pass past 1710. It hides the window and stops the driver without reading the
  // settings again.
  now = 1711;
  driver.Pass();
  EXPECT_FALSE(startup.isVisible());
  EXPECT_FALSE(driver.Running());
  EXPECT_EQ(reads, 1);
}

TEST_F(StartupHelpTest, AboutBoxShowsTheVersionInBold) {
  TMainForm form(&ui, NODRA_BIN_DIR);
  TAboutBox& about = form.AboutBox();
  EXPECT_EQ(about.windowTitle(), "O programie");
  EXPECT_EQ(about.lblVersion->text(), "Nodra 2.4.0 (08.11.2001)");
  EXPECT_TRUE(about.lblVersion->font().bold());
  EXPECT_EQ(about.btnOk->text(), "&OK");
  EXPECT_TRUE(about.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form.Action(TCmd::HelpAbout)->isEnabled());
}

TEST_F(StartupHelpTest, IconAndDesktopEntry) {
  const QIcon icon = NodraIcon();
  // Each requested size must give a pixmap of exactly that width.
  for (int size : {16, 32, 48, 256}) EXPECT_EQ(icon.pixmap(size, size).width(), size) << size;
  // The entry starts the program with a file and names the installed icon.
  const std::string entry = ReadFile(NODRA_SOURCE_DIR "/resources/nodra.desktop");
  // The newlines around each line make them match whole lines rather than parts of other lines.
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=Nodra %f\n", "\nIcon=nodra\n"})
    EXPECT_NE(entry.find(line), std::string::npos) << line;
  // The icon file is well-formed SVG.
  QXmlStreamReader svg(QByteArray::fromStdString(ReadFile(NODRA_SOURCE_DIR "/resources/nodra.svg")));
  ASSERT_TRUE(svg.readNextStartElement());
  EXPECT_EQ(svg.name(), QStringLiteral("svg"));
  while (!svg.atEnd()) svg.readNext();
  EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
}

}  // namespace
}  // namespace nodra::app
