// The example gallery: every project in examples/ compiles and every graph
// window of its settings file runs through `nodra-cli run`; each example's
// headline number agrees with a hand calculation or with ngspice on the same
// circuit (those cases skip where ngspice is not installed); the results
// stored beside an example belong to it as it is now.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_user_interface.h"
#include "cli/project_session.h"
#include "cli_fixture.h"
#include "project/project_results.h"
#include "project/project_settings.h"

namespace nodra::cli {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = NODRA_EXAMPLES;
constexpr double kPi = 3.14159265358979323846;

// One run of a window's table: its repeat heading ("Vdd=5", empty without
// repetition) and its numeric rows.
struct TRunTable {
  std::string heading;
  std::vector<std::vector<double>> rows;
};

bool ParseRow(const std::string& line, std::vector<double>& row) {
  row.clear();
  std::istringstream cells(line);
  std::string cell;
  while (std::getline(cells, cell, '\t')) {
    char* end = nullptr;
    const double v = std::strtod(cell.c_str(), &end);
    if (cell.empty() || *end != '\0') return false;
    row.push_back(v);
  }
  return !row.empty();
}

std::vector<TRunTable> ParseTable(const std::string& text) {
  std::vector<TRunTable> runs;
  std::istringstream in(text);
  std::string line, heading;
  std::vector<double> row;
  bool open = false;
  while (std::getline(in, line)) {
    if (line.ends_with('\r')) line.pop_back();  // exported tables end their lines with CR LF
    if (ParseRow(line, row)) {
      if (!open) runs.push_back({heading, {}});
      open = true;
      runs.back().rows.push_back(row);
    } else {
      open = false;
      if (line.ends_with(":")) heading = line.substr(0, line.size() - 1);
    }
  }
  return runs;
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

class ExamplesCliTest : public TCliFixture {
 protected:
  // Copies an example with its settings and stored results into the scratch
  // folder, so runs never write beside the originals.
  std::string Copy(const std::string& project) {
    for (const char* ext : {".ntl", ".ini", ".sdt"}) {
      const fs::path from = kExamples / (fs::path(project).stem().string() + ext);
      if (fs::exists(from)) fs::copy_file(from, dir_ / from.filename(), fs::copy_options::overwrite_existing);
    }
    return (dir_ / project).string();
  }

  // The tables of every graph window of an example, by window number.
  // Stored results are left out, so every window is computed.
  std::vector<std::vector<TRunTable>> Windows(const std::string& project) {
    const std::string copy = Copy(project);
    fs::remove(dir_ / (fs::path(project).stem().string() + ".sdt"));
    const fs::path out = dir_ / "tables";
    fs::remove_all(out);
    fs::create_directories(out);
    TRun r = Run({"run", copy, "-o", out.string(), "--quiet"});
    EXPECT_EQ(r.code, kExitOk) << project << ": " << r.err;
    std::vector<std::vector<TRunTable>> windows;
    for (int i = 0;; ++i) {
      std::ifstream in(out / (fs::path(project).stem().string() + "-R" + std::to_string(i) + ".txt"));
      if (!in) break;
      std::stringstream text;
      text << in.rdbuf();
      windows.push_back(ParseTable(text.str()));
    }
    return windows;
  }

  // ngspice's standard output for a deck whose .control block does the work.
  std::string Ngspice(const std::string& deck) {
    const fs::path netlist = dir_ / "reference.cir", log = dir_ / "reference.log";
    std::ofstream(netlist) << deck;
    const std::string command = "ngspice -b '" + netlist.string() + "' > '" + log.string() + "' 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The value of a `meas` result "name = value" in ngspice's output.
  static double Measure(const std::string& output, const std::string& name) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string word, eq;
      double v;
      if (words >> word >> eq >> v && word == name && eq == "=") return v;
    }
    ADD_FAILURE() << "ngspice gave no " << name << ":\n" << output;
    return NAN;
  }
};

std::vector<std::string> ExampleProjects() {
  std::vector<std::string> projects;
  for (const auto& e : fs::directory_iterator(kExamples))
    if (e.path().extension() == ".ntl") projects.push_back(e.path().filename().string());
  std::sort(projects.begin(), projects.end());
  return projects;
}

TEST_F(ExamplesCliTest, EveryExampleCompilesAndRunsItsWindows) {
  const std::vector<std::string> projects = ExampleProjects();
  ASSERT_GE(projects.size(), 14u);
  int withWindows = 0;
  for (const std::string& p : projects) {
    SCOPED_TRACE(p);
    TRun check = Run({"check", Copy(p)});
    EXPECT_EQ(check.code, kExitOk) << check.out << check.err;
    const auto windows = Windows(p);
    if (!windows.empty()) ++withWindows;
    for (size_t w = 0; w < windows.size(); ++w) {
      ASSERT_FALSE(windows[w].empty()) << "window R" << w;
      for (const TRunTable& run : windows[w]) {
        EXPECT_GT(run.rows.size(), 20u) << "window R" << w << " " << run.heading;
        for (const auto& row : run.rows)
          for (double v : row) ASSERT_TRUE(std::isfinite(v)) << "window R" << w;
      }
    }
  }
  EXPECT_GE(withWindows, 8);
}

// An example saved with its results opens with its curves drawn. Those
// results must belong to the project as it is (the fingerprint of its
// netlist) and hold every graph window's task complete; otherwise store
// them again: remove P.sdt, then `nodra-cli run PROJECT.ntl --save`.
TEST_F(ExamplesCliTest, StoredResultsBelongToTheProject) {
  int stored = 0;
  for (const std::string& p : ExampleProjects()) {
    const fs::path original = kExamples / p;
    std::unique_ptr<engine::TCircuit> results = project::LoadProjectResults(original.string(), nullptr);
    if (!results) continue;
    SCOPED_TRACE(p);
    ++stored;
    const std::string copy = Copy(p);
    fs::remove(dir_ / (original.stem().string() + ".sdt"));
    TCliEnvironment env{"C", NODRA_BIN_DIR, dir_.string()};
    std::ostringstream out, err;
    TCliUserInterface ui(out, err);
    TCliContext c{{}, env, ui, out, err};
    TProjectSession session;
    ASSERT_EQ(OpenProject(c, copy, engine::TConfiguration{}, engine::TRunDepth::OperatingPoint, session), kExitOk)
        << err.str();
    EXPECT_EQ(results->Fingerprints, session.Run.Circuit->Fingerprints) << "stored results of another netlist";

    const auto settings = project::LoadProjectSettings(project::SettingsFileOf(original.string()));
    ASSERT_TRUE(settings.has_value());
    ASSERT_FALSE(settings->ResultWindows.empty());
    for (const auto& w : settings->ResultWindows) {
      int runs = 0;
      for (const auto& b : *results->Buffers)
        if (b->TaskId == w.TaskRelationKey) {
          ++runs;
          EXPECT_TRUE(b->IsComplete() && !b->Stopped) << "task " << w.TaskRelationKey;
          EXPECT_EQ(b->Kind, w.AnType) << "task " << w.TaskRelationKey;
        }
      EXPECT_EQ(runs, std::max(1, w.Task.SecParameterCount)) << "task " << w.TaskRelationKey;
    }
  }
  EXPECT_GE(stored, 8);
}

// The capacitor of the square-wave RC low-pass charges as 5*(1 - exp(-t/RC))
// through the first half period (the transient starts from zero).
TEST_F(ExamplesCliTest, SquareWaveChargesTheCapacitorExponentially) {
  const auto windows = Windows("rc_square_drawn.ntl");
  ASSERT_EQ(windows.size(), 1u);
  int checked = 0;
  for (const auto& row : windows[0][0].rows) {
    const double t = row[0];
    if (t <= 0 || t >= 0.5e-3) continue;
    ++checked;
    EXPECT_NEAR(row[1], 5, 1e-9) << t;
    EXPECT_NEAR(row[2], 5 * (1 - std::exp(-t / 1e-4)), 2e-3) << t;  // 0.04 % of the step
  }
  EXPECT_GT(checked, 50);
}

// The series RLC band-pass: H = R / (R + j(wL - 1/(wC))) at every frequency
// of both windows, in dB and in degrees.
TEST_F(ExamplesCliTest, BandPassFollowsItsTransferFunction) {
  const auto windows = Windows("rlc_bandpass_drawn.ntl");
  ASSERT_EQ(windows.size(), 2u);
  const double R = 100, L = 10e-3, C = 100e-9;
  auto h = [&](double f) {
    const double w = 2 * kPi * f;
    return R / std::complex<double>(R, w * L - 1 / (w * C));
  };
  for (const auto& row : windows[0][0].rows) EXPECT_NEAR(row[1], 20 * std::log10(std::abs(h(row[0]))), 1e-6) << row[0];
  for (const auto& row : windows[1][0].rows) EXPECT_NEAR(row[1], std::arg(h(row[0])) * 180 / kPi, 1e-6) << row[0];
  // The peak sits at f0 = 1/(2 pi sqrt(LC)) = 5.03 kHz, within one step of the sweep.
  const auto& gain = windows[0][0].rows;
  const auto peak = std::max_element(gain.begin(), gain.end(), [](auto& a, auto& b) { return a[1] < b[1]; });
  EXPECT_NEAR(std::log10((*peak)[0]), std::log10(1 / (2 * kPi * std::sqrt(L * C))), 0.01);
}

// Out = -(R2/R1) * In with an op-amp gain of 1E9: -4.7 * In to 1E-8.
TEST_F(ExamplesCliTest, InvertingAmplifierGainIsMinusR2OverR1) {
  const auto windows = Windows("opamp_inverting_drawn.ntl");
  ASSERT_EQ(windows.size(), 1u);
  double peak = 0;
  for (const auto& row : windows[0][0].rows) {
    EXPECT_NEAR(row[2], -4.7 * row[1], 1e-8 * 2.35) << row[0];
    peak = std::max(peak, std::fabs(row[2]));
  }
  EXPECT_NEAR(peak, 2.35, 0.01);  // the sine's peak is sampled closely enough
}

// Two alike transistors switch at half the supply: in every run of the
// repeated sweep the output crosses Vdd/2 at an input of Vdd/2.
TEST_F(ExamplesCliTest, CmosInverterSwitchesAtHalfTheSupply) {
  const auto windows = Windows("cmos_inverter.ntl");
  ASSERT_EQ(windows.size(), 1u);
  std::map<double, double> switching;  // Vdd -> input where Out = Vdd/2
  for (const TRunTable& run : windows[0]) {
    ASSERT_TRUE(run.heading.starts_with("Vdd=")) << run.heading;
    const double vdd = std::stod(run.heading.substr(4));
    const auto& rows = run.rows;
    EXPECT_NEAR(rows.front()[1], vdd, 1e-6) << "input low, output at the supply";
    EXPECT_NEAR(rows.back()[1], 0, 1e-6) << "input high, output at ground";
    for (size_t i = 1; i < rows.size(); ++i)
      if (rows[i][1] <= vdd / 2 && rows[i - 1][1] > vdd / 2) {
        const auto &a = rows[i - 1], &b = rows[i];
        switching[vdd] = a[0] + (b[0] - a[0]) * (a[1] - vdd / 2) / (a[1] - b[1]);
      }
  }
  ASSERT_EQ(switching.size(), 4u);
  for (auto [vdd, vin] : switching) EXPECT_NEAR(vin, vdd / 2, 1e-3) << "Vdd = " << vdd;
}

// The transformer's small-signal ratio from the winding equations:
// u1 = (Rin + jwLin) I1 + jwM I2, u2 = (Rout + jwLout) I2 + jwM I1, u2 = -Rl I2
// give u2/u1 = jwM Rl / ((Rin + jwLin)(Rl + Rout + jwLout) + w^2 M^2).
TEST_F(ExamplesCliTest, TransformerRatioFollowsTheCoupledWindings) {
  const auto windows = Windows("transformer.ntl");
  ASSERT_EQ(windows.size(), 2u);
  const double lin = 0.1, lout = 0.025, rin = 1, rout = 0.5, rl = 100, m = 0.99 * std::sqrt(lin * lout);
  using C = std::complex<double>;
  for (const auto& row : windows[1][0].rows) {
    const double w = 2 * kPi * row[0];
    const C ratio = C(0, w * m) * rl / (C(rin, w * lin) * C(rl + rout, w * lout) + w * w * m * m);
    EXPECT_NEAR(row[1], std::abs(ratio), 1e-9 * std::abs(ratio)) << row[0];
  }
  // In the transient the secondary's peak is near half the primary's 10 V.
  double peak = 0;
  for (const auto& row : windows[0][0].rows)
    if (row[0] > 2e-3) peak = std::max(peak, row[2]);
  EXPECT_NEAR(peak, 4.91, 0.05);
}

// The bridge rectifier's output in the last two cycles, against ngspice with
// the same diode: peak within 0.1 %, ripple within 2 %.
TEST_F(ExamplesCliTest, BridgeRectifierRippleAgreesWithNgspice) {
  if (!NgspiceOnPath()) GTEST_SKIP() << "ngspice is not installed";
  const auto windows = Windows("bridge_rectifier.ntl");
  ASSERT_EQ(windows.size(), 1u);
  double high = -1e9, low = 1e9;
  for (const auto& row : windows[0][0].rows)
    if (row[0] >= 0.08) high = std::max(high, row[2]), low = std::min(low, row[2]);
  const std::string spice = Ngspice(
      "bridge\nVac ac1 ac2 SIN(0 12 50)\nD1 ac1 plus dm\nD2 ac2 plus dm\nD3 0 ac1 dm\nD4 0 ac2 dm\n"
      "C1 plus 0 470u\nRL plus 0 1k\n"
      ".model dm D(IS=1p RS=10 N=1 TT=100p CJO=2p VJ=0.6 M=0.5 BV=100 IBV=1m)\n.options reltol=1e-5\n"
      ".control\ntran 10u 100m\nmeas tran vmax max v(plus) from=80m to=100m\n"
      "meas tran vmin min v(plus) from=80m to=100m\n.endc\n.end\n");
  const double vmax = Measure(spice, "vmax"), vmin = Measure(spice, "vmin");
  EXPECT_NEAR(high, vmax, 1e-3 * vmax);
  EXPECT_NEAR(high - low, vmax - vmin, 0.02 * (vmax - vmin));
  EXPECT_GT(high - low, 0.25);  // a ripple worth showing
}

// The common-emitter amplifier's collector voltage at the operating point
// and its midband gain, against ngspice with the same transistor.
TEST_F(ExamplesCliTest, CommonEmitterGainAgreesWithNgspice) {
  if (!NgspiceOnPath()) GTEST_SKIP() << "ngspice is not installed";
  const auto windows = Windows("ce_amplifier.ntl");
  ASSERT_EQ(windows.size(), 1u);
  const auto& rows = windows[0][0].rows;
  const auto mid = std::min_element(rows.begin(), rows.end(), [](auto& a, auto& b) {
    return std::fabs(std::log10(a[0] / 1e4)) < std::fabs(std::log10(b[0] / 1e4));
  });
  const double f = (*mid)[0];
  char at[32];
  std::snprintf(at, sizeof at, "%.12g", f);
  const std::string spice = Ngspice(
      "ce\nVcc vcc 0 12\nVs src 0 DC 0 AC 1\nRs src in 600\nCin in b 10u\nR1 vcc b 47k\nR2 b 0 10k\n"
      "Rcol vcc c 4.7k\nRe e 0 1k\nCe e 0 100u\nQ1 c b e qn\nCout c out 10u\nRload out 0 10k\n"
      ".model qn NPN(IS=1e-15 BF=150 NF=1 VAF=200 IKF=0.01 ISE=1e-13 NE=2 BR=0.1 NR=1 VAR=200 IKR=0.01 "
      "ISC=1e-13 NC=1.5 CJE=10p VJE=0.75 MJE=0.33 TF=0.4n CJC=4p VJC=0.75 MJC=0.33)\n"
      ".control\nop\nlet vc = v(c)\nprint vc\nac dec 50 1k 100k\nmeas ac gain find vdb(out) at=" + std::string(at) +
      "\n.endc\n.end\n");
  EXPECT_NEAR((*mid)[1], Measure(spice, "gain"), 0.02) << "dB at " << f << " Hz";

  TRun op = Run({"op", Copy("ce_amplifier.ntl"), "-f", "C:V"});
  ASSERT_EQ(op.code, kExitOk) << op.err;
  const double vc = std::stod(op.out.substr(op.out.find('\t') + 1));
  EXPECT_NEAR(vc, Measure(spice, "vc"), 1e-3 * vc);
}

// The clipped sine's spectrum: the fundamental and the odd harmonics against
// ngspice's Fourier analysis of the same period; the even ones vanish.
TEST_F(ExamplesCliTest, ClippedSineSpectrumAgreesWithNgspice) {
  if (!NgspiceOnPath()) GTEST_SKIP() << "ngspice is not installed";
  const auto windows = Windows("clipped_sine_fourier.ntl");
  ASSERT_EQ(windows.size(), 2u);
  const auto& bins = windows[1][0].rows;
  ASSERT_EQ(bins.size(), 64u);  // 128 samples over two periods: bins of 500 Hz
  // D_lev1's thermal voltage is 26 mV: ngspice's emission coefficient makes its kT/q*N the same.
  const double n = 0.026 / (1.38064852e-23 * 300.15 / 1.6021766208e-19);
  const std::string spice = Ngspice(
      "clip\nV1 in 0 SIN(0 5 1k)\nR1 in out 1k\nD1 out 0 dl\nD2 0 out dl\n.model dl D(IS=1p N=" +
      std::to_string(n) + ")\n.options reltol=1e-6\n.control\ntran 0.1u 2m\nfourier 1k v(out)\n.endc\n.end\n");
  std::map<int, double> harmonics;  // ngspice's table: number, frequency, magnitude, ...
  std::istringstream in(spice.substr(spice.find("Harmonic Frequency")));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    int k;
    double f, magnitude;
    if (words >> k >> f >> magnitude) harmonics[k] = magnitude;
  }
  ASSERT_GE(harmonics.size(), 6u) << spice;
  for (int k : {1, 3, 5}) {
    EXPECT_DOUBLE_EQ(bins[2 * k][0], 1000.0 * k);
    EXPECT_NEAR(bins[2 * k][1], harmonics[k], 5e-3 * harmonics[k]) << "harmonic " << k;
  }
  // Even harmonics and the bins between harmonics: the transient's own steps
  // are not quite symmetric, hence not exactly zero.
  for (int bin : {1, 3, 4, 8}) EXPECT_LT(bins[bin][1], 2e-3 * bins[2][1]) << "bin " << bin;
}

}  // namespace
}  // namespace nodra::cli
