// The charge-storage bipolar transistor and the MOSFET against hand-computed
// values, mirrored polarity and symmetry, driven through a fake engine host
// around the models that Partica.so creates. Their derivatives are checked
// in the derivative table.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/partica/fake_host.h"

namespace nodra::partica::test {
namespace {

using TValues = std::vector<std::pair<const char*, Extended>>;

constexpr Extended kBoltz = 8.6166E-5L;
constexpr Extended kPi = 3.141592653589793238462643383279502884L;

std::unique_ptr<TFakeHost> Connected(const char* model, const TValues& parameters = {}) {
  auto host = MakeHost(model);
  EXPECT_TRUE(host) << model;
  if (!host) return host;
  for (const auto& [name, value] : parameters) host->SetParameter(name, value);
  host->Connect();
  host->SetKind(kKindDC);
  return host;
}

// Pin voltages and pin currents ("#B" voltage, "I#B" current), times sign.
void SetBias(TFakeHost& host, const TValues& values, Extended sign = 1) {
  for (const auto& [name, v] : values) {
    if (name[0] == 'I')
      *host.CurrentCell(name + 1) = sign * v;
    else
      host.SetVoltage(name, sign * v);
  }
}

Extended Residual(TFakeHost& host, int eq) {
  host.Model().Evaluate();
  return host.Model().Residual(eq);
}

std::vector<Extended> Residuals(TFakeHost& host) {
  host.Model().Evaluate();
  std::vector<Extended> r;
  for (int eq = 1; eq <= host.EquationCount(); ++eq) r.push_back(host.Model().Residual(eq));
  return r;
}

Extended LimitedExp(Extended y) { return y < 0 ? 1 / (1 - y) : std::exp(y); }

Extended BandGap(Extended kelvin) { return 1.16L - 7.02E-4L * kelvin * kelvin / (kelvin + 1108); }

// Two transient points of history, then the present time, for mirrored runs.
void StoreHistory(TFakeHost& host, const std::vector<TValues>& points, Extended sign, Extended h) {
  host.SetKind(kKindTransient);
  for (std::size_t k = 0; k < points.size(); ++k) {
    host.SetX(k * h);
    SetBias(host, points[k], sign);
    host.Model().Evaluate();
    host.StoreAndAccept();
  }
  host.SetX(points.size() * h);
}

// ---------------------------------------------------------------- bipolar

// Static base and collector currents with the default parameters, at a
// temperature and Xtb, written out independently.
struct TBipolarCurrents {
  Extended ib, ic;
};

TBipolarCurrents Bipolar(Extended vbe, Extended vbc, Extended t = 27, Extended xtb = 0) {
  const Extended is = 1E-15L, bf = 100, vaf = 200, ikf = 0.01L, ise = 1E-13L, ne = 2;
  const Extended br = 0.1L, var = 200, ikr = 0.01L, isc = 1E-13L, nc = 1.5L, eg = 1.11L;
  const Extended vt = 0.02586L;
  const Extended tk = t + 273.15L, tn = 300.15L, r = tk / tn;
  const Extended act = (tk - tn) * eg / (tk * tn * kBoltz);
  const Extended isT = is * std::pow(r, 3.0L) * std::exp(act);
  const Extended iseT = ise * std::pow(r, 3 - xtb) * std::exp(act / ne);
  const Extended iscT = isc * std::pow(r, 3 - xtb) * std::exp(act / nc);
  const Extended bfT = bf * std::pow(r, xtb), brT = br * std::pow(r, xtb);
  const Extended ebe = LimitedExp(vbe / vt), ebc = LimitedExp(vbc / vt);
  const Extended q1 = 1 / (1 - vbc / vaf - vbe / var);
  const Extended q2 = (ebe - 1) * isT / ikf + (ebc - 1) * isT / ikr;
  const Extended qb = q1 * (1 + std::sqrt(1 + 4 * q2)) / 2;
  const Extended leak = (LimitedExp(vbc / (nc * vt)) - 1) * iscT;
  return {(ebe - 1) * isT / bfT + (ebc - 1) * isT / brT + (LimitedExp(vbe / (ne * vt)) - 1) * iseT +
              leak,
          (ebe - ebc) * isT / qb - (ebc - 1) * isT / brT - leak};
}

TEST(ChargeStorageBipolar, DcCurrentsInEveryRegionAndBothPolarities) {
  struct TCase {
    const char* name;
    Extended vb, vc, ve, t, xtb;
  };
  const TCase cases[] = {
      {"forward_active", 0.7L, 5, 0, 27, 0}, {"high_injection", 0.85L, 5, 0, 27, 0},
      {"saturated", 0.75L, 0.2L, 0, 27, 0},  {"reverse_active", 0.7L, 0, 3, 27, 0},
      {"cut_off", -2, 5, 0, 27, 0},          {"hot_with_xtb", 0.65L, 5, 0, 80, 1.5L},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TBipolarCurrents expected = Bipolar(c.vb - c.ve, c.vb - c.vc, c.t, c.xtb);
    for (const char* model : {"BJTn", "BJTp"}) {
      SCOPED_TRACE(model);
      const Extended s = model[3] == 'n' ? 1 : -1;
      auto host = Connected(model, {{"T", c.t}, {"Xtb", c.xtb}});
      SetBias(*host, {{"#B", c.vb}, {"#C", c.vc}, {"#E", c.ve}}, s);
      // Base: s*IBs - IB, collector: s*ICs - IC; the current cells are 0.
      EXPECT_NEAR(Residual(*host, 1), s * expected.ib, 1E-14L * std::fabs(expected.ib));
      EXPECT_NEAR(Residual(*host, 2), s * expected.ic, 1E-14L * std::fabs(expected.ic));
    }
  }
}

// The series resistances only shift the internal voltages: the equations
// with Rx and pin voltage V equal those without it at V - Ix*Rx.
TEST(ChargeStorageBipolar, SeriesResistancesActOnTheInternalVoltages) {
  const TValues currents = {{"I#B", 2E-5L}, {"I#C", 1.5E-3L}, {"I#E", -1.52E-3L}};
  struct TCase {
    const char* resistor;
    const char* pin;
    Extended current;
  };
  const TCase cases[] = {{"Rb", "#B", 2E-5L}, {"Rc", "#C", 1.5E-3L}, {"Re", "#E", -1.52E-3L}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.resistor);
    const Extended r = 40;
    TValues bias = {{"#B", 0.72L}, {"#C", 3}, {"#E", 0.05L}};
    auto with = Connected("BJTn", {{c.resistor, r}});
    SetBias(*with, bias);
    SetBias(*with, currents);
    auto without = Connected("BJTn");
    for (auto& [pin, v] : bias)
      if (std::string(pin) == c.pin) v -= c.current * r;
    SetBias(*without, bias);
    SetBias(*without, currents);
    for (int eq = 1; eq <= 3; ++eq)
      EXPECT_NEAR(Residual(*with, eq), Residual(*without, eq), 1E-15L) << "equation " << eq;
  }
}

const TValues kBipolarStorage = {{"Rb", 30},      {"Re", 2},      {"Rc", 15},     {"Cje", 2E-12L},
                                 {"Cjc", 1E-12L}, {"Xcjc", 0.7L}, {"Tf", 3E-10L}, {"Xtf", 2},
                                 {"Itf", 0.05L},  {"Vtf", 5},     {"Tr", 2E-9L},  {"T", 45}};

// "BJTp" with every pin voltage and current negated gives the negated
// residuals, at a transient point with mirrored history too; in a frequency
// analysis the mirrored operating points give the same small-signal equations.
TEST(ChargeStorageBipolar, PTypeMirrorsTheNType) {
  const std::vector<TValues> history = {
      {{"#B", 0.6L}, {"#C", 2}, {"#E", 0}, {"I#B", 1E-5L}, {"I#C", 1E-3L}, {"I#E", -1.01E-3L}},
      {{"#B", 0.68L}, {"#C", 1.5L}, {"#E", 0}, {"I#B", 2E-5L}, {"I#C", 2E-3L}, {"I#E", -2.02E-3L}}};
  const TValues now = {{"#B", 0.72L},  {"#C", 1},        {"#E", 0.01L},
                       {"I#B", 3E-5L}, {"I#C", 2.5E-3L}, {"I#E", -2.6E-3L}};
  for (int order : {1, 2}) {
    SCOPED_TRACE(order);
    auto n = Connected("BJTn", kBipolarStorage);
    auto p = Connected("BJTp", kBipolarStorage);
    n->SetIntegrationOrder(order);
    p->SetIntegrationOrder(order);
    StoreHistory(*n, history, 1, 1E-9L);
    StoreHistory(*p, history, -1, 1E-9L);
    SetBias(*n, now);
    SetBias(*p, now, -1);
    const std::vector<Extended> rn = Residuals(*n), rp = Residuals(*p);
    for (std::size_t k = 0; k < rn.size(); ++k)
      EXPECT_NEAR(rp[k], -rn[k], 1E-15L * std::fabs(rn[k]) + 1E-24L) << "equation " << k + 1;
  }
  auto n = Connected("BJTn", kBipolarStorage);
  auto p = Connected("BJTp", kBipolarStorage);
  SetBias(*n, now);
  SetBias(*p, now, -1);
  n->Model().BiasPointDone();
  p->Model().BiasPointDone();
  for (TFakeHost* host : {n.get(), p.get()}) {
    host->SetKind(kKindFrequency);
    host->SetFrequency(1E8L);
    host->SetVoltage("#B", 1E-3L, 2E-4L);
    host->SetVoltage("#C", -3E-3L, 1E-3L);
    host->SetVoltage("#E", 2E-4L, 0);
    SetBias(*host, {{"I#B", 1E-6L}, {"I#C", -2E-5L}, {"I#E", 3E-6L}});
    *host->CurrentImCell("#C") = 4E-6L;
  }
  const std::vector<Extended> rn = Residuals(*n), rp = Residuals(*p);
  ASSERT_EQ(rn.size(), 6u);
  for (std::size_t k = 0; k < rn.size(); ++k)
    EXPECT_NEAR(rp[k], rn[k], 1E-15L * std::fabs(rn[k]) + 1E-24L) << "equation " << k + 1;
}

// With the default capacitances (all 0) a transient reproduces the DC
// characteristic, whatever the history.
TEST(ChargeStorageBipolar, NoCapacitanceNoCapacitiveCurrent) {
  const TValues now = {{"#B", 0.7L}, {"#C", 2}, {"#E", 0}, {"I#B", 1E-5L}};
  auto dc = Connected("BJTn", {{"Rb", 10}});
  SetBias(*dc, now);
  auto tran = Connected("BJTn", {{"Rb", 10}});
  tran->SetIntegrationOrder(2);
  StoreHistory(*tran, {{{"#B", 0.5L}, {"#C", 4}}, {{"#B", 0.6L}, {"#C", 3}}}, 1, 1E-6L);
  SetBias(*tran, now);
  EXPECT_EQ(Residuals(*tran), Residuals(*dc));
}

// The external part of the base-collector capacitance takes its current
// before Rb: with IB equal to that current nothing crosses Rb, and the
// equations are those without Rb.
TEST(ChargeStorageBipolar, ExternalCollectorCapacitanceBypassesTheBaseResistance) {
  const Extended cjc = 1E-12L, xcjc = 0.4L, h = 1E-9L;
  const Extended vjcT = 0.75L + BandGap(300.15L) - 1.11L;
  const Extended cjcT = cjc * (1 + 0.33L * (1 - vjcT / 0.75L));
  const Extended vbx = 0.7L - 3, vbxp = 0.6L - 3.5L;
  const Extended icx = (1 - xcjc) * cjcT * std::pow(1 - vbx / vjcT, -0.33L) * (vbx - vbxp) / h;
  std::vector<std::vector<Extended>> residuals;
  for (Extended rb : {0.0L, 1000.0L}) {
    auto host = Connected("BJTn", {{"Cjc", cjc}, {"Xcjc", xcjc}, {"Rb", rb}});
    StoreHistory(*host, {{{"#B", 0.6L}, {"#C", 3.5L}, {"#E", 0}}}, 1, h);
    SetBias(*host, {{"#B", 0.7L}, {"#C", 3}, {"#E", 0}, {"I#B", icx}, {"I#C", 1E-3L}});
    residuals.push_back(Residuals(*host));
  }
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_NEAR(residuals[1][k], residuals[0][k], 1E-14L * std::fabs(icx)) << "equation " << k + 1;
}

// Capacitances seen through the small-signal equations: a unit real
// excitation of the base alone makes the imaginary base equation
// w*(Cbe + Cbc + Cbx), and the imaginary collector equation -w*(Cbc + Cbx).
TEST(ChargeStorageBipolar, JunctionAndDiffusionCapacitances) {
  const Extended vbe = 0.7L, vbc = -4.3L, vt = 0.02586L, fc = 0.5L;
  // At T = Tnom only the junction potentials move: Vj + EgT - Eg.
  const Extended egT = BandGap(300.15L);
  const Extended vjeT = 0.75L + egT - 1.11L, vjcT = 0.8L + egT - 1.11L;
  const Extended cjeT = 2E-12L * (1 + 0.33L * (1 - vjeT / 0.75L));
  const Extended cjcT = 1E-12L * (1 + 0.4L * (1 - vjcT / 0.8L));
  // vbe is beyond Fc*VjeT (linear continuation), vbc reverse biased.
  const Extended depletionBe =
      cjeT * std::pow(1 - fc, -1.33L) * (1 - 1.33L * fc + 0.33L * vbe / vjeT);
  const Extended shapeBc = std::pow(1 - vbc / vjcT, -0.4L);
  const Extended isT = 1E-15L;
  const Extended ebe = std::exp(vbe / vt);
  const Extended diffusionSlope = isT * ebe / vt;  // Lexp' over Nf*Vt
  const Extended tauF =
      3E-10L * (1 + 2 * (1 / (1 - vbc / (1.44L * 5))) / std::pow(1 + 0.05L / ((ebe - 1) * isT), 2));
  struct TCase {
    const char* name;
    TValues parameters;
    Extended cbeCbcCbx;  // base
    Extended cbcCbx;     // collector
  };
  const TCase cases[] = {
      {"emitter_depletion_with_area", {{"Cje", 2E-12L}, {"Area", 3}}, 3 * depletionBe, 0},
      {"collector_split_by_xcjc",
       {{"Cjc", 1E-12L}, {"Vjc", 0.8L}, {"Mjc", 0.4L}, {"Xcjc", 0.25L}, {"Area", 2}},
       // Internal part: Area * full Cjc; external: (1 - Xcjc) * Cjc, no Area.
       (2 + 0.75L) * cjcT * shapeBc,
       (2 + 0.75L) * cjcT * shapeBc},
      {"transit_time",
       {{"Tf", 3E-10L}, {"Xtf", 2}, {"Itf", 0.05L}, {"Vtf", 5}},
       tauF * diffusionSlope,
       0},
  };
  const Extended f = 1E7L, omega = 2 * kPi * f;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = Connected("BJTn", c.parameters);
    SetBias(*host, {{"#B", vbe}, {"#C", -vbc + vbe}, {"#E", 0}});
    host->Model().BiasPointDone();
    host->SetKind(kKindFrequency);
    host->SetFrequency(f);
    SetBias(*host, {{"#B", 1}, {"#C", 0}, {"#E", 0}});
    EXPECT_NEAR(Residual(*host, 2) / omega, c.cbeCbcCbx, 1E-13L * c.cbeCbcCbx + 1E-30L);
    EXPECT_NEAR(-Residual(*host, 4) / omega, c.cbcCbx, 1E-13L * c.cbcCbx + 1E-30L);
  }
}

