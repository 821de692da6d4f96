/*
 * Tests TDataBuffer, a growing list of result points, each an X with a vector of values, together
 * with its per-buffer flags and counters. The cases cover the half-to-even rounding helper, the
 * capacity growth rule, flags set on append, interval search and linear interpolation per analysis
 * Kind, completion and progress per Kind, statistics since a reset, the point rate cached per
 * tick, and model-state copies keyed by cell address. MakeBuffer builds the one-value-per-point
 * buffers that the lookup tests need.
 */
#include "engine/data_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace nodra::engine {
namespace {

// A buffer of `kind` whose point i has X = xs[i] and the single value vs[i].
std::unique_ptr<TDataBuffer> MakeBuffer(uint8_t kind, const std::vector<Extended>& xs,
                                        const std::vector<Extended>& vs) {
  auto b = std::make_unique<TDataBuffer>();
  b->Kind = kind;
  // vs is indexed by the positions of xs, so the two must have equal length.
  for (std::size_t i = 0; i < xs.size(); ++i) b->AppendPoint(xs[i], std::vector<Extended>{vs[i]});
  return b;
}

// Exact halves go to the even neighbour for both signs, for example 2.5 to 2 and -3.5 to -4. Other
// values go to the nearest integer: 2.6 gives 3 and 0.4999 gives 0.
TEST(DataBuffer, RoundsHalvesToEven) {
  struct Case {
    Extended x, expected;
  } cases[] = {{2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {-3.5L, -4}, {0.4999L, 0}, {0.5L, 0}, {1.5L, 2}, {7.0L, 7}, {2.6L, 3}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.x), c.expected) << static_cast<double>(c.x);
}

// The cases show growth when 15 or fewer places are free before an append: by 20 below 50 points
// and by 2000 from 50 on. From empty, appends at counts 0, 5, 25, 45 and 65 each find 15 or fewer
// free places, which gives 20, 40, 60, 80 and then 2080.
TEST(DataBuffer, CapacityGrowsBy20Below50PointsAndBy2000Above) {
  struct Case {
    const char* name;
    std::size_t capacity;  // set before filling
    int fill;              // points stored without growing
    std::size_t expected;  // capacity after one more point
  } cases[] = {
      {"empty list gets 20 places", 0, 0, 20},
      {"49 points and 15 free grow by 20", 64, 49, 84},
      {"50 points and 15 free grow by 2000", 65, 50, 2065},
      {"16 free places are enough", 66, 50, 66},
  };
  for (const auto& c : cases) {
    TDataBuffer b;
    b.SetCapacity(c.capacity);
    for (int i = 0; i < c.fill; ++i) b.AppendPoint(i, std::vector<Extended>{0});
    ASSERT_EQ(b.Capacity(), c.capacity) << c.name;
    b.AppendPoint(c.fill, std::vector<Extended>{0});
    EXPECT_EQ(b.Capacity(), c.expected) << c.name;
  }
  // From empty, the list grows in steps of 20 until 50 points, then 2000.
  TDataBuffer b;
  std::vector<std::size_t> steps;
  for (int i = 0; i < 70; ++i) {
    std::size_t before = b.Capacity();
    b.AppendPoint(i, std::vector<Extended>{});
    if (b.Capacity() != before) steps.push_back(b.Capacity());
  }
  EXPECT_EQ(steps, (std::vector<std::size_t>{20, 40, 60, 80, 2080}));
}

// An append sets StoredFlag and clears UnstoredFlag, and N() counts that point's values.
TEST(DataBuffer, StoringAPointSetsTheStoredFlags) {
  TDataBuffer b;
  b.UnstoredFlag = true;
  b.AppendPoint(1.5L, std::vector<Extended>{1, 2, 3});
  EXPECT_TRUE(b.StoredFlag);
  EXPECT_FALSE(b.UnstoredFlag);
  ASSERT_EQ(b.Count(), 1);
  EXPECT_EQ(b.Point(0).X, 1.5L);
  EXPECT_EQ(b.Point(0).N(), 3);
  EXPECT_EQ(b.LastX(), 1.5L);
}

// FindIndex gives i for the interval from point i to i+1, and an X lying exactly on a point picks
// the interval that ends there. Interpolate is linear in X and extrapolates the chosen interval:
// 3.5 lies between 9 and 16, giving 12.5, and 100 extends 64 to 81 by slope 17, giving 64 + 17*92.
// Transient starts at interval 1, so -1 gives 1 + 3*(-2) = -5. Spacing 100 to 1000 still
// interpolates linearly, so 550 gives 2.5. With too few points the last value comes back.
TEST(DataBuffer, FindIndexAndInterpolate) {
  const std::vector<Extended> xs = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<Extended> squares;
  for (Extended x : xs) squares.push_back(x * x);
  struct Case {
    const char* name;
    uint8_t kind;
    std::vector<Extended> xs, vs;
    Extended x;
    int32_t index;
    Extended value;
  } cases[] = {
      {"between points", kKindDC, xs, squares, 3.5L, 3, 12.5L},
      {"on a point: the interval that ends there", kKindDC, xs, squares, 4, 3, 16},
      {"first X", kKindDC, xs, squares, 0, 0, 0},
      {"before the start", kKindDC, xs, squares, -1, 0, -1},
      {"transient never uses index 0", kKindTransient, xs, squares, -1, 1, -5},
      {"transient at its first X", kKindTransient, xs, squares, 0, 1, -2},
      {"last X", kKindDC, xs, squares, 9, 8, 81},
      {"beyond the end extrapolates the last interval", kKindDC, xs, squares, 100, 8, 64 + 17 * 92},
      {"uneven spacing", kKindFrequency, {1, 10, 100, 1000, 10000, 1e5L}, {0, 1, 2, 3, 4, 5}, 550, 2, 2.5L},
      {"equal X takes the first point", kKindDC, {1, 1}, {3, 4}, 1, 0, 3},
      {"two-point transient before its start", kKindTransient, {0, 1}, {3, 4}, 0, 1, 4},
      {"single point", kKindDC, {2}, {7}, 5, 0, 7},
      {"single transient point", kKindTransient, {2}, {7}, 5, 1, 7},
  };
  for (const auto& c : cases) {
    auto b = MakeBuffer(c.kind, c.xs, c.vs);
    EXPECT_EQ(b->FindIndex(c.x), c.index) << c.name;
    EXPECT_NEAR(static_cast<double>(b->Interpolate(0, c.x)), static_cast<double>(c.value), 1e-12) << c.name;
  }
}

// An empty buffer or a value index outside the point's vector gives 0.
TEST(DataBuffer, InterpolateNeverReadsOutsideTheBuffer) {
  TDataBuffer empty;
  empty.Kind = kKindTransient;
  EXPECT_EQ(empty.Interpolate(0, 1), 0);
  auto b = MakeBuffer(kKindDC, {0, 1, 2}, {5, 6, 7});
  EXPECT_EQ(b->Interpolate(1, 0.5L), 0) << "no value 1 in these points";
  EXPECT_EQ(b->Interpolate(-1, 0.5L), 0);
}

// Equal X values leave a zero-width interval, and the result is one of the tied values. The
// 1000-point case passes only if the search ends.
TEST(DataBuffer, RepeatedXValuesDoNotHangTheSearch) {
  auto b = MakeBuffer(kKindDC, {0, 1, 1, 1, 2}, {0, 10, 20, 30, 40});
  Extended v = b->Interpolate(0, 1);
  EXPECT_TRUE(v == 10 || v == 20 || v == 30) << static_cast<double>(v);
  auto many = MakeBuffer(kKindDC, std::vector<Extended>(1000, 3), std::vector<Extended>(1000, 1));
  EXPECT_EQ(many->Interpolate(0, 3), 1);
}

// Progress is a percentage. For sweeps and transient it is the last X between StartX and StopX,
// measured on a log scale when LogXAxis is set, so 100 in 10..1000 is 50, and values past the stop
// are clamped to 100. An operating point with StartX equal to StopX is complete once it holds one
// point. Fourier uses Int(3) done over Int(4) total, and 0 of 0 counts as complete.
TEST(DataBuffer, CompletionAndProgressPerKind) {
  struct Case {
    const char* name;
    uint8_t kind;
    Extended start, stop;
    bool log;
    std::vector<Extended> xs;
    int32_t int3, int4;
    bool complete;
    double progress;
  } cases[] = {
      {"transient half way", kKindTransient, 0, 1, false, {0, 0.25L, 0.5L}, 0, 0, false, 50},
      {"transient at its stop", kKindTransient, 0, 1, false, {0, 1}, 0, 0, true, 100},
      {"transient past its stop is clamped", kKindTransient, 0, 1, false, {0, 1.2L}, 0, 0, true, 100},
      {"empty transient", kKindTransient, 0, 1, false, {}, 0, 0, false, 0},
      {"operating point without a point", kKindDC, 0, 0, false, {}, 0, 0, false, 0},
      {"operating point with its point", kKindDC, 0, 0, false, {0}, 0, 0, true, 100},
      {"DC sweep in the middle", kKindDC, -1, 1, false, {-1, 0}, 0, 0, false, 50},
      {"DC sweep done", kKindDC, -1, 1, false, {-1, 1}, 0, 0, true, 100},
      {"logarithmic frequency sweep", kKindFrequency, 10, 1000, true, {10, 100}, 0, 0, false, 50},
      {"AC parametric done", kKindAcParametric, 0, 5, false, {0, 5}, 0, 0, true, 100},
      {"Fourier a quarter done", kKindFourier, 0, 511.5e3L, false, {}, 1, 4, false, 25},
      {"Fourier done", kKindFourier, 0, 511.5e3L, false, {}, 4, 4, true, 100},
      {"Fourier with nothing to do", kKindFourier, 0, 1, false, {}, 0, 0, true, 100},
  };
  for (const auto& c : cases) {
    TDataBuffer b;
    b.Kind = c.kind;
    b.StartX = c.start;
    b.StopX = c.stop;
    b.Data.LogXAxis = c.log;
    b.Data.Int(3) = c.int3;
    b.Data.Int(4) = c.int4;
    for (Extended x : c.xs) b.AppendPoint(x, std::vector<Extended>{});
    EXPECT_EQ(b.IsComplete(), c.complete) << c.name;
    EXPECT_NEAR(static_cast<double>(b.Progress()), c.progress, 1e-9) << c.name;
  }
}

// CompletionChanged is raised when IsComplete's answer differs from its previous one, and the
// reader clears it. Moving StopX turns the answer back to false and raises the flag again, while
// HasBeenComplete stays set.
TEST(DataBuffer, CompletionChangesAreFlaggedOnce) {
  TDataBuffer b;
  b.Kind = kKindTransient;
  b.StopX = 1;
  b.AppendPoint(0.5L, std::vector<Extended>{});
  EXPECT_FALSE(b.IsComplete());
  EXPECT_FALSE(b.CompletionChanged);
  b.AppendPoint(1, std::vector<Extended>{});
  EXPECT_TRUE(b.IsComplete());
  EXPECT_TRUE(b.CompletionChanged);
  EXPECT_TRUE(b.HasBeenComplete);
  b.CompletionChanged = false;  // the display took note
  EXPECT_TRUE(b.IsComplete());
  EXPECT_FALSE(b.CompletionChanged);
  b.StopX = 2;  // the range was extended
  EXPECT_FALSE(b.IsComplete());
  EXPECT_TRUE(b.CompletionChanged);
}

TEST(DataBuffer, StatisticsSinceTheLastReset) {
  TDataBuffer b;
  b.Kind = kKindTransient;
  b.StopX = 1;
  for (Extended x : {0.1L, 0.2L, 0.3L, 0.4L}) b.AppendPoint(x, std::vector<Extended>{});
  b.IterationTotal = 20;
  EXPECT_EQ(b.StepIndicator(), 224);  // sqrt(0.1 / 1 * 50) * 100
  EXPECT_EQ(b.PointsPer100Iterations(), 20);

  b.ResetStatistics();
  EXPECT_EQ(b.IterationsAtReset, 20);
  EXPECT_EQ(b.CountAtReset, 4);
  EXPECT_EQ(b.XAtReset, 0.4L);
  EXPECT_EQ(b.StepIndicator(), 0);
  EXPECT_EQ(b.PointsPer100Iterations(), 0);

  b.AppendPoint(0.42L, std::vector<Extended>{});
  b.IterationTotal = 28;
  EXPECT_EQ(b.StepIndicator(), 100);          // sqrt(0.02 * 50) * 100
  EXPECT_EQ(b.PointsPer100Iterations(), 12);  // 1 / 8 * 100 = 12.5 rounds to even
  b.AppendPoint(0.44L, std::vector<Extended>{});
  b.AppendPoint(0.46L, std::vector<Extended>{});
  EXPECT_EQ(b.PointsPer100Iterations(), 38);  // 3 / 8 * 100 = 37.5

  // StepIndicator is 0 for any kind but transient.
  b.Kind = kKindDC;
  EXPECT_EQ(b.StepIndicator(), 0);
}

// At the stored Tick the cached Rate is returned. A new tick gives Count * 1000 / elapsed ms and
// stores the tick: 4 points over 2048 ms is 1.953125. The elapsed time is an unsigned difference,
// so 0x100 after 0xFFFFFF00 counts as 512 ms, giving 5000/512.
TEST(DataBuffer, PointRateIsCachedUntilTheTickChanges) {
  TDataBuffer b;
  for (int i = 0; i < 4; ++i) b.AppendPoint(i, std::vector<Extended>{});
  b.Tick = 1000;
  b.Rate = 0;
  EXPECT_EQ(b.PointRateAt(1000), 0);
  EXPECT_EQ(b.PointRateAt(3048), 1.953125L);  // 4 points in 2048 ms
  EXPECT_EQ(b.Tick, 3048u);
  b.AppendPoint(5, std::vector<Extended>{});
  EXPECT_EQ(b.PointRateAt(3048), 1.953125L);
  b.Tick = 0xFFFFFF00u;  // the tick wraps
  EXPECT_EQ(b.PointRateAt(0x100u), 5 * 1000.0L / 512);
}

// States are keyed by the cell's address. Without a saved copy, LoadState returns the cell's
// current value; each SaveState replaces the earlier copy; HasState stays false for a cell never
// saved.
TEST(DataBuffer, ModelStatesAreKeptPerCell) {
  TDataBuffer b;
  Extended a = 1.5L, c = -2;
  EXPECT_EQ(b.LoadState(&a), 1.5L) << "no copy yet: the cell's own value";
  b.SaveState(&a);
  a = 9;
  EXPECT_EQ(b.LoadState(&a), 1.5L);
  b.SaveState(&a);
  a = 10;
  EXPECT_EQ(b.LoadState(&a), 9) << "a later copy replaces the older one";
  EXPECT_EQ(b.LoadState(&c), -2);
  EXPECT_FALSE(b.HasState(&c));
}

}  // namespace
}  // namespace nodra::engine
