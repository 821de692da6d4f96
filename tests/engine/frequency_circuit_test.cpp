// Small-signal responses against their transfer functions, the frequencies a
// sweep visits, the bias point the response is linearised at, and what a
// point that cannot be solved does to the task.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "engine/analysis_messages.h"
#include "ntl/messages.h"
#include "tests/engine/analysis_fixture.h"

namespace nodra::engine {
namespace {

using testing::AnalysisFixture;
using Complex = std::complex<long double>;

constexpr Extended kTwoPi = 2 * std::numbers::pi_v<long double>;

// One unknown held at 1. Counts the bias points it is told about, and in the
// complex kinds loses its derivative from a given frequency on, like a model
// without a frequency model.
class TProbe : public TElement {
 public:
  Extended x = 0;
  Extended failFrom = std::numeric_limits<Extended>::infinity();
  int biasPoints = 0;
  void Attach(TCircuit* circuit) override {
    TElement::Attach(circuit);
    Unknowns = {&x};
    EquationCount = 1;
  }
  Extended Residual(std::int32_t) override { return x - 1; }
  Extended Derivative(std::int32_t, Extended* p) override {
    if (p != &x) return kStructuralZero;
    const bool complex = Circuit->Kind == kKindFrequency || Circuit->Kind == kKindAcParametric;
    return complex && Circuit->Frequency >= failFrom ? 0 : 1;
  }
  std::int32_t BiasPointDone() override {
    ++biasPoints;
    return 0;
  }
};

class FrequencyTest : public AnalysisFixture {
 protected:
  // in -R- out -C- Gnd, driven by a 1 V phasor.
  void RcLowPass(Extended r, Extended cap) {
    root_->AddNode("in");
    root_->AddFixedNode("Gnd", 0);
    root_->AddNode("out");
    Add("Vsin", "V1", {{"#1", "in"}, {"#2", "Gnd"}}, {{"AC", 1}});
    Add("R", "R1", {{"#1", "in"}, {"#2", "out"}}, {{"R", r}});
    Add("C", "C1", {{"#1", "out"}, {"#2", "Gnd"}}, {{"C", cap}});
  }

  TProbe* AddProbe() {
    auto probe = std::make_unique<TProbe>();
    TProbe* raw = probe.get();
    root_->Add(ntl::TProperty::NewElement("P", std::move(probe)));
    return raw;
  }

  TDataBuffer* Frequency(TCircuit& c, Extended start, Extended stop, float samples, bool logarithmic) {
    TSimulationData record;
    record.MinSampleCount = samples;
    record.LogXAxis = logarithmic;
    return c.FindOrCreateTask(kKindFrequency, start, stop, 3.0L, false, record, -1, false);
  }

  TDataBuffer* AcParametric(TCircuit& c, const char* parameter, Extended frequency, Extended start, Extended stop,
                            float samples) {
    TSimulationData record;
    record.MinSampleCount = samples;
    record.Parameter = parameter;
    record.Frequency = frequency;
    return c.FindOrCreateTask(kKindAcParametric, start, stop, 3.0L, false, record, -1, false);
  }

