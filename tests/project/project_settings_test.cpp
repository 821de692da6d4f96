// The project settings file: a full round trip, the tolerant reader, what a
// rewrite keeps, and the results a project reopens with.

#include "project/project_settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/results_file.h"
#include "project/project_results.h"

namespace nodra::project {
namespace {

namespace fs = std::filesystem;

class ProjectSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("nodra_project_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string File(const char* name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

// Files keep numbers in double precision: the values a record holds after loading.
void AsStored(engine::TSimulationData& d) {
  auto round = [](Extended& v) { v = static_cast<double>(v); };
  round(d.XStart), round(d.XStop), round(d.Precision), round(d.VLimit), round(d.CrvLimit), round(d.Frequency);
  for (Extended& v : d.SecParameterValue) round(v);
  for (Extended& v : d.Exts) round(v);
}

TProjectSettings AsStored(TProjectSettings s) {
  AsStored(s.Defaults.DefaultTask);
  for (TGraphWindowSettings& g : s.ResultWindows) AsStored(g.Task);
  return s;
}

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
    g.Task.XStop = 1e8L;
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
  s.GraphEditWindows.push_back({{0, 0, 640, 480}, {{"Zoom", "1.5"}, {"Origin", "3 4"}}});
  return s;
}

TEST_F(ProjectSettingsTest, SaveThenLoadGivesTheSameSettings) {
  struct Case {
    const char* name;
    TProjectSettings settings;
  } cases[] = {{"defaults", AsStored(TProjectSettings{})}, {"every field set", AsStored(Everything())}};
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
  const std::string text = Read(File("P.ini"));
  EXPECT_NE(text.find("[Simulation Defaults]\r\n"), std::string::npos);
  EXPECT_NE(text.find("ResultWindows=R0@R1@\r\n"), std::string::npos);
  EXPECT_NE(text.find("EditMode=Text\r\n"), std::string::npos);
  EXPECT_NE(text.find("VarNames=out:V@in:V-out:V@\r\n"), std::string::npos);
}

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
  EXPECT_EQ(s->DCWatchWnd, defaults.DCWatchWnd);
  EXPECT_EQ(s->TextWnd, (TRect{0, 0, 350, 480}));
  EXPECT_EQ(s->Defaults.TransXStop, "5m");
  EXPECT_EQ(s->Defaults.DefaultTask.XStop, defaults.Defaults.DefaultTask.XStop);
  ASSERT_EQ(s->ResultWindows.size(), 2u);  // R7 has no section
  const TGraphWindowSettings& r0 = s->ResultWindows[0];
  EXPECT_EQ(r0.AnType, window.AnType);
  EXPECT_EQ(r0.XDiv, window.XDiv);
  EXPECT_EQ(r0.SelectedGraph, -1);  // beyond the formulas
  EXPECT_EQ(r0.VarLabels, (std::vector<std::string>{"A", "b:V", "c:V"}));
  EXPECT_EQ(s->ResultWindows[1].Coord, window.Coord);

  // A rewrite keeps what it does not know and renumbers the windows.
  ASSERT_FALSE(SaveProjectSettings(file, *s).has_value());
  TIniFile ini;
  ASSERT_TRUE(ini.Load(file));
  EXPECT_EQ(ini.Read("Global", "Future"), "kept");
  EXPECT_EQ(ini.Read("other", "X"), "1");
  EXPECT_EQ(ini.Read("Global", "ResultWindows"), "R0@R1@");
  EXPECT_FALSE(ini.HasSection("R7"));
  EXPECT_EQ(ini.Read("R1", "Coord"), "10 10 460 300");
  EXPECT_EQ(*LoadProjectSettings(file), AsStored(*s));
}

TEST_F(ProjectSettingsTest, MissingFilesAndUnwritableFolders) {
  EXPECT_FALSE(LoadProjectSettings(File("none.ini")).has_value());
  EXPECT_EQ(LoadProjectResults(File("none.ntl"), nullptr), nullptr);
  const std::string blocked = File("nofolder/P.ini");
  EXPECT_TRUE(SaveProjectSettings(blocked, TProjectSettings{}).has_value());
  EXPECT_FALSE(fs::exists(blocked));
  EXPECT_EQ(SettingsFileOf("/a/b/P.ntl"), "/a/b/P.ini");
  EXPECT_EQ(ScratchFileOf("/a/b/P.ntl"), "/a/b/P.$$$");
  EXPECT_EQ(ResultsFileOf("/a/b/P.ntl"), "/a/b/P.sdt");
}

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
