// The project settings file: a full round trip, the tolerant reader, what a
// rewrite keeps, and the results a project reopens with.

#include "project/project_settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/results_file.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "project/run_messages.h"
#include "project/project_results.h"

namespace nodra::project {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder under the temp directory named only by the process id, so every test in
// one run reuses the same path; removing it in TearDown is what stops files from one test leaking
// into the next.
class ProjectSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("nodra_project_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string File(const char* name) const { return (dir_ / name).string(); }
  // Reads in binary mode, so CR LF line ends reach the comparisons byte for byte; the later
  // searches for "\r\n" depend on this.
  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

// Sets nearly every field away from its default, so a round trip catches any field the writer or
// reader skips. The two result windows differ in left edge, AnType, window log axis, task stop and
// relation key (7 and 8).
TProjectSettings Everything() {
  TProjectSettings s;
  s.EditMode = TEditMode::Text;
  s.DCDefaultVarList = {"out:V", "R1:I"};
  s.ACDefaultVarList = {"out:V:ABS"};
  s.DCVarList = {"a:V", "b:V", "a:V-b:V"};
  s.SaveAsModelStr = "Amp";
  s.SaveAsGraphicStr = "AmpSym";
  s.DefGraphicStr = "g";
  s.DefModelStr = "m";
  s.DefNameStr = "n";
  s.DCWatchVisible = true;
  // A negative coordinate checks that signs survive the round trip.
  s.DCWatchWnd = {-5, 7, 300, 200};
  s.ClassDefCompressed = true;
  s.TextWnd = TRect{1, 2, 3, 4};
  s.Defaults.TransXStop = "2m";
  s.Defaults.FreqXStop = "1G";
  s.Defaults.DefaultTask.XStop = 2e-3L;
  s.Defaults.DefaultTask.Parameter = "R1.R";
  s.Defaults.DefaultTask.MinSampleCount = 250;
  for (int w = 0; w < 2; ++w) {
    TGraphWindowSettings g;
    g.Coord = {10 * w, 20, 500, 400};
    g.AnType = w ? 3 : 2;
    g.XDiv = 0.25L;
    g.YDiv = 1e-6;
    g.XPos = -3.5L;
    g.YPos = 1.0 / 3;
    g.XDivCount = 8;
    g.WindowLogXAxis = w == 1;
    g.Task.XStart = 1;
    g.Task.XStop = w ? 1e8L : 1e-3L / 3;  // a task's bounds read back to the same extended value
    g.Task.LogXAxis = true;
    g.Task.SecParameter = "C1.C";
    g.Task.SecParameterCount = 2;
    g.Task.SecParameterValue[0] = 1e-9;
    g.Task.SecParameterValue[1] = 2e-9;
    g.IsOldWindow = true;
    g.CursorX1 = 1e-3;
    g.CursorY2 = -2;
    g.SelectedGraph = 1;
    g.TaskRelationKey = 7 + w;
    g.VarNames = {"out:V", "in:V-out:V"};
    g.VarLabels = {"Vout", "drop"};
    s.ResultWindows.push_back(g);
  }
  // One graph edit window with name and value pairs; "3 4" checks that a value containing a blank
  // comes back whole.
  s.GraphEditWindows.push_back({{0, 0, 640, 480}, {{"Zoom", "1.5"}, {"Origin", "3 4"}}});
  return s;
}

TEST_F(ProjectSettingsTest, SaveThenLoadGivesTheSameSettings) {
  struct Case {
    const char* name;
    TProjectSettings settings;
  } cases[] = {{"defaults", TProjectSettings{}}, {"every field set", Everything()}};
  // The file is removed first because a rewrite keeps keys it does not know, so without this the
  // defaults case would inherit nothing, but the second case could still see traces of the first.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string file = File("P.ini");
    fs::remove(file);
    ASSERT_FALSE(SaveProjectSettings(file, k.settings).has_value());
    auto loaded = LoadProjectSettings(file);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, k.settings);
    // Saving what was loaded changes nothing in the file.
    const std::string first = Read(file);
    ASSERT_FALSE(SaveProjectSettings(file, *loaded).has_value());
    EXPECT_EQ(Read(file), first);
  }
  // After the loop the file holds the "every field set" case: windows are listed as R0@R1@ with
  // '@' after every name, lists such as VarNames use the same form, and every line ends in CR LF.
  const std::string text = Read(File("P.ini"));
  EXPECT_NE(text.find("[Simulation Defaults]\r\n"), std::string::npos);
  EXPECT_NE(text.find("ResultWindows=R0@R1@\r\n"), std::string::npos);
  EXPECT_NE(text.find("EditMode=Text\r\n"), std::string::npos);
  EXPECT_NE(text.find("VarNames=out:V@in:V-out:V@\r\n"), std::string::npos);
}

