/*
 * Checks the Fourier support: the in-place transform and its sample-count rules, spectra taken
 * from transient buffers, the record values of a transform, the map from DC unknowns to real and
 * imaginary positions of a complex system by watch name, and the task protocol. In that protocol
 * FourierPrepare makes the result points once and reports whether a source is needed, and each
 * FourierTransformUnknown call transforms one unknown and advances the task. Waveform builds
 * evenly sampled transient buffers as input.
 */
#include "engine/fft.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nodra::engine {
namespace {

constexpr Extended kPi = 3.141592653589793238462643383279502884L;

// A transient buffer sampling f(t) (one value per unknown) at `points` + 1 times over [0, span].
template <class F>
std::unique_ptr<TDataBuffer> Waveform(Extended span, int points, F f) {
  // Samples points + 1 times, both ends included, at t = span * j / points; a span of 1e-3 with
  // 4096 points gives steps of about 244 ns.
  auto b = std::make_unique<TDataBuffer>();
  b->Kind = kKindTransient;
  b->StopX = span;
  for (int j = 0; j <= points; ++j) {
    Extended t = span * j / points;
    b->AppendPoint(t, f(t));
  }
  return b;
}

TEST(Fourier, TransformGivesAmplitudeAndNegatedCosinePhase) {
  struct Case {
    const char* name;
    int m;
    int bin;
    Extended amplitude, phaseDeg, offset;
  } cases[] = {
      {"cosine without phase", 6, 1, 1, 0, 0},
      {"phase 30 degrees", 8, 3, 1.5L, 30, 0},
      {"negative phase and offset", 10, 17, 0.2L, -120, 2.25L},
      {"highest bin below n/2", 6, 31, 1, 45, -1},
      {"constant only", 7, 0, 0, 0, 4},
  };
  for (const auto& c : cases) {
    // A cosine of amplitude A and phase phi in bin k gives Re = A cos(phi) and Im = -A sin(phi);
    // for amplitude 1.5 at 30 degrees that is about 1.299 and -0.75.
    const int n = 1 << c.m;
    const Extended phi = c.phaseDeg * kPi / 180;
    std::vector<TComplexSample> data(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) data[i].Re = c.offset + c.amplitude * std::cos(2 * kPi * c.bin * i / n + phi);
    ASSERT_TRUE(FastFourierTransform(data, c.m)) << c.name;
    EXPECT_NEAR(static_cast<double>(data[0].Re), static_cast<double>(c.offset), 1e-15) << c.name << ": mean";
    // Only bins below n / 2 are checked.
    for (int i = 1; i < n / 2; ++i) {
      Extended re = i == c.bin ? c.amplitude * std::cos(phi) : 0;
      Extended im = i == c.bin ? -c.amplitude * std::sin(phi) : 0;
      EXPECT_NEAR(static_cast<double>(data[i].Re), static_cast<double>(re), 1e-15) << c.name << " bin " << i;
      EXPECT_NEAR(static_cast<double>(data[i].Im), static_cast<double>(im), 1e-15) << c.name << " bin " << i;
    }
  }
}

TEST(Fourier, TransformRefusesSizesThatAreNotPowersOfTwo) {
  std::vector<TComplexSample> data(48, TComplexSample{1, 0});
  // 48 samples match neither 2^6 nor 2^5, and the data is left untouched.
  EXPECT_FALSE(FastFourierTransform(data, 6));
  EXPECT_FALSE(FastFourierTransform(data, 5));
  EXPECT_EQ(data[0].Re, 1);
  std::vector<TComplexSample> one(1, TComplexSample{3, 0});
  // A single sample (m = 0) is accepted and left as it is.
  EXPECT_TRUE(FastFourierTransform(one, 0));
  EXPECT_EQ(one[0].Re, 3);
  for (int32_t n : {64, 1024, 32768}) EXPECT_TRUE(IsFourierSampleCount(n)) << n;
  // Among the counts tried, 64 to 32768 are accepted; 32, 65536, zero and negatives are not.
  for (int32_t n : {0, 32, 100, 65536, -64}) EXPECT_FALSE(IsFourierSampleCount(n)) << n;
}

TEST(Fourier, SineOf2VoltsAt5kHzOverOneMillisecond) {
  auto source = Waveform(1e-3L, 4096, [](Extended t) {
    return std::vector<Extended>{0.5L + 2 * std::sin(2 * kPi * 5000 * t)};
  });
  // 1024 samples over 1 ms give bins 1 kHz apart, so 5 kHz falls in bin 5; half the samples, 512,
  // come back as bins.
  std::vector<TComplexSample> bins = UnknownSpectrum(*source, 0, 1024, 0, 1e-3L);
  ASSERT_EQ(bins.size(), 512u);
  EXPECT_NEAR(static_cast<double>(bins[0].Re), 0.5, 1e-9) << "bin 0 is the mean";
  EXPECT_NEAR(static_cast<double>(std::hypot(bins[5].Re, bins[5].Im)), 2, 1e-9);
  // sin = cos(x - 90 degrees): the stored phase is +90 degrees.
  EXPECT_NEAR(static_cast<double>(bins[5].Im), 2, 1e-9);
  for (int i = 1; i < 512; ++i) {
    if (i == 5) continue;
    EXPECT_LT(static_cast<double>(std::hypot(bins[i].Re, bins[i].Im)), 1e-8) << "bin " << i;
  }
}

TEST(Fourier, RecordValuesOfTheOneMillisecondExample) {
  // F0 is 1 / (1e-3 - 0) = 1000 Hz, and the point count is half the 1024 samples.
  TFourierRecordValues r = FourierRecordValues(0, 1e-3L, 1024);
  EXPECT_NEAR(static_cast<double>(r.F0), 1000, 1e-9);
  EXPECT_NEAR(static_cast<double>(r.StopX), 511.5e3, 1e-6);
  EXPECT_EQ(r.PointCount, 512);
}

TEST(Fourier, MapsPairDcUnknownsWithComplexPositionsByWatchName) {
  TWatchList dc, ac;
  auto add = [](TWatchList& list, const char* name, auto... terms) {
    TWatch w(name);
    (w.Terms.push_back(std::make_unique<decltype(terms)>(terms)), ...);
    list.push_back(std::move(w));
  };
  add(dc, "a:V", TCurrentWatch(0, -1, 1));
  add(dc, "R1.p:I", TCurrentWatch(1, -1, -1));
  add(dc, "vcc:V", TConstantWatch(5));
  add(dc, "two:I", TCurrentWatch(2, -1, 1), TCurrentWatch(1, -1, -1));
  add(dc, "R2.n:V", TCurrentWatch(0, -1, 1));  // another name for a:V's net
  add(dc, "x:V", TVariableWatch(2));
  add(ac, "A:V", TCurrentWatch(6, 7, 1));     // names compare case-sensitively
  add(ac, "a:V", TCurrentWatch(0, 1, 1));
  add(ac, "R1.p:I", TCurrentWatch(2, 3, -1));
  add(ac, "vcc:V", TConstantWatch(0));
  add(ac, "two:I", TCurrentWatch(4, 5, 1), TCurrentWatch(2, 3, -1));
  add(ac, "R2.n:V", TCurrentWatch(0, 1, 1));
  add(ac, "x:V", TCurrentWatch(8, 9, 1));
  add(ac, "y:V", TCurrentWatch(10, 11, 1));

  TFourierMaps maps = BuildFourierMaps(dc, ac, 4);
  EXPECT_EQ(maps.Real, (std::vector<int32_t>{0, 2, 8, -1}));
  EXPECT_EQ(maps.Imag, (std::vector<int32_t>{1, 3, 9, -1}));
}

TEST(Fourier, MapsTakeTheFirstSingleTermWatchOfAName) {
  TWatchList dc, ac;
  auto add = [](TWatchList& list, const char* name, auto... terms) {
    TWatch w(name);
    (w.Terms.push_back(std::make_unique<decltype(terms)>(terms)), ...);
    list.push_back(std::move(w));
  };
  add(dc, "s:I", TCurrentWatch(0, -1, 1), TCurrentWatch(1, -1, -1));  // two terms: passed over
  add(dc, "s:I", TCurrentWatch(1, -1, 1));
  add(dc, "s:I", TCurrentWatch(2, -1, 1));                            // a later one is not used
  add(dc, "k:V", TConstantWatch(5));                                   // the first one decides: none
  add(dc, "k:V", TCurrentWatch(3, -1, 1));
  add(ac, "s:I", TCurrentWatch(4, 5, 1));
  add(ac, "k:V", TCurrentWatch(6, 7, 1));

  TFourierMaps maps = BuildFourierMaps(dc, ac, 4);
  // Unknown 1 comes from the first single-term s:I, pairing with s:I's 4/5; unknown 3 stays -1
  // because k:V's first watch is a constant.
  EXPECT_EQ(maps.Real, (std::vector<int32_t>{-1, 4, -1, -1}));
  EXPECT_EQ(maps.Imag, (std::vector<int32_t>{-1, 5, -1, -1}));
}

TEST(Fourier, TaskStepsTransformOneUnknownEach) {
  // Two DC unknowns; in the complex system unknown 0 sits at 0/1 and unknown 1 at 2/3.
  // A transient's first sample is extrapolated from its second and third
  // points, which costs a little accuracy in every bin.
  auto source = Waveform(2e-3L, 2048, [](Extended t) {
    return std::vector<Extended>{1 + std::sin(2 * kPi * 2000 * t), 3};
  });
  TFourierMaps maps{{0, 2}, {1, 3}};
  TDataBuffer task;
  task.Kind = kKindFourier;
  task.Data.Int(2) = 64;
  task.Data.Int(4) = 2;
  task.Data.Ext(1) = 0;
  task.Data.Ext(2) = 1e-3L;

  // 64 samples give 32 points, each holding the four complex values.
  ASSERT_EQ(FourierPrepare(task, 2, 4), TFourierStep::NeedsSource);
  ASSERT_EQ(task.Count(), 32);
  EXPECT_EQ(task.Point(31).N(), 4);
  // The first transform does unknown 0, and Int(3) counts the unknowns done.
  ASSERT_EQ(FourierTransformUnknown(task, *source, maps, 2), TFourierStep::Transformed);
  EXPECT_EQ(task.Data.Int(3), 1);
  EXPECT_FALSE(task.IsComplete());
  // 64 samples over 1 ms space the bins 1 kHz apart, so the last point sits at 31 kHz.
  EXPECT_NEAR(static_cast<double>(task.Point(31).X), 31e3, 1e-6);
  EXPECT_NEAR(static_cast<double>(task.Point(0).Values[0]), 1, 1e-6);
  // The 2 kHz sine sits in bin 2 with phase +90 degrees: real 0, imaginary 1.
  EXPECT_NEAR(static_cast<double>(task.Point(2).Values[0]), 0, 1e-6);
  EXPECT_NEAR(static_cast<double>(task.Point(2).Values[1]), 1, 1e-6);
  EXPECT_EQ(task.Point(0).Values[2], 0) << "unknown 1 not transformed yet";

  // Asked again, FourierPrepare keeps the points and wants the source for the next unknown.
  ASSERT_EQ(FourierPrepare(task, 2, 4), TFourierStep::NeedsSource);
  EXPECT_EQ(task.Count(), 32) << "points are made once";
  ASSERT_EQ(FourierTransformUnknown(task, *source, maps, 2), TFourierStep::Transformed);
  // The constant 3 of unknown 1 lands in its real position 2 of bin 0.
  EXPECT_NEAR(static_cast<double>(task.Point(0).Values[2]), 3, 1e-12);
  EXPECT_NEAR(static_cast<double>(task.Point(2).Values[1]), 1, 1e-6) << "unknown 0 is kept";
  // With both unknowns done the task reports Done and is complete.
  EXPECT_EQ(FourierPrepare(task, 2, 4), TFourierStep::Done);
  EXPECT_TRUE(task.IsComplete());
}

TEST(Fourier, UnusableRecordsNeverAllocateOrAdvance) {
  struct Case {
    const char* name;
    int32_t n;
    Extended a, b;
  } cases[] = {
      {"sample count not a power of two", 1000, 0, 1},
      {"huge sample count", 1 << 30, 0, 1},
      {"negative sample count", -64, 0, 1},
      {"empty interval", 64, 1, 1},
      {"reversed interval", 64, 1, 0},
  };
  auto source = Waveform(1, 10, [](Extended) { return std::vector<Extended>{1}; });
  for (const auto& c : cases) {
    TDataBuffer task;
    task.Kind = kKindFourier;
    task.Data.Int(2) = c.n;
    task.Data.Int(4) = 1;
    task.Data.Ext(1) = c.a;
    task.Data.Ext(2) = c.b;
    // Every bad record is refused before any point is made.
    EXPECT_EQ(FourierPrepare(task, 1, 2), TFourierStep::BadRecord) << c.name;
    EXPECT_EQ(task.Count(), 0) << c.name;
    // The transform refuses too, with an empty map, and Int(3) stays 0.
    EXPECT_EQ(FourierTransformUnknown(task, *source, {}, 1), TFourierStep::BadRecord) << c.name;
    EXPECT_EQ(task.Data.Int(3), 0) << c.name;
  }
}

}  // namespace
}  // namespace nodra::engine
