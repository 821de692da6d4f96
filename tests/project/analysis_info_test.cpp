// The analysis information figures of small compiled projects.

#include "project/analysis_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "engine/circuit.h"
#include "ntl/user_interface.h"
#include "project/project_run.h"

namespace nodra::project {
namespace {

namespace fs = std::filesystem;

// Three elements (V1, R1, C1) on three declared nodes, Gnd among them; the cases below expect
// ElementCount 3 and NodeCount 3 for this text.
constexpr const char* kRc = R"(include StdLibrary;
circuit Rc;
node Gnd = 0, in, out;
{
  V1 = V { #1 = in, #2 = Gnd, DC = 1 }
  R1 = R { #1 = in, #2 = out, R = 1k }
  C1 = C { #1 = out, #2 = Gnd, C = 100n }
}
)";

// kRc with one more resistor on a net of its own.
constexpr const char* kRcr = R"(include StdLibrary;
circuit Rcr;
node Gnd = 0, in, out, tail;
{
  V1 = V { #1 = in, #2 = Gnd, DC = 1 }
  R1 = R { #1 = in, #2 = out, R = 1k }
  C1 = C { #1 = out, #2 = Gnd, C = 100n }
  R2 = R { #1 = out, #2 = tail, R = 1k }
  R3 = R { #1 = tail, #2 = Gnd, R = 1k }
}
)";

// Each test gets a fresh directory under the system temp path, named by process id and a static
// counter so that two processes or two fixtures in one process do not share it; TearDown removes
// it and ignores any error.
class AnalysisInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() /
           ("nodra_analysis_info_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir_);
    // The test writes no project file: Compiled hands the text over in the request, and project_
    // only supplies the path whose file name, Filtr.ntl, ProjectName must report.
    if (!fs::exists(fs::path(NODRA_BIN_DIR) / "Partica.so")) GTEST_SKIP() << "the model library is not built";
    project_ = (dir_ / "Filtr.ntl").string();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::unique_ptr<TProjectRun> Compiled(const char* text) {
    auto run = std::make_unique<TProjectRun>();
    run->ProjectFile = project_;
    run->LoadModelLibraries(ui_, NODRA_BIN_DIR, dir_.string());
    TRecompileRequest request;
    request.ProjectFile = project_;
    request.ProjectText = text;
    // EXPECT rather than ASSERT, so a failed compilation still returns the run; callers then stop
    // on a null Circuit.
    EXPECT_TRUE(RecompileCircuit(*run, request, ui_));
    return run;
  }

  fs::path dir_;
  std::string project_;
  TRecordingUserInterface ui_;
};

TEST_F(AnalysisInfoTest, FiguresOfCompiledCircuits) {
  engine::TSimulationData tran;
  tran.XStop = 5e-4;
  tran.BiasPtStart = false;
  tran.MinSampleCount = 20;
  struct Case {
    const char* name;
    const char* text;
    bool transient;  // a transient run after the compilation
    // The operating point alone is expected to give one block, and the case with a transient run
    // after it expects two.
    int64_t elements, nodes, blocks;
  } cases[] = {
      {"operating point only", kRc, false, 3, 3, 1},
      {"with a transient run", kRc, true, 3, 3, 2},
      {"larger circuit", kRcr, false, 5, 4, 1},
  };
  // Filled by the first case and compared in the third, so the order of the cases matters.
  int64_t rcDatabase = 0, rcMatrix = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = Compiled(c.text);
    ASSERT_NE(run->Circuit, nullptr);
    // SampleCount is traced as 1 for the operating point plus every sample of the transient
    // buffer, e.g. 1 + 21 when the buffer holds 21.
    int64_t samples = 1;  // the operating point
    if (c.transient) {
      TAnalysisRequest request;
      request.Command = TAnalysisCommand::Transient;
      request.Record = tran;
      request.SeparateWindow = true;
      TAnalysisResult r = RunAnalysis(*run, request, ui_);
      // Lets the run's pending work finish before the result and its buffer are checked.
      run->RunPending();
      ASSERT_TRUE(r.Started);
      ASSERT_GT(r.Buffer->Count(), 1);
      samples += r.Buffer->Count();
    }
    const engine::TCircuit& circuit = *run->Circuit;
    ASSERT_TRUE(HasAnalysisInfo(&circuit));
    const TAnalysisInfo info = TAnalysisInfo::Of(circuit, project_);
    EXPECT_EQ(info.ProjectName, "Filtr.ntl");
    EXPECT_EQ(info.ElementCount, c.elements);
    EXPECT_EQ(info.NodeCount, c.nodes);
    EXPECT_EQ(info.BlockCount, c.blocks);
    EXPECT_EQ(info.SampleCount, samples);
    // One equation per unknown; at least one per node that is not fixed.
    EXPECT_EQ(info.EquationCount, static_cast<int64_t>(circuit.N()));
    // For kRc with three nodes this needs at least 2 equations.
    EXPECT_GE(info.EquationCount, c.nodes - 1);
    EXPECT_GT(info.MatrixBytes, 0);
    EXPECT_GT(info.DatabaseBytes, static_cast<int64_t>(sizeof(engine::TCircuit)));
    // Pointer comparison: each case stores kRc or kRcr itself, so equality picks out the case by
    // its text.
    if (c.text == kRc && !c.transient) {
      rcDatabase = info.DatabaseBytes;
      rcMatrix = info.MatrixBytes;
    }
    if (c.text == kRcr) {
      // More elements and nodes take more room in both.
      EXPECT_GT(info.DatabaseBytes, rcDatabase);
      EXPECT_GT(info.MatrixBytes, rcMatrix);
    }
  }
}

TEST_F(AnalysisInfoTest, NothingToShowWithoutACompiledCircuitWithResults) {
  EXPECT_FALSE(HasAnalysisInfo(nullptr));
  auto run = Compiled(kRc);
  ASSERT_NE(run->Circuit, nullptr);
  engine::TCircuit& circuit = *run->Circuit;
  ASSERT_TRUE(HasAnalysisInfo(&circuit));
  // Results loaded from a file come without elements: not a compiled circuit.
  std::vector<engine::TElement*> elements;
  // Swapped out and back, so the circuit is whole again before the next check; with no elements
  // HasAnalysisInfo is false even though the buffers are still there.
  elements.swap(circuit.Elements);
  EXPECT_FALSE(HasAnalysisInfo(&circuit));
  elements.swap(circuit.Elements);
  engine::TDataBufferList buffers;
  // Now the elements are back but the buffer list is empty: again no info, and Of reports zero
  // blocks and zero samples; the buffers are swapped back at the end so the run is left as it was.
  buffers.swap(*circuit.Buffers);
  EXPECT_FALSE(HasAnalysisInfo(&circuit));
  const TAnalysisInfo empty = TAnalysisInfo::Of(circuit, "");
  EXPECT_EQ(empty.BlockCount, 0);
  EXPECT_EQ(empty.SampleCount, 0);
  buffers.swap(*circuit.Buffers);
}

}  // namespace
}  // namespace nodra::project