// ---------------------------------------------------------------- MOSFET

struct TMosParams {
  Extended vt0 = 1, kp = 2E-5L, gamma = 0.5L, phi = 0.6L, lambda = 0.01L, w = 1E-4L, l = 1E-5L;
  Extended is = 1E-14L, rds = 1E15L, t = 27;
  TValues Cells() const {
    return {{"Vt0", vt0}, {"Kp", kp}, {"Gamma", gamma}, {"Phi", phi}, {"Lambda", lambda},
            {"W", w},     {"L", l},   {"Is", is},       {"Rds", rds}, {"T", t}};
  }
};

// Level-1 channel current into the drain (n-type), the drain-source
// resistor included, written out independently.
Extended Channel(const TMosParams& p, Extended vg, Extended vd, Extended vs, Extended vb) {
  const Extended r = (p.t + 273.15L) / 300.15L;
  const Extended beta = p.kp * std::pow(r, -1.5L) * p.w / p.l / 2;
  auto normal = [&](Extended vgs, Extended vbs, Extended vds) {
    const Extended vth =
        p.vt0 + p.gamma * (std::sqrt(std::max(0.0L, p.phi - vbs)) - std::sqrt(p.phi));
    const Extended vov = vgs - vth;
    if (vov < 0) return 0.0L;
    if (vov < vds) return beta * vov * vov * (1 + p.lambda * vds);
    return beta * (1 + p.lambda * vds) * vds * (2 * vov - vds);
  };
  const Extended channel =
      vd >= vs ? normal(vg - vs, vb - vs, vd - vs) : -normal(vg - vd, vb - vd, vs - vd);
  return channel + (vd - vs) / p.rds;
}

