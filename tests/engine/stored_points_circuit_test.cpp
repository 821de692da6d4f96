// Guards the solver and the models against any change of results while they
// are made faster: a set of circuits runs through DC sweeps, transients and
// AC sweeps, and every stored point must equal the recorded one to 1e-12
// relative (the point count exactly). The recording lives in
// tests/engine/data/stored_points.txt; with NODRA_RECORD_STORED_POINTS=1
// the test writes it afresh instead of comparing (only after a deliberate
// change of results).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/models_circuit_support.h"

namespace nodra::engine {
namespace {

using testing::ModelsCircuitTest;

// TransientFromBias builds its task directly, with BiasPtStart set, instead of going through the
// fixture's Transient helper.
enum class TAnalysis { DCSweep, Transient, TransientFromBias, AC };

// The meaning of start and stop follows the analysis: parameter ends for a sweep, times for a
// transient, frequencies for AC; samples becomes MinSampleCount in the TransientFromBias branch.
struct TCase {
  const char* name;
  const char* netlist;
  TAnalysis analysis;
  const char* parameter;  // DC sweep only
  double start, stop;
  float samples;
};

constexpr const char* kLadder = R"(include StdLibrary;
circuit Ladder;
node Gnd = 0, n0, n1, n2, n3, n4;
{
  V1 = Vrect { #1 = n0, #2 = Gnd, DC = 2.5, AC = 2.5, FREQ = 2k }
  R1 = R { #1 = n0, #2 = n1, R = 100 }  C1 = C { #1 = n1, #2 = Gnd, C = 10n }
  R2 = R { #1 = n1, #2 = n2, R = 100 }  C2 = C { #1 = n2, #2 = Gnd, C = 10n }
  R3 = R { #1 = n2, #2 = n3, R = 100 }  C3 = C { #1 = n3, #2 = Gnd, C = 10n }
  R4 = R { #1 = n3, #2 = n4, R = 100 }  C4 = C { #1 = n4, #2 = Gnd, C = 10n }
}
)";

constexpr const char* kBridge = R"(include StdLibrary;
circuit Bridge;
node Gnd = 0, a, b, p;
{
  V1 = Vsin { #1 = a, #2 = b, DC = 0, AC = 10, FREQ = 50 }
  D1 = D { #A = a, #K = p }
  D2 = D { #A = b, #K = p }
  D3 = D { #A = Gnd, #K = a }
  D4 = D { #A = Gnd, #K = b }
  C1 = C { #1 = p, #2 = Gnd, C = 100u }
  R1 = R { #1 = p, #2 = Gnd, R = 1k }
}
)";

constexpr const char* kRing = R"(include StdLibrary;
circuit Ring;
node Gnd = 0, vdd, a, b, c, d, e;
{
  VD = V { #1 = vdd, #2 = Gnd, DC = 5 }
  N1 = MOSn { #G = e, #D = a, #S = Gnd, #B = Gnd, Vt0 = 1, Lambda = 0.01, Cbd = 20f, Pb = 0.8 }
  P1 = MOSp { #G = e, #D = a, #S = vdd, #B = vdd, Vt0 = 1, Lambda = 0.01, Cgdo = 1n }
  N2 = MOSn { #G = a, #D = b, #S = Gnd, #B = Gnd, Vt0 = 1, Lambda = 0.01, Cbd = 20f, Pb = 0.8 }
  P2 = MOSp { #G = a, #D = b, #S = vdd, #B = vdd, Vt0 = 1, Lambda = 0.01, Cgdo = 1n }
  N3 = MOSn { #G = b, #D = c, #S = Gnd, #B = Gnd, Vt0 = 1, Lambda = 0.01, Cbd = 20f, Pb = 0.8 }
  P3 = MOSp { #G = b, #D = c, #S = vdd, #B = vdd, Vt0 = 1, Lambda = 0.01, Cgdo = 1n }
  N4 = MOSn { #G = c, #D = d, #S = Gnd, #B = Gnd, Vt0 = 1, Lambda = 0.01, Cbd = 20f, Pb = 0.8 }
  P4 = MOSp { #G = c, #D = d, #S = vdd, #B = vdd, Vt0 = 1, Lambda = 0.01, Cgdo = 1n }
  N5 = MOSn { #G = d, #D = e, #S = Gnd, #B = Gnd, Vt0 = 1, Lambda = 0.01, Cbd = 20f, Pb = 0.8 }
  P5 = MOSp { #G = d, #D = e, #S = vdd, #B = vdd, Vt0 = 1, Lambda = 0.01, Cgdo = 1n }
  CA = C { #1 = a, #2 = Gnd, C = 100f, V0 = 5 }
  CB = C { #1 = b, #2 = Gnd, C = 100f }
  CC = C { #1 = c, #2 = Gnd, C = 100f }
  CD = C { #1 = d, #2 = Gnd, C = 100f }
  CE = C { #1 = e, #2 = Gnd, C = 100f }
}
)";

// A common-emitter stage with an emitter inductor and a coupled-inductor
// output, for the bipolar model, the inductors and the AC kinds.
constexpr const char* kAmplifier = R"(include StdLibrary;
circuit Amplifier;
node Gnd = 0, vcc, in, base, col, em, out;
float rload = 2k;
{
  VC = V { #1 = vcc, #2 = Gnd, DC = 12 }
  VI = Vsin { #1 = in, #2 = Gnd, DC = 0, AC = 0.05, FREQ = 10k }
  CI = C { #1 = in, #2 = base, C = 1u }
  RB1 = R { #1 = vcc, #2 = base, R = 47k }
  RB2 = R { #1 = base, #2 = Gnd, R = 10k }
  Q1 = BJTn { #B = base, #C = col, #E = em, Cje = 5p, Cjc = 2p, Tf = 1n, Rb = 10, T = 40 }
  RE = R { #1 = em, #2 = Gnd, R = 470 }
  LE = L { #1 = em, #2 = Gnd, L = 10m }
  T1 = LL { #In1 = vcc, #In2 = col, #Out1 = out, #Out2 = Gnd, Lin = 1m, Lout = 1m, Rin = 500, K = 0.9 }
  RL = R { #1 = out, #2 = Gnd, R = rload }
}
)";

// An inverter with a JFET current sink and a diode clamp, swept through its input.
constexpr const char* kInverter = R"(include StdLibrary;
circuit Inverter;
node Gnd = 0, vdd, in, out, f;
float vin = 0;
{
  VD = V { #1 = vdd, #2 = Gnd, DC = 5 }
  VI = V { #1 = in, #2 = Gnd, DC = vin }
  MN = MOSn { #G = in, #D = out, #S = Gnd, #B = Gnd, Vt0 = 1, Kp = 40u, Lambda = 0.01, Gamma = 0.4, T = 60 }
  MP = MOSp { #G = in, #D = out, #S = vdd, #B = vdd, Vt0 = 1, Lambda = 0.01 }
  J1 = JFETn { #G = Gnd, #D = out, #S = f, BETA = 50u }
  RF = R { #1 = f, #2 = Gnd, R = 10k }
  DC1 = D { #A = out, #K = vdd, T = 50 }
}
)";

// Case names double as section headers in the recording, so renaming a case makes it "not
// recorded" until the file is written again; the amplifier is run three ways.
const TCase kCases[] = {
    {"rc ladder, square wave", kLadder, TAnalysis::Transient, "", 0, 0.3e-3, 60},
    {"bridge rectifier", kBridge, TAnalysis::TransientFromBias, "", 0, 0.03, 150},
    {"cmos ring oscillator", kRing, TAnalysis::Transient, "", 0, 60e-9, 100},
    {"bipolar amplifier, transient", kAmplifier, TAnalysis::TransientFromBias, "", 0, 2e-4, 100},
    {"bipolar amplifier, ac", kAmplifier, TAnalysis::AC, "", 10, 1e8, 20},
    {"bipolar amplifier, load sweep", kAmplifier, TAnalysis::DCSweep, "rload", 100, 10e3, 20},
    {"inverter sweep", kInverter, TAnalysis::DCSweep, "vin", 0, 5, 50},
};

// One run: per stored point its X and every value, as text lines.
using TRecording = std::vector<std::vector<long double>>;

std::string FixturePath() { return std::string(NODRA_TEST_DATA) + "/data/stored_points.txt"; }

// A line starting "# " opens a section under that name; every other line is one stored point of
// whitespace-separated numbers. Lines before any header go under the empty name, and blank lines
// are kept as empty rows. A missing file gives an empty map.
std::map<std::string, TRecording> ReadFixture() {
  std::map<std::string, TRecording> all;
  std::ifstream in(FixturePath());
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.rfind("# ", 0) == 0) {
      current = line.substr(2);
      // Indexing creates the entry, so a case that stored no points is still found.
      all[current];
      continue;
    }
    std::istringstream fields(line);
    std::vector<long double> values;
    // strtold reads back the %.15Lg text written in recording mode.
    for (std::string field; fields >> field;) values.push_back(std::strtold(field.c_str(), nullptr));
    all[current].push_back(values);
  }
  return all;
}

class StoredPointsTest : public ModelsCircuitTest {
 protected:
  // An empty recording is returned when preparation fails, which then fails the point-count
  // comparison.
  TRecording Run(const TCase& k) {
    TRecording rec;
    auto c = Prepare(k.netlist);
    if (!c) return rec;
    TDataBuffer* b = nullptr;
    switch (k.analysis) {
      case TAnalysis::DCSweep:
        b = Sweep(*c, k.parameter, k.start, k.stop, k.samples);
        break;
      case TAnalysis::Transient:
        b = Transient(*c, k.start, k.stop, k.samples);
        break;
      case TAnalysis::TransientFromBias: {
        TSimulationData record;
        record.MinSampleCount = k.samples;
        record.BiasPtStart = true;
        b = c->FindOrCreateTask(kKindTransient, k.start, k.stop, 3.0L, true, record, -1, false);
        RunAll(*c);
        break;
      }
      case TAnalysis::AC:
        b = Frequency(*c, k.start, k.stop, k.samples);
        break;
    }
    EXPECT_NE(b, nullptr) << k.name;
    if (!b) return rec;
    // The last user-interface entry, if any, is appended to explain why the task stopped.
    EXPECT_FALSE(b->Stopped) << k.name << (ui_.entries.empty() ? "" : ": " + ui_.entries.back().text);
    for (int32_t i = 0; i < b->Count(); ++i) {
      const TDataPoint& p = b->Point(i);
      // Column 0 is X, followed by every stored value in buffer order.
      std::vector<long double> row{p.X};
      row.insert(row.end(), p.Values.begin(), p.Values.end());
      rec.push_back(row);
    }
    return rec;
  }
};

TEST_F(StoredPointsTest, EveryStoredPointAsRecorded) {
  // With NODRA_RECORD_STORED_POINTS=1 every case runs and its points are written instead of
  // compared.
  if (const char* record = std::getenv("NODRA_RECORD_STORED_POINTS"); record && std::string(record) == "1") {
    // Writing to a .tmp file and then renaming it means an interrupted recording leaves the
    // previous fixture intact.
    const std::string temp = FixturePath() + ".tmp";
    {
      std::ofstream out(temp);
      for (const TCase& k : kCases) {
        out << "# " << k.name << "\n";
        for (const auto& row : Run(k)) {
          char text[64];
          for (size_t j = 0; j < row.size(); ++j) {
            std::snprintf(text, sizeof text, "%.15Lg", row[j]);
            out << (j ? " " : "") << text;
          }
          out << "\n";
        }
      }
    }
    std::rename(temp.c_str(), FixturePath().c_str());
    // The test is skipped so that a recording run never counts as a passing comparison.
    GTEST_SKIP() << "recorded " << FixturePath();
  }
  const std::map<std::string, TRecording> fixture = ReadFixture();
  for (const TCase& k : kCases) {
    SCOPED_TRACE(k.name);
    auto it = fixture.find(k.name);
    ASSERT_NE(it, fixture.end()) << "not recorded";
    const TRecording& want = it->second;
    const TRecording got = Run(k);
    ASSERT_EQ(got.size(), want.size()) << "stored points";
    // A value near zero is judged against its unknown's largest magnitude.
    std::vector<long double> scale(want.empty() ? 0 : want[0].size(), 0);
    for (const auto& row : want)
      for (size_t j = 0; j < row.size() && j < scale.size(); ++j) scale[j] = std::max(scale[j], std::fabs(row[j]));
    int reported = 0;
    for (size_t i = 0; i < want.size() && reported < 5; ++i) {
      ASSERT_EQ(got[i].size(), want[i].size()) << "point " << i;
      for (size_t j = 0; j < want[i].size(); ++j) {
        const long double a = got[i][j], b = want[i][j];
        // Example: if b = 2 and the scale is 5, the tolerance is 1e-12 * max(2, 5e-6) = 2e-12; if
        // b = 0, it falls to 1e-12 * 5e-6 = 5e-18.
        const long double tolerance = 1e-12L * std::max(std::fabs(b), 1e-6L * scale[j]);
        // The negated comparison also fails on NaN. The counter advances only on a failure, so at
        // most five are reported per case, and the outer loop then stops.
        if (!(std::fabs(a - b) <= tolerance) && reported++ < 5)
          ADD_FAILURE() << "point " << i << " column " << j << ": " << static_cast<double>(a) << " recorded "
                        << static_cast<double>(b);
      }
    }
  }
}

}  // namespace
}  // namespace nodra::engine
