// Diodes, the Ebers-Moll transistor and the JFET against hand-computed
// values, driven through a fake engine host around the models that
// Partica.so creates. Their derivatives are checked in the derivative table.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/partica/fake_host.h"

namespace nodra::partica::test {
namespace {

using TValues = std::vector<std::pair<const char*, Extended>>;

// Junction scale of the simple models (D_lev1, BJT*_lev1, JFET*). For example, the reverse slope
// Is/kVt1 with Is = 1E-12 is about 3.8E-11 S, and 0.26/kVt1 gives the 10 S tangent above vmax.
constexpr Extended kVt1 = 0.026L;        // fixed-Vt junction
// Multiplied by a Kelvin temperature it gives the thermal voltage of the full models: at 27 °C,
// 300.15 * 8.6166E-5 ≈ 0.02586 V.
constexpr Extended kBoltz = 8.6166E-5L;  // V/K

// Parameters are written before Connect so the model connects with them, and the kind is then set
// to DC. If the model cannot be made, the failure is recorded without aborting and the empty
// pointer is returned.
std::unique_ptr<TFakeHost> Connected(const char* model, const TValues& parameters = {}) {
  auto host = MakeHost(model);
  EXPECT_TRUE(host) << model;
  if (!host) return host;
  for (const auto& [name, value] : parameters) host->SetParameter(name, value);
  host->Connect();
  host->SetKind(kKindDC);
  return host;
}

// The sign lets the p-type tests apply the mirror image of an n-type bias. The sweep test passes
// 0.25 and 0.5 to place points at fractions of its bias.
void SetVoltages(TFakeHost& host, const TValues& voltages, Extended sign = 1) {
  for (const auto& [pin, v] : voltages) host.SetVoltage(pin, sign * v);
}

// Evaluate runs first so the residual reflects the voltages and current cells set just before.
// Equations are numbered from 1.
Extended Residual(TFakeHost& host, int eq) {
  host.Model().Evaluate();
  return host.Model().Residual(eq);
}

// Junction of the simple models, written out independently.
Extended Vmax(Extended is) { return kVt1 * std::log(0.26L / is); }
// Three regions: exponential from 0 to vmax, where the slope Is*e^(v/Vt)/Vt reaches 0.26/Vt = 10
// S; a tangent line above vmax; a linear leak of slope Is/Vt below 0. For Is = 1E-12, vmax =
// 0.026*ln(2.6E11) ≈ 0.6834 V.
Extended JunctionCurrent(Extended v, Extended is) {
  const Extended vmax = Vmax(is);
  // At v = vmax the exponential part equals 0.26 - Is, so the tangent joins it without a step.
  if (v > vmax) return is * (std::exp(vmax / kVt1) - 1) + (v - vmax) * 0.26L / kVt1;
  if (v >= 0) return is * (std::exp(v / kVt1) - 1);
  // The Zener region is not modelled here, so the D_lev1 cases below -Vz add the 1/Rz line
  // themselves.
  return v * is / kVt1;
}

// ---------------------------------------------------------------- declarations

struct TDeclaration {
  const char* model;
  std::vector<std::string> own;  // after "DefGraphic", "Description"
  TValues defaults;
  // DC equation count. The frequency kind is expected to double it, one real and one imaginary
  // equation for each.
  int realEquations;
};

// Checks, for each model, the property names in declared order, the default values before Connect,
// and the equation counts for the DC and frequency kinds.
TEST(Semiconductors, DeclarePinsParametersAndEquations) {
  // Names starting with '#' are the pins; they come before the parameters.
  const std::vector<std::string> bjt2 = {
      "#B",  "#C",  "#E",  "Is",   "Bf", "Nf",  "Vaf", "Ikf", "Ise", "Ne", "Br",  "Nr",   "Var",
      "Ikr", "Isc", "Nc",  "Rb",   "Re", "Rc",  "Cje", "Vje", "Mje", "Tf", "Xtf", "Vtf",  "Itf",
      "Cjc", "Vjc", "Mjc", "Xcjc", "Tr", "Mjs", "Xtb", "Eg",  "Xti", "Fc", "T",   "Tnom", "Area"};
  const std::vector<std::string> mos = {
      "#G",   "#D",   "#S",  "#B",  "Vt0", "Kp", "Gamma", "Phi",  "Lambda", "L",  "W",
      "Rd",   "Rs",   "Cbd", "Cbs", "Is",  "Pb", "Cgso",  "Cgdo", "Cgbo",   "Cj", "Mj",
      "Cjsw", "Mjsw", "Pd",  "Ps",  "Js",  "Fc", "Rg",    "Rb",   "Rds",    "T",  "Tnom"};
  const TValues bjt2Defaults = {
      {"Is", 1E-15L}, {"Bf", 100},    {"Nf", 1},    {"Vaf", 200},  {"Ikf", 0.01L}, {"Ise", 1E-13L},
      {"Ne", 2},      {"Br", 0.1L},   {"Nr", 1},    {"Var", 200},  {"Ikr", 0.01L}, {"Isc", 1E-13L},
      {"Nc", 1.5L},   {"Rb", 0},      {"Re", 0},    {"Rc", 0},     {"Cje", 0},     {"Vje", 0.75L},
      {"Mje", 0.33L}, {"Tf", 0},      {"Xtf", 0},   {"Vtf", 1000}, {"Itf", 0},     {"Cjc", 0},
      {"Vjc", 0.75L}, {"Mjc", 0.33L}, {"Xcjc", 1},  {"Tr", 0},     {"Mjs", 0},     {"Xtb", 0},
      {"Eg", 1.11L},  {"Xti", 3},     {"Fc", 0.5L}, {"T", 27},     {"Tnom", 27},   {"Area", 1}};
  const TValues mosDefaults = {
      {"Vt0", 0},   {"Kp", 2E-5L},  {"Gamma", 0},   {"Phi", 0.6L}, {"Lambda", 0}, {"L", 1E-4L},
      {"W", 1E-4L}, {"Rd", 0},      {"Rs", 0},      {"Cbd", 0},    {"Cbs", 0},    {"Is", 1E-14L},
      {"Pb", 0},    {"Cgso", 0},    {"Cgdo", 0},    {"Cgbo", 0},   {"Cj", 0},     {"Mj", 0.5L},
      {"Cjsw", 0},  {"Mjsw", 0.3L}, {"Pd", 0},      {"Ps", 0},     {"Js", 0},     {"Fc", 0.5L},
      {"Rg", 0},    {"Rb", 0},      {"Rds", 1E15L}, {"T", 27},     {"Tnom", 27}};
  // The p-type entries have empty defaults, so for them only the names and the equation counts are
  // checked.
  const TDeclaration cases[] = {
      {"D_lev1", {"#A", "#K", "Is", "Vz", "Rz"}, {{"Is", 1E-12L}, {"Vz", 40}, {"Rz", 0.01L}}, 1},
      {"D",
       {"#A", "#K", "Is", "Rs", "N", "Tt", "Cj", "Vj", "M", "Eg", "Xti", "Fc", "Bv", "Ibv", "T",
        "Tnom"},
       {{"Is", 1E-12L},
        {"Rs", 10},
        {"N", 1},
        {"Tt", 1E-10L},
        {"Cj", 2E-12L},
        {"Vj", 0.6L},
        {"M", 0.5L},
        {"Eg", 1.11L},
        {"Xti", 3},
        {"Fc", 0.5L},
        {"Bv", 100},
        {"Ibv", 1E-3L},
        {"T", 27},
        {"Tnom", 27}},
       1},
      {"BJTn_lev1",
       {"#B", "#C", "#E", "Bf", "Br", "Isc", "Ise"},
       {{"Bf", 100}, {"Br", 1}, {"Isc", 1E-12L}, {"Ise", 1E-12L}},
       3},
      {"BJTp_lev1", {"#B", "#C", "#E", "Bf", "Br", "Isc", "Ise"}, {}, 3},
      {"JFETn",
       {"#G", "#S", "#D", "BETA", "Vt", "Vu", "Is"},
       {{"BETA", 0.005L}, {"Vt", -2}, {"Vu", 0}, {"Is", 1E-12L}},
       3},
      {"JFETp", {"#G", "#S", "#D", "BETA", "Vt", "Vu", "Is"}, {}, 3},
      {"BJTn", bjt2, bjt2Defaults, 3},
      {"BJTp", bjt2, {}, 3},
      {"MOSn", mos, mosDefaults, 4},
      {"MOSp", mos, {}, 4},
  };
  for (const TDeclaration& c : cases) {
    SCOPED_TRACE(c.model);
    auto host = MakeHost(c.model);
    ASSERT_TRUE(host);
    // Every model is expected to start with the same two common properties, followed by its own.
    std::vector<std::string> expected = {"DefGraphic", "Description"};
    expected.insert(expected.end(), c.own.begin(), c.own.end());
    EXPECT_EQ(host->PropertyNames(), expected);
    for (const auto& [name, value] : c.defaults) EXPECT_EQ(host->Parameter(name), value) << name;
    // Equation counts are read only after Connect and after a kind is set.
    host->Connect();
    host->SetKind(kKindDC);
    EXPECT_EQ(host->EquationCount(), c.realEquations);
    host->SetKind(kKindFrequency);
    EXPECT_EQ(host->EquationCount(), 2 * c.realEquations);
  }
}

// ---------------------------------------------------------------- "D_lev1"

TEST(JunctionDiode, CurrentAlongTheJunctionAndZenerRegions) {
  const Extended is = 1E-12L;
  const Extended vmax = Vmax(is);
  // 0.026 * ln(0.26 / 1E-12) = 0.026 * 26.28 ≈ 0.6834 V.
  EXPECT_NEAR(vmax, 0.6834L, 1E-4L);
  struct TCase {
    const char* name;
    Extended v;
    Extended current;
  };
  const TCase cases[] = {
      {"at_vmax_reaches_0_26_minus_is", vmax, 0.26L - is},
      // 1 V follows the tangent of slope 0.26/0.026 = 10 S, not e^(1/0.026)*Is.
      {"forward_1V_on_the_tangent", 1, 0.26L - is + (1 - vmax) * 10},
      {"forward_0_5V_exponential", 0.5L, is * (std::exp(0.5L / kVt1) - 1)},
      {"reverse_1V_linear", -1, -is / kVt1},
      // v > -Vz fails at exactly -40 V: the Zener line starts there.
      {"zener_edge_minus_40V", -40, -40 * is / kVt1},
      {"zener_minus_41V", -41, -40 * is / kVt1 - 1 / 0.01L},
  };
  // One host serves every case; only the pin voltages change between them.
  auto host = Connected("D_lev1");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cathode is held at 0, so the anode voltage is the junction voltage.
    SetVoltages(*host, {{"#A", c.v}, {"#K", 0}});
    // Equation 1 is Id - I; with I = 0 it is the diode current.
    EXPECT_NEAR(Residual(*host, 1), c.current, 1E-15L * std::fabs(c.current) + 1E-24L);
  }
  // The current is continuous at -Vz; the slope tells which region -40 V is in.
  SetVoltages(*host, {{"#A", -40}, {"#K", 0}});
  // At -40 V the Zener term (v + Vz)/Rz is zero, so both regions give the same current. Only the
  // derivative, 1/Rz = 100 S, shows that the Zener line is active.
  host->Model().Evaluate();
  EXPECT_NEAR(host->Model().Derivative(1, host->VoltageCell("#A")), 1 / 0.01L, 1E-15L);
  // Sanity checks of the magnitudes: -40*1E-12/0.026 ≈ -1.54E-9 A and -1E-12/0.026 ≈ -3.85E-11 A.
  EXPECT_NEAR(-40 * is / kVt1, -1.54E-9L, 0.01E-9L);
  EXPECT_NEAR(-is / kVt1, -3.8E-11L, 0.1E-11L);
}

// The DC voltages set the operating point, and BiasPointDone fixes the conductance there. The
// frequency residuals then use the complex voltage difference: real 2 - 0.5 = 1.5, imaginary 3 - 1
// = 2. The branch current 0.25 + 0.125j is subtracted from g times that difference.
TEST(JunctionDiode, SmallSignalConductanceFromTheOperatingPoint) {
  struct TCase {
    const char* name;
    Extended vop;
    Extended g;
  };
  // Expected slopes per region: forward Is*e^(0.6/0.026)/0.026; reverse linear Is/kVt1; Zener 1/Rz
  // = 100 S.
  const TCase cases[] = {
      {"forward", 0.6L, 1E-12L * std::exp(0.6L / kVt1) / kVt1},
      {"reverse", -5, 1E-12L / kVt1},
      {"zener", -45, 1 / 0.01L},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = Connected("D_lev1");
    SetVoltages(*host, {{"#A", c.vop}, {"#K", 0}});
    host->Model().BiasPointDone();
    host->SetKind(kKindFrequency);
    // The two values are the real and imaginary parts of the pin voltage.
    host->SetVoltage("#A", 2, 3);
    host->SetVoltage("#K", 0.5L, 1);
    *host->CurrentCell("#A") = 0.25L;
    *host->CurrentImCell("#A") = 0.125L;
    EXPECT_NEAR(Residual(*host, 1), c.g * 1.5L - 0.25L, 1E-15L);
    EXPECT_NEAR(Residual(*host, 2), c.g * 2 - 0.125L, 1E-15L);
  }
}

// For the Fourier kind, which this model does not handle, the residual carries the no-derivative
// mark and the derivative is a structural zero.
TEST(JunctionDiode, UnmodelledKindGivesTheNoDerivativeMark) {
  auto host = Connected("D_lev1");
  host->SetKind(kKindFourier);
  EXPECT_TRUE(IsNoDerivative(Residual(*host, 1)));
  EXPECT_TRUE(IsStructuralZero(host->Model().Derivative(1, host->VoltageCell("#A"))));
}

// ---------------------------------------------------------------- "D"

struct TDiodeParams {
  // Defaults equal the declared defaults of "D", so a case only has to pass the fields it changes.
  Extended is = 1E-12L, n = 1, eg = 1.11L, xti = 3, bv = 100, ibv = 1E-3L, t = 27, tnom = 27;
  Extended cj = 2E-12L, vj = 0.6L, m = 0.5L, tt = 1E-10L, fc = 0.5L;
};

Extended DiodeVt(const TDiodeParams& p) { return (p.t + 273.15L) * kBoltz; }

// Saturation current moved from Tnom to T. The power base is (Tk/Tn)*N, not Tk/Tn alone; the hot
// case with N = 2 makes that difference visible. At T = Tnom with N = 1 both factors are 1.
Extended DiodeIsT(const TDiodeParams& p) {
  const Extended tk = p.t + 273.15L, tn = p.tnom + 273.15L;
  return p.is * std::pow(tk / tn * p.n, p.xti / p.n) *
         std::exp((tk - tn) * p.eg / (tk * tn * p.n * kBoltz));
}

// Exponential and breakdown part of the static current.
Extended DiodeCurrent(const TDiodeParams& p, Extended x) {
  // The breakdown term uses Vt, not N*Vt. Subtracting e^(-Bv/Vt) makes that term vanish at x = 0,
  // so the current there is 0.
  const Extended vt = DiodeVt(p);
  return DiodeIsT(p) * (std::exp(x / (p.n * vt)) - 1) -
         p.ibv * (std::exp((-p.bv - x) / vt) - std::exp(-p.bv / vt));
}

// Junction potential at a given Celsius temperature, built from r = T/Tnom in Kelvin. It is used
// both at T and at Tnom, and the ratio of the two scales the depletion capacitance.
Extended JunctionPotential(const TDiodeParams& p, Extended celsius) {
  const Extended theta = celsius + 273.15L;
  const Extended r = theta / (p.tnom + 273.15L);
  return r * p.vj - 3 * kBoltz * theta * std::log(r) -
         (1.16L - 7.02E-4L * theta * theta / (theta + 1108)) + r * p.eg;
}

TEST(Diode, StaticCurrentWithTemperatureAndSeriesResistance) {
  struct TCase {
    const char* name;
    TDiodeParams p;
    Extended v;  // V(#A) - V(#K)
    Extended i;  // branch current cell
    Extended rs;
    Extended x;  // junction voltage it gives
  };
  TDiodeParams hot;
  hot.t = 127;
  hot.n = 2;
  // Series resistance case: 0.62 - 4E-3 * 20 = 0.54 V reaches the junction.
  const TCase cases[] = {
      {"nominal_forward", {}, 0.55L, 0, 0, 0.55L},
      {"nominal_reverse", {}, -20, 0, 0, -20},
      {"hot_n2_power_base_includes_n", hot, 0.55L, 0, 0, 0.55L},
      // The series resistance is inside the equation: x = u - I*Rs.
      {"series_resistance", {}, 0.62L, 4E-3L, 20, 0.54L},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only T, N and Rs are passed. The other model parameters keep their defaults, which match the
    // TDiodeParams defaults used by DiodeCurrent.
    auto host = Connected("D", {{"T", c.p.t}, {"N", c.p.n}, {"Rs", c.rs}});
    SetVoltages(*host, {{"#A", c.v}, {"#K", 0}});
    *host->CurrentCell("#A") = c.i;
    // Equation 1 is the branch current minus the static junction current at x.
    const Extended expected = c.i - DiodeCurrent(c.p, c.x);
    EXPECT_NEAR(Residual(*host, 1), expected, 1E-14L * std::fabs(expected) + 1E-22L);
  }
}

TEST(Diode, LinearBeyondTheConductanceLimitAndTheBreakdownKnee) {
  const TDiodeParams p;
  const Extended vt = DiodeVt(p);
  // Here vmax is where the forward slope Is*e^(v/Vt)/Vt reaches 100 S. With Vt ≈ 0.02586 and Is =
  // 1E-12, that is 0.02586*ln(2.586E12) ≈ 0.739 V.
  const Extended vmax = vt * std::log(100 * vt / p.is);
  // 5 Vt below -Bv, about -100.13 V at 27 °C.
  const Extended vmin = -p.bv - 5 * vt;
  // Total slope of DiodeCurrent at each limit; the model is expected to continue along this
  // tangent beyond the limit.
  const Extended gmax =
      p.is * std::exp(vmax / vt) / vt + p.ibv * std::exp((-p.bv - vmax) / vt) / vt;
  const Extended gmin =
      p.is * std::exp(vmin / vt) / vt + p.ibv * std::exp((-p.bv - vmin) / vt) / vt;
  struct TCase {
    const char* name;
    Extended x;
    Extended current;
  };
  const TCase cases[] = {
      {"above_vmax", vmax + 0.2L, DiodeCurrent(p, vmax) + gmax * 0.2L},
      {"at_vmin", vmin, DiodeCurrent(p, vmin)},
      {"below_vmin", vmin - 3, DiodeCurrent(p, vmin) - 3 * gmin},
  };
  // With Rs = 0 and the current cell left at 0, the junction voltage is the applied voltage and
  // the residual is minus the diode current.
  auto host = Connected("D", {{"Rs", 0}});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetVoltages(*host, {{"#A", c.x}, {"#K", 0}});
    EXPECT_NEAR(-Residual(*host, 1), c.current, 1E-13L * std::fabs(c.current));
  }
}

