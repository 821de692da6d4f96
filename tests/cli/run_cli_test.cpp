// `nodra-cli run`: the graph windows of a project's settings file computed
// on the simulation thread, their tables, stored results and exit codes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/analysis_messages.h"
#include "cli/commands.h"
#include "cli/language.h"
#include "cli/project_session.h"
#include "project/project_results.h"
#include "project/project_settings.h"

namespace nodra::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRc = R"(include StdLibrary;
circuit Rc;
node Gnd = 0, in, out;
float r = 1k;
{
  V1 = V { #1 = in, #2 = Gnd, DC = 1 }
  R1 = R { #1 = in, #2 = out, R = r }
  C1 = C { #1 = out, #2 = Gnd, C = 100n }
}
)";

class RunCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() / ("nodra_cli_run_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir_);
    if (!fs::exists(fs::path(NODRA_BIN_DIR) / "Partica.so")) GTEST_SKIP() << "the model library is not built";
    project_ = (dir_ / "P.ntl").string();
    std::ofstream(project_, std::ios::binary) << kRc;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  struct TRun {
    int code;
    std::string out, err;
  };
  TRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--lang", "en", "run"});
    TCliEnvironment env{"C", NODRA_BIN_DIR, dir_.string()};
    std::ostringstream out, err;
    int code = RunCli(args, env, out, err);
    SetLanguage(TLanguage::Polish);
    return {code, out.str(), err.str()};
  }

  // A transient window (0 to 0.5 ms, tau 0.1 ms) and a DC sweep of r.
  static project::TProjectSettings TwoWindows() {
    project::TProjectSettings s;
    project::TGraphWindowSettings tran;
    tran.AnType = 2;
    tran.Task.XStop = 5e-4;
    tran.Task.BiasPtStart = false;
    tran.Task.MinSampleCount = 50;
    tran.TaskRelationKey = 4;
    tran.VarNames = {"out:V"};
    tran.VarLabels = {"Vout"};
    project::TGraphWindowSettings dc;
    dc.AnType = 1;
    dc.Task.XStart = 1000;
    dc.Task.XStop = 2000;
    dc.Task.Parameter = "r";
    dc.Task.MinSampleCount = 10;
    dc.TaskRelationKey = 9;
    dc.VarNames = {"out:V"};
    s.ResultWindows = {tran, dc};
    return s;
  }

  // Rows after the header whose first cell reads as a number.
  static std::vector<std::pair<double, double>> Points(const std::string& text) {
    std::vector<std::pair<double, double>> points;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      double x, y;
      if (std::sscanf(line.c_str(), "%lf\t%lf", &x, &y) == 2) points.emplace_back(x, y);
    }
    return points;
  }

  fs::path dir_;
  std::string project_;
};

TEST_F(RunCliTest, EveryGraphWindowGivesItsTable) {
  ASSERT_FALSE(project::SaveProjectSettings(project::SettingsFileOf(project_), TwoWindows()));
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  TRun r = Run({project_, "-o", out.string()});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_TRUE(r.out.empty());
  EXPECT_EQ(r.err, "");  // no progress line when standard error is not a terminal

  std::ifstream tranFile(out / "P-R0.txt"), dcFile(out / "P-R1.txt");
  std::stringstream tran, dc;
  tran << tranFile.rdbuf();
  dc << dcFile.rdbuf();
  EXPECT_NE(tran.str().find("Vout"), std::string::npos);
  auto wave = Points(tran.str());
  ASSERT_GT(wave.size(), 40u);
  EXPECT_GE(wave.back().first, 5e-4);
  EXPECT_LT(wave.back().first, 5.5e-4);
  for (auto [t, v] : wave) EXPECT_NEAR(v, 1 - std::exp(-t / 1e-4), 3e-3) << t;
  // The label of a formula without one is the formula.
  EXPECT_NE(dc.str().find("out:V"), std::string::npos);
  auto sweep = Points(dc.str());
  ASSERT_GT(sweep.size(), 5u);
  EXPECT_NEAR(sweep.front().first, 1000, 1e-3);
  EXPECT_NEAR(sweep.back().first, 2000, 1e-3);
  for (auto [rv, v] : sweep) EXPECT_NEAR(v, 1, 1e-9) << rv;  // a charged capacitor passes no current

  // The same run to standard output: both tables, in window order.
  TRun all = Run({project_, "--quiet"});
  ASSERT_EQ(all.code, kExitOk) << all.err;
  EXPECT_EQ(all.out, tran.str() + dc.str());
}

// Stores the results of the transient window as the desktop would save them,
// with the last value of every point marked, so a table shows whether the
// stored run was kept.
void StoreMarkedTransient(const std::string& project, const std::string& folder) {
  TCliEnvironment env{"C", NODRA_BIN_DIR, folder};
  std::ostringstream out, err;
  TCliUserInterface ui(out, err);
  TCliContext c{{}, env, ui, out, err};
  TProjectSession session;
  ASSERT_EQ(OpenProject(c, project, engine::TConfiguration{}, engine::TRunDepth::OperatingPoint, session), kExitOk);
  engine::TCircuit& circuit = *session.Run.Circuit;
  engine::TSimulationData record;
  record.XStop = 5e-4;
  record.BiasPtStart = false;
  record.MinSampleCount = 50;
  engine::TDataBuffer* b = circuit.FindOrCreateTask(engine::kKindTransient, 0, 5e-4, 3.0L, false, record, 4, true);
  ASSERT_NE(b, nullptr);
  while (circuit.CurrentBuffer) circuit.RunSlice();
  ASSERT_TRUE(b->IsComplete());
  for (int32_t i = 0; i < b->Count(); ++i)
    for (Extended& v : b->Point(i).Values) v = 42;
  circuit.ResultsFileName = project::ResultsFileOf(project);
  ASSERT_TRUE(circuit.SaveResults());
}

