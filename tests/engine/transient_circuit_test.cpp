// Transients of small linear circuits against their analytic waveforms, and
// how a transient task starts, steps and resumes.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "tests/engine/analysis_fixture.h"

namespace nodra::engine {
namespace {

using testing::AnalysisFixture;

class TransientTest : public AnalysisFixture {
 protected:
  // A source (model `source`) charging C through R: in -R- out -C- Gnd.
  void Rc(const char* source, std::vector<std::pair<const char*, Extended>> sourceValues, Extended r, Extended cap) {
    // Gnd is the only fixed node; in and out are free unknowns.
    root_->AddNode("in");
    root_->AddFixedNode("Gnd", 0);
    root_->AddNode("out");
    Add(source, "V1", {{"#1", "in"}, {"#2", "Gnd"}}, std::move(sourceValues));
    Add("R", "R1", {{"#1", "in"}, {"#2", "out"}}, {{"R", r}});
    Add("C", "C1", {{"#1", "out"}, {"#2", "Gnd"}}, {{"C", cap}});
  }

  // Sets MinSampleCount and BiasPtStart on the task record and creates the transient task, or
  // finds an existing one. The buffer is returned even when it is null, so a caller that
  // dereferences it crashes after the failed expectation.
  TDataBuffer* Transient(TCircuit& c, Extended start, Extended stop, float samples, bool biasStart = false) {
    TSimulationData record;
    record.MinSampleCount = samples;
    record.BiasPtStart = biasStart;
    TDataBuffer* b = c.FindOrCreateTask(kKindTransient, start, stop, 3.0L, biasStart, record, -1, false);
    EXPECT_NE(b, nullptr);
    return b;
  }

