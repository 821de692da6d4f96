// Op-amps, switches and gates: the equations pinned by hand-solved cases,
// the switch hysteresis through Accept, gate thresholds, delay and truth
// tables. Their derivatives are checked in the shared derivative table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "partica/gates.h"
#include "tests/partica/fake_host.h"

namespace nodra::partica::test {
namespace {

std::unique_ptr<TFakeHost> Host(const char* model) {
  auto host = MakeHost(model);
  if (!host) ADD_FAILURE() << "no model " << model;
  return host;
}

Extended Eval(TFakeHost& h, std::int32_t eq) {
  h.Model().Evaluate();
  return h.Model().Residual(eq);
}

// Newton on the output voltage alone, inputs held: the way the solver sees
// a one-unknown residual. Returns the settled output.
Extended SolveOutput(TFakeHost& h, const char* pin, int iterations = 20) {
  Extended* v = h.VoltageCell(pin);
  for (int i = 0; i < iterations; ++i) {
    h.Model().Evaluate();
    Extended r = h.Model().Residual(1);
    Extended d = h.Model().Derivative(1, v);
    *v -= r / d;
  }
  return *v;
}

// ---- Op-amps -------------------------------------------------------------

TEST(OpAmp, FollowerSettlesAtGainOverGainPlusOne) {
  auto h = Host("OpAmp");
  h->ShareNode("#In2", "#OUT");
  h->Connect();
  h->SetVoltage("#In1", 2);
  Extended* out = h->VoltageCell("#OUT");
  // Both pins on the output node: their terms add up.
  EXPECT_EQ(h->Model().Derivative(1, out), -1E9L - 1);
  EXPECT_EQ(h->Model().Derivative(1, h->VoltageCell("#In1")), 1E9L);
  EXPECT_TRUE(IsStructuralZero(h->Model().Derivative(1, h->CurrentCell("#OUT"))));
  Extended v = SolveOutput(*h, "#OUT", 3);
  EXPECT_NEAR(static_cast<double>(v), static_cast<double>(1E9L / (1E9L + 1) * 2), 1E-15);
  EXPECT_LT(v, 2);
}

TEST(OpAmp, DeclaresPinsAndGainInOrder) {
  auto h = Host("OpAmp");
  std::vector<std::string> expected = {"DefGraphic", "Description", "#In1", "#In2", "#OUT", "GAIN"};
  EXPECT_EQ(h->PropertyNames(), expected);
  EXPECT_EQ(h->Parameter("GAIN"), 1E9L);
  auto lim = Host("OpAmpLim");
  expected.insert(expected.end(), {"Vee", "Vcc"});
  EXPECT_EQ(lim->PropertyNames(), expected);
  EXPECT_EQ(lim->Parameter("Vee"), -15);
  EXPECT_EQ(lim->Parameter("Vcc"), 15);
}

TEST(LimitedOpAmp, SettlesInsideOrAtTheRails) {
  struct Case {
    const char* name;
    Extended gain, vee, vcc, in1, in2, expected;
  };
  const Case cases[] = {
      {"middle_of_rails_for_zero_input", 1E9L, 0, 10, 3, 3, 5},
      {"linear_inside_rails", 1000, -15, 15, 0.002L, -0.001L, 3},
      {"upper_rail_clamps_20V_target", 1E9L, -15, 15, 2E-8L, 0, 15},
      {"lower_rail_clamps", 1E9L, -15, 15, 0, 1, -15},
      {"asymmetric_rails", 1E6L, -5, 12, 1, 0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto h = Host("OpAmpLim");
    h->SetParameter("GAIN", c.gain);
    h->SetParameter("Vee", c.vee);
    h->SetParameter("Vcc", c.vcc);
    h->Connect();
    h->SetVoltage("#In1", c.in1);
    h->SetVoltage("#In2", c.in2);
    h->SetVoltage("#OUT", 0);
    Extended v = SolveOutput(*h, "#OUT");
    EXPECT_NEAR(static_cast<double>(v), static_cast<double>(c.expected), 1E-9);
    EXPECT_EQ(Eval(*h, 1), 0);
  }
}

TEST(LimitedOpAmp, ClampsOnlyOnceTheOutputIsAtARail) {
  auto h = Host("OpAmpLim");
  h->Connect();
  h->SetVoltage("#In1", 2E-8L);  // linear target 20 V
  Extended* in1 = h->VoltageCell("#In1");
  h->SetVoltage("#OUT", 14.9L);
  EXPECT_NEAR(static_cast<double>(Eval(*h, 1)), 20 - 14.9, 1E-9);
  EXPECT_EQ(h->Model().Derivative(1, in1), 1E9L);
  h->SetVoltage("#OUT", 15);
  EXPECT_EQ(Eval(*h, 1), 0);
  // Clamped: the input entry stays present with the value 0.
  Extended d = h->Model().Derivative(1, in1);
  EXPECT_FALSE(IsStructuralZero(d));
  EXPECT_EQ(d, 0);
  h->SetVoltage("#OUT", 17);
  EXPECT_EQ(Eval(*h, 1), -2);
}

TEST(LimitedOpAmp, SmallSignalFollowsTheBiasRegion) {
  for (Extended bias : {Extended(15), Extended(3)}) {
    SCOPED_TRACE(static_cast<double>(bias));
    auto h = Host("OpAmpLim");
    h->Connect();
    h->SetVoltage("#OUT", bias);
    h->Model().BiasPointDone();
    h->SetKind(kKindFrequency);
    h->SetVoltage("#In1", 1E-6L, 2E-6L);
    h->SetVoltage("#In2", 0);
    h->SetVoltage("#OUT", 0.5L, 0.25L);
    if (bias >= 15) {  // saturated: the output is a small-signal ground
      EXPECT_EQ(Eval(*h, 1), 0.5L);
      EXPECT_EQ(Eval(*h, 2), 0.25L);
      EXPECT_EQ(h->Model().Derivative(1, h->VoltageCell("#OUT")), 1);
      EXPECT_EQ(h->Model().Derivative(1, h->VoltageCell("#In1")), 0);
    } else {
      EXPECT_NEAR(static_cast<double>(Eval(*h, 1)), 1E3 - 0.5, 1E-9);
      EXPECT_NEAR(static_cast<double>(Eval(*h, 2)), 2E3 - 0.25, 1E-9);
    }
  }
}

TEST(LimitedOpAmp, SourceFactorRampsTheGainUpToNominal) {
  struct Case {
    Extended factor, gain;
  };
  const Case cases[] = {{0, 200}, {0.5L, 2E9L / std::sqrt(1E7L)}, {0.25L, 2E9L / std::pow(1E7L, 0.75L)}, {1, 2E9L}};
  auto h = Host("OpAmpLim");
  h->SetParameter("GAIN", 2E9L);
  h->Connect();
  for (const Case& c : cases) {
    h->Model().SetSourceFactor(c.factor);
    EXPECT_NEAR(static_cast<double>(h->Parameter("GAIN") / c.gain), 1, 1E-15) << static_cast<double>(c.factor);
  }
  EXPECT_EQ(h->Parameter("GAIN"), 2E9L);  // the end of stepping restores it exactly
  // The plain op-amp does not ramp.
  auto plain = Host("OpAmp");
  plain->Connect();
  plain->Model().SetSourceFactor(0);
  EXPECT_EQ(plain->Parameter("GAIN"), 1E9L);
}

// ---- Switches ------------------------------------------------------------

// The resistance the switch presents now: residual with 1 A and no voltage.
Extended Resistance(TFakeHost& h) {
  *h.CurrentCell("#Out1") = 1;
  h.SetVoltage("#Out1", 0);
  h.SetVoltage("#Out2", 0);
  return -Eval(h, 1);
}

constexpr Extended kOpen = 1E18L;  // "Ron" default
constexpr Extended kClosed = 0;    // "Roff" default

TEST(VSwitch, HysteresisMovesTheThresholdAtAccept) {
  struct Step {
    const char* name;
    Extended control;
    Extended resistance;
    bool accept;  // take this point after checking it
  };
  // HIST 1, Vbreak 2: thresholds 1.5 and 2.5 once a point has been accepted.
  const Step steps[] = {
      {"fresh_threshold_is_vbreak_exactly", 2, kOpen, false},
      {"fresh_above_vbreak", 2.01L, kClosed, false},
      {"fresh_below_vbreak", 1.99L, kOpen, false},
      {"accept_below_lower", 1, kOpen, true},
      {"open_up_to_upper", 2.5L, kOpen, false},
      {"newton_crossing_does_not_move_state", 2.2L, kOpen, false},
      {"closes_above_upper", 2.51L, kClosed, false},
      {"accept_above_upper", 3, kClosed, true},
      {"closed_down_to_lower", 1.51L, kClosed, false},
      {"opens_at_lower", 1.5L, kOpen, false},
      {"accept_between_keeps_state", 2, kClosed, true},
      {"still_closed", 1.6L, kClosed, false},
      {"accept_exactly_lower_keeps_state", 1.5L, kOpen, true},
      {"still_low_threshold", 1.6L, kClosed, false},
      {"accept_exactly_upper_keeps_state", 2.5L, kClosed, true},
      {"accept_just_below_lower", 1.49L, kOpen, true},
      {"back_to_upper_threshold", 2.4L, kOpen, false},
  };
  auto h = Host("SWv");
  h->SetParameter("HIST", 1);
  h->SetParameter("Vbreak", 2);
  h->Connect();
  h->SetVoltage("#In2", 0.5L);  // the control is the difference
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    h->SetVoltage("#In1", s.control + 0.5L);
    EXPECT_EQ(Resistance(*h), s.resistance);
    if (s.accept) h->Model().Accept();
  }
}

TEST(VSwitch, DefaultsAndSmallSignalControl) {
  auto h = Host("SWv");
  std::vector<std::string> expected = {"DefGraphic", "Description", "#Out1", "#Out2", "#In1", "#In2",
                                       "Ron", "Roff", "Vbreak", "HIST"};
  EXPECT_EQ(h->PropertyNames(), expected);
  h->Connect();
  h->SetVoltage("#In1", 0);
  EXPECT_EQ(Resistance(*h), kOpen);  // zero exactly is not above the threshold
  h->SetVoltage("#In1", 1E-9L);
  EXPECT_EQ(Resistance(*h), kClosed);
  // Kinds 3 and 4 keep the control of the operating point.
  h->Model().BiasPointDone();
  h->SetKind(kKindFrequency);
  h->SetVoltage("#In1", -1);
  EXPECT_EQ(Resistance(*h), kClosed);
  *h->CurrentImCell("#Out1") = 2;
  h->SetVoltage("#Out1", 0, 3);
  EXPECT_EQ(Eval(*h, 2), 3);
  EXPECT_EQ(h->Model().Derivative(2, h->CurrentImCell("#Out1")), 0);
  EXPECT_TRUE(IsStructuralZero(h->Model().Derivative(1, h->VoltageCell("#In1"))));
}

TEST(ISwitch, CurrentControlWithShortedInput) {
  auto h = Host("SWi");
  EXPECT_FALSE(h->HasParameter("GAIN"));
  std::vector<std::string> expected = {"DefGraphic", "Description", "#Out1", "#Out2", "#In1", "#In2",
                                       "Ron", "Roff", "Ibreak", "HIST"};
  EXPECT_EQ(h->PropertyNames(), expected);
  h->SetParameter("Ibreak", 1E-3L);
  h->SetParameter("HIST", 1E-3L);
  h->SetParameter("Ron", 1000);
  h->SetParameter("Roff", 10);
  h->Connect();
  Extended* iin = h->CurrentCell("#In1");
  *iin = 1.2E-3L;
  EXPECT_EQ(Resistance(*h), 10);  // above Ibreak before any Accept
  *iin = 0;
  h->Model().Accept();  // below the lower threshold 0.5 mA
  *iin = 1.2E-3L;
  EXPECT_EQ(Resistance(*h), 1000);  // now open up to 1.5 mA
  *iin = 1.6E-3L;
  EXPECT_EQ(Resistance(*h), 10);
  // Equation 2 shorts the input.
  h->SetVoltage("#In1", 0.75L);
  h->SetVoltage("#In2", 0.25L);
  EXPECT_EQ(Eval(*h, 2), 0.5L);
  // Complex kinds: the output's imaginary equation is 3, the input's 4.
  h->Model().BiasPointDone();
  h->SetKind(kKindFrequency);
  *iin = 0;
  h->SetVoltage("#Out1", 0, 4);
  h->SetVoltage("#Out2", 0, 1);
  *h->CurrentImCell("#Out1") = 0.1L;
  h->SetVoltage("#In1", 0, 0.5L);
  h->SetVoltage("#In2", 0, 0);
  EXPECT_NEAR(static_cast<double>(Eval(*h, 3)), 3 - 10 * 0.1, 1E-15);
  EXPECT_EQ(Eval(*h, 4), 0.5L);
}

// ---- Gates ---------------------------------------------------------------

// Output level the gate drives now (no output current, output node at 0).
Extended Level(TFakeHost& h) {
  h.SetVoltage("#Out", 0);
  *h.CurrentCell("#Out") = 0;
  return Eval(h, 1);
}

void SetInputs(TFakeHost& h, const char* model, Extended a, Extended b) {
  if (std::string(model) == "NOT") {
    h.SetVoltage("#In", a);
  } else {
    h.SetVoltage("#In1", a);
    h.SetVoltage("#In2", b);
  }
}

TEST(Gates, TruthTablesThroughTheLogicFunction) {
  struct Row {
    const char* model;
    TGate* (*make)();
    bool table[4];  // F(0,0), F(0,1), F(1,0), F(1,1)
  };
  const Row rows[] = {
      {"NOT", []() -> TGate* { return new TNOT; }, {true, true, false, false}},
      {"AND", []() -> TGate* { return new TAND; }, {false, false, false, true}},
      {"NAND", []() -> TGate* { return new TNAND; }, {true, true, true, false}},
      {"OR", []() -> TGate* { return new TOR; }, {false, true, true, true}},
      {"NOR", []() -> TGate* { return new TNOR; }, {true, false, false, false}},
      {"XOR", []() -> TGate* { return new TXOR; }, {false, true, true, false}},
      {"NXOR", []() -> TGate* { return new TNXOR; }, {true, false, false, true}},
  };
  for (const Row& row : rows) {
    // The logic function itself (the first operation after the 33 of the
    // interface), and the level the library's gate of that name drives.
    std::unique_ptr<TGate> gate(row.make());
    auto h = Host(row.model);
    h->Connect();
    for (int i = 0; i < 4; ++i) {
      bool a = i & 2, b = i & 1;
      SCOPED_TRACE(std::string(row.model) + " " + std::to_string(a) + std::to_string(b));
      EXPECT_EQ(gate->LogicFunction(a, b), row.table[i]);
      SetInputs(*h, row.model, a ? 5 : 0, b ? 5 : 0);
      EXPECT_EQ(Level(*h), row.table[i] ? 5 : 0);
    }
  }
}

TEST(Gates, InputThresholdsAndOutputResistance) {
  struct Case {
    const char* name;
    const char* model;
    Extended vlo, vhi, rout;
    Extended in1, in2, iout;
    Extended expected;  // residual with the output node at 0
  };
  const Case cases[] = {
      {"not_input_at_vbreak_is_high", "NOT", 0, 5, 0, 2.5L, 0, 0, 0},
      {"not_input_below_vbreak_is_low", "NOT", 0, 5, 0, 2.4999L, 0, 0, 5},
      {"and_input_at_vbreak_is_low", "AND", 0, 5, 0, 2.5L, 5, 0, 0},
      {"and_inputs_above_vbreak", "AND", 0, 5, 0, 2.5001L, 5, 0, 5},
      {"or_input_at_vbreak_is_low", "OR", 0, 5, 0, 2.5L, 0, 0, 0},
      {"inverted_not_low_voltage_is_high", "NOT", 5, 0, 0, 1, 0, 0, 5},
      {"inverted_not_high_voltage_is_low", "NOT", 5, 0, 0, 4, 0, 0, 0},
      {"inverted_and_both_low_voltages", "AND", 5, 0, 0, 1, 2, 0, 0},
      {"inverted_and_one_high_voltage", "AND", 5, 0, 0, 1, 4, 0, 5},
      // The output current flows into the gate: sourcing sags, sinking rises.
      {"sourcing_current_drops_level", "NAND", 0, 5, 100, 0, 0, -0.01L, 4},
      {"sinking_current_raises_level", "AND", 0.2L, 3.3L, 10, 0, 0, 0.02L, 0.4L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto h = Host(c.model);
    h->SetParameter("Vlo", c.vlo);
    h->SetParameter("Vhi", c.vhi);
    h->SetParameter("Rout", c.rout);
    h->Connect();
    SetInputs(*h, c.model, c.in1, c.in2);
    h->SetVoltage("#Out", 0);
    *h->CurrentCell("#Out") = c.iout;
    EXPECT_NEAR(static_cast<double>(Eval(*h, 1)), static_cast<double>(c.expected), 1E-15);
  }
}

TEST(Gates, OutputCurrentEntryFollowsRout) {
  auto h = Host("NOT");
  h->Connect();
  Extended* iout = h->CurrentCell("#Out");
  h->Model().Evaluate();
  EXPECT_TRUE(IsStructuralZero(h->Model().Derivative(1, iout)));
  EXPECT_EQ(h->Model().Derivative(1, h->VoltageCell("#Out")), -1);
  EXPECT_TRUE(IsStructuralZero(h->Model().Derivative(1, h->VoltageCell("#In"))));
  h->SetParameter("Rout", 50);
  EXPECT_EQ(h->Model().Derivative(1, iout), 50);
}

// A transient with output steps of 10 ns and an input toggling every 7
// points: at every point the NOT output must be the inverse of the input
// `lag` points back (fewer while the history is shorter; the oldest point is
// never read). Times are n*10 ns, which round differently at every point.
TEST(Gates, DelayIsReadFromStoredPoints) {
  struct Case {
    const char* name;
    Extended delay;
    int lag;
    int firstPoint;  // index of the first point's time
  };
  const Case cases[] = {
      {"default_50ns_is_five_points", 5E-8L, 5, 0},
      {"default_50ns_late_in_the_run", 5E-8L, 5, 100000},
      {"zero_delay_follows_present_input", 0, 0, 0},
      {"delay_between_points_rounds_up", 2.5E-8L, 3, 0},
      {"long_delay_waits_for_history", 1E-6L, 100, 0},
  };
  auto inputHigh = [](int n) { return (n / 7) % 2 == 1; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto h = Host("NOT");
    h->SetParameter("DELAY", c.delay);
    h->Connect();
    h->SetKind(kKindTransient);
    int wrong = 0;
    for (int n = 0; n < 2000; ++n) {
      h->SetX((c.firstPoint + n) * 1E-8L);
      h->SetVoltage("#In", inputHigh(n) ? 5 : 0);
      int read = n - std::min(c.lag, std::max(n - 1, 0));
      Extended expected = inputHigh(read) ? 0 : 5;
      if (Level(*h) != expected && wrong++ < 5) ADD_FAILURE() << "point " << n;
      h->StoreAndAccept();
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Gates, DelayWithShortHistoryAndOtherKinds) {
  auto h = Host("AND");
  h->Connect();
  h->SetKind(kKindTransient);
  // Fewer than two stored points: the present inputs.
  h->SetX(0);
  SetInputs(*h, "AND", 5, 5);
  EXPECT_EQ(Level(*h), 5);
  h->StoreAndAccept();
  h->SetX(1E-8L);
  SetInputs(*h, "AND", 0, 5);
  EXPECT_EQ(Level(*h), 0);
  h->StoreAndAccept();
  // Two points stored: at most one point back (the oldest is never read).
  h->SetX(2E-8L);
  SetInputs(*h, "AND", 5, 5);
  EXPECT_EQ(Level(*h), 0);
  // DC ignores the history.
  h->SetKind(kKindDC);
  EXPECT_EQ(Level(*h), 5);
  // Small signal: output held at ground.
  h->SetKind(kKindFrequency);
  h->SetVoltage("#Out", 0.3L, 0.7L);
  EXPECT_EQ(Eval(*h, 1), 0.3L);
  EXPECT_EQ(Eval(*h, 2), 0.7L);
  EXPECT_EQ(h->Model().Derivative(2, h->VoltageImCell("#Out")), 1);
  EXPECT_TRUE(IsStructuralZero(h->Model().Derivative(1, h->CurrentCell("#Out"))));
}

}  // namespace
}  // namespace nodra::partica::test
