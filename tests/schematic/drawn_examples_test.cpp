// The drawn example projects stand for the same circuits as their
// hand-written twins: connection analysis binds every element's terminals
// to the same groups of nodes, the supply nodes hold the same voltages, and
// the netlist generated from the drawing solves to the twin's operating
// point and small-signal response.

#include <gtest/gtest.h>

#include <unistd.h>

#include <complex>
#include <filesystem>
#include <map>
#include <string>

#include "drawn_project_support.h"
#include "engine/circuit.h"
#include "engine/configuration.h"
#include "engine/element.h"
#include "engine/run_pipeline.h"
#include "ntl/compiler.h"
#include "ntl/writer.h"

namespace nodra::schematic {
namespace {

namespace fs = std::filesystem;
using testing::TDrawnProject;

const std::string kExamples = std::string(NODRA_TEST_DATA) + "/../../examples/";

struct TTwin {
  const char* name;
  const char* drawn;
  const char* written;
  const char* probe;    // a terminal whose node voltage both must agree on
  double acMagnitude;   // its small-signal magnitude at 1591.55 Hz
};

const TTwin kTwins[] = {
    {"voltage divider", "divider_drawn.ntl", "divider.ntl", "R2.#1", 0},
    {"RC low-pass", "rc_lowpass_drawn.ntl", "rc_lowpass.ntl", "C1.#1", 0.70711},  // 1/sqrt(2)
};

// A project compiled as a run compiles it, with the engine's hooks.
struct TCompiled {
  TRecordingUserInterface ui;
  engine::TEngineCompileHooks hooks{{}, ui};
  engine::TRunPreparation run;

  TCompiled(const std::string& file, const std::string* text = nullptr) {
    testing::RegisterStandardLibraryForTests();
    hooks.ProgramDir = NODRA_BIN_DIR;
    auto root = std::make_unique<ntl::TPropertyList>();
    ntl::SetHooks(*root, &hooks);
    if (!text) {
      run = engine::CompileAndPrepare(file, std::move(root), engine::TConfiguration(), ui,
                                      engine::TRunDepth::OperatingPoint);
      return;
    }
    run.Error = ntl::CompileProject(file, *text, *root, ui);
    if (run.Error.Failed()) return;
    run = engine::PrepareCircuit(std::make_unique<engine::TCircuit>(std::move(root)), engine::TConfiguration(), ui,
                                 engine::TRunDepth::OperatingPoint);
  }
  bool Ready() const { return run.Stage == engine::TRunStage::Ready && run.Circuit; }
  // The small-signal phasor of a terminal's node at one frequency, linearised
  // at the operating point as a frequency task does.
  std::complex<long double> TerminalPhasor(const std::string& terminal, Extended frequency) {
    engine::TCircuit& c = *run.Circuit;
    c.BuildSystem(engine::kKindDC);
    c.OperatingPoint();
    c.EvaluateElements();
    for (engine::TElement* e : c.Elements) e->BiasPointDone();
    c.BuildSystem(engine::kKindFrequency);
    c.Frequency = frequency;
    c.MaxIterations = 100;
    c.Solve();
    if (c.Status != engine::kStatusOk) return {-1e9L, 0};
    ntl::TProperty* t = c.Root().FindResolved(terminal);
    auto* node = t ? dynamic_cast<engine::TNode*>(t->Element()) : nullptr;
    return node ? std::complex<long double>(*node->V, *node->VIm) : std::complex<long double>(-1e9L, 0);
  }
  // The operating-point voltage of the node a terminal is bound to.
  Extended TerminalVolts(const std::string& terminal) {
    ntl::TProperty* t = run.Circuit->Root().FindResolved(terminal);
    auto* node = t ? dynamic_cast<engine::TNode*>(t->Element()) : nullptr;
    return node ? *node->V : -1e9L;
  }
};

// Node kinds and fixed voltages by name.
std::map<std::string, std::string> NodeKinds(ntl::TPropertyList& main) {
  std::map<std::string, std::string> kinds;
  for (ntl::TProperty* p : main.Items()) {
    if (p->Kind == ntl::pkNode) kinds[p->Name()] = "free";
    if (p->Kind == ntl::pkFixedNode) kinds[p->Name()] = "fixed " + std::to_string(static_cast<double>(*p->FloatCell()));
    // A built circuit holds fixed nodes as supply nodes.
    if (auto* node = p->Kind == ntl::pkSupplyNode ? dynamic_cast<engine::TNode*>(p->Element()) : nullptr)
      kinds[p->Name()] = "fixed " + std::to_string(static_cast<double>(*node->V));
  }
  return kinds;
}

class DrawnExamples : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ModelLibraryBuilt()) GTEST_SKIP() << "the model library is not built";
  }
};