// A hand-written file with LF line ends, a comment, a lowercase section name, unknown keys and a
// line without '=': loading still succeeds, and each bad value falls back to its default instead
// of failing the whole file.
TEST_F(ProjectSettingsTest, TheReaderIsTolerant) {
  const std::string file = File("P.ini");
  std::ofstream(file, std::ios::binary) << "; written by hand\n"
                                           "[global]\n"
                                           "editmode = Schematic\n"
                                           "DCWatchVisible=maybe\n"
                                           "DCWatchWnd=1 2 three 4\n"
                                           "TextWnd=\n"
                                           "ResultWindows=R0@R7@R1@\n"
                                           "Future=kept\n"
                                           "garbage line\n"
                                           "[Simulation Defaults]\n"
                                           "TransXStop=5m\n"
                                           "XStop=abc\n"
                                           "MinSampleCount=1e999\n"
                                           "[R0]\n"
                                           "AnType=x\n"
                                           "XDiv=\n"
                                           "SelectedGraph=5\n"
                                           "VarNames=a:V@b:V@c:V@\n"
                                           "VarLabels=A@@\n"
                                           "[R1]\n"
                                           "Coord=1 2 3\n"
                                           "[Other]\n"
                                           "x=1\n";
  auto s = LoadProjectSettings(file);
  ASSERT_TRUE(s.has_value());
  const TProjectSettings defaults;
  const TGraphWindowSettings window;
  EXPECT_EQ(s->EditMode, TEditMode::Graphics);  // anything but "Text"
  EXPECT_FALSE(s->DCWatchVisible);
  // "1 2 three 4" has one word that is not a number, so the whole rectangle keeps its default, not
  // just that part.
  EXPECT_EQ(s->DCWatchWnd, defaults.DCWatchWnd);
  EXPECT_EQ(s->TextWnd, (TRect{0, 0, 350, 480}));
  EXPECT_EQ(s->Defaults.TransXStop, "5m");
  EXPECT_EQ(s->Defaults.DefaultTask.XStop, defaults.Defaults.DefaultTask.XStop);
  // R0@R7@R1@ names R7, which has no section, so it is skipped and R1 becomes the second window.
  ASSERT_EQ(s->ResultWindows.size(), 2u);  // R7 has no section
  const TGraphWindowSettings& r0 = s->ResultWindows[0];
  EXPECT_EQ(r0.AnType, window.AnType);
  EXPECT_EQ(r0.XDiv, window.XDiv);
  // SelectedGraph 5 points past the three formulas in VarNames, so it becomes -1.
  EXPECT_EQ(r0.SelectedGraph, -1);  // beyond the formulas
  // "A@@" gives one label; the two empty ones are filled from the matching VarNames, giving A,
  // b:V, c:V.
  EXPECT_EQ(r0.VarLabels, (std::vector<std::string>{"A", "b:V", "c:V"}));
  EXPECT_EQ(s->ResultWindows[1].Coord, window.Coord);

  // A rewrite keeps what it does not know and renumbers the windows.
  ASSERT_FALSE(SaveProjectSettings(file, *s).has_value());
  // The raw file after the rewrite keeps the unknown key Future and the section Other. Lookups
  // ignore case ("other", "X" find [Other] x=1). R7 is gone, and R1's Coord is written as the
  // default because "1 2 3" held only three numbers.
  TIniFile ini;
  ASSERT_TRUE(ini.Load(file));
  EXPECT_EQ(ini.Read("Global", "Future"), "kept");
  EXPECT_EQ(ini.Read("other", "X"), "1");
  EXPECT_EQ(ini.Read("Global", "ResultWindows"), "R0@R1@");
  EXPECT_FALSE(ini.HasSection("R7"));
  EXPECT_EQ(ini.Read("R1", "Coord"), "10 10 460 300");
  EXPECT_EQ(*LoadProjectSettings(file), *s);
}

// Files from other editors: any line end, values with blanks or quotes at
// their ends, numbers only an extended value holds.
TEST_F(ProjectSettingsTest, ValuesReadBackAsTheyWereWhateverTheLineEnds) {
  // For each line-end style, a blank line between sections and a last line without any end must
  // still be read, and a key of one section must not be found in another.
  struct Case {
    const char* name;
    const char* eol;
  } ends[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"bare CR", "\r"}};
  for (const Case& c : ends) {
    SCOPED_TRACE(c.name);
    const std::string eol = c.eol;
    TIniFile ini;
    ini.Parse("[Global]" + eol + "EditMode=Text" + eol + eol + "[R0]" + eol + "AnType=2" + eol + "Last=x");
    EXPECT_EQ(ini.Read("Global", "EditMode"), "Text");
    EXPECT_EQ(ini.Read("R0", "AnType"), "2");
    EXPECT_EQ(ini.Read("R0", "Last"), "x");
    EXPECT_EQ(ini.Read("Global", "AnType"), std::nullopt);
  }
  // Leading and trailing blanks, tabs, quotes, an empty value and an '=' inside a value must all
  // come back unchanged after parsing Text(). Reparsing and writing again yields the same text, so
  // output is deterministic.
  const std::string values[] = {"plain", " lead", "trail ", "\ttab\t", "\"quoted\"", "\"", "a \"b\" c", "", "x=y"};
  TIniFile ini;
  for (size_t i = 0; i < std::size(values); ++i) ini.Write("S", "K" + std::to_string(i), values[i]);
  TIniFile back;
  back.Parse(ini.Text());
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(back.Read("S", "K" + std::to_string(i)), values[i]);
  EXPECT_EQ(back.Text(), ini.Text());

  // Extended values must survive formatting and parsing exactly: 1/3, which needs every digit,
  // 1e-600 and 1e4000, which lie outside the double range, and a negative whole number.
  for (Extended v : {Extended(1) / 3, 2e-3L, Extended(0.1), 1e-300L * 1e-300L, Extended(-7), 1e4000L}) {
    SCOPED_TRACE(static_cast<double>(v));
    EXPECT_EQ(engine::ParseIniExtended(engine::FormatIniExtended(v)), v);
  }
  EXPECT_EQ(engine::FormatIniExtended(0.1), "0.1");  // a double keeps its short text
}

