// The semiconductor models against ngspice on the same circuits, where the
// equations are the same: the diode, the charge-storage bipolar transistor
// and the level-1 MOSFET. ngspice runs in batch mode on a netlist in a
// temporary folder; the tests skip where it is not installed. Each test
// prints the largest relative difference it saw.
//
// The thermal voltages differ: ngspice uses kT/q = 25.8649 mV at 27 C, the
// models 0.026 V ("D_lev1"), 0.02586 V (bipolar) and T * 8.6166E-5 V ("D").
// Where a test matches the equations it scales ngspice's emission
// coefficients by the ratio, so the rest of the model is what is compared.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/models_circuit_support.h"

namespace nodra::engine {
namespace {

constexpr double kSpiceVt = 1.38064852e-23 * 300.15 / 1.6021766208e-19;  // ngspice's kT/q at 27 C

// A number for a netlist, with all the digits a double holds.
std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

bool NgspiceOnPath() {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && ::access((dir + "/ngspice").c_str(), X_OK) == 0) return true;
  return false;
}

// Rows of numbers (the sweep value, then the vectors) that ngspice wrote with
// wrdata; empty when it failed.
using TTable = std::vector<std::vector<double>>;

class NgspiceCompareTest : public testing::ModelsCircuitTest {
 protected:
  void SetUp() override {
    if (!NgspiceOnPath()) GTEST_SKIP() << "ngspice is not installed";
    ModelsCircuitTest::SetUp();
  }

  // Runs `elements` with a control block that performs `analysis` and writes
  // `vectors` (space separated).
  TTable RunNgspice(const std::string& elements, const std::string& analysis, const std::string& vectors) {
    const std::string netlist = (dir_ / "compare.cir").string();
    const std::string table = (dir_ / "compare.txt").string();
    std::remove(table.c_str());
    std::ofstream(netlist) << "comparison\n.options gmin=1e-18 reltol=1e-12 vntol=1e-12 abstol=1e-18 itl2=1000\n"
                           << elements << ".control\nset wr_singlescale\n"
                           << analysis << "\nwrdata " << table << " " << vectors << "\n.endc\n.end\n";
    const std::string command = "ngspice -b '" + netlist + "' > '" + (dir_ / "compare.log").string() + "' 2>&1";
    // ngspice -b ends with status 1 when the netlist has no analysis lines of
    // its own; the table is what counts.
    [[maybe_unused]] const int status = std::system(command.c_str());
    TTable rows;
    std::ifstream in(table);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::vector<double> row;
      double v;
      while (fields >> v) row.push_back(v);
      if (!row.empty()) rows.push_back(row);
    }
    EXPECT_FALSE(rows.empty()) << "ngspice wrote no table; see " << command;
    return rows;
  }

  // Largest |ours - theirs| / max(|theirs|, floor) over the points of a sweep
  // that ngspice computed at the same swept value, for each formula against
  // the ngspice column of the same position (1, 2, ...).
  static double MaxRelativeDifference(const TCircuit& c, const TDataBuffer& b, const std::vector<const char*>& formulas,
                                      const TTable& spice, double floor, int* matched = nullptr) {
    std::vector<std::vector<Extended>> ours;
    for (const char* f : formulas) ours.push_back(Column(c, b, f));
    double worst = 0;
    int count = 0;
    for (int32_t i = 0; i < b.Count(); ++i) {
      const double x = static_cast<double>(b.Point(i).X);
      for (const auto& row : spice) {
        if (std::fabs(row[0] - x) > 1e-9 * std::max(1.0, std::fabs(x))) continue;
        ++count;
        for (size_t k = 0; k < formulas.size() && k + 1 < row.size(); ++k) {
          const double theirs = row[k + 1];
          const double diff = std::fabs(static_cast<double>(ours[k][i]) - theirs);
          worst = std::max(worst, diff / std::max(std::fabs(theirs), floor));
        }
        break;
      }
    }
    if (matched) *matched = count;
    return worst;
  }

  void Report(const std::string& circuit, double difference) {
    std::printf("ngspice agreement, %s: max relative difference %.3g\n", circuit.c_str(), difference);
    RecordProperty(circuit, std::to_string(difference));
  }
};