TEST_F(DrawnExamples, BindTheSameNodesAsTheirTwins) {
  for (const TTwin& twin : kTwins) {
    SCOPED_TRACE(twin.name);
    TDrawnProject drawn(kExamples + twin.drawn);
    ASSERT_EQ(drawn.error.Code, 0) << drawn.error.Token;
    ASSERT_EQ(drawn.analysis, TAnalysisResult::Done);
    TCompiled written(kExamples + twin.written);
    ASSERT_TRUE(written.Ready()) << written.run.Error.Code << " " << written.run.Error.Token;

    std::map<std::string, std::string> want = TDrawnProject::BindingsOf(written.run.Circuit->Root());
    std::map<std::string, std::string> got = drawn.Bindings();
    std::map<std::string, std::string> writtenKinds = NodeKinds(written.run.Circuit->Root());
    std::map<std::string, std::string> drawnKinds = NodeKinds(*drawn.model);
    ASSERT_FALSE(want.empty());
    // Node names differ; the partition of terminals into nodes must not.
    std::map<std::string, std::string> toDrawn, toWritten;
    for (const auto& [terminal, node] : want) {
      SCOPED_TRACE(terminal);
      ASSERT_TRUE(got.count(terminal)) << "unbound in the drawing";
      const std::string& other = got[terminal];
      auto [a, newA] = toDrawn.emplace(node, other);
      auto [b, newB] = toWritten.emplace(other, node);
      EXPECT_EQ(a->second, other) << node << " split in the drawing";
      EXPECT_EQ(b->second, node) << other << " joins two nodes of the twin";
      EXPECT_EQ(drawnKinds[other], writtenKinds[node]);
    }
    // Anything else the drawing binds belongs to its supply symbols alone.
    for (const auto& entry : got)
      EXPECT_TRUE(want.count(entry.first) || entry.first.starts_with("G1.")) << entry.first << " bound only here";
  }
}

TEST_F(DrawnExamples, GeneratedNetlistSolvesLikeTheTwin) {
  for (const TTwin& twin : kTwins) {
    SCOPED_TRACE(twin.name);
    TDrawnProject drawn(kExamples + twin.drawn);
    ASSERT_EQ(drawn.error.Code, 0) << drawn.error.Token;
    ntl::TStringList lines;
    ASSERT_FALSE(ntl::WriteProjectLines(drawn.model.get(), nullptr, false, nullptr, lines).Failed());
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    fs::path dir = fs::temp_directory_path() / ("nodra_drawn_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    TCompiled generated((dir / "P.ntl").string(), &text);
    TCompiled written(kExamples + twin.written);
    ASSERT_TRUE(generated.Ready()) << generated.run.Error.Code << " " << generated.run.Error.Token << "\n" << text;
    ASSERT_TRUE(written.Ready());
    EXPECT_NEAR(static_cast<double>(generated.TerminalVolts(twin.probe)),
                static_cast<double>(written.TerminalVolts(twin.probe)), 1e-9);
    EXPECT_NEAR(static_cast<double>(generated.TerminalVolts("R1.#1")),
                static_cast<double>(written.TerminalVolts("R1.#1")), 1e-9);
    // The small-signal response at the RC corner (the divider's sources have no AC part).
    std::complex<long double> got = generated.TerminalPhasor(twin.probe, 1591.55L);
    std::complex<long double> want = written.TerminalPhasor(twin.probe, 1591.55L);
    EXPECT_NEAR(static_cast<double>(std::abs(got - want)), 0, 1e-9);
    EXPECT_NEAR(static_cast<double>(std::abs(got)), twin.acMagnitude, 1e-4);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
}

}  // namespace
}  // namespace nodra::schematic