Extended BulkDiode(const TMosParams& p, Extended v) {
  const Extended tk = p.t + 273.15L, tn = 300.15L;
  const Extended vt = tk * 1.3806226E-23L / 1.6021918E-19L;
  const Extended isT = p.is * std::exp(BandGap(tk) / vt * (tk - tn) / tn);
  return isT * (LimitedExp(v / vt) - 1);
}

TEST(Mosfet, FloorsRewriteTheParameterCells) {
  struct TCase {
    const char* name;
    Extended rds, pb, rdsAfter, pbAfter;
  };
  const TCase cases[] = {
      {"defaults", 1E15L, 0, 1E15L, 0.01L},
      {"below_the_floors", 10, 0.005L, 100, 0.01L},
      {"above_the_floors", 150, 0.8L, 150, 0.8L},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = Connected("MOSn", {{"Rds", c.rds}, {"Pb", c.pb}});
    host->Model().Evaluate();
    EXPECT_EQ(host->Parameter("Rds"), c.rdsAfter);
    EXPECT_EQ(host->Parameter("Pb"), c.pbAfter);
  }
}

TEST(Mosfet, DcCurrentsAgainstTheLevelOneEquations) {
  struct TCase {
    const char* name;
    TMosParams p;
    Extended vg, vd, vs, vb;
  };
  TMosParams leaky;
  leaky.rds = 1E4L;
  TMosParams hot;
  hot.t = 100;
  const TCase cases[] = {
      {"saturated", {}, 3, 5, 0, -1},
      {"linear", {}, 3, 0.5L, 0, -1},
      // Below threshold only the resistor and the bulk diodes carry current.
      {"cut_off", leaky, 0.5L, 5, 0, 0},
      {"forward_bulk", {}, 2, 3, 0.4L, 0.9L},
      // Drain below source: the roles swap and the current reverses.
      {"reversed", {}, 4, 0, 2, -1},
      {"hot", hot, 3, 5, 0, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Extended ich = Channel(c.p, c.vg, c.vd, c.vs, c.vb);
    const Extended ibd = BulkDiode(c.p, c.vb - c.vd), ibs = BulkDiode(c.p, c.vb - c.vs);
    for (const char* model : {"MOSn", "MOSp"}) {
      SCOPED_TRACE(model);
      const Extended s = model[3] == 'n' ? 1 : -1;
      auto host = Connected(model, c.p.Cells());
      SetBias(*host, {{"#G", c.vg}, {"#D", c.vd}, {"#S", c.vs}, {"#B", c.vb}}, s);
      const Extended drain = ich - ibd, source = ich + ibs;
      // Drain: Ich - Ibd - ID, source: Ich + Ibs + IS, with the current cells at 0.
      EXPECT_NEAR(Residual(*host, 1), s * drain, 1E-14L * std::fabs(ich) + 1E-26L);
      EXPECT_NEAR(Residual(*host, 2), s * source, 1E-14L * std::fabs(ich) + 1E-26L);
      EXPECT_EQ(Residual(*host, 3), 0);
    }
  }
}

// The "Rds" resistor sits between the internal drain and source for both
// polarities: at the same pin voltages it adds the same current.
TEST(Mosfet, DrainSourceResistorIsNotMirrored) {
  for (const char* model : {"MOSn", "MOSp"}) {
    SCOPED_TRACE(model);
    // Without bulk diodes: a forward one would swamp the difference in rounding.
    auto base = Connected(model, {{"Is", 0}});
    auto leaky = Connected(model, {{"Is", 0}, {"Rds", 1E4L}});
    for (TFakeHost* host : {base.get(), leaky.get()})
      SetBias(*host, {{"#G", 0.3L}, {"#D", 2}, {"#S", 0.5L}, {"#B", 0.5L}});
    EXPECT_NEAR(Residual(*leaky, 1) - Residual(*base, 1), 1.5L * (1E-4L - 1E-15L), 1E-17L);
  }
}

// Exchanging the drain and source voltages exchanges the roles of the two
// equations with the channel current negated.
TEST(Mosfet, SourceDrainSymmetry) {
  TMosParams p;
  struct TCase {
    const char* name;
    Extended vg, a, b, vb;
  };
  const TCase cases[] = {
      {"saturated", 3, 5, 0, -1}, {"linear", 3, 0.5L, 0, -1}, {"off", 0, 3, 0, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = Connected("MOSn", p.Cells());
    SetBias(*host, {{"#G", c.vg}, {"#D", c.a}, {"#S", c.b}, {"#B", c.vb}});
    const Extended drain = Residual(*host, 1);
    SetBias(*host, {{"#D", c.b}, {"#S", c.a}});
    const Extended source = Residual(*host, 2);
    EXPECT_NEAR(source, -drain, 1E-16L * std::fabs(drain) + 1E-30L);
  }
}

const TValues kMosStorage = {
    {"Vt0", 0.7L},    {"Gamma", 0.4L}, {"Lambda", 0.02L}, {"L", 2E-6L},     {"W", 2E-5L},
    {"Rd", 20},       {"Rs", 10},      {"Rg", 50},        {"Rb", 30},       {"Cbd", 2E-13L},
    {"Cbs", 3E-13L},  {"Pb", 0.8L},    {"Cgso", 4E-10L},  {"Cgdo", 3E-10L}, {"Cgbo", 2E-10L},
    {"Cjsw", 1E-10L}, {"Pd", 4E-5L},   {"Ps", 5E-5L},     {"T", 60}};

TEST(Mosfet, PTypeMirrorsTheNType) {
  const std::vector<TValues> history = {
      {{"#G", 1}, {"#D", 3}, {"#S", 0}, {"#B", -0.5L}, {"I#D", 1E-4L}, {"I#S", -1E-4L}},
      {{"#G", 2}, {"#D", 2.5L}, {"#S", 0}, {"#B", -0.5L}, {"I#D", 3E-4L}, {"I#S", -3E-4L}}};
  const TValues now = {{"#G", 2.5L},   {"#D", 1.8L},   {"#S", 0.1L},    {"#B", -0.4L},
                       {"I#G", 1E-9L}, {"I#D", 5E-4L}, {"I#S", -5E-4L}, {"I#B", 1E-9L}};
  for (int order : {1, 2}) {
    SCOPED_TRACE(order);
    auto n = Connected("MOSn", kMosStorage);
    auto p = Connected("MOSp", kMosStorage);
    n->SetIntegrationOrder(order);
    p->SetIntegrationOrder(order);
    StoreHistory(*n, history, 1, 1E-9L);
    StoreHistory(*p, history, -1, 1E-9L);
    SetBias(*n, now);
    SetBias(*p, now, -1);
    const std::vector<Extended> rn = Residuals(*n), rp = Residuals(*p);
    for (std::size_t k = 0; k < rn.size(); ++k)
      EXPECT_NEAR(rp[k], -rn[k], 1E-15L * std::fabs(rn[k]) + 1E-24L) << "equation " << k + 1;
  }
  auto n = Connected("MOSn", kMosStorage);
  auto p = Connected("MOSp", kMosStorage);
  SetBias(*n, now);
  SetBias(*p, now, -1);
  n->Model().BiasPointDone();
  p->Model().BiasPointDone();
  for (TFakeHost* host : {n.get(), p.get()}) {
    host->SetKind(kKindACParametric);
    host->SetFrequency(1E8L);
    host->SetVoltage("#G", 1E-3L, 0);
    host->SetVoltage("#D", -2E-3L, 5E-4L);
    host->SetVoltage("#S", 0, 1E-4L);
    host->SetVoltage("#B", 3E-4L, 0);
    SetBias(*host, {{"I#G", 0}, {"I#D", 2E-6L}, {"I#S", -1E-6L}, {"I#B", 4E-7L}});
    *host->CurrentImCell("#G") = 3E-7L;
  }
  const std::vector<Extended> rn = Residuals(*n), rp = Residuals(*p);
  ASSERT_EQ(rn.size(), 8u);
  for (std::size_t k = 0; k < rn.size(); ++k)
    EXPECT_NEAR(rp[k], rn[k], 1E-15L * std::fabs(rn[k]) + 1E-24L) << "equation " << k + 1;
}

// Gate overlap current through two trapezoidal steps: the second step uses
// the current that Accept saved for the first. A DC analysis at the same
// cells carries none.
TEST(Mosfet, OverlapCurrentOverTrapezoidalSteps) {
  const Extended cgs = 1E-9L * 1E-4L, h = 1E-6L;
  auto host = Connected("MOSn", {{"Cgso", 1E-9L}});
  host->SetKind(kKindTransient);
  host->SetIntegrationOrder(2);
  const Extended gate[] = {0, 1, 1.5L};
  const Extended expected[] = {0, 2 * cgs * 1 / h, 2 * cgs * 0.5L / h - 2 * cgs * 1 / h};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    host->SetX(k * h);
    host->SetVoltage("#G", gate[k]);
    // Gate: IG - Icgs - Icgd - Icgb with IG = 0.
    EXPECT_NEAR(-Residual(*host, 3), expected[k], 1E-16L * std::fabs(expected[1]));
    host->StoreAndAccept();
  }
  host->SetKind(kKindDC);
  *host->CurrentCell("#G") = 2E-9L;
  EXPECT_EQ(Residual(*host, 3), 2E-9L);
}

// Junction capacitances with temperature, read from the imaginary drain
// equation (-w*Cbd) under a unit real excitation of the bulk.
TEST(Mosfet, BulkDrainCapacitanceWithTemperature) {
  const Extended vbd = -2, pb = 0.8L, mj = 0.5L, mjsw = 0.3L;
  const Extended cbd = 2E-12L, cjsw = 1E-10L, pd = 3E-5L;
  auto expected = [&](Extended t) {
    const Extended tk = t + 273.15L, tn = 300.15L, r = tk / tn;
    const Extended vt = tk * 1.3806226E-23L / 1.6021918E-19L;
    const Extended pbT = r * pb - 3 * vt * std::log(r) - BandGap(tk) + r * BandGap(tn);
    const Extended fT = 4E-4L * (tk - tn) + 1 - pbT / pb;
    return cbd * (1 + mj * fT) * std::pow(1 - vbd / pbT, -mj) +
           cjsw * (1 + mjsw * fT) * pd * std::pow(1 - vbd / pbT, -mjsw);
  };
  const Extended f = 1E6L, omega = 2 * kPi * f;
  for (Extended t : {27.0L, 90.0L}) {
    SCOPED_TRACE(static_cast<double>(t));
    auto host = Connected("MOSn", {{"Cbd", cbd}, {"Cjsw", cjsw}, {"Pd", pd}, {"Pb", pb}, {"T", t}});
    SetBias(*host, {{"#G", 0}, {"#D", 2}, {"#S", 0}, {"#B", 0}});
    host->Model().BiasPointDone();
    host->SetKind(kKindFrequency);
    host->SetFrequency(f);
    SetBias(*host, {{"#G", 0}, {"#D", 0}, {"#S", 0}, {"#B", 1}});
    EXPECT_NEAR(-Residual(*host, 5) / omega, expected(t), 1E-14L * expected(t));
  }
}

}  // namespace
}  // namespace nodra::partica::test