TEST_F(NgspiceCompareTest, FullDiodeUnderAForcedCurrent) {
  // Each row: our parameters, ngspice's model line and the agreement expected.
  struct Case {
    const char* name;
    const char* params;
    std::string spiceModel;
    double tolerance;
  } cases[] = {
      // Only the thermal voltages differ (25.8627 mV against 25.8649 mV).
      {"D, defaults", "", "D(IS=1e-12 RS=10 N=1 BV=100 IBV=1e-3)", 2e-4},
      // The same with ngspice's emission coefficient scaled to our Vt.
      {"D, defaults, matched Vt", "",
       "D(IS=1e-12 RS=10 N=" + Num(300.15 * 8.6166e-5 / kSpiceVt) + " BV=100 IBV=1e-3)", 1e-6},
      // With N = 1.5 our saturation current is Is * N^(Xti/N) = 2.25 Is even
      // at T = Tnom; ngspice is given that saturation current.
      {"D, N = 1.5, ngspice Is scaled by 2.25", ", N = 1.5",
       "D(IS=2.25e-12 RS=10 N=" + Num(1.5 * 300.15 * 8.6166e-5 / kSpiceVt) + " BV=100 IBV=1e-3)", 1e-6},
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
    TDataBuffer* b = Sweep(*c, "id", 10e-6L, 10e-3L, 20);
    ASSERT_NE(b, nullptr);
    TTable spice = RunNgspice("I1 0 a DC 1m\nD1 a 0 dm\n.model dm " + k.spiceModel + "\n", "dc I1 10u 10m 499.5u",
                              "v(a)");
    int matched = 0;
    const double diff = MaxRelativeDifference(*c, *b, {"a:V"}, spice, 1e-3, &matched);
    EXPECT_GE(matched, 21) << k.name;
    EXPECT_LT(diff, k.tolerance) << k.name;
    Report(k.name, diff);
  }
}

