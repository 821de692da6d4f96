// From NTL text to a prepared circuit: where the pipeline stops and what it
// says, and a parameter sweep through a formula of the netlist.

#include "engine/run_pipeline.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/analysis_messages.h"
#include "engine/element.h"
#include "engine/engine_hooks.h"
#include "engine/result_adapters.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"

namespace nodra::engine {
namespace {

namespace fs = std::filesystem;

// Each test writes its netlist to P.ntl in a per-process temporary directory and runs the
// compile-and-prepare pipeline against a recording user interface, so assertions can inspect both
// the returned preparation and the messages it showed.
class RunPipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the directory name keeps parallel test processes from writing the same
    // P.ntl; TearDown removes the whole directory again.
    dir_ = fs::temp_directory_path() / ("nodra_run_pipeline_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    auto& known = ntl::KnownLibraries();
    // The library list is shared by all tests, so StdLibrary is registered only when no file is
    // yet known under that name; every netlist here includes it.
    if (!known.FileOfName("StdLibrary")) known.Add(std::string(NODRA_BIN_DIR) + "/StdLibrary.ntl", "StdLibrary");
    hooks_.ProgramDir = NODRA_BIN_DIR;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Every call overwrites the same P.ntl, so a later Run replaces the netlist of an earlier one;
  // depth chooses how far preparation goes, the operating point by default.
  TRunPreparation Run(const std::string& text, TRunDepth depth = TRunDepth::OperatingPoint) {
    const std::string file = (dir_ / "P.ntl").string();
    std::ofstream(file, std::ios::binary) << text;
    auto root = std::make_unique<ntl::TPropertyList>();
    ntl::SetHooks(*root, &hooks_);
    return CompileAndPrepare(file, std::move(root), TConfiguration{}, ui_, depth);
  }

  // Only Message entries with exactly this text count, so status updates or questions with the
  // same words do not satisfy a check.
  bool Shown(const std::string& text) const {
    for (const auto& e : ui_.entries)
      if (e.type == TRecordingUserInterface::Entry::Message && e.text == text) return true;
    return false;
  }

  fs::path dir_;
  TRecordingUserInterface ui_;
  // Members are built in declaration order, so ui_ already exists when hooks_ is given a reference
  // to it.
  TEngineCompileHooks hooks_{{}, ui_};
};

constexpr const char* kDivider = R"(include StdLibrary;
circuit Divider;
node Gnd = 0, in, out;
float k = 2;
{
  V1 = V { #1 = in, #2 = Gnd, DC = 6 }
  R1 = R { #1 = in, #2 = out, R = 1k }
  R2 = R { #1 = out, #2 = Gnd, R = k*1k }
}
)";

// A chain of resistors with more unknowns (nodes plus branch currents) than one system may have.
std::string OversizedChain() {
  // Worked example for n = 2: nodes Gnd, n1, n2, with R1 from n1 to n2 and R2 from n2 to Gnd, so
  // V1 drives one series chain ending at ground.
  const int n = 8200;
  std::string text = "include StdLibrary;\ncircuit Big;\nnode Gnd = 0";
  for (int i = 1; i <= n; ++i) text += ", n" + std::to_string(i);
  text += ";\n{\n V1 = V { #1 = n1, #2 = Gnd }\n";
  for (int i = 1; i <= n; ++i)
    text += " R" + std::to_string(i) + " = R { #1 = n" + std::to_string(i) + ", #2 = " +
            (i < n ? "n" + std::to_string(i + 1) : std::string("Gnd")) + " }\n";
  return text + "}\n";
}

TEST_F(RunPipelineTest, WhereThePipelineStops) {
  const std::string oversized = OversizedChain();
  struct Case {
    const char* name;
    const char* text;
    TRunStage stage;
    int message;  // shown message, 0 for none
  } cases[] = {
      {"a working circuit", kDivider, TRunStage::Ready, 0},
      {"a reader error", "include StdLibrary;\ncircuit X;\nnode a\n{ }\n", TRunStage::CompileError, 0},
      {"no elements", "include StdLibrary;\nmodel Main = { node a; float x = 1; };\n", TRunStage::NoElements, 14},
      {"two sources on one net", R"(include StdLibrary;
circuit Loop;
node Gnd = 0, a;
{
  V1 = V { #1 = a, #2 = Gnd, DC = 1 }
  V2 = V { #1 = a, #2 = Gnd, DC = 2 }
}
)",
       TRunStage::TestSolveFailed, kMsgCircuitUnsolvable},
      {"more than 16384 unknowns", oversized.c_str(), TRunStage::TestSolveFailed, kMsgTooManyUnknowns},
  };
  // Entries are cleared per case so that Shown sees only the messages of the case being checked.
  for (const Case& c : cases) {
    ui_.entries.clear();
    TRunPreparation run = Run(c.text);
    EXPECT_EQ(run.Stage, c.stage) << c.name << " status " << int(run.Status) << " error " << run.Error.Code;
    // A circuit is handed back exactly when the stage is Ready; a compile error must still return
    // its property tree in Root.
    EXPECT_EQ(run.Circuit != nullptr, c.stage == TRunStage::Ready) << c.name;
    if (c.stage == TRunStage::CompileError) {
      EXPECT_TRUE(run.Error.Failed()) << c.name;
      EXPECT_NE(run.Root, nullptr) << c.name;
    }
    // Code 14 is compared against ErrorMessage with an empty argument, while the other non-zero
    // codes are compared against their Msg text.
    if (c.message == 14) {
      EXPECT_TRUE(Shown(ErrorMessage(14, ""))) << c.name;
    } else if (c.message) {
      EXPECT_TRUE(Shown(Msg(c.message))) << c.name;
    }
  }
}

TEST_F(RunPipelineTest, ReadyCircuitHasItsOperatingPointAndFingerprint) {
  TRunPreparation run = Run(kDivider);
  ASSERT_EQ(run.Stage, TRunStage::Ready);
  TCircuit& c = *run.Circuit;
  EXPECT_FALSE(run.OperatingPointFailed);
  ASSERT_EQ(c.Buffers->size(), 1u);
  // With k = 2 the divider gives out = 6 * 2k / (1k + 2k) = 4 V, read from the only buffer, the
  // operating point.
  TFormulaColumn out = EvaluateFormula("out:V", *c.Buffers->front(), c.DCWatches);
  ASSERT_EQ(out.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(out.Values.at(0)), 4.0, 1e-15);
  ASSERT_EQ(c.Fingerprints.size(), 1u);
  EXPECT_FALSE(c.Fingerprints[0].empty());
  // The results file sits beside the netlist, with .sdt in place of .ntl.
  EXPECT_EQ(c.ResultsFileName, (dir_ / "P.sdt").string());

  // The check stops after the test solve.
  TRunPreparation check = Run(kDivider, TRunDepth::TestSolve);
  ASSERT_EQ(check.Stage, TRunStage::Ready);
  EXPECT_TRUE(check.Circuit->Buffers->empty());
}

TEST_F(RunPipelineTest, SweptParameterReachesTheFormulaThatUsesIt) {
  TRunPreparation run = Run(kDivider);
  ASSERT_EQ(run.Stage, TRunStage::Ready);
  TCircuit& c = *run.Circuit;
  TSimulationData record;
  record.MinSampleCount = 4;
  record.Parameter = "K";
  // The record names the parameter K while the netlist declares k; the expected values below only
  // hold if the sweep from 1 to 3 still reaches the formula R2 = k*1k.
  TDataBuffer* b = c.FindOrCreateTask(kKindDC, 1, 3, 3.0L, false, record, -1, false);
  ASSERT_NE(b, nullptr);
  while (c.CurrentBuffer) c.RunSlice();
  ASSERT_EQ(b->Count(), 7);
  TFormulaColumn out = EvaluateFormula("out:V", *b, c.DCWatches);
  for (int32_t i = 0; i < b->Count(); ++i) {
    const Extended k = b->Point(i).X;
    // Out follows 6k/(1+k): 3 V at k = 1 and 4.5 V at k = 3.
    EXPECT_NEAR(static_cast<double>(out.Values[i]), static_cast<double>(6 * k / (1 + k)), 1e-12) << i;
  }
  // Back to 2 as soon as the next task starts.
  c.FindOrCreateTask(kKindDC, 0, 0, 1.0L, false, TSimulationData{}, -1, false);
  // Starting any other task puts k back to its netlist value of 2.
  EXPECT_EQ(*c.FindParameter("k")->Cell, 2);
}

}  // namespace
}  // namespace nodra::engine