  // Largest deviation of out:V from `exact` over the stored points, skipping
  // those `skip` says to.
  Extended WorstError(const TCircuit& c, const TDataBuffer& b, const std::function<Extended(Extended)>& exact,
                      const std::function<bool(Extended)>& skip = nullptr) {
    Extended worst = 0;
    // A stored point is skipped only when skip is set and returns true for its X.
    for (int32_t i = 0; i < b.Count(); ++i) {
      const TDataPoint& p = b.Point(i);
      if (skip && skip(p.X)) continue;
      worst = std::max(worst, std::fabs(Value(c, p, "out:V") - exact(p.X)));
    }
    return worst;
  }
};

TEST_F(TransientTest, FirstPointsAreTheSmallestStepApartThenGrowAtMostFourTimes) {
  Rc("V", {{"DC", 1}}, 1000, 1e-7L);
  auto c = Compile();
  TDataBuffer* b = Transient(*c, 0, 1e-3L, 100);
  RunAll(*c);
  ASSERT_GT(b->Count(), 10);
  EXPECT_EQ(b->Point(0).X, 0);
  // 1e-3 / 1e10 / 2 = 5e-14 s; the first step and the second step must both equal this.
  const Extended hmin = 1e-3L / 1e10L / 2;
  EXPECT_NEAR(static_cast<double>(b->Point(1).X), static_cast<double>(hmin), 1e-27);
  EXPECT_NEAR(static_cast<double>(b->Point(2).X - b->Point(1).X), 5e-14, 1e-27);
  for (int32_t i = 3; i < b->Count(); ++i) {
    const Extended step = b->Point(i).X - b->Point(i - 1).X;
    const Extended before = b->Point(i - 1).X - b->Point(i - 2).X;
    // Apart from a refined point, each step may be at most four times the one before it; the
    // allowance of 2·hmin covers the shift of a refined point.
    EXPECT_LE(step, 4 * before + 2 * hmin) << i;  // a refined point moves on by hmin
    // The cap is 1e-5 s, which is the 1e-3 s stop divided by the 100 requested samples, with 1e-12
    // relative slack plus hmin.
    EXPECT_LE(step, 1e-5L * (1 + 1e-12L) + hmin) << i;
  }
  EXPECT_GE(b->LastX(), 1e-3L);
  EXPECT_FALSE(b->Stopped);
}

TEST_F(TransientTest, BeforeALaterStartTheStepStaysBetweenAFifthAndAHundredthOfIt) {
  Rc("V", {{"DC", 1}}, 1000, 1e-7L);
  auto c = Compile();
  TDataBuffer* b = Transient(*c, 1e-3L, 2e-3L, 100);
  RunAll(*c);
  // The output still starts at 0 even though the task starts at 1e-3 s; the first step is 2e-6 s.
  EXPECT_EQ(b->Point(0).X, 0);
  EXPECT_NEAR(static_cast<double>(b->Point(1).X), 2e-6, 1e-20);
  // The loop starts at the fourth point and stops once the previous point reaches 0.99e-3 s, so it
  // checks only the steps taken before the start time: each must lie between 2e-6 s and 1e-5 s,
  // each with its slack.
  for (int32_t i = 4; i < b->Count() && b->Point(i - 1).X < 0.99e-3L; ++i) {
    const Extended step = b->Point(i).X - b->Point(i - 1).X;
    EXPECT_LE(step, 1e-5L * (1 + 1e-12L) + 2e-6L) << i;
    EXPECT_GE(step, 2e-6L * (1 - 1e-12L)) << i;
  }
}

TEST_F(TransientTest, RcStepResponseFollowsTheExponential) {
  // tau = RC = 1000 × 1e-7 = 1e-4 s, so the run lasts 5e-4 s.
  const Extended tau = 1000 * 1e-7L;
  Rc("V", {{"DC", 1}}, 1000, 1e-7L);
  auto c = Compile();
  TDataBuffer* b = Transient(*c, 0, 5 * tau, 100);
  RunAll(*c);
  EXPECT_FALSE(b->Stopped);
  EXPECT_GT(b->Count(), 100);
  Extended worst = WorstError(*c, *b, [tau](Extended t) { return 1 - std::exp(-t / tau); });
  EXPECT_LT(worst, 2e-3L);
}

TEST_F(TransientTest, RlcRingFollowsTheDampedOscillation) {
  root_->AddNode("in");
  root_->AddFixedNode("Gnd", 0);
  root_->AddNode("a");
  root_->AddNode("out");
  const Extended r = 10, l = 1e-3L, cap = 1e-6L;
  Add("V", "V1", {{"#1", "in"}, {"#2", "Gnd"}}, {{"DC", 1}});
  Add("R", "R1", {{"#1", "in"}, {"#2", "a"}}, {{"R", r}});
  Add("L", "L1", {{"#1", "a"}, {"#2", "out"}}, {{"L", l}});
  Add("C", "C1", {{"#1", "out"}, {"#2", "Gnd"}}, {{"C", cap}});
  auto c = Compile();
  TDataBuffer* b = Transient(*c, 0, 1e-3L, 200);
  RunAll(*c);
  EXPECT_FALSE(b->Stopped);
  // alpha = 10 / 2e-3 = 5000 per second and 1/(LC) = 1e9, so wd = sqrt(1e9 − 2.5e7) ≈ 31225 rad/s;
  // the circuit is underdamped.
  const Extended alpha = r / (2 * l);
  const Extended wd = std::sqrt(1 / (l * cap) - alpha * alpha);
  auto exact = [=](Extended t) {
    return 1 - std::exp(-alpha * t) * (std::cos(wd * t) + alpha / wd * std::sin(wd * t));
  };
  // The ring swings to about 1.85 V; the local error bound is 1e-3 relative per step.
  EXPECT_LT(WorstError(*c, *b, exact), 2e-2L);
}

TEST_F(TransientTest, SquareWaveEdgesAreRefinedAndTheWaveformFollows) {
  const Extended tau = 1000 * 1e-7L;
  // At 1000 Hz the source changes level every 0.5e-3 s, and the reference below switches between
  // +1 and −1 at these edges.
  Rc("Vrect", {{"AC", 1}, {"FREQ", 1000}}, 1000, 1e-7L);
  // A capacitor on the source's own node makes the jump visible to the
  // truncation-error test (out itself only bends at an edge).
  Add("C", "C0", {{"#1", "in"}, {"#2", "Gnd"}}, {{"C", 1e-9L}});
  auto c = Compile();
  TDataBuffer* b = Transient(*c, 0, 2e-3L, 100);
  RunAll(*c);
  EXPECT_FALSE(b->Stopped);
  // Charging towards +1 for half a period, towards -1 for the next half.
  auto exact = [tau](Extended t) {
    Extended v = 0;
    Extended edge = 0;
    // The four half periods cover the whole 2e-3 s run; a t past the last edge returns the value
    // reached at that edge.
    for (int k = 0; k < 4; ++k) {
      const Extended level = k % 2 == 0 ? 1 : -1;
      const Extended next = (k + 1) * 0.5e-3L;
      if (t <= next) return level + (v - level) * std::exp(-(t - edge) / tau);
      // The value reached at each edge becomes the starting value for the next half period.
      v = level + (v - level) * std::exp(-(next - edge) / tau);
      edge = next;
    }
    return v;
  };
  auto nearEdge = [](Extended t) {
    // Skips points less than 2e-6 s after an edge and less than 1e-9 s before one, where the
    // sampled waveform cannot follow the jump.
    const Extended phase = std::fmod(t, 0.5e-3L);
    return phase < 2e-6L || phase > 0.5e-3L - 1e-9L;
  };
  EXPECT_LT(WorstError(*c, *b, exact, nearEdge), 5e-3L);
  // Just after each edge the step has come down to the smallest step.
  for (Extended edge : {0.5e-3L, 1e-3L, 1.5e-3L}) {
    // For each interior edge, at least one stored point must fall within 1e-9 s after it.
    bool close = false;
    for (int32_t i = 0; i < b->Count(); ++i)
      if (b->Point(i).X > edge && b->Point(i).X < edge + 1e-9L) close = true;
    EXPECT_TRUE(close) << static_cast<double>(edge);
  }
}

TEST_F(TransientTest, ExtendedStopTimeContinuesTheSameBuffer) {
  const Extended tau = 1000 * 1e-7L;
  Rc("V", {{"DC", 1}}, 1000, 1e-7L);
  auto c = Compile();
  TDataBuffer* b = Transient(*c, 0, 2.5 * tau, 100);
  RunAll(*c);
  const int32_t before = b->Count();
  const Extended lastX = b->LastX();
  ASSERT_TRUE(b->IsComplete());
  // Raising both StopX and Data.XStop reopens the finished task, as the AllTasksDone check below
  // shows.
  b->StopX = 5 * tau;
  b->Data.XStop = 5 * tau;
  EXPECT_FALSE(c->AllTasksDone());
  RunAll(*c);
  // The list still holds two buffers after the second run, so the extension was written into b and
  // did not create a new buffer.
  ASSERT_EQ(c->Buffers->size(), 2u);
  EXPECT_GT(b->Count(), before);
  EXPECT_GT(b->Point(before).X, lastX);
  // X must rise strictly across the whole buffer, including the join between the two runs.
  for (int32_t i = 1; i < b->Count(); ++i) EXPECT_GT(b->Point(i).X, b->Point(i - 1).X) << i;
  EXPECT_GE(b->LastX(), 5 * tau);
  EXPECT_LT(WorstError(*c, *b, [tau](Extended t) { return 1 - std::exp(-t / tau); }), 2e-3L);
}

TEST_F(TransientTest, StartStateComesFromTheOperatingPointOrAnEarlierTransient) {
  const Extended tau = 1000 * 1e-7L;
  Rc("V", {{"DC", 1}}, 1000, 1e-7L);
  auto c = Compile();
  // From the operating point the capacitor is charged already.
  TDataBuffer* biased = Transient(*c, 0, tau, 50, true);
  RunAll(*c);
  EXPECT_NEAR(static_cast<double>(Value(*c, biased->Point(0), "out:V")), 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(Value(*c, biased->Point(biased->Count() - 1), "out:V")), 1, 1e-9);

  TDataBuffer* first = Transient(*c, 0, 4 * tau, 100);
  RunAll(*c);
  TDataBuffer* later = Transient(*c, 2 * tau, 4 * tau, 100);
  // The point of the earlier run at 2·tau is looked up before the new task takes its first slice.
  const TDataPoint& from = first->Point(first->FindIndex(2 * tau));
  // A single slice is enough for the later task to copy this point as its start, with the same X
  // and the same values.
  c->RunSlice();
  ASSERT_GE(later->Count(), 1);
  EXPECT_EQ(later->Point(0).X, from.X);
  EXPECT_EQ(later->Point(0).Values, from.Values);
  RunAll(*c);
  EXPECT_LT(WorstError(*c, *later, [tau](Extended t) { return 1 - std::exp(-t / tau); }), 2e-3L);
}

}  // namespace
}  // namespace nodra::engine