// The small-signal admittance gop + jwCop, read from a frequency analysis
// with Rs = 0 and a unit excitation of the anode.
TEST(Diode, SmallSignalConductanceAndCapacitance) {
  struct TCase {
    const char* name;
    TDiodeParams p;
    Extended x;
    Extended capacitance;
  };
  // Capacitance below Fc*Vj: the graded depletion term times a temperature factor, plus the
  // diffusion term Tt*g. At T = Tnom the factor is 1.
  auto below = [](const TDiodeParams& p, Extended x) {
    const Extended vt = DiodeVt(p);
    const Extended vjT = JunctionPotential(p, p.t);
    const Extended factor =
        1 + p.m * (1 - vjT / JunctionPotential(p, p.tnom) + 4E-4L * (p.t - p.tnom));
    return p.cj * factor * std::pow(1 - x / vjT, -p.m) +
           std::exp(x / (p.n * vt)) * DiodeIsT(p) * p.tt / (p.n * vt);
  };
  // Linear continuation of the depletion term above Fc*VjT. JunctionPotential gives VjT ≈ 0.595 V
  // at 27 °C, so the threshold is about 0.297 V: 0.5 V falls here, and 0.2 V falls below.
  auto above = [](const TDiodeParams& p, Extended x) {
    const Extended vt = DiodeVt(p);
    const Extended vjT = JunctionPotential(p, p.t);
    return p.cj * std::pow(1 - p.fc, -(p.m + 1)) * (p.m * x / vjT + (1 - p.fc) * (p.m + 1) - p.m) +
           std::exp(x / (p.n * vt)) * DiodeIsT(p) * p.tt / (p.n * vt);
  };
  // 75 °C with Tt = 0 isolates the temperature factor of the depletion capacitance.
  TDiodeParams warm;
  warm.t = 75;
  warm.tt = 0;
  const TCase cases[] = {
      {"depletion_forward", {}, 0.2L, below({}, 0.2L)},
      {"depletion_reverse", {}, -3, below({}, -3)},
      {"linearised_above_fc_vj", {}, 0.5L, above({}, 0.5L)},
      {"depletion_at_75C", warm, -1, below(warm, -1)},
  };
  const Extended f = 1E6L;
  const Extended omega = 2 * 3.141592653589793238462643383279502884L * f;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // T and Tt must agree with c.p, because the expected values are computed from c.p.
    auto host = Connected("D", {{"Rs", 0}, {"T", c.p.t}, {"Tt", c.p.tt}});
    SetVoltages(*host, {{"#A", c.x}, {"#K", 0}});
    // The DC voltages fix the operating point. The unit real anode excitation that follows, with
    // zero current cells, leaves -gop in equation 1 and -w*Cop in equation 2.
    host->Model().BiasPointDone();
    host->SetKind(kKindFrequency);
    host->SetFrequency(f);
    SetVoltages(*host, {{"#A", 1}, {"#K", 0}});
    const Extended vt = DiodeVt(c.p);
    // The exponent uses Vt, not N*Vt, which is valid only because every case keeps N = 1.
    const Extended g =
        DiodeIsT(c.p) * std::exp(c.x / vt) / vt + c.p.ibv * std::exp((-c.p.bv - c.x) / vt) / vt;
    // Equation 1: I - (gop*xr - w*Cop*xi); equation 2: Iim - (gop*xi + w*Cop*xr).
    EXPECT_NEAR(-Residual(*host, 1), g, 1E-14L * g);
    EXPECT_NEAR(-Residual(*host, 2) / omega, c.capacitance, 1E-14L * c.capacitance);
  }
}