TEST_F(RunCliTest, StoredRunsSurviveOnlyAnUnchangedNetlist) {
  project::TProjectSettings settings = TwoWindows();
  settings.ResultWindows.pop_back();
  ASSERT_FALSE(project::SaveProjectSettings(project::SettingsFileOf(project_), settings));
  StoreMarkedTransient(project_, dir_.string());
  TRun kept = Run({project_});
  ASSERT_EQ(kept.code, kExitOk) << kept.err;
  auto stored = Points(kept.out);
  ASSERT_FALSE(stored.empty());
  for (auto [t, v] : stored) EXPECT_EQ(v, 42) << t;

  // Another resistor: the stored run belongs to another circuit and is recomputed.
  std::string text = kRc;
  text.replace(text.find("float r = 1k"), 12, "float r = 2k");
  std::ofstream(project_, std::ios::binary) << text;
  TRun fresh = Run({project_});
  ASSERT_EQ(fresh.code, kExitOk) << fresh.err;
  auto computed = Points(fresh.out);
  ASSERT_FALSE(computed.empty());
  for (auto [t, v] : computed) EXPECT_NEAR(v, 1 - std::exp(-t / 2e-4), 3e-3) << t;
}

// The worker must not start a window's task while the project compiles: held
// afterwards and resumed from wherever it stood, the points came out
// different from one run to the next.
TEST_F(RunCliTest, RepeatedRunsGiveTheSameTable) {
  // The rectifier's transient outlasts the compilation, so a worker started
  // there would be caught halfway.
  for (const char* ext : {".ntl", ".ini"})
    fs::copy_file(fs::path(NODRA_EXAMPLES) / (std::string("bridge_rectifier") + ext), dir_ / (std::string("B") + ext));
  const std::string project = (dir_ / "B.ntl").string();
  TRun first = Run({project});
  ASSERT_EQ(first.code, kExitOk) << first.err;
  ASSERT_GT(Points(first.out).size(), 1000u);
  for (int i = 0; i < 3; ++i) {
    TRun again = Run({project});
    ASSERT_EQ(again.code, kExitOk) << again.err;
    EXPECT_EQ(again.out, first.out) << "run " << i + 2;
  }
}

// --save writes the results file the desktop program opens with: every
// window's task complete, and a later run keeps it instead of recomputing.
TEST_F(RunCliTest, SaveStoresResultsThatTheNextRunKeeps) {
  ASSERT_FALSE(project::SaveProjectSettings(project::SettingsFileOf(project_), TwoWindows()));
  TRun plain = Run({project_, "--quiet"});
  ASSERT_EQ(plain.code, kExitOk) << plain.err;
  EXPECT_FALSE(fs::exists(project::ResultsFileOf(project_)));  // only when asked

  TRun saved = Run({project_, "--save", "--quiet"});
  ASSERT_EQ(saved.code, kExitOk) << saved.err;
  auto results = project::LoadProjectResults(project_, nullptr);
  ASSERT_NE(results, nullptr);
  for (int32_t task : {4, 9}) {
    int runs = 0;
    for (const auto& b : *results->Buffers)
      if (b->TaskId == task) {
        ++runs;
        EXPECT_TRUE(b->IsComplete()) << task;
      }
    EXPECT_EQ(runs, 1) << task;
  }
  // The same points, their values kept in single precision.
  TRun kept = Run({project_, "--quiet"});
  ASSERT_EQ(kept.code, kExitOk) << kept.err;
  auto a = Points(kept.out), b = Points(saved.out);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].first, b[i].first);
    EXPECT_NEAR(a[i].second, b[i].second, 1e-7);
  }

  // A results file that cannot be written is an error, not a silent loss.
  fs::remove(project::ResultsFileOf(project_));
  fs::create_directory(project::ResultsFileOf(project_));
  EXPECT_EQ(Run({project_, "--save", "--quiet"}).code, kExitCannotCreate);
}

TEST_F(RunCliTest, ExitCodes) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string settings;  // P.ini text, empty for none
    int code;
  } cases[] = {
      {"no project", {}, "", kExitUsage},
      {"unknown option", {"P.ntl", "--fast"}, "", kExitUsage},
      {"missing project", {"none.ntl"}, "", kExitNoInput},
      {"no settings file: nothing to run", {"P.ntl"}, "", kExitOk},
      {"a sweep of a parameter the circuit lacks",
       {"P.ntl"},
       "[Global]\r\nResultWindows=R0@\r\n[R0]\r\nAnType=1\r\nXStart=0\r\nXStop=1\r\nParameter=nothere\r\n",
       kExitAnalysisFailed},
      {"an output folder that does not exist", {"P.ntl", "-o", "nofolder/sub"},
       "[Global]\r\nResultWindows=R0@\r\n[R0]\r\nAnType=2\r\nXStop=1e-4\r\nBiasPtStart=0\r\n", kExitCannotCreate},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fs::remove(dir_ / "P.ini");
    if (!k.settings.empty()) std::ofstream(dir_ / "P.ini", std::ios::binary) << k.settings;
    std::vector<std::string> args;
    for (const std::string& a : k.args)
      args.push_back(a.ends_with(".ntl") || a.starts_with("nofolder") ? (dir_ / a).string() : a);
    EXPECT_EQ(Run(args).code, k.code);
  }
}

}  // namespace
}  // namespace nodra::cli
