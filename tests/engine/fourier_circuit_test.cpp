// Spectra of computed transients: the Fourier task waits for its source,
// pairs with the run of its own repeat value, lays the bins out like a
// frequency analysis, and never keeps the runner busy when it cannot finish.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "engine/fft.h"
#include "tests/engine/analysis_fixture.h"

namespace nodra::engine {
namespace {

using testing::AnalysisFixture;
using Complex = std::complex<long double>;

class FourierTest : public AnalysisFixture {
 protected:
  // A sine source of 5 kHz around 0.5 V into a resistor.
  void SineIntoResistor(Extended amplitude) {
    root_->AddNode("in");
    root_->AddFixedNode("Gnd", 0);
    Add("Vsin", "V1", {{"#1", "in"}, {"#2", "Gnd"}}, {{"DC", 0.5L}, {"AC", amplitude}, {"FREQ", 5000}});
    Add("R", "R1", {{"#1", "in"}, {"#2", "Gnd"}}, {{"R", 1000}});
  }

  static TSimulationData TransientRecord() {
    TSimulationData record;
    record.MinSampleCount = 2000;
    record.BiasPtStart = false;
    return record;
  }

  static TDataBuffer* Transient(TCircuit& c, const TSimulationData& record) {
    return c.FindOrCreateTask(kKindTransient, 0, 1e-3L, 3.0L, false, record, -1, false);
  }

  // The spectrum of task `source` over [from, to] with n samples.
  static TDataBuffer* Fourier(TCircuit& c, int32_t source, Extended from, Extended to, int32_t n,
                              TSimulationData record = {}) {
    record.Int(1) = source;
    record.Int(2) = n;
    record.Int(3) = 0;
    record.Int(4) = c.DCUnknownCount;
    record.Ext(1) = from;
    record.Ext(2) = to;
    record.XStart = 0;
    record.XStop = FourierRecordValues(from, to, n).StopX;
    return c.FindOrCreateTask(kKindFourier, record.XStart, record.XStop, record.CrvLimit, record.BiasPtStart, record,
                              -1, false);
  }

  static Complex Bin(const TCircuit& c, const TDataBuffer& b, int32_t i, const char* watch) {
    for (const TWatch& w : c.ACWatches)
      if (w.Name == watch) {
        auto v = w.ValueAt(b.Point(i));
        EXPECT_TRUE(v.has_value()) << watch;
        return v ? Complex(v->Re, v->Im) : Complex();
      }
    ADD_FAILURE() << "no watch " << watch;
    return {};
  }
};

TEST_F(FourierTest, SineOverWholePeriodsGivesItsAmplitudeAndTheMean) {
  SineIntoResistor(2);
  auto c = Compile();
  TDataBuffer* source = Transient(*c, TransientRecord());
  // Created before the transient ran: the transient is computed first.
  TDataBuffer* f = Fourier(*c, source->TaskId, 0, 1e-3L, 1024);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(source->Count(), 0);
  c->RunSlice();
  EXPECT_EQ(c->CurrentBuffer, source);
  RunAll(*c);
  ASSERT_TRUE(source->IsComplete());
  ASSERT_TRUE(f->IsComplete());
  EXPECT_FALSE(f->Stopped);
  EXPECT_NEAR(static_cast<double>(f->StopX), 511.5e3, 1e-6);
  ASSERT_EQ(f->Count(), 512);
  EXPECT_EQ(f->Point(0).N(), c->ACUnknownCount);
  for (int32_t i : {0, 1, 5, 511}) EXPECT_NEAR(static_cast<double>(f->Point(i).X), i * 1000.0, 1e-9) << i;

  // 0.5 + 2 sin(wt) = 0.5 + 2 cos(wt - 90 degrees): bin 5 holds 2 e^(+j 90 degrees).
  const Complex mean = Bin(*c, *f, 0, "in:V");
  EXPECT_NEAR(static_cast<double>(mean.real()), 0.5, 1e-3);
  const Complex fifth = Bin(*c, *f, 5, "in:V");
  EXPECT_NEAR(static_cast<double>(std::abs(fifth)), 2, 2e-3);
  EXPECT_NEAR(static_cast<double>(fifth.real()), 0, 2e-2);
  EXPECT_GT(fifth.imag(), 0);
  for (int32_t i : {1, 4, 6, 10, 100})
    EXPECT_LT(static_cast<double>(std::abs(Bin(*c, *f, i, "in:V"))), 2e-3) << i;
  // Currents are transformed too: the resistor's current is in / 1 kOhm.
  EXPECT_NEAR(static_cast<double>(std::abs(Bin(*c, *f, 5, "R1.#1:I"))), 2e-3, 4e-6);
}

TEST_F(FourierTest, EachRepeatRunHasItsOwnSpectrum) {
  SineIntoResistor(1);
  auto c = Compile();
  TSimulationData record = TransientRecord();
  ASSERT_FALSE(SetRepeatValues(record, "V1.AC", {1, 3}).has_value());
  TDataBuffer* source = Transient(*c, record);
  RunAll(*c);
  Fourier(*c, source->TaskId, 0, 1e-3L, 256, record);
  RunAll(*c);
  int spectra = 0;
  for (const auto& b : *c->Buffers) {
    if (b->Kind != kKindFourier) continue;
    ++spectra;
    EXPECT_TRUE(b->IsComplete());
    const Extended amplitude = b->Data.SecParameterValue[0];
    EXPECT_NEAR(static_cast<double>(std::abs(Bin(*c, *b, 5, "in:V"))), static_cast<double>(amplitude), 3e-3)
        << b->Data.SecParameterIndex;
  }
  EXPECT_EQ(spectra, 2);
}

TEST_F(FourierTest, TasksThatCannotFinishAreStopped) {
  struct Case {
    const char* name;
    bool stopSource;      // the source ended by a failure before its stop time
    int32_t sourceShift;  // added to the source's task identifier
    int32_t extraUnknowns;  // a count of unknowns from another compilation
  } cases[] = {
      {"no source task", false, 100, 0},
      {"source stopped by a failure", true, 0, 0},
      {"more unknowns than the circuit has", false, 0, 3},
  };
  for (const Case& k : cases) {
    SineIntoResistor(2);
    auto c = Compile();
    TDataBuffer* source = Transient(*c, TransientRecord());
    RunAll(*c);
    if (k.stopSource) {
      source->StopX = 2e-3L;
      source->Stopped = true;
    }
    TDataBuffer* f = Fourier(*c, source->TaskId + k.sourceShift, 0, 1e-3L, 64);
    ASSERT_NE(f, nullptr) << k.name;
    f->Data.Int(4) += k.extraUnknowns;
    const int slices = RunAll(*c, 1000);
    EXPECT_LT(slices, 1000) << k.name;
    EXPECT_TRUE(f->Stopped) << k.name;
    EXPECT_FALSE(f->IsComplete()) << k.name;
    EXPECT_TRUE(c->AllTasksDone()) << k.name;
  }
}

}  // namespace
}  // namespace nodra::engine
