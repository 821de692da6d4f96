// Tasks, the operating point and sweeps on small circuits with exact answers.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include <unistd.h>

#include "engine/analysis_messages.h"
#include "engine/result_adapters.h"
#include "ntl/messages.h"
#include "tests/engine/analysis_fixture.h"

namespace nodra::engine {
namespace {

using testing::AnalysisFixture;

class AnalysisTest : public AnalysisFixture {
 protected:
  // V1 = 6 V over R1 = 1k (in-out) and R2 = 2k (out-Gnd): out = 4 V.
  void Divider() {
    root_->AddNode("in");
    root_->AddFixedNode("Gnd", 0);
    root_->AddNode("out");
    Add("V", "V1", {{"#1", "in"}, {"#2", "Gnd"}}, {{"DC", 6}});
    Add("R", "R1", {{"#1", "in"}, {"#2", "out"}}, {{"R", 1000}});
    Add("R", "R2", {{"#1", "out"}, {"#2", "Gnd"}}, {{"R", 2000}});
  }
};

TEST_F(AnalysisTest, OperatingPointTaskStoresTheExactDivider) {
  Divider();
  auto c = Compile();
  ASSERT_EQ(c->Buffers->size(), 1u);
  TDataBuffer& op = *c->Buffers->front();
  EXPECT_EQ(op.Kind, kKindDC);
  ASSERT_EQ(op.Count(), 1);
  EXPECT_TRUE(op.IsComplete());
  const TDataPoint& p = op.Point(0);
  EXPECT_EQ(Value(*c, p, "out:V"), 4);
  EXPECT_EQ(Value(*c, p, "in:V"), 6);
  // 2 mA from in through R1 to out: the current enters R1 at its pin #1.
  EXPECT_NEAR(static_cast<double>(Value(*c, p, "R1.#1:I")), 2e-3, 1e-18);
  EXPECT_NEAR(static_cast<double>(Value(*c, p, "R1.#2:I")), -2e-3, 1e-18);
  EXPECT_EQ(Value(*c, p, "R1.#2:V"), 4);
  EXPECT_EQ(MessageCount(), 0);

  // Result formulas read the same values through the adapters.
  TFormulaColumn column = EvaluateFormula("out:V*1000/R1.#1:I", op, c->DCWatches);
  ASSERT_EQ(column.ErrorCode, 0);
  ASSERT_EQ(column.Values.size(), 1u);
  EXPECT_NEAR(static_cast<double>(column.Values[0]), 2e6, 1e-6);
  EXPECT_NE(EvaluateFormula("nowhere:V", op, c->DCWatches).ErrorCode, 0);
}

TEST_F(AnalysisTest, WatchListsNameNodesPinsAndParameters) {
  Divider();
  auto c = Compile();
  std::set<std::string> dc;
  for (const TWatch& w : c->DCWatches) dc.insert(w.Name);
  for (const char* name : {"in:V", "out:V", "Gnd:V", "V1.#1:I", "V1.#1:V", "R1.#1:I", "R2.#2:V"})
    EXPECT_TRUE(dc.count(name)) << name;
  std::set<std::string> parameters;
  for (const TParameterWatch& p : c->Parameters) parameters.insert(p.Name);
  for (const char* name : {"V1.DC", "R1.R", "R2.R"}) EXPECT_TRUE(parameters.count(name)) << name;
  ASSERT_NE(c->FindParameter("r1.r"), nullptr);
  EXPECT_EQ(*c->FindParameter("R1.R")->Cell, 1000);

  // A supply node reads its voltage as a constant, and 0 in the complex system.
  auto gnd = [](const TWatchList& list) -> const TWatch* {
    for (const TWatch& w : list)
      if (w.Name == "Gnd:V") return &w;
    return nullptr;
  };
  ASSERT_NE(gnd(c->DCWatches), nullptr);
  ASSERT_EQ(gnd(c->DCWatches)->Terms.size(), 1u);
  EXPECT_EQ(gnd(c->DCWatches)->Terms[0]->Type(), TConstantWatch::kType);
  EXPECT_EQ(c->DCUnknownCount, 5);
  EXPECT_EQ(c->ACUnknownCount, 10);
  // Every DC unknown has its two complex positions.
  ASSERT_EQ(c->FourierMapRe.size(), 5u);
  for (int32_t k : c->FourierMapRe) EXPECT_GE(k, 0);
}

TEST_F(AnalysisTest, DcSweepFirstPointsThenTheNormalStepAndTheParameterComesBack) {
  Divider();
  auto c = Compile();
  TSimulationData record;
  record.MinSampleCount = 100;
  record.Parameter = "v1.dc";
  TDataBuffer* b = c->FindOrCreateTask(kKindDC, 0, 1, 3.0L, false, record, -1, false);
  ASSERT_NE(b, nullptr);
  RunAll(*c);
  ASSERT_EQ(b->Count(), 103);
  EXPECT_FALSE(b->Stopped);
  // hmin = 1 / 1e10 / 2.
  const Extended expected[] = {5e-11L, 1e-10L, 1.5e-10L, 1.5e-10L + 0.01L, 1.5e-10L + 0.02L};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(static_cast<double>(b->Point(i).X), static_cast<double>(expected[i]), 1e-18) << i;
  for (int i = 0; i < b->Count(); ++i) {
    const TDataPoint& p = b->Point(i);
    EXPECT_NEAR(static_cast<double>(Value(*c, p, "out:V")), static_cast<double>(p.X * 2 / 3), 1e-15) << i;
  }
  EXPECT_GE(b->LastX(), 1);
  // The swept cell holds the last value until the next task starts.
  EXPECT_NEAR(static_cast<double>(*c->FindParameter("V1.DC")->Cell), static_cast<double>(b->LastX()), 1e-15);
  c->FindOrCreateTask(kKindDC, 0, 0, 1.0L, false, TSimulationData{}, -1, false);
  EXPECT_EQ(*c->FindParameter("V1.DC")->Cell, 6);
}

TEST_F(AnalysisTest, SourceSteppingRampsAllSourcesTogether) {
  // A source whose equation cannot be solved at some factors (its derivative
  // vanishes there), recording every factor it is given.
  class TSteppedSource : public TElement {
   public:
    std::vector<Extended> factors;
    std::set<Extended> failing;
    Extended x = 0;
    Extended f = 1;
    void Attach(TCircuit* circuit) override {
      TElement::Attach(circuit);
      Unknowns = {&x};
      EquationCount = 1;
    }
    Extended Residual(std::int32_t) override { return x - f; }
    Extended Derivative(std::int32_t, Extended* p) override {
      if (p != &x) return kStructuralZero;
      return failing.count(f) ? 0 : 1;
    }
    void SetSourceFactor(Extended factor) override {
      f = factor;
      factors.push_back(factor);
    }
  };
  struct Case {
    const char* name;
    std::set<Extended> failing;
    std::vector<Extended> factors;
  } cases[] = {
      {"every solve succeeds", {}, {0, 0.25L, 0.75L, 1, 1}},
      {"failure at 0.75 retries an eighth of the step further", {0.75L}, {0, 0.25L, 0.75L, 0.3125L, 0.4375L}},
  };
  for (const Case& k : cases) {
    auto root = std::make_unique<ntl::TPropertyList>();
    auto source = std::make_unique<TSteppedSource>();
    TSteppedSource* s = source.get();
    s->failing = k.failing;
    root->Add(ntl::TProperty::NewElement("S", std::move(source)));
    TCircuit c(std::move(root));
    c.BuildDatabase();
    c.BuildSystem(kKindDC);
    ASSERT_EQ(c.Status, kStatusOk) << k.name;
    c.MaxIterations = 10;
    c.SourceStepping();
    EXPECT_EQ(c.Status, kStatusOk) << k.name;
    EXPECT_EQ(s->x, 1) << k.name;
    ASSERT_GE(s->factors.size(), k.factors.size()) << k.name;
    for (size_t i = 0; i < k.factors.size(); ++i) EXPECT_EQ(s->factors[i], k.factors[i]) << k.name << " #" << i;
    EXPECT_EQ(s->factors.back(), 1) << k.name;
  }
}

TEST_F(AnalysisTest, FindOrCreateTaskReusesIdenticalTasksAndRepeatsPerValue) {
  Divider();
  auto c = Compile();
  TDataBuffer* op = c->Buffers->front().get();

  TSimulationData record;
  record.MinSampleCount = 10;
  record.Parameter = "V1.DC";
  ASSERT_FALSE(SetRepeatValues(record, "R2.R", {1000, 2000, 5000}).has_value());
  TDataBuffer* last = c->FindOrCreateTask(kKindDC, 0, 1, 3.0L, false, record, -1, false);
  ASSERT_EQ(c->Buffers->size(), 4u);
  EXPECT_EQ(c->Buffers->front().get(), op);  // the operating point stays first
  const int32_t id = last->TaskId;
  EXPECT_NE(id, op->TaskId);
  EXPECT_NE(id, 0);
  EXPECT_NE(id, -1);
  const Extended values[] = {1000, 2000, 5000};
  for (int i = 0; i < 3; ++i) {
    const TDataBuffer& b = *(*c->Buffers)[static_cast<size_t>(i + 1)];
    EXPECT_EQ(b.TaskId, id);
    EXPECT_EQ(b.Data.SecParameterIndex, i);
    EXPECT_EQ(b.Data.SecParameterValue[0], values[i]);
    EXPECT_EQ(b.Ordinal, i + 1);
  }
  EXPECT_EQ(last, (*c->Buffers)[3].get());
  RunAll(*c);
  // Each run saw its own repeat value: out = DC * R2 / (1000 + R2) at DC = 1.
  for (int i = 0; i < 3; ++i) {
    const TDataBuffer& b = *(*c->Buffers)[static_cast<size_t>(i + 1)];
    ASSERT_TRUE(b.Count() > 0);
    const TDataPoint& p = b.Point(b.Count() - 1);
    EXPECT_NEAR(static_cast<double>(Value(*c, p, "out:V")), static_cast<double>(p.X * values[i] / (1000 + values[i])),
                1e-12)
        << i;
  }
  // Runs go from the last buffer to the first, so the first run's values stay
  // in the cells until another task starts.
  EXPECT_EQ(*c->FindParameter("R2.R")->Cell, 1000);
  EXPECT_EQ(c->FindOrCreateTask(kKindDC, 0, 0, 1.0L, false, TSimulationData{}, -1, false), op);
  EXPECT_EQ(*c->FindParameter("R2.R")->Cell, 2000);
  EXPECT_EQ(*c->FindParameter("V1.DC")->Cell, 6);

  // The same settings reuse the first run; any compared field makes a new task.
  TDataBuffer* again = c->FindOrCreateTask(kKindDC, 0, 1, 3.0L, false, record, id, true);
  EXPECT_EQ(again, (*c->Buffers)[1].get());
  EXPECT_EQ(c->Buffers->size(), 4u);
  record.MinSampleCount = 20;
  TDataBuffer* other = c->FindOrCreateTask(kKindDC, 0, 1, 3.0L, false, record, -1, false);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(c->Buffers->size(), 7u);
  EXPECT_GT(other->TaskId, id);

  // Orphans: only the operating point and the shown task survive.
  c->DropOrphanBuffers({id});
  ASSERT_EQ(c->Buffers->size(), 4u);
  EXPECT_EQ(c->Buffers->front().get(), op);
  EXPECT_EQ(c->CurrentBuffer, nullptr);
  c->DropOrphanBuffers({});
  EXPECT_EQ(c->Buffers->size(), 1u);
}

TEST_F(AnalysisTest, TaskRefusalsAndDrops) {
  Divider();
  auto c = Compile();
  // More repeat values than a record holds.
  TSimulationData record;
  record.Parameter = "V1.DC";
  record.SecParameter = "R2.R";
  record.SecParameterCount = kMaxRepeatValues + 1;
  EXPECT_EQ(c->FindOrCreateTask(kKindDC, 0, 1, 3.0L, false, record, -1, false), nullptr);
  EXPECT_EQ(c->Buffers->size(), 1u);
  EXPECT_EQ(MessageCount(), 1);

  // A sweep of a parameter the circuit does not have is dropped.
  record = {};
  record.Parameter = "R9.R";
  EXPECT_EQ(c->FindOrCreateTask(kKindDC, 0, 1, 3.0L, false, record, -1, false), nullptr);
  EXPECT_EQ(c->Status, kStatusNoSweepParameter);
  EXPECT_EQ(c->Buffers->size(), 1u);
  std::string text = Msg(kMsgNoSuchParameter);
  text.replace(text.find("%s"), 2, "R9.R");
  EXPECT_EQ(CountMessages(text), 1);
}

TEST_F(AnalysisTest, UnsolvableCircuitsReportAndStop) {
  // Two sources forcing different voltages onto one node: no solution.
  root_->AddNode("a");
  root_->AddFixedNode("Gnd", 0);
  Add("V", "V1", {{"#1", "a"}, {"#2", "Gnd"}}, {{"DC", 5}});
  Add("V", "V2", {{"#1", "a"}, {"#2", "Gnd"}}, {{"DC", 3}});
  TConfiguration config;
  config.TRL = 3;
  auto c = Compile(config);
  // The operating point task still stores its one point.
  EXPECT_EQ(CountMessages(Msg(kMsgNoOperatingPoint)), 1);
  ASSERT_EQ(c->Buffers->size(), 1u);
  EXPECT_EQ(c->Buffers->front()->Count(), 1);
  EXPECT_TRUE(c->AllTasksDone());

  TSimulationData record;
  record.MinSampleCount = 10;
  TDataBuffer* b = c->FindOrCreateTask(kKindTransient, 0, 1e-3L, 3.0L, false, record, -1, false);
  ASSERT_NE(b, nullptr);
  RunAll(*c);
  EXPECT_TRUE(b->Stopped);
  EXPECT_EQ(b->Count(), 1);  // the initial state only
  EXPECT_NEAR(static_cast<double>(b->StopX), 5e-14, 1e-28);  // the failed first step
  EXPECT_FALSE(b->IsComplete());
  EXPECT_EQ(CountMessages(Msg(kMsgSingularSystem)), 1);
  EXPECT_TRUE(c->AllTasksDone());
}

TEST_F(AnalysisTest, StepBelowTheResolutionOfTheSweptValueStopsTheTask) {
  Divider();
  TConfiguration config;
  config.MAXSC = 1e30L;  // hmin = 5e-25, lost against a value of 1e6
  auto c = Compile(config);
  TSimulationData record;
  record.MinSampleCount = 10;
  record.Parameter = "V1.DC";
  TDataBuffer* b = c->FindOrCreateTask(kKindDC, 1e6L, 2e6L, 3.0L, false, record, -1, false);
  ASSERT_NE(b, nullptr);
  RunAll(*c, 100);
  EXPECT_TRUE(b->Stopped);
  EXPECT_EQ(CountMessages(Msg(kMsgNoConvergence)), 1);
}

TEST_F(AnalysisTest, ResultsFileRoundTripThroughTheCircuit) {
  Divider();
  auto c = Compile();
  TSimulationData record;
  record.MinSampleCount = 10;
  record.Parameter = "V1.DC";
  c->FindOrCreateTask(kKindDC, 0, 1, 3.0L, false, record, -1, false);
  RunAll(*c);
  c->Fingerprints = {"1234567890123"};
  auto dir = std::filesystem::temp_directory_path() / ("nodra_analysis_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  c->ResultsFileName = (dir / "p.sdt").string();
  ASSERT_TRUE(c->SaveResults());

  auto loaded = std::make_unique<TCircuit>(std::make_unique<ntl::TPropertyList>());
  ASSERT_TRUE(loaded->LoadResults(c->ResultsFileName));
  ASSERT_EQ(loaded->Buffers->size(), c->Buffers->size());
  for (size_t i = 0; i < c->Buffers->size(); ++i) {
    const TDataBuffer& a = *(*c->Buffers)[i];
    const TDataBuffer& b = *(*loaded->Buffers)[i];
    EXPECT_EQ(a.TaskId, b.TaskId);
    EXPECT_EQ(a.Kind, b.Kind);
    ASSERT_EQ(a.Count(), b.Count());
    for (int32_t k = 0; k < a.Count(); ++k) {
      EXPECT_EQ(a.Point(k).X, b.Point(k).X);  // X keeps extended precision
      for (int32_t v = 0; v < a.Point(k).N(); ++v)
        EXPECT_EQ(static_cast<float>(a.Point(k).Values[v]), b.Point(k).Values[v]);
    }
  }
  ASSERT_EQ(loaded->DCWatches.size(), c->DCWatches.size());
  for (size_t i = 0; i < c->DCWatches.size(); ++i) EXPECT_EQ(loaded->DCWatches[i].Name, c->DCWatches[i].Name);
  EXPECT_EQ(loaded->ACWatches.size(), c->ACWatches.size());
  EXPECT_EQ(loaded->Fingerprints, c->Fingerprints);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace nodra::engine