// Windows with AnType 0, 5 and 99 are dropped and only AnType 2 stays. Each dropped window shows
// one message naming its section and AnType, in section order, so three messages appear. The XStop
// key in R0 does not save it.
TEST_F(ProjectSettingsTest, WindowsOfAnUnknownKindAreDroppedWithAMessage) {
  const std::string file = File("P.ini");
  std::ofstream(file, std::ios::binary) << "[Global]\r\nResultWindows=R0@R1@R2@R3@\r\n"
                                           "[R0]\r\nAnType=0\r\nXStop=1\r\n[R1]\r\nAnType=2\r\n"
                                           "[R2]\r\nAnType=5\r\n[R3]\r\nAnType=99\r\n";
  TRecordingUserInterface ui;
  auto s = LoadProjectSettings(file, &ui);
  ASSERT_TRUE(s.has_value());
  ASSERT_EQ(s->ResultWindows.size(), 1u);
  EXPECT_EQ(s->ResultWindows[0].AnType, 2);
  ASSERT_EQ(ui.entries.size(), 3u);
  EXPECT_EQ(ui.entries[0].text, MsgWith(kMsgUnknownWindowKind, "R0 (AnType=0)"));
  EXPECT_EQ(ui.entries[2].text, MsgWith(kMsgUnknownWindowKind, "R3 (AnType=99)"));
}

// A missing settings file gives no settings, and a missing results file gives a null circuit. A
// save into a folder that does not exist returns an error, which is what has_value() means here,
// and creates no file. The settings and results names come from swapping .ntl for .ini or .sdt in
// the same folder.
TEST_F(ProjectSettingsTest, MissingFilesAndUnwritableFolders) {
  EXPECT_FALSE(LoadProjectSettings(File("none.ini")).has_value());
  EXPECT_EQ(LoadProjectResults(File("none.ntl"), nullptr), nullptr);
  const std::string blocked = File("nofolder/P.ini");
  EXPECT_TRUE(SaveProjectSettings(blocked, TProjectSettings{}).has_value());
  EXPECT_FALSE(fs::exists(blocked));
  EXPECT_EQ(SettingsFileOf("/a/b/P.ntl"), "/a/b/P.ini");
  EXPECT_EQ(ResultsFileOf("/a/b/P.ntl"), "/a/b/P.sdt");
}

// Results are written straight to P.sdt. LoadProjectResults is given the project path P.ntl and
// finds P.sdt from it, returning a circuit with the stored buffers and fingerprint but no
// elements, since nothing has been compiled.
TEST_F(ProjectSettingsTest, StoredResultsComeBackWithTheProject) {
  engine::TDataBufferList buffers;
  auto b = std::make_unique<engine::TDataBuffer>();
  b->Kind = engine::kKindTransient;
  b->TaskId = 3;
  b->StopX = 1e-3L;
  const Extended values[] = {1, 2};
  b->AppendPoint(0, values);
  b->AppendPoint(1e-3L, values);
  buffers.push_back(std::move(b));
  ASSERT_TRUE(engine::SaveResults(File("P.sdt"), buffers, {}, {}, {"1234"}));
  auto circuit = LoadProjectResults(File("P.ntl"), nullptr);
  ASSERT_NE(circuit, nullptr);
  ASSERT_EQ(circuit->Buffers->size(), 1u);
  EXPECT_EQ((*circuit->Buffers)[0]->TaskId, 3);
  EXPECT_EQ((*circuit->Buffers)[0]->Count(), 2);
  EXPECT_EQ(circuit->Fingerprints, (std::vector<std::string>{"1234"}));
  EXPECT_TRUE(circuit->Elements.empty());
  EXPECT_EQ(circuit->ResultsFileName, File("P.sdt"));
}

}  // namespace
}  // namespace nodra::project