  static Complex Phasor(const TCircuit& c, const TDataPoint& p, const char* watch) {
    for (const TWatch& w : c.ACWatches)
      if (w.Name == watch) {
        auto v = w.ValueAt(p);
        EXPECT_TRUE(v.has_value()) << watch;
        return v ? Complex(v->Re, v->Im) : Complex();
      }
    ADD_FAILURE() << "no watch " << watch;
    return {};
  }
};

TEST_F(FrequencyTest, RcLowPassFollowsItsTransferFunction) {
  const Extended r = 1000;
  const Extended cap = 1e-7L;  // corner at about 1.59 kHz
  RcLowPass(r, cap);
  auto c = Compile();
  TDataBuffer* b = Frequency(*c, 10, 1e6L, 50, true);
  ASSERT_NE(b, nullptr);
  RunAll(*c);
  ASSERT_FALSE(b->Stopped);
  EXPECT_GE(b->LastX(), 1e6L);
  EXPECT_EQ(b->Point(0).N(), c->ACUnknownCount);
  int nearCorner = 0;
  for (int32_t i = 0; i < b->Count(); ++i) {
    const TDataPoint& p = b->Point(i);
    const Complex h = Complex(1) / Complex(1, kTwoPi * p.X * r * cap);
    const Complex out = Phasor(*c, p, "out:V");
    EXPECT_NEAR(static_cast<double>(std::abs(out)), static_cast<double>(std::abs(h)), 1e-12) << p.X;
    EXPECT_NEAR(static_cast<double>(std::arg(out)), static_cast<double>(std::arg(h)), 1e-12) << p.X;
    EXPECT_NEAR(static_cast<double>(std::abs(Phasor(*c, p, "in:V") - Complex(1))), 0, 1e-15) << p.X;
    // The capacitor's current is the resistor's: (in - out) / R.
    EXPECT_NEAR(static_cast<double>(std::abs(Phasor(*c, p, "C1.#1:I") - (Complex(1) - out) / r)), 0, 1e-14)
        << p.X;
    if (std::abs(std::abs(h) - std::sqrt(0.5L)) < 0.05L) ++nearCorner;
  }
  EXPECT_GT(nearCorner, 0);
}

TEST_F(FrequencyTest, TheResponseIsLinearisedAtTheBiasPoint) {
  // 5 V through 1 kOhm into a diode: the small-signal divider is R against
  // the diode's resistance at about 4.4 mA.
  root_->AddNode("in");
  root_->AddFixedNode("Gnd", 0);
  root_->AddNode("a");
  Add("Vsin", "V1", {{"#1", "in"}, {"#2", "Gnd"}}, {{"DC", 5}, {"AC", 1}});
  Add("R", "R1", {{"#1", "in"}, {"#2", "a"}}, {{"R", 1000}});
  Add("D_lev1", "D1", {{"#A", "a"}, {"#K", "Gnd"}});
  auto c = Compile();
  const TDataBuffer& op = *c->Buffers->front();
  const Extended va = Value(*c, op.Point(op.Count() - 1), "a:V");
  ASSERT_GT(va, 0.5L);
  const Extended gd = ((5 - va) / 1000 + 1e-12L) / 0.026L;
  const Extended expected = 1 / (1 + 1000 * gd);

  TDataBuffer* b = Frequency(*c, 1, 1000, 10, false);
  RunAll(*c);
  ASSERT_GT(b->Count(), 3);
  for (int32_t i = 0; i < b->Count(); ++i) {
    const Complex a = Phasor(*c, b->Point(i), "a:V");
    EXPECT_NEAR(static_cast<double>(a.real()), static_cast<double>(expected), 1e-6 * static_cast<double>(expected));
    EXPECT_NEAR(static_cast<double>(a.imag()), 0, 1e-15);
  }

  // Sweeping the resistor changes the response through its own equation at
  // once, while the diode keeps the resistance of the bias point computed
  // with the resistor as compiled.
  TDataBuffer* p = AcParametric(*c, "R1.R", 1000, 1000, 3000, 4);
  RunAll(*c);
  ASSERT_GT(p->Count(), 3);
  for (int32_t i = 0; i < p->Count(); ++i) {
    const TDataPoint& pt = p->Point(i);
    const Complex a = Phasor(*c, pt, "a:V");
    EXPECT_NEAR(static_cast<double>(a.real()), static_cast<double>(1 / (1 + pt.X * gd)), 1e-8) << pt.X;
  }
}

TEST_F(FrequencyTest, SweptFrequencies) {
  RcLowPass(1000, 1e-7L);
  auto c = Compile();

  // Logarithmic: the first three points a tenth of the normal step (in
  // decades) apart, each step taken from the last point, then a constant ratio.
  TDataBuffer* lg = Frequency(*c, 1, 1e8L, 100, true);
  RunAll(*c);
  ASSERT_EQ(lg->Count(), 103);
  EXPECT_NEAR(static_cast<double>(lg->Point(0).X), 1.008, 1e-15);
  EXPECT_NEAR(static_cast<double>(lg->Point(1).X), 1.02839, 1e-5);
  EXPECT_NEAR(static_cast<double>(lg->Point(2).X), 1.04919, 1e-5);
  const Extended ratio = std::pow(10.0L, 0.08L);
  for (int32_t i = 3; i < lg->Count(); ++i)
    EXPECT_NEAR(static_cast<double>(lg->Point(i).X / lg->Point(i - 1).X), static_cast<double>(ratio), 1e-12) << i;
  EXPECT_NEAR(static_cast<double>(lg->LastX()), 1.0492e8, 1e4);
  EXPECT_EQ(lg->Progress(), 100);

  // Linear: the first three points the smallest step apart, then the normal step.
  TDataBuffer* ln = Frequency(*c, 1, 1e8L, 100, false);
  RunAll(*c);
  const Extended hmin = (1e8L - 1) / 1e10L / 2;
  const Extended hmax = (1e8L - 1) / 100;
  ASSERT_GT(ln->Count(), 5);
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_NEAR(static_cast<double>(ln->Point(i).X), static_cast<double>(1 + (i + 1) * hmin), 1e-12) << i;
  EXPECT_NEAR(static_cast<double>(ln->Point(3).X - ln->Point(2).X), static_cast<double>(hmax), 1e-6);
  EXPECT_NEAR(static_cast<double>(ln->Point(4).X - ln->Point(3).X), static_cast<double>(hmax), 1e-6);
  EXPECT_GE(ln->LastX(), 1e8L);
  EXPECT_LT(ln->LastX() - hmax, 1e8L);
}

TEST_F(FrequencyTest, ResumedTaskKeepsItsBiasPoint) {
  RcLowPass(1000, 1e-7L);
  TProbe* probe = AddProbe();
  auto c = Compile();
  const int afterCompile = probe->biasPoints;
  TDataBuffer* b = Frequency(*c, 1, 100, 10, false);
  RunAll(*c);
  EXPECT_EQ(probe->biasPoints, afterCompile + 1);
  const int32_t count = b->Count();
  const Extended last = b->LastX();

  // A longer stop frequency continues the same buffer from its last point.
  b->StopX = 200;
  b->Data.XStop = 200;
  RunAll(*c);
  EXPECT_EQ(probe->biasPoints, afterCompile + 1);
  ASSERT_GT(b->Count(), count);
  EXPECT_NEAR(static_cast<double>(b->Point(count).X - last), 19.9, 1e-9);  // the step of the new span
  EXPECT_GE(b->LastX(), 200);

  // An AC parametric task computes its bias point at every start.
  AcParametric(*c, "R1.R", 1000, 100, 200, 5);
  RunAll(*c);
  EXPECT_EQ(probe->biasPoints, afterCompile + 2);
}

TEST_F(FrequencyTest, AcParametricSweepMovesTheCornerAndRestoresTheParameter) {
  const Extended cap = 1e-7L;
  const Extended f = 1000;
  RcLowPass(1000, cap);
  auto c = Compile();
  TDataBuffer* b = AcParametric(*c, "r1.r", f, 100, 10000, 20);
  ASSERT_NE(b, nullptr);
  RunAll(*c);
  ASSERT_FALSE(b->Stopped);
  ASSERT_GT(b->Count(), 20);
  EXPECT_NEAR(static_cast<double>(b->Point(0).X), 100 + (10000 - 100) / 1e10 / 2, 1e-12);
  for (int32_t i = 0; i < b->Count(); ++i) {
    const TDataPoint& p = b->Point(i);
    const Complex h = Complex(1) / Complex(1, kTwoPi * f * p.X * cap);
    const Complex out = Phasor(*c, p, "out:V");
    EXPECT_NEAR(static_cast<double>(std::abs(out - h)), 0, 1e-12) << p.X;
  }
  EXPECT_GE(b->LastX(), 10000);
  // The resistor gets its value back when the next task starts.
  c->FindOrCreateTask(kKindDC, 0, 0, 1.0L, false, TSimulationData{}, -1, false);
  EXPECT_EQ(*c->FindParameter("R1.R")->Cell, 1000);

  // A parameter that does not exist drops the task.
  const size_t buffers = c->Buffers->size();
  EXPECT_EQ(AcParametric(*c, "R9.R", f, 1, 2, 5), nullptr);
  EXPECT_EQ(c->Status, kStatusNoSweepParameter);
  EXPECT_EQ(c->Buffers->size(), buffers);
}

TEST_F(FrequencyTest, UnsolvablePoints) {
  struct Case {
    const char* name;
    Extended failFrom;
    int message;
    bool dropped;  // else stopped with the points it has
    int32_t points;
  } cases[] = {
      {"after the third point the task and its points go", 30, kMsgNoFrequencyModel, true, 0},
      {"among the first three the task stops", 0, kMsgSingularSystem, false, 0},
  };
  for (const Case& k : cases) {
    RcLowPass(1000, 1e-7L);
    AddProbe()->failFrom = k.failFrom;
    auto c = Compile();
    const size_t buffers = c->Buffers->size();
    TDataBuffer* b = Frequency(*c, 1, 101, 10, false);
    RunAll(*c);
    EXPECT_EQ(CountMessages(Msg(k.message)), 1) << k.name;
    EXPECT_EQ(MessageCount(), 1) << k.name;
    EXPECT_EQ(c->CurrentBuffer, nullptr) << k.name;
    if (k.dropped) {
      EXPECT_EQ(c->Buffers->size(), buffers) << k.name;
    } else {
      ASSERT_EQ(c->Buffers->size(), buffers + 1) << k.name;
      EXPECT_TRUE(b->Stopped) << k.name;
      EXPECT_EQ(b->Count(), k.points) << k.name;
    }
    ui_.entries.clear();
  }
}

}  // namespace
}  // namespace nodra::engine
