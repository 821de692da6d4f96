// The standard semiconductor, op-amp and switch models in small circuits
// compiled from NTL text: diode characteristics, a common-emitter stage, a
// CMOS inverter, inverting amplifiers and a switched RC, each against its
// analytic answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/engine/models_circuit_support.h"

namespace nodra::engine {
namespace {

using testing::ModelsCircuitTest;

// The fixed-voltage junction of "D_lev1" and the Ebers-Moll transistor: an
// exponential from 0 to Vmax, its tangents above Vmax and below 0.
Extended JunctionCurrent(Extended v, Extended is) {
  const Extended vt = 0.026L;
  const Extended vmax = vt * std::log(0.26L / is);
  if (v > vmax) return is * (std::exp(vmax / vt) - 1) + (v - vmax) * is * std::exp(vmax / vt) / vt;
  if (v >= 0) return is * (std::exp(v / vt) - 1);
  return v * is / vt;
}

constexpr Extended kDiodeVt = (27 + 273.15L) * 8.6166E-5L;  // "D" at T = Tnom = 27

TEST_F(ModelsCircuitTest, SimpleDiodeFollowsItsJunctionAcrossTheSweep) {
  auto c = Prepare(R"(include StdLibrary;
circuit DiodeSweep;
node Gnd = 0, a;
float vd = 0;
{
  V1 = V { #1 = a, #2 = Gnd, DC = vd }
  D1 = D_lev1 { #A = a, #K = Gnd, Is = 1p }
}
)");
  ASSERT_NE(c, nullptr);
  // -1 V to 1 V crosses the reverse tangent, the exponential and the tangent
  // above Vmax = 0.683 V.
  TDataBuffer* b = Sweep(*c, "vd", -1, 1, 40);
  ASSERT_NE(b, nullptr);
  ASSERT_GE(b->Count(), 41);
  auto current = Column(*c, *b, "D1.#A:I");
  for (int32_t i = 0; i < b->Count(); ++i) {
    const Extended v = b->Point(i).X;
    const Extended exact = JunctionCurrent(v, 1e-12L);
    EXPECT_NEAR(static_cast<double>(current[i]), static_cast<double>(exact),
                1e-9 * std::fabs(static_cast<double>(exact)) + 1e-20)
        << "at " << static_cast<double>(v) << " V";
  }
  // At 1 V the tangent (10 S from 0.26 A at Vmax) carries about 3.43 A, not
  // the 5E4 A of the exponential.
  EXPECT_NEAR(static_cast<double>(current[b->Count() - 1]), 3.4262, 1e-3);
}

TEST_F(ModelsCircuitTest, SimpleDiodeReverseAndZenerRegion) {
  struct Case {
    const char* name;
    Extended v;
    Extended current;
  } cases[] = {
      {"reverse bias conducts along the tangent at 0", -1, -1 * 1e-12L / 0.026L},
      {"exactly -Vz is already in the Zener region", -40, -40 * 1e-12L / 0.026L},
      {"one volt beyond -Vz drives 100 A through Rz", -41, -40 * 1e-12L / 0.026L - 1 / 0.01L},
  };
  for (const Case& k : cases) {
    // The operating point itself: a one-point sweep would not set the value.
    auto c = Prepare(R"(include StdLibrary;
circuit Zener;
node Gnd = 0, a;
{
  V1 = V { #1 = a, #2 = Gnd, DC = )" + std::to_string(static_cast<double>(k.v)) + R"( }
  D1 = D_lev1 { #A = a, #K = Gnd }
}
)");
    ASSERT_NE(c, nullptr) << k.name;
    const Extended i = AtOperatingPoint(*c, "D1.#A:I");
    EXPECT_NEAR(static_cast<double>(i), static_cast<double>(k.current), 1e-9 * std::fabs(static_cast<double>(k.current)))
        << k.name;
  }
}

TEST_F(ModelsCircuitTest, FullDiodeVoltageUnderAForcedCurrent) {
  struct Case {
    const char* name;
    const char* params;
    Extended rs, n;
  } cases[] = {
      {"defaults, 10 Ohm in series", "", 10, 1},
      {"no series resistance, emission 1.5", ", Rs = 0, N = 1.5", 0, 1.5L},
  };
  for (const Case& k : cases) {
    auto c = Prepare(std::string(R"(include StdLibrary;
circuit DiodeCurrent;
node Gnd = 0, a;
float id = 1m;
{
  I1 = I { #1 = a, #2 = Gnd, DC = id }
  D1 = D { #A = a, #K = Gnd)") + k.params + R"( }
}
)");
    ASSERT_NE(c, nullptr) << k.name;
    TDataBuffer* b = Sweep(*c, "id", 1e-6L, 10e-3L, 20);
    ASSERT_NE(b, nullptr) << k.name;
    ASSERT_GE(b->Count(), 21) << k.name;
    auto va = Column(*c, *b, "a:V");
    for (int32_t i = 0; i < b->Count(); ++i) {
      const Extended id = b->Point(i).X;
      // Shockley at T = Tnom, breakdown far away. The saturation current's
      // temperature power has the base (T/Tnom)*N, so even at Tnom it is
      // Is * N^(Xti/N).
      const Extended isT = 1e-12L * std::pow(k.n, 3 / k.n);
      const Extended exact = id * k.rs + k.n * kDiodeVt * std::log(id / isT + 1);
      EXPECT_NEAR(static_cast<double>(va[i]), static_cast<double>(exact), 1e-9)
          << k.name << " at " << static_cast<double>(id) << " A";
    }
  }
}

// Emitter-degenerated common-emitter stage; the input source carries the
// base bias and a 1 V phasor.
constexpr const char* kCommonEmitter = R"(include StdLibrary;
circuit CommonEmitter;
node Gnd = 0, vcc, in, b, c, e;
float vb = 2;
{
  VS = V { #1 = vcc, #2 = Gnd, DC = 12 }
  VI = Vsin { #1 = in, #2 = Gnd, DC = vb, AC = 1 }
  RB = R { #1 = in, #2 = b, R = 10k }
  RC = R { #1 = vcc, #2 = c, R = 4.7k }
  RE = R { #1 = e, #2 = Gnd, R = 1k }
  Q1 = BJTn { #B = b, #C = c, #E = e }
}
)";

TEST_F(ModelsCircuitTest, CommonEmitterBiasAndGain) {
  auto c = Prepare(kCommonEmitter);
  ASSERT_NE(c, nullptr);
  const Extended vc = AtOperatingPoint(*c, "c:V");
  const Extended ve = AtOperatingPoint(*c, "e:V");
  const Extended vbase = AtOperatingPoint(*c, "b:V");
  const Extended ic = AtOperatingPoint(*c, "Q1.#C:I");
  const Extended ib = AtOperatingPoint(*c, "Q1.#B:I");
  // Forward active: about 1.2 mA, the base-emitter junction near 0.7 V.
  EXPECT_GT(ic, 1e-3L);
  EXPECT_LT(ic, 1.5e-3L);
  EXPECT_GT(vbase - ve, 0.6L);
  EXPECT_LT(vbase - ve, 0.8L);
  EXPECT_GT(vc, ve + 0.5L);
  const Extended beta = ic / ib;
  EXPECT_GT(beta, 30);  // Bf = 100, lowered by Ikf and the Ise recombination current
  EXPECT_LT(beta, 100);

  // The small-signal gain against the slope of the DC transfer at the bias.
  const Extended dv = 1e-5L;
  TDataBuffer* slope = Sweep(*c, "vb", 2 - dv, 2 + dv, 2);
  ASSERT_NE(slope, nullptr);
  ASSERT_GE(slope->Count(), 3);
  auto out = Column(*c, *slope, "c:V");
  const int32_t last = slope->Count() - 1;
  const Extended dcGain = (out[last] - out[0]) / (slope->Point(last).X - slope->Point(0).X);

  TDataBuffer* f = Frequency(*c, 100, 10e3L, 10);
  ASSERT_NE(f, nullptr);
  ASSERT_FALSE(f->Stopped);
  ASSERT_GE(f->Count(), 10);
  for (int32_t i = 0; i < f->Count(); ++i) {
    const auto gain = Phasor(*c, f->Point(i), "c:V");
    EXPECT_NEAR(static_cast<double>(gain.real()), static_cast<double>(dcGain), 1e-5 * std::fabs(static_cast<double>(dcGain)))
        << f->Point(i).X;
    EXPECT_NEAR(static_cast<double>(gain.imag()), 0, 1e-9) << f->Point(i).X;
  }
  // Textbook estimate from the bias: -beta*RC / (RB + rpi + (beta+1)*RE),
  // rpi = beta*Vt/Ic; high injection and Early effect keep it within 5 %.
  const Extended rpi = beta * 0.02586L / ic;
  const Extended estimate = -beta * 4700 / (10000 + rpi + (beta + 1) * 1000);
  EXPECT_NEAR(static_cast<double>(dcGain), static_cast<double>(estimate), 0.05 * std::fabs(static_cast<double>(estimate)));
}

// VDD = 5, n and p devices with thresholds of 1 V; kn scales the n device.
std::string Inverter(Extended kn) {
  return R"(include StdLibrary;
circuit Inverter;
node Gnd = 0, vdd, in, out;
float vin = 0;
{
  VD = V { #1 = vdd, #2 = Gnd, DC = 5 }
  VI = V { #1 = in, #2 = Gnd, DC = vin }
  MN = MOSn { #G = in, #D = out, #S = Gnd, #B = Gnd, Vt0 = 1, Kp = )" +
         std::to_string(static_cast<double>(20e-6L * kn)) + R"(, Lambda = 0.01 }
  MP = MOSp { #G = in, #D = out, #S = vdd, #B = vdd, Vt0 = 1, Kp = 20u, Lambda = 0.01 }
}
)";
}

TEST_F(ModelsCircuitTest, CmosInverterTransferCurve) {
  struct Case {
    const char* name;
    Extended kn;
    Extended midpoint;  // input where out crosses VDD/2
  } cases[] = {
      {"matched devices switch at VDD/2", 1, 2.5L},
      // Both saturated: kn (vin - 1)^2 = (5 - vin - 1)^2 gives (4 + 2) / 3.
      {"an n device four times stronger switches at 2 V", 4, 2.0L},
  };
  for (const Case& k : cases) {
    auto c = Prepare(Inverter(k.kn));
    ASSERT_NE(c, nullptr) << k.name;
    TDataBuffer* b = Sweep(*c, "vin", 0, 5, 100);
    ASSERT_NE(b, nullptr) << k.name;
    ASSERT_GE(b->Count(), 101) << k.name;
    auto out = Column(*c, *b, "out:V");
    EXPECT_NEAR(static_cast<double>(out.front()), 5, 1e-6) << k.name;
    EXPECT_NEAR(static_cast<double>(out.back()), 0, 1e-6) << k.name;
    Extended crossing = -1;
    for (int32_t i = 1; i < b->Count(); ++i) {
      EXPECT_LE(out[i], out[i - 1] + 1e-9) << k.name << " falls monotonically at " << static_cast<double>(b->Point(i).X);
      if (crossing < 0 && out[i - 1] >= 2.5L && out[i] < 2.5L) {
        const Extended x0 = b->Point(i - 1).X, x1 = b->Point(i).X;
        crossing = x0 + (x1 - x0) * (out[i - 1] - 2.5L) / (out[i - 1] - out[i]);
      }
    }
    EXPECT_NEAR(static_cast<double>(crossing), static_cast<double>(k.midpoint), 0.02) << k.name;
    // No static current at either end: only the 1E15 Ohm drain-source paths.
    const auto supply = Column(*c, *b, "VD.#1:I");
    EXPECT_LT(std::fabs(static_cast<double>(supply.front())), 1e-12) << k.name;
    EXPECT_LT(std::fabs(static_cast<double>(supply.back())), 1e-12) << k.name;
  }
}

std::string InvertingAmplifier(const char* model, const std::string& params) {
  return std::string(R"(include StdLibrary;
circuit Inverting;
node Gnd = 0, in, minus, out;
float vin = 1;
{
  VI = V { #1 = in, #2 = Gnd, DC = vin }
  R1 = R { #1 = in, #2 = minus, R = 1k }
  R2 = R { #1 = minus, #2 = out, R = 10k }
  U1 = )") + model + " { #In1 = Gnd, #In2 = minus, #OUT = out" + params + R"( }
}
)";
}

TEST_F(ModelsCircuitTest, InvertingAmplifierGainIsLimitedByTheOpenLoopGain) {
  for (Extended gain : {1e9L, 1e4L, 10.0L}) {
    auto c = Prepare(InvertingAmplifier("OpAmp", ", GAIN = " + std::to_string(static_cast<double>(gain))));
    ASSERT_NE(c, nullptr) << static_cast<double>(gain);
    TDataBuffer* b = Sweep(*c, "vin", -2, 2, 8);
    ASSERT_NE(b, nullptr);
    auto out = Column(*c, *b, "out:V");
    for (int32_t i = 0; i < b->Count(); ++i) {
      const Extended vin = b->Point(i).X;
      const Extended exact = -gain * 10e3L * vin / (1e3L + 10e3L + gain * 1e3L);
      EXPECT_NEAR(static_cast<double>(out[i]), static_cast<double>(exact), 1e-10 * std::fabs(static_cast<double>(exact)) + 1e-15)
          << "GAIN " << static_cast<double>(gain) << " at " << static_cast<double>(vin);
    }
  }
}

TEST_F(ModelsCircuitTest, LimitedOpAmpClampsAtItsRails) {
  struct Case {
    const char* name;
    const char* params;
    Extended vee, vcc;
  } cases[] = {
      {"default rails", "", -15, 15},
      {"unequal rails", ", Vee = -12, Vcc = 5", -12, 5},
  };
  for (const Case& k : cases) {
    auto c = Prepare(InvertingAmplifier("OpAmpLim", k.params));
    ASSERT_NE(c, nullptr) << k.name;
    TDataBuffer* b = Sweep(*c, "vin", -3, 3, 60);
    ASSERT_NE(b, nullptr) << k.name;
    ASSERT_FALSE(b->Stopped) << k.name;
    ASSERT_GE(b->Count(), 61) << k.name;
    auto out = Column(*c, *b, "out:V");
    for (int32_t i = 0; i < b->Count(); ++i) {
      const Extended vin = b->Point(i).X;
      const Extended exact = std::clamp(-1e9L * 10e3L * vin / (11e3L + 1e9L * 1e3L), k.vee, k.vcc);
      EXPECT_NEAR(static_cast<double>(out[i]), static_cast<double>(exact), 1e-6)
          << k.name << " at " << static_cast<double>(vin);
    }
  }
}

TEST_F(ModelsCircuitTest, LimitedOpAmpPassesSmallSignalsOnlyBetweenItsRails) {
  struct Case {
    const char* name;
    const char* bias;  // input DC level
    Extended gain;     // expected small-signal gain
  } cases[] = {
      {"linear at -5 V out", "0.5", -1e9L * 10e3L / (11e3L + 1e9L * 1e3L)},
      {"clamped at -15 V out", "2", 0},
  };
  for (const Case& k : cases) {
    auto c = Prepare(std::string(R"(include StdLibrary;
circuit InvertingAc;
node Gnd = 0, in, minus, out;
{
  VI = Vsin { #1 = in, #2 = Gnd, AC = 1, DC = )") +
                     k.bias + R"( }
  R1 = R { #1 = in, #2 = minus, R = 1k }
  R2 = R { #1 = minus, #2 = out, R = 10k }
  U1 = OpAmpLim { #In1 = Gnd, #In2 = minus, #OUT = out }
}
)");
    ASSERT_NE(c, nullptr) << k.name;
    TDataBuffer* f = Frequency(*c, 10, 1e5L, 4);
    ASSERT_NE(f, nullptr) << k.name;
    ASSERT_GE(f->Count(), 4) << k.name;
    for (int32_t i = 0; i < f->Count(); ++i) {
      const auto out = Phasor(*c, f->Point(i), "out:V");
      EXPECT_NEAR(static_cast<double>(out.real()), static_cast<double>(k.gain), 1e-9) << k.name;
      EXPECT_NEAR(static_cast<double>(out.imag()), 0, 1e-12) << k.name;
    }
  }
}

TEST_F(ModelsCircuitTest, SwitchedCapacitorChargesOnlyWhileTheSwitchIsClosed) {
  // A 1 kHz +-1 V square wave drives the control; "Roff" applies above the
  // 0 V threshold, "Ron" at or below it. The open side is 1E18 Ohm.
  struct Case {
    const char* name;
    const char* resistances;
    Extended r;           // closed resistance
    bool closedWhenHigh;  // closed in the first, positive half period
  } cases[] = {
      {"closed through Roff while the control is high", "Roff = 2k, Ron = 1E18", 2000, true},
      {"closed through Ron while the control is low", "Roff = 1E18, Ron = 1k", 1000, false},
  };
  for (const Case& k : cases) {
    auto c = Prepare(std::string(R"(include StdLibrary;
circuit SwitchedRc;
node Gnd = 0, src, ctl, out;
{
  V1 = V { #1 = src, #2 = Gnd, DC = 5 }
  Vc = Vrect { #1 = ctl, #2 = Gnd, AC = 1, FREQ = 1k }
  S1 = SWv { #Out1 = src, #Out2 = out, #In1 = ctl, #In2 = Gnd, )") +
                     k.resistances + R"( }
  C1 = C { #1 = out, #2 = Gnd, C = 100n }
}
)");
    ASSERT_NE(c, nullptr) << k.name;
    const Extended tau = k.r * 100e-9L;
    const Extended half = 0.5e-3L;
    TDataBuffer* b = Transient(*c, 0, 3 * half, 300);
    ASSERT_NE(b, nullptr) << k.name;
    ASSERT_FALSE(b->Stopped) << k.name;
    auto out = Column(*c, *b, "out:V");
    // Charging towards 5 V with time constant tau in the closed half
    // periods, holding the charge in the open ones.
    auto exact = [&](Extended t) {
      Extended v = 0;
      for (int h = 0;; ++h) {
        const bool closed = (h % 2 == 0) == k.closedWhenHigh;
        const Extended span = std::min(t - h * half, half);
        if (closed) v = 5 + (v - 5) * std::exp(-span / tau);
        if (t <= (h + 1) * half) return v;
      }
    };
    int checked = 0;
    for (int32_t i = 0; i < b->Count(); ++i) {
      const Extended t = b->Point(i).X;
      const Extended phase = std::fmod(t, half);
      if (t > 1e-9L && (phase < 1e-6L || phase > half - 1e-6L)) continue;  // the switching instants
      EXPECT_NEAR(static_cast<double>(out[i]), static_cast<double>(exact(t)), 5e-3)
          << k.name << " at " << static_cast<double>(t);
      ++checked;
    }
    EXPECT_GT(checked, 100) << k.name;
    // One time constant into the first closed half period (the capacitor
    // still empty): 1 - 1/e of 5 V.
    const Extended closedFrom = k.closedWhenHigh ? 0 : half;
    const int32_t at = b->FindIndex(closedFrom + tau);
    ASSERT_GE(at, 0) << k.name;
    ASSERT_NEAR(static_cast<double>(b->Point(at).X), static_cast<double>(closedFrom + tau), 2e-5) << k.name;
    EXPECT_NEAR(static_cast<double>(out[at]), 5 * (1 - std::exp(-static_cast<double>((b->Point(at).X - closedFrom) / tau))),
                5e-3)
        << k.name;
  }
}

}  // namespace
}  // namespace nodra::engine