TEST_F(NgspiceCompareTest, SimpleDiodeWithItsFixedThermalVoltage) {
  struct Case {
    const char* name;
    double stop;      // top of the voltage sweep
    double spiceN;    // ngspice's emission coefficient
    double tolerance;
    bool below;       // the difference must stay below the tolerance, or exceed it
  } cases[] = {
      // N * kT/q = 0.026 V reproduces the fixed thermal voltage exactly.
      {"D_lev1 to 0.68 V, ngspice N = 0.026/kT*q", 0.68, 0.026 / kSpiceVt, 1e-6, true},
      // N = 1: the fixed 0.026 V against kT/q changes the current by
      // e^(v/kT*q - v/0.026), about 13 % at 0.68 V.
      {"D_lev1 to 0.68 V, ngspice N = 1", 0.68, 1, 0.2, true},
      // Above Vmax = 0.6834 V the junction is linearised: at 0.9 V it carries
      // 2.4 A where the exponential carries 4E3 A.
      {"D_lev1 to 0.9 V, linearised above Vmax", 0.9, 0.026 / kSpiceVt, 0.5, false},
  };
  for (const Case& k : cases) {
    auto c = Prepare(R"(include StdLibrary;
circuit DiodeSweep;
node Gnd = 0, a;
float vd = 0;
{
  V1 = V { #1 = a, #2 = Gnd, DC = vd }
  D1 = D_lev1 { #A = a, #K = Gnd, Is = 1p }
}
)");
    ASSERT_NE(c, nullptr) << k.name;
    TDataBuffer* b = Sweep(*c, "vd", 0.3L, k.stop, 20);
    ASSERT_NE(b, nullptr);
    const double step = (k.stop - 0.3) / 20;
    TTable spice = RunNgspice("V1 a 0 DC 0\nD1 a 0 dm\n.model dm D(IS=1e-12 N=" + Num(k.spiceN) + ")\n",
                              "dc V1 0.3 " + Num(k.stop + step / 2) + " " + Num(step),
                              "i(V1)");
    for (auto& row : spice) row[1] = -row[1];  // ngspice's source current flows into its + node
    int matched = 0;
    const double diff = MaxRelativeDifference(*c, *b, {"D1.#A:I"}, spice, 1e-15, &matched);
    EXPECT_GE(matched, 21) << k.name;
    if (k.below)
      EXPECT_LT(diff, k.tolerance) << k.name;
    else
      EXPECT_GT(diff, k.tolerance) << k.name;
    Report(k.name, diff);
  }
}

// The charge-storage bipolar model's equations are those of the Gummel-Poon
// transistor without charge storage.
std::string SpiceGummelPoon(double scale) {
  auto n = [scale](double value) { return Num(value * scale); };
  return ".model qm NPN(IS=1e-15 BF=100 NF=" + n(1) + " VAF=200 IKF=0.01 ISE=1e-13 NE=" + n(2) +
         " BR=0.1 NR=" + n(1) + " VAR=200 IKR=0.01 ISC=1e-13 NC=" + n(1.5) + ")\n";
}

// The Ebers-Moll model in its injection form equals the transport form when
// the saturation currents are reciprocal: alphaF*Ise = alphaR*Isc = IS.
constexpr double kAlphaF = 100.0 / 101.0, kAlphaR = 0.5;  // Bf = 100, Br = 1

constexpr const char* kSpiceCommonEmitter =
    "VS vcc 0 DC 12\nVI in 0 DC 2\nRB in b 10k\nRC vcc c 4.7k\nRE e 0 1k\nQ1 c b e qm\n";

TEST_F(NgspiceCompareTest, CommonEmitterTransfer) {
  struct Case {
    const char* name;
    const char* model;   // our element's model
    std::string params;  // and its parameters
    std::string spiceModel;
    double tolerance;
  } cases[] = {
      // ngspice's emission coefficients scaled from its kT/q to the fixed 0.02586 V.
      {"BJTn common emitter, matched Vt", "BJTn", "", SpiceGummelPoon(0.02586 / kSpiceVt), 1e-6},
      // 0.02586 V against 25.8649 mV shifts every junction voltage by about
      // 0.02 %, most visible on the emitter just out of cut-off.
      {"BJTn common emitter, ngspice kT/q", "BJTn", "", SpiceGummelPoon(1), 5e-3},
      // Ebers-Moll with reciprocal saturation currents and 0.026 V. What is
      // left differs only in reverse bias, where our junctions conduct
      // v*Is/0.026 instead of saturating at -Is: near cut-off about 1 nA from
      // the collector junction, a microvolt on the emitter against the
      // 10 mV floor of the comparison.
      {"BJTn_lev1 common emitter, reciprocal Is, matched Vt",
       "BJTn_lev1", ", Ise = 1p, Isc = " + Num(kAlphaF / kAlphaR) + "p",
       ".model qm NPN(IS=" + Num(kAlphaF * 1e-12) + " BF=100 BR=1 NF=" + Num(0.026 / kSpiceVt) +
           " NR=" + Num(0.026 / kSpiceVt) + ")\n",
       2e-4},
  };
  for (const Case& k : cases) {
    auto c = Prepare(std::string(R"(include StdLibrary;
circuit CommonEmitter;
node Gnd = 0, vcc, in, b, c, e;
float vb = 2;
{
  VS = V { #1 = vcc, #2 = Gnd, DC = 12 }
  VI = V { #1 = in, #2 = Gnd, DC = vb }
  RB = R { #1 = in, #2 = b, R = 10k }
  RC = R { #1 = vcc, #2 = c, R = 4.7k }
  RE = R { #1 = e, #2 = Gnd, R = 1k }
  Q1 = )") + k.model + " { #B = b, #C = c, #E = e" + k.params + R"( }
}
)");
    ASSERT_NE(c, nullptr) << k.name;
    // From cut-off (0.5 V) through the active region into saturation (4 V).
    TDataBuffer* b = Sweep(*c, "vb", 0.5L, 4, 35);
    ASSERT_NE(b, nullptr);
    TTable spice = RunNgspice(std::string(kSpiceCommonEmitter) + k.spiceModel, "dc VI 0.5 4.05 0.1", "v(b) v(c) v(e)");
    int matched = 0;
    const double diff = MaxRelativeDifference(*c, *b, {"b:V", "c:V", "e:V"}, spice, 1e-2, &matched);
    EXPECT_GE(matched, 36) << k.name;
    EXPECT_LT(diff, k.tolerance) << k.name;
    Report(k.name, diff);
  }
}

TEST_F(NgspiceCompareTest, CommonEmitterSmallSignalGain) {
  // Without capacitances the gain is flat; both programs linearise at the
  // same bias point once the thermal voltages agree.
  auto c = Prepare(R"(include StdLibrary;
circuit CommonEmitter;
node Gnd = 0, vcc, in, b, c, e;
{
  VS = V { #1 = vcc, #2 = Gnd, DC = 12 }
  VI = Vsin { #1 = in, #2 = Gnd, DC = 2, AC = 1 }
  RB = R { #1 = in, #2 = b, R = 10k }
  RC = R { #1 = vcc, #2 = c, R = 4.7k }
  RE = R { #1 = e, #2 = Gnd, R = 1k }
  Q1 = BJTn { #B = b, #C = c, #E = e }
}
)");
  ASSERT_NE(c, nullptr);
  TDataBuffer* f = Frequency(*c, 1e3L, 1e4L, 4);
  ASSERT_NE(f, nullptr);
  ASSERT_GE(f->Count(), 2);
  std::string netlist = kSpiceCommonEmitter;
  netlist.replace(netlist.find("DC 2"), 4, "DC 2 AC 1");
  TTable spice = RunNgspice(netlist + SpiceGummelPoon(0.02586 / kSpiceVt), "ac dec 1 1k 10k", "v(c)");
  ASSERT_EQ(spice.size(), 2u);
  ASSERT_EQ(spice[0].size(), 3u);  // frequency, real and imaginary part
  const std::complex<long double> theirs(spice[0][1], spice[0][2]);
  EXPECT_LT(theirs.real(), -3);
  double worst = 0;
  for (int32_t i = 0; i < f->Count(); ++i)
    worst = std::max(worst, static_cast<double>(std::abs(Phasor(*c, f->Point(i), "c:V") - theirs) / std::abs(theirs)));
  EXPECT_LT(worst, 1e-6);
  Report("BJTn common emitter AC gain, matched Vt", worst);
}

TEST_F(NgspiceCompareTest, CmosInverterTransfer) {
  struct Case {
    const char* name;
    double kn;  // the n device's Kp in units of 20u
  } cases[] = {
      {"CMOS inverter, matched", 1},
      {"CMOS inverter, n device 4x", 4},
  };
  for (const Case& k : cases) {
    const std::string kp = Num(20e-6 * k.kn);
    auto c = Prepare(R"(include StdLibrary;
circuit Inverter;
node Gnd = 0, vdd, in, out;
float vin = 0;
{
  VD = V { #1 = vdd, #2 = Gnd, DC = 5 }
  VI = V { #1 = in, #2 = Gnd, DC = vin }
  MN = MOSn { #G = in, #D = out, #S = Gnd, #B = Gnd, Vt0 = 1, Kp = )" +
                     kp + R"(, Lambda = 0.01 }
  MP = MOSp { #G = in, #D = out, #S = vdd, #B = vdd, Vt0 = 1, Kp = 20u, Lambda = 0.01 }
}
)");
    ASSERT_NE(c, nullptr) << k.name;
    TDataBuffer* b = Sweep(*c, "vin", 0, 5, 100);
    ASSERT_NE(b, nullptr);
    // ngspice's p device has a negative threshold; our "Vt0" is in the
    // device's own polarity.
    TTable spice = RunNgspice("VD vdd 0 DC 5\nVI in 0 DC 0\nMN out in 0 0 nm W=100u L=100u\n"
                              "MP out in vdd vdd pm W=100u L=100u\n"
                              ".model nm NMOS(LEVEL=1 VTO=1 KP=" + kp + " LAMBDA=0.01)\n"
                              ".model pm PMOS(LEVEL=1 VTO=-1 KP=20u LAMBDA=0.01)\n",
                              "dc VI 0 5.025 0.05", "v(out)");
    int matched = 0;
    // Relative to the supply: the output swings through zero.
    const double diff = MaxRelativeDifference(*c, *b, {"out:V"}, spice, 5, &matched);
    EXPECT_GE(matched, 101) << k.name;
    EXPECT_LT(diff, 1e-6) << k.name;
    Report(k.name, diff);
  }
}

}  // namespace
}  // namespace nodra::engine
