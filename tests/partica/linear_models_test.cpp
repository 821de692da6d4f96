// Declarations and equations of the linear models, driven through a fake
// engine host around the models that Partica.so creates.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/partica/fake_host.h"

namespace nodra::partica::test {
namespace {

// One model's expected declaration, read through the host right after creation and again after
// Connect.
struct TDeclarationCase {
  const char* model;
  std::vector<std::string> properties;  // in declaration order
  std::vector<std::pair<const char*, Extended>> defaults;
  // Equation counts for DC and for frequency analysis. In the frequency kind each equation splits
  // into a real and an imaginary part, so 1 → 2 and 2 → 4.
  int realEquations;
  int complexEquations;
  // Label of the first unknown the model adds, which is the branch current of its first pin.
  const char* firstUnknown;
};

TEST(LinearModels, DeclarePinsParametersAndEquationCounts) {
  const std::vector<std::string> root = {"DefGraphic", "Description"};
  // Prepends the two root properties that every model declares before its own pins and parameters.
  auto with = [&](std::vector<std::string> own) {
    std::vector<std::string> all = root;
    all.insert(all.end(), own.begin(), own.end());
    return all;
  };
  const std::vector<std::string> sine = {"#1", "#2", "DC", "AC", "FREQ", "PHASE"};
  const std::vector<std::pair<const char*, Extended>> sineDefaults = {
      {"DC", 0}, {"AC", 1}, {"FREQ", 1000}, {"PHASE", 0}};
  const TDeclarationCase cases[] = {
      {"R", with({"#1", "#2", "R"}), {{"R", 1000}}, 1, 2, "I(#1)"},
      {"C", with({"#1", "#2", "C", "V0"}), {{"C", 1E-9L}, {"V0", 0}}, 1, 2, "I(#1)"},
      {"L", with({"#1", "#2", "L", "I0"}), {{"L", 1E-3L}, {"I0", 0}}, 1, 2, "I(#1)"},
      {"V", with({"#1", "#2", "DC"}), {{"DC", 10}}, 1, 2, "I(#1)"},
      {"I", with({"#1", "#2", "DC"}), {{"DC", 10}}, 1, 2, "I(#1)"},
      {"Vsin", with(sine), sineDefaults, 1, 2, "I(#1)"},
      {"Vrect", with(sine), sineDefaults, 1, 2, "I(#1)"},
      {"Isin", with(sine), sineDefaults, 1, 2, "I(#1)"},
      {"Iv", with({"#Out1", "#Out2", "#In1", "#In2", "GAIN"}), {{"GAIN", 1}}, 1, 2, "I(#Out1)"},
      {"Vv", with({"#Out1", "#Out2", "#In1", "#In2", "GAIN"}), {{"GAIN", 1}}, 1, 2, "I(#Out1)"},
      {"Vi", with({"#Out1", "#Out2", "#In1", "#In2", "GAIN"}), {{"GAIN", 1}}, 2, 4, "I(#Out1)"},
      {"Ii", with({"#Out1", "#Out2", "#In1", "#In2", "GAIN"}), {{"GAIN", 1}}, 2, 4, "I(#Out1)"},
      {"LL", with({"#Out1", "#Out2", "#In1", "#In2", "Lin", "Lout", "Rin", "Rout", "K"}),
       {{"Lin", 0.1L}, {"Lout", 0.1L}, {"Rin", 0}, {"Rout", 0}, {"K", 1}}, 2, 4, "I(#Out1)"},
  };
  for (const TDeclarationCase& c : cases) {
    SCOPED_TRACE(c.model);
    auto host = MakeHost(c.model);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->PropertyNames(), c.properties);
    // Defaults are compared exactly and before Connect, so they come from the declarations alone.
    for (const auto& [name, value] : c.defaults) EXPECT_EQ(host->Parameter(name), value) << name;
    EXPECT_EQ(host->StringProperty("Description"), "\"\"");
    // Connect comes before the kind is set, because the equation count and the unknowns are only
    // read after it.
    host->Connect();
    host->SetKind(kKindDC);
    EXPECT_EQ(host->EquationCount(), c.realEquations);
    EXPECT_EQ(host->Unknowns().front().label, c.firstUnknown);
    host->SetKind(kKindFrequency);
    EXPECT_EQ(host->EquationCount(), c.complexEquations);
  }
}

// One equation at a prepared state: the residual must be `expected`
// (usually 0, meaning the state is a solution of the model).
struct TResidualCase {
  const char* name;
  const char* model;
  std::vector<std::pair<const char*, Extended>> parameters;
  // Sets the kind, time, pin voltages and currents after Connect and before Evaluate.
  void (*prepare)(TFakeHost& host);
  // One-based equation index. In frequency kinds the even index is the imaginary part of the one
  // before it, as in R_imaginary_part with 2.
  int eq;
  Extended expected;
};

// Changes only the kind. The time stays at the host's current value, so Vsin and Vrect cases
// without SetX are evaluated at that time.
void Transient(TFakeHost& h) { h.SetKind(kKindTransient); }
// Stores and accepts a single point at t = 0 with the given pin voltage and branch current, so the
// next evaluation sees one history point.
void StoreAtZero(TFakeHost& h, Extended u, Extended i) {
  h.SetKind(kKindTransient);
  h.SetX(0);
  h.SetVoltage("#1", u);
  h.SetVoltage("#2", 0);
  *h.CurrentCell("#1") = i;
  h.StoreAndAccept();
}

TEST(LinearModels, ResidualsAtKnownSolutions) {
  // Worked numbers: R_ohms_law gives (3 − 1) V / 2000 Ω = 1 mA. The DC capacitor leak is 1E-6 · 2
  // · 1E-20 = 2E-26. Vsin at a quarter period is 1 + 2 · sin(90°) = 3. Vrect at 0.1 ms is DC + AC
  // = 3 and at 0.6 ms is DC − AC = −1. Isin drives 3 A out of #1, so the branch current is −3.
  const TResidualCase cases[] = {
      {"R_ohms_law", "R", {{"R", 2000}},
       [](TFakeHost& h) { h.SetVoltage("#1", 3); h.SetVoltage("#2", 1); *h.CurrentCell("#1") = 1E-3L; },
       1, 0},
      {"R_zero_is_a_short_with_a_current", "R", {{"R", 0}},
       [](TFakeHost& h) { h.SetVoltage("#1", 2); h.SetVoltage("#2", 2); *h.CurrentCell("#1") = 5; },
       1, 0},
      {"R_imaginary_part", "R", {{"R", 10}},
       [](TFakeHost& h) {
         h.SetKind(kKindFrequency);
         // Real part 0 and imaginary part 3 V. The imaginary current 3 / 10 = 0.3 A satisfies
         // equation 2.
         h.SetVoltage("#1", 0, 3);
         *h.CurrentImCell("#1") = 0.3L;
       },
       2, 0},
      {"C_dc_leaks_C_u_1E-20", "C", {{"C", 1E-6L}},
       [](TFakeHost& h) { h.SetVoltage("#1", 2); *h.CurrentCell("#1") = 2E-26L; }, 1, 0},
      // Charged to V0 at t = 0: no current while the voltage stays at V0.
      {"C_starts_from_V0", "C", {{"C", 1E-6L}, {"V0", 5}},
       [](TFakeHost& h) {
         // The stored 0 V at t = 0 is overridden by V0 = 5. At 1 µs the pin is still at 5 V, so
         // C·(u − up) = 0 matches the zero current.
         StoreAtZero(h, 0, 0);
         h.SetX(1E-6L);
         h.SetVoltage("#1", 5);
       },
       1, 0},
      {"C_bias_point_start_ignores_V0", "C", {{"C", 1E-6L}, {"V0", 5}},
       [](TFakeHost& h) {
         // With a bias-point start, the stored 2 V is the previous value, not V0. At 1 µs the
         // voltage is still 2 V, so no current flows.
         h.SetStartsFromBiasPoint(true);
         StoreAtZero(h, 2, 0);
         h.SetX(1E-6L);
         h.SetVoltage("#1", 2);
       },
       1, 0},
      // A first point not at time 0 is a history point, V0 plays no part.
      {"C_late_first_point_ignores_V0", "C", {{"C", 1E-6L}, {"V0", 5}},
       [](TFakeHost& h) {
         // The only stored point is at 1 ms, so V0 never applies. The next step keeps 2 V and zero
         // current.
         h.SetKind(kKindTransient);
         h.SetX(1E-3L);
         h.SetVoltage("#1", 2);
         h.StoreAndAccept();
         h.SetX(1E-3L + 1E-6L);
       },
       1, 0},
      // Trapezoidal rule selected, one stored point: Euler, h*I = C*(u - up).
      {"C_first_step_is_euler", "C", {{"C", 1E-6L}},
       [](TFakeHost& h) {
         // Euler with one stored point: h·I = 1E-6 · 1 = 1E-6 = C·(u − up) = 1E-6 · (1 − 0). The
         // stored 7 mA would change the result only if the trapezoidal rule were used.
         StoreAtZero(h, 0, 7E-3L);
         h.SetIntegrationOrder(2);
         h.SetX(1E-6L);
         h.SetVoltage("#1", 1);
         *h.CurrentCell("#1") = 1;
       },
       1, 0},
      // Two stored points: h*(I + Ip)/2 = C*(u - up).
      {"C_trapezoidal_after_two_points", "C", {{"C", 1E-6L}},
       [](TFakeHost& h) {
         // Trapezoid with h = 1E-6: 1E-6 · (1.5 + 0.5) / 2 = 1E-6 = C·(2 − 1) = 1E-6.
         StoreAtZero(h, 0, 0);
         h.SetX(1E-6L);
         h.SetVoltage("#1", 1);
         *h.CurrentCell("#1") = 0.5L;
         h.StoreAndAccept();
         h.SetIntegrationOrder(2);
         h.SetX(2E-6L);
         h.SetVoltage("#1", 2);
         *h.CurrentCell("#1") = 1.5L;
       },
       1, 0},
      {"C_frequency_real_equation", "C", {{"C", 1E-6L}},
       [](TFakeHost& h) {
         // The imaginary current is ωCu = 2π · 1000 · 1E-6 · 1 = 2π · 1E-3 A, checked in the real
         // equation 1.
         h.SetKind(kKindFrequency);
         h.SetFrequency(1000);
         h.SetVoltage("#1", 1);
         *h.CurrentImCell("#1") = 2 * 3.141592653589793238462643383279502884L * 1E-3L;
       },
       1, 0},
      {"L_dc_short", "L", {}, [](TFakeHost& h) { h.SetVoltage("#1", 0.25L); h.SetVoltage("#2", 0.25L); },
       1, 0},
      // I0 = 1 A flows from #2 to #1: the branch current starts at -1 A.
      {"L_starts_from_minus_I0", "L", {{"L", 1E-3L}, {"I0", 1}},
       [](TFakeHost& h) {
         // I0 = 1 makes the starting branch current −1 A. With both pins at 0 V, h·u = 0, so the
         // current stays at −1 A.
         StoreAtZero(h, 0, 0);
         h.SetX(1E-6L);
         *h.CurrentCell("#1") = -1;
       },
       1, 0},
      // The trapezoidal rule applies from the first step: h*(u + up)/2 = L*(I - Ip).
      {"L_trapezoidal_from_first_step", "L", {{"L", 1E-3L}},
       [](TFakeHost& h) {
         // Trapezoid from the first step: the stored u = 2, I = 0. At 1 µs with u = 0, h·(0 + 2) /
         // 2 = 1E-6 = L·(I − 0) = 1E-3 · 1E-3.
         h.SetStartsFromBiasPoint(true);
         StoreAtZero(h, 2, 0);
         h.SetIntegrationOrder(2);
         h.SetX(1E-6L);
         h.SetVoltage("#1", 0);
         *h.CurrentCell("#1") = 1E-3L;
       },
       1, 0},
      {"V_dc", "V", {{"DC", 5}}, [](TFakeHost& h) { h.SetVoltage("#1", 6); h.SetVoltage("#2", 1); }, 1, 0},
      {"V_small_signal_short", "V", {{"DC", 5}},
       [](TFakeHost& h) { h.SetKind(kKindFrequency); h.SetVoltage("#1", 0, 0.5L); }, 2, -0.5L},
      // Default "I" drives 10 A out of pin #1.
      {"I_default_10A_out_of_pin1", "I", {}, [](TFakeHost& h) { *h.CurrentCell("#1") = -10; }, 1, 0},
      {"I_open_for_small_signals", "I", {},
       [](TFakeHost& h) { h.SetKind(kKindFrequency); *h.CurrentCell("#1") = 0.125L; }, 1, 0.125L},
      {"Vsin_dc_part_only_in_dc", "Vsin", {{"DC", 1}, {"AC", 2}},
       [](TFakeHost& h) { h.SetVoltage("#1", 1); }, 1, 0},
      {"Vsin_peak_at_quarter_period", "Vsin", {{"DC", 1}, {"AC", 2}, {"FREQ", 1000}},
       [](TFakeHost& h) { Transient(h); h.SetX(0.25E-3L); h.SetVoltage("#1", 3); }, 1, 0},
      // The time waveform is delayed by PHASE: 90 degrees at t = 0 is the trough.
      {"Vsin_phase_delays_the_wave", "Vsin", {{"DC", 1}, {"AC", 2}, {"PHASE", 90}},
       [](TFakeHost& h) { Transient(h); h.SetVoltage("#1", -1); }, 1, 0},
      // ... while the phasor leads by PHASE: AC at +90 degrees is purely imaginary.
      {"Vsin_phasor_real", "Vsin", {{"AC", 2}, {"PHASE", 90}},
       [](TFakeHost& h) { h.SetKind(kKindFrequency); h.SetVoltage("#1", 0, 2); }, 1, 0},
      {"Vsin_phasor_imaginary", "Vsin", {{"AC", 2}, {"PHASE", 90}},
       [](TFakeHost& h) { h.SetKind(kKindFrequency); h.SetVoltage("#1", 0, 2); }, 2, 0},
      {"Vrect_low_at_zero_of_sine", "Vrect", {{"DC", 1}, {"AC", 2}},
       [](TFakeHost& h) { Transient(h); h.SetVoltage("#1", -1); }, 1, 0},
      {"Vrect_high_in_first_half", "Vrect", {{"DC", 1}, {"AC", 2}, {"FREQ", 1000}},
       [](TFakeHost& h) { Transient(h); h.SetX(0.1E-3L); h.SetVoltage("#1", 3); }, 1, 0},
      {"Vrect_low_in_second_half", "Vrect", {{"DC", 1}, {"AC", 2}, {"FREQ", 1000}},
       [](TFakeHost& h) { Transient(h); h.SetX(0.6E-3L); h.SetVoltage("#1", -1); }, 1, 0},
      {"Isin_peak", "Isin", {{"DC", 1}, {"AC", 2}, {"FREQ", 1000}},
       [](TFakeHost& h) { Transient(h); h.SetX(0.25E-3L); *h.CurrentCell("#1") = -3; }, 1, 0},
      {"Isin_phasor", "Isin", {{"AC", 2}, {"PHASE", 90}},
       [](TFakeHost& h) { h.SetKind(kKindFrequency); *h.CurrentImCell("#1") = -2; }, 2, 0},
      // Controlled sources: GAIN * input out of #Out1.
      {"Iv_drives_out_of_Out1", "Iv", {{"GAIN", 2}},
       [](TFakeHost& h) { h.SetVoltage("#In1", 3); *h.CurrentCell("#Out1") = -6; }, 1, 0},
      {"Vv_gain", "Vv", {{"GAIN", 4}},
       [](TFakeHost& h) { h.SetVoltage("#In1", 1.5L); h.SetVoltage("#In2", 0.5L); h.SetVoltage("#Out1", 4); },
       1, 0},
      {"Vi_transresistance", "Vi", {{"GAIN", 100}},
       [](TFakeHost& h) { *h.CurrentCell("#In1") = 0.02L; h.SetVoltage("#Out1", 2); }, 1, 0},
      {"Vi_input_short", "Vi", {}, [](TFakeHost& h) { h.SetVoltage("#In1", 0.75L); }, 2, 0.75L},
      {"Ii_drives_out_of_Out1", "Ii", {{"GAIN", 3}},
       [](TFakeHost& h) { *h.CurrentCell("#In1") = 0.5L; *h.CurrentCell("#Out1") = -1.5L; }, 1, 0},
      {"Ii_imaginary_output", "Ii", {{"GAIN", 3}},
       [](TFakeHost& h) {
         // Equation 3 is the imaginary part of the output equation. An imaginary 1 A input times
         // GAIN 3 drives 3 A out of #Out1, so the branch current is −3.
         h.SetKind(kKindFrequency);
         *h.CurrentImCell("#In1") = 1;
         *h.CurrentImCell("#Out1") = -3;
       },
       3, 0},
      {"LL_dc_winding_resistance", "LL", {{"Rin", 2}},
       [](TFakeHost& h) { h.SetVoltage("#In1", 4); *h.CurrentCell("#In1") = 2; }, 1, 0},
      {"LL_dc_short_without_resistance", "LL", {},
       [](TFakeHost& h) { h.SetVoltage("#Out1", 1); h.SetVoltage("#Out2", 1); *h.CurrentCell("#Out1") = 9; },
       2, 0},
  };
  // Parameters are set before Connect and prepare runs after it, so the cells that prepare writes
  // are the ones Connect bound.
  for (const TResidualCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = MakeHost(c.model);
    ASSERT_TRUE(host);
    for (const auto& [name, value] : c.parameters) host->SetParameter(name, value);
    host->Connect();
    c.prepare(*host);
    host->Model().Evaluate();
    Extended r = host->Model().Residual(c.eq);
    // An absolute tolerance of 1E-15 after conversion to double, which is why every expected value
    // is near unit scale.
    EXPECT_NEAR(static_cast<double>(r), static_cast<double>(c.expected), 1E-15);
  }
}

// Each factor scales the nominal DC, not the last scaled value: 8 · 0.25 = 2, factor 0 gives 0,
// and factor 1 returns exactly 8. AC keeps its default 1.
TEST(LinearModels, SourceSteppingScalesOnlyTheDCCell) {
  for (const char* model : {"V", "I", "Vsin", "Vrect", "Isin"}) {
    SCOPED_TRACE(model);
    auto host = MakeHost(model);
    ASSERT_TRUE(host);
    host->SetParameter("DC", 8);
    host->Connect();
    host->Model().SetSourceFactor(0.25L);
    EXPECT_EQ(host->Parameter("DC"), 2);
    if (host->HasParameter("AC")) {
      EXPECT_EQ(host->Parameter("AC"), 1);
    }
    host->Model().SetSourceFactor(0);
    EXPECT_EQ(host->Parameter("DC"), 0);
    host->Model().SetSourceFactor(1);
    EXPECT_EQ(host->Parameter("DC"), 8);
  }
}

// M = K*sqrt(Lin*Lout) is taken at Connect; the transient derivative of
// the primary equation with respect to the secondary current is M.
TEST(LinearModels, CoupledInductorsFixMutualInductanceAtConnect) {
  // M = 0.5 · sqrt(0.1 · 0.4) = 0.5 · 0.2 = 0.1. After K = 1, M stays 0.1 until the next Connect
  // gives sqrt(0.04) = 0.2.
  auto host = MakeHost("LL");
  ASSERT_TRUE(host);
  host->SetParameter("Lin", 0.1L);
  host->SetParameter("Lout", 0.4L);
  host->SetParameter("K", 0.5L);
  host->Connect();
  host->SetKind(kKindTransient);
  // Re-evaluates on every call, so the unchanged result after setting K shows that Evaluate does
  // not recompute M.
  auto m = [&] {
    host->Model().Evaluate();
    return host->Model().Derivative(1, host->CurrentCell("#Out1"));
  };
  EXPECT_NEAR(static_cast<double>(m()), 0.1, 1E-18);
  host->SetParameter("K", 1);
  EXPECT_NEAR(static_cast<double>(m()), 0.1, 1E-18);
  host->Connect();
  EXPECT_NEAR(static_cast<double>(m()), 0.2, 1E-18);
}

// Both pins on one node: the terms of both pins land on the same unknown
// and add up to a present zero entry, never to a structural one.
TEST(LinearModels, PinsOnOneNodeSumTheirTerms) {
  for (const char* model : {"R", "C", "V", "Vsin"}) {
    SCOPED_TRACE(model);
    auto host = MakeHost(model);
    ASSERT_TRUE(host);
    // Puts #2 on #1's node before Connect. For R, +1/R and −1/R land on one unknown and sum to 0.
    host->ShareNode("#2", "#1");
    host->Connect();
    for (int kind : {kKindDC, kKindFrequency}) {
      host->SetKind(kind);
      host->Model().Evaluate();
      Extended d = host->Model().Derivative(1, host->VoltageCell("#1"));
      EXPECT_FALSE(IsStructuralZero(d)) << "kind " << kind;
      EXPECT_EQ(d, 0) << "kind " << kind;
    }
  }
}

// Predict writes the quadratic extrapolation of the stored points into the
// unknown cells: the capacitor its pin voltages, the inductor its current.
TEST(LinearModels, PredictExtrapolatesStoredPoints) {
  // Points at t = 0, 1, 2 on v(t) = t^2; the next time is 3.
  const Extended w1 = 3, w2 = -3, w3 = 1;  // h1 = 3, h2 = 2, h3 = 1
  struct TPredictCase {
    const char* model;
    const char* pin;
    bool current;
  };
  for (const TPredictCase& c : {TPredictCase{"C", "#1", false}, TPredictCase{"L", "#1", true}}) {
    SCOPED_TRACE(c.model);
    auto host = MakeHost(c.model);
    ASSERT_TRUE(host);
    host->Connect();
    host->SetKind(kKindTransient);
    // The capacitor's unknown is its pin voltage, the inductor's its branch current.
    Extended* cell = c.current ? host->CurrentCell(c.pin) : host->VoltageCell(c.pin);
    for (int t = 0; t <= 2; ++t) {
      host->SetX(t);
      *cell = t * t;
      // For C, pin #2 is also extrapolated: 3 · 0.7 − 3 · 0.7 + 0.7 leaves 0.7 unchanged.
      host->SetVoltage("#2", 0.7L);  // constant: must stay exactly as it is
      host->StoreAndAccept();
    }
    *cell = -100;
    host->Model().Predict(w1, w2, w3);
    // w1 weights the newest point: 3 · 4 − 3 · 1 + 1 · 0 = 9 = 3².
    EXPECT_EQ(*cell, 9);
    EXPECT_EQ(host->Voltage("#2"), 0.7L);
  }
}

// The voltage must come back as exactly 4.9, even though the weights below need not sum to exactly
// 1.
TEST(LinearModels, PredictKeepsAConstantHistoryExact) {
  auto host = MakeHost("C");
  ASSERT_TRUE(host);
  host->Connect();
  host->SetKind(kKindTransient);
  for (int t = 0; t <= 2; ++t) {
    host->SetX(t * 1E-7L);
    host->SetVoltage("#1", 4.9L);
    host->StoreAndAccept();
  }
  // Weights of uneven steps whose sum is 1 only up to rounding.
  Extended h1 = 0.37L, h2 = 0.27L, h3 = 0.1L;
  // Quadratic Lagrange weights from the three step distances. The same formulas give 3, −3, 1 for
  // h = 3, 2, 1 in the test above.
  Extended w1 = h1 * h2 / ((h2 - h3) * (h1 - h3));
  Extended w2 = h1 * h3 / ((h3 - h2) * (h1 - h2));
  Extended w3 = h2 * h3 / ((h3 - h1) * (h2 - h1));
  host->Model().Predict(w1, w2, w3);
  // Exact equality, not EXPECT_NEAR, so a constant history may not drift by even one rounding
  // step.
  EXPECT_EQ(host->Voltage("#1"), 4.9L);
}

}  // namespace
}  // namespace nodra::partica::test