// Transient: the capacitive current is C*(x - xp)/h (Euler) or
// 2C*(x - xp)/h - Icp (trapezoidal), none at the first point. With M = 0
// and Tt = 0 the capacitance is Cj whatever the voltage.
TEST(Diode, CapacitiveCurrentOfATransientStep) {
  const Extended cj = 1E-9L, rs = 10, h = 1E-6L;
  const TDiodeParams p;
  struct TCase {
    const char* name;
    int order;
    int storedPoints;
  };
  // The first case stores just one point, so no earlier point exists and no capacitive current is
  // expected.
  const TCase cases[] = {{"first_point_has_none", 2, 1}, {"euler", 1, 2}, {"trapezoidal", 2, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = Connected("D", {{"Cj", cj}, {"M", 0}, {"Tt", 0}, {"Rs", rs}});
    host->SetKind(kKindTransient);
    host->SetIntegrationOrder(c.order);
    const Extended history[][2] = {{0.3L, 1E-3L}, {0.4L, 2E-3L}};  // V(#A), I
    // The stored points are always the last storedPoints rows of history, so the previous point is
    // history[1] in every case.
    int first = 2 - c.storedPoints;
    for (int k = first; k < 2; ++k) {
      host->SetX((k - first) * h);
      SetVoltages(*host, {{"#A", history[k][0]}, {"#K", 0}});
      *host->CurrentCell("#A") = history[k][1];
      host->StoreAndAccept();
    }
    // The present point lies one step h after the last stored point.
    host->SetX(c.storedPoints * h);
    SetVoltages(*host, {{"#A", 0.5L}, {"#K", 0}});
    *host->CurrentCell("#A") = 1E-3L;
    // x = 0.5 - 1E-3 * 10 = 0.49 V and xp = 0.4 - 2E-3 * 10 = 0.38 V.
    const Extended x = 0.5L - 1E-3L * rs;
    const Extended xp = history[1][0] - history[1][1] * rs;
    // The previous capacitive current is the stored branch current minus the static current at xp.
    const Extended icp = history[1][1] - DiodeCurrent(p, xp);
    Extended ic = 0;
    // Euler gives 1E-9 * 0.11 / 1E-6 = 0.11 A; trapezoidal gives 0.22 A - Icp.
    if (c.storedPoints > 1) ic = c.order == 1 ? cj * (x - xp) / h : 2 * cj * (x - xp) / h - icp;
    const Extended expected = 1E-3L - DiodeCurrent(p, x) - ic;
    // The tolerance scales with the capacitive current, which dominates the residual.
    EXPECT_NEAR(Residual(*host, 1), expected, 1E-13L * std::fabs(ic) + 1E-18L);
  }
}

TEST(Diode, PredictExtrapolatesTheAnodeAndKeepsAConstantCathode) {
  auto host = Connected("D");
  host->SetKind(kKindTransient);
  const Extended anode[] = {0.1L, 0.25L, 0.45L};
  for (int k = 0; k < 3; ++k) {
    host->SetX(k * 1E-6L);
    SetVoltages(*host, {{"#A", anode[k]}, {"#K", 0.3L}});
    host->StoreAndAccept();
  }
  // Equal steps: the quadratic through the three points gives 3, -3, 1.
  host->Model().Predict(3, -3, 1);
  // 3*0.45 - 3*0.25 + 0.1 = 0.7 V. The cathode, stored as 0.3 at every point, is expected to stay
  // exactly 0.3.
  EXPECT_NEAR(host->Voltage("#A"), 3 * 0.45L - 3 * 0.25L + 0.1L, 1E-18L);
  EXPECT_EQ(host->Voltage("#K"), 0.3L);
}

// ---------------------------------------------------------------- Ebers-Moll

// Pin currents a model drives at the present voltages: each of its three
// large-signal equations is "pin current - f(v) = 0" or a sum, so with the
// current cells at 0 the residuals give -f(v).
TEST(EbersMoll, DcCurrentsAgainstTheEbersMollEquations) {
  struct TCase {
    const char* name;
    Extended vb, vc, ve;
  };
  const TCase cases[] = {
      {"forward_active", 0.65L, 5, 0}, {"saturated", 0.7L, 0.1L, 0},
      {"reverse_active", 0.62L, 0, 4}, {"cut_off", -1, 3, 0},
      {"beyond_vmax", 0.9L, 2, 0},
  };
  // aF = 50/51 ≈ 0.980 and aR = 2/3. The beyond_vmax case drives VBE = 0.9 V, above Vmax(2E-12) ≈
  // 0.665 V.
  const Extended bf = 50, br = 2, ise = 2E-12L, isc = 5E-13L;
  const Extended af = bf / (bf + 1), ar = br / (br + 1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Ide is the base-emitter junction current and Idc the base-collector junction current, both
    // from the independent junction function.
    const Extended ide = JunctionCurrent(c.vb - c.ve, ise);
    const Extended idc = JunctionCurrent(c.vb - c.vc, isc);
    const Extended ic = af * ide - idc;
    const Extended ie = ar * idc - ide;
    for (const char* model : {"BJTn_lev1", "BJTp_lev1"}) {
      SCOPED_TRACE(model);
      // Character 3 of "BJTn_lev1" or "BJTp_lev1" is the polarity letter.
      const Extended s = model[3] == 'n' ? 1 : -1;
      auto host = Connected(model, {{"Bf", bf}, {"Br", br}, {"Ise", ise}, {"Isc", isc}});
      SetVoltages(*host, {{"#B", c.vb}, {"#C", c.vc}, {"#E", c.ve}}, s);
      // The p-type with mirrored voltages drives the negated currents.
      EXPECT_NEAR(-Residual(*host, 1), s * ic, 1E-15L * std::fabs(ic) + 1E-25L);
      EXPECT_NEAR(-Residual(*host, 2), s * ie, 1E-15L * std::fabs(ie) + 1E-25L);
      *host->CurrentCell("#B") = 1;
      *host->CurrentCell("#C") = 2;
      *host->CurrentCell("#E") = -3.5L;
      // Equation 3 is the sum of the three pin currents: 1 + 2 - 3.5 = -0.5, exact in binary, so
      // equality is checked.
      EXPECT_EQ(Residual(*host, 3), -0.5L);
    }
  }
}

// Small signal: mirrored operating points give the same equations, and the
// conductances enter without the factor (1 - aF*aR).
TEST(EbersMoll, SmallSignalEquationsAtMirroredOperatingPoints) {
  // VBC = -2.34 V is reverse, so gbc is the linear leak Is/kVt1. gbe is the exponential slope at
  // VBE = 0.66 V, still below Vmax.
  const Extended vb = 0.66L, vc = 3, ve = 0;
  const Extended gbe = 1E-12L * std::exp(0.66L / kVt1) / kVt1;
  const Extended gbc = 1E-12L / kVt1;
  // aF = 100/101 from the default Bf = 100; aR = 1/2 from the default Br = 1.
  const Extended af = 100 / 101.0L, ar = 0.5L;
  for (const char* model : {"BJTn_lev1", "BJTp_lev1"}) {
    SCOPED_TRACE(model);
    const Extended s = model[3] == 'n' ? 1 : -1;
    auto host = Connected(model);
    SetVoltages(*host, {{"#B", vb}, {"#C", vc}, {"#E", ve}}, s);
    host->Model().BiasPointDone();
    host->SetKind(kKindACParametric);
    host->SetVoltage("#B", 1E-3L, 2E-3L);
    host->SetVoltage("#C", -4E-3L, 1E-3L);
    host->SetVoltage("#E", 0, 0);
    *host->CurrentCell("#C") = 1E-4L;
    *host->CurrentImCell("#C") = -2E-4L;
    *host->CurrentCell("#E") = -3E-4L;
    *host->CurrentImCell("#E") = 5E-4L;
    *host->CurrentCell("#B") = 7E-5L;
    // The excitation gives vBC = 1E-3 - (-4E-3) = 5E-3 V real and 2E-3 - 1E-3 = 1E-3 V imaginary.
    // vBE is 1E-3 V real and 2E-3 V imaginary.
    EXPECT_NEAR(Residual(*host, 1), 1E-4L + af * -3E-4L + gbc * 5E-3L, 1E-17L);
    EXPECT_NEAR(Residual(*host, 2), -2E-4L + af * 5E-4L + gbc * 1E-3L, 1E-17L);
    EXPECT_NEAR(Residual(*host, 3), -3E-4L + ar * 1E-4L + gbe * 1E-3L, 1E-17L);
    EXPECT_NEAR(Residual(*host, 4), 5E-4L + ar * -2E-4L + gbe * 2E-3L, 1E-17L);
    // Equations 5 and 6 are the real and imaginary sums of the pin currents; the base has no
    // imaginary current set.
    EXPECT_NEAR(Residual(*host, 5), 7E-5L + 1E-4L - 3E-4L, 1E-19L);
    EXPECT_NEAR(Residual(*host, 6), -2E-4L + 5E-4L, 1E-19L);
  }
}

// ---------------------------------------------------------------- JFET

TEST(Jfet, ChannelAndGateCurrents) {
  const Extended is = 1E-12L;
  struct TCase {
    const char* name;
    Extended vg, vs, vd;
    Extended id;  // current into the drain
    Extended is;  // current into the source
  };
  // Defaults BETA = 0.005 and Vt = -2: square law 0.005*(-1 + 2)^2 = 0.005 A. The forward gate
  // adds 2*BETA*(-Vt)*vgs = 0.01 A to 0.02 A.
  const TCase cases[] = {
      // BETA*Vt^2 = 0.02 A saturated at vgs = 0; the reverse gate-drain
      // junction adds its linear leakage.
      {"saturated_at_vgs_0", 0, 0, 10, 0.02L - JunctionCurrent(-10, is),
       -0.02L - JunctionCurrent(0, is)},
      {"square_law_at_vgs_minus_1", -1, 0, 10, 0.005L - JunctionCurrent(-11, is),
       -0.005L - JunctionCurrent(-1, is)},
      // vgs and vgd both at or below Vt: only the junction leakage flows.
      {"pinched_off", -3, 0, 5, -JunctionCurrent(-8, is), -JunctionCurrent(-3, is)},
      // Above Vu the channel grows linearly and the gate junction conducts.
      {"forward_gate", 0.5L, 0, 10, 0.02L + 2 * 0.005L * 2 * 0.5L - JunctionCurrent(-9.5L, is),
       -(0.02L + 2 * 0.005L * 2 * 0.5L) - JunctionCurrent(0.5L, is)},
      // Symmetric: the roles of source and drain follow the voltages.
      {"drain_below_source", 0, 10, 0, -0.02L - JunctionCurrent(0, is),
       0.02L - JunctionCurrent(-10, is)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* model : {"JFETn", "JFETp"}) {
      SCOPED_TRACE(model);
      // Character 4 of "JFETn" or "JFETp" is the polarity letter.
      const Extended s = model[4] == 'n' ? 1 : -1;
      auto host = Connected(model);
      // The current cells stay at 0, so each residual holds only the model's current terms.
      SetVoltages(*host, {{"#G", c.vg}, {"#S", c.vs}, {"#D", c.vd}}, s);
      // Equation 1: ... + s*IS = 0, equation 2: ... + s*ID = 0.
      EXPECT_NEAR(-s * Residual(*host, 2), s * c.id, 1E-15L);
      EXPECT_NEAR(-s * Residual(*host, 1), s * c.is, 1E-15L);
    }
  }
}

TEST(Jfet, SmallSignalSlopesAtTheOperatingPoint) {
  const Extended beta = 0.005L, vt = -2;
  // Saturated at vgs = -0.5: fs = -2*BETA*(vgs - Vt), fd = 0 (vgd = -10.5).
  const Extended fs = -2 * beta * (-0.5L - vt);
  // Both gate junctions are reverse biased (vgs = -0.5 V, vgd = -10.5 V), so each slope is the
  // linear leak Is/kVt1.
  const Extended ggs = 1E-12L / kVt1, ggd = 1E-12L / kVt1;
  for (const char* model : {"JFETn", "JFETp"}) {
    SCOPED_TRACE(model);
    const Extended s = model[4] == 'n' ? 1 : -1;
    auto host = Connected(model);
    SetVoltages(*host, {{"#G", -0.5L}, {"#S", 0}, {"#D", 10}}, s);
    host->Model().BiasPointDone();
    host->SetKind(kKindFrequency);
    host->SetVoltage("#G", 1E-3L, -1E-3L);
    host->SetVoltage("#S", 0, 0);
    host->SetVoltage("#D", 2E-3L, 4E-3L);
    // From the excitation: vgs = 1E-3 - 0 and vgd = 1E-3 - 2E-3 real; -1E-3 - 0 and -1E-3 - 4E-3
    // imaginary.
    const Extended vgs = 1E-3L, vgd = -1E-3L, vgsIm = -1E-3L, vgdIm = -5E-3L;
    // Equations 1 and 2 are the real and imaginary source rows; 3 and 4 are the drain rows, where
    // fd = 0 leaves only vgs*fs and the gate-drain leak.
    EXPECT_NEAR(Residual(*host, 1), -vgs * fs + vgs * ggs, 1E-18L);
    EXPECT_NEAR(Residual(*host, 2), -vgsIm * fs + vgsIm * ggs, 1E-18L);
    EXPECT_NEAR(Residual(*host, 3), vgs * fs + vgd * ggd, 1E-18L);
    EXPECT_NEAR(Residual(*host, 4), vgsIm * fs + vgdIm * ggd, 1E-18L);
  }
}


// ---------------------------------------------------------------- parameter sweeps

// A sweep rewrites a parameter cell between two iterations without a new
// Connect. Whatever a model keeps from its parameters (temperature values,
// junction limits, powers of the grading) must follow, so it then answers
// to the bit like a model connected with the new value. The biases reach
// the kept values: junctions beyond their linear limit, breakdown, forward
// depletion capacitances in a transient step (implicit Euler, so no earlier
// current enters).
TEST(Semiconductors, SweptParameterReachesTheNextIteration) {
  struct TCase {
    const char* name;
    const char* model;
    TValues fixed;  // both models
    TValues swept;  // the first model gets these after one step with the defaults
    TValues bias;
  };
  const TCase cases[] = {
      {"D_lev1_Is_beyond_vmax", "D_lev1", {}, {{"Is", 1E-9L}}, {{"#A", 0.9L}}},
      {"D_Bv_in_breakdown", "D", {}, {{"Bv", 5}}, {{"#A", -4.9L}}},
      {"D_M_forward_capacitance", "D", {}, {{"M", 0.33L}}, {{"#A", 0.7L}}},
      {"D_Fc_forward_capacitance", "D", {}, {{"Fc", 0.3L}}, {{"#A", 0.7L}}},
      {"BJTn_lev1_Ise_beyond_vmax", "BJTn_lev1", {}, {{"Ise", 1E-10L}}, {{"#B", 0.8L}, {"#C", 5}}},
      {"JFETn_Is_beyond_vmax", "JFETn", {}, {{"Is", 1E-10L}}, {{"#G", 0.9L}}},
      {"BJTn_Fc_forward_capacitance", "BJTn", {{"Cje", 1E-12L}, {"Cjc", 1E-12L}}, {{"Fc", 0.3L}},
       {{"#B", 0.7L}, {"#C", 0.1L}}},
      {"MOSn_Fc_forward_capacitance", "MOSn", {{"Cbd", 1E-12L}, {"Cbs", 1E-12L}, {"Pb", 0.8L}},
       {{"Fc", 0.3L}}, {{"#G", 2}, {"#D", 0.2L}, {"#B", 0.5L}}},
  };
  // Points at a quarter and half the bias, then a step to the bias: all residuals.
  auto step = [](TFakeHost& host, const TValues& bias) {
    // Clearing the stored points makes each call start without history from an earlier call, so
    // before, after and expected are comparable.
    host.ClearPoints();
    host.SetKind(kKindTransient);
    host.SetIntegrationOrder(1);
    SetVoltages(host, bias, 0.25L);
    host.StoreAndAccept();
    host.SetX(1E-9L);
    SetVoltages(host, bias, 0.5L);
    host.StoreAndAccept();
    host.SetX(2E-9L);
    SetVoltages(host, bias);
    host.Model().Evaluate();
    std::vector<Extended> r;
    // Every residual of the model is collected, so a stale kept value in any equation breaks
    // equality.
    for (int eq = 1; eq <= host.EquationCount(); ++eq) r.push_back(host.Model().Residual(eq));
    return r;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference model is connected with the swept value from the start.
    TValues fresh = c.fixed;
    fresh.insert(fresh.end(), c.swept.begin(), c.swept.end());
    auto expected = Connected(c.model, fresh);
    auto swept = Connected(c.model, c.fixed);
    ASSERT_TRUE(expected && swept);
    // Taken with the default value, to show below that the bias actually depends on the swept
    // parameter.
    const std::vector<Extended> before = step(*swept, c.bias);
    // Written after Connect, with no reconnection; only the next iteration can pick it up.
    for (const auto& [name, value] : c.swept) swept->SetParameter(name, value);
    const std::vector<Extended> after = step(*swept, c.bias);
    // Exact vector equality: the swept model must match the freshly connected one to the bit.
    EXPECT_EQ(after, step(*expected, c.bias));
    // Without this check, a bias that never reaches the parameter would make the equality pass
    // trivially.
    EXPECT_NE(after, before) << "the bias does not reach the swept parameter";
  }
}

}  // namespace
}  // namespace nodra::partica::test
