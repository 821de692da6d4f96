// `nodra-cli ac | acparam | fourier` in process: complex tables read through
// the AC watches, the spectrum of a transient, argument checks and exit codes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cli/analysis_messages.h"
#include "cli/commands.h"
#include "tests/cli/cli_fixture.h"
#include "ntl/messages.h"

namespace nodra::cli {
namespace {

namespace fs = std::filesystem;

// Adds a parser for the tab-separated tables the commands print to the fixture's Write and Run
// helpers.
class FrequencyCliTest : public TCliFixture {
 protected:
  // Splits the text into lines and each line into cells at tabs. A title line with no tab becomes
  // a one-cell row, and an empty line becomes a row with no cells. The loops below stop at the
  // first row whose size differs from the column count.
  static std::vector<std::vector<std::string>> Rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> cells;
      std::string cell;
      std::istringstream fields(line);
      while (std::getline(fields, cell, '\t')) cells.push_back(cell);
      rows.push_back(cells);
    }
    return rows;
  }

};

// A 1 V phasor into R = 1k, C = 100n: out = 1 / (1 + j 2 pi f R C).
constexpr const char* kRc = R"(include StdLibrary;
circuit Rc;
node Gnd = 0, in, out;
{
  V1 = Vsin { #1 = in, #2 = Gnd, AC = 1 }
  R1 = R { #1 = in, #2 = out, R = 1k }
  C1 = C { #1 = out, #2 = Gnd, C = 100n }
}
)";

// 0.5 V + 2 V at 5 kHz into a resistor.
constexpr const char* kSine = R"(include StdLibrary;
circuit Sine;
node Gnd = 0, in;
{
  V1 = Vsin { #1 = in, #2 = Gnd, DC = 0.5, AC = 2, FREQ = 5k }
  R1 = R { #1 = in, #2 = Gnd, R = 1k }
}
)";

// Gives |1 / (1 + j 2 pi f R C)|. For example, f = 1591.55 Hz, R = 1k and C = 100n give 2 pi f R C
// = 1.0, so the magnitude is 1/sqrt(2), about 0.707.
double Magnitude(double f, double r, double c) {
  return std::abs(std::complex<double>(1) / std::complex<double>(1, 2 * std::numbers::pi * f * r * c));
}

TEST_F(FrequencyCliTest, FrequencyTableFollowsTheLowPass) {
  const std::string project = Write("rc.ntl", kRc);
  // Sweeps from 10 Hz to 1 MHz on a logarithmic axis and reads one formula, so each data row has
  // two cells.
  TRun r = Run({"ac", project, "10", "1M", "20", "--log", "-f", "out:VABS"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  auto rows = Rows(r.out);
  ASSERT_GT(rows.size(), 20u);
  EXPECT_EQ(rows[0], std::vector<std::string>{"Frequency analysis:"});
  EXPECT_EQ(rows[1], (std::vector<std::string>{"Frequency", "out:VABS"}));
  int points = 0;
  double last = 0;
  // Counts only rows with exactly two cells, so any trailing line after the table ends the loop
  // rather than failing stod.
  for (size_t i = 2; i < rows.size() && rows[i].size() == 2; ++i, ++points) {
    last = std::stod(rows[i][0]);
    EXPECT_NEAR(std::stod(rows[i][1]), Magnitude(last, 1e3, 1e-7), 1e-12) << last;
  }
  EXPECT_EQ(points, 3 + 20);  // three start-up points, then a fifth of a decade each
  // The sweep reaches at least the stop frequency.
  EXPECT_GE(last, 1e6);

  // Without formulas: the magnitude of every node voltage of the top level.
  r = Run({"ac", project, "1k", "2k", "2"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // The header lists the nodes in the order the netlist declares them, the ground node included.
  EXPECT_EQ(Rows(r.out)[1], (std::vector<std::string>{"Frequency", "Gnd:VABS", "in:VABS", "out:VABS"}));
}

TEST_F(FrequencyCliTest, AcParametricTableFollowsTheResistor) {
  const std::string project = Write("rc.ntl", kRc);
  // The parameter is given in lower case, but the header below spells it as R1.R. This sweeps R1
  // from 100 to 10k at 1 kHz on a linear axis, with a plain and a decibel column.
  TRun r = Run({"acparam", project, "r1.r", "1k", "100", "10k", "10", "-f", "out:VABS", "-f", "20*LOG(out:VABS)"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  auto rows = Rows(r.out);
  ASSERT_GT(rows.size(), 10u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"R1.R", "out:VABS", "20*LOG(out:VABS)"}));
  int points = 0;
  for (size_t i = 2; i < rows.size() && rows[i].size() == 3; ++i, ++points) {
    // Uses each row's own resistance. For example, R = 100 gives 2 pi f R C = 0.0628 at 1 kHz, a
    // magnitude of about 0.998 and about -0.017 dB.
    const double m = Magnitude(1e3, std::stod(rows[i][0]), 1e-7);
    EXPECT_NEAR(std::stod(rows[i][1]), m, 1e-12) << rows[i][0];
    EXPECT_NEAR(std::stod(rows[i][2]), 20 * std::log10(m), 1e-9) << rows[i][0];
  }
  // Without --log the sweep is linear, with the same three start-up points before the ten steps.
  EXPECT_EQ(points, 3 + 10);
}

TEST_F(FrequencyCliTest, FourierTableIsTheSpectrumOfTheTransient) {
  const std::string project = Write("sine.ntl", kSine);
  TRun r = Run({"fourier", project, "1m", "2000", "0", "1m", "1024", "--zero-start", "-f", "in:VABS"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  auto rows = Rows(r.out);
  EXPECT_EQ(rows[0], std::vector<std::string>{"Fourier transform:"});
  EXPECT_EQ(rows[1], (std::vector<std::string>{"Frequency", "in:VABS"}));
  // Two header rows, 512 spectral lines and one more row.
  ASSERT_EQ(rows.size(), 2u + 512u + 1u);
  EXPECT_EQ(rows[2][0], "0");
  EXPECT_NEAR(std::stod(rows[2][1]), 0.5, 1e-3);      // the mean
  EXPECT_EQ(rows[7][0], "5000");
  EXPECT_NEAR(std::stod(rows[7][1]), 2, 2e-3);        // the sine's amplitude
  // Row 8 is 6 kHz, where a pure 5 kHz sine leaves almost nothing.
  EXPECT_LT(std::stod(rows[8][1]), 2e-3);
  EXPECT_EQ(rows[513][0], "511000");
}

TEST_F(FrequencyCliTest, ArgumentsAndExitCodes) {
  const std::string rc = Write("rc.ntl", kRc);
  const std::string sine = Write("sine.ntl", kSine);
  // Each case pairs an argument list with its expected exit code. 65536 is a power of two, so that
  // case is refused for its size alone. A parameter sweep accepts a zero start but not --log.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {"a linear sweep", {"ac", rc, "1", "100", "5"}, kExitOk},
      {"a frequency of zero to start from", {"ac", rc, "0", "100", "5"}, kExitUsage},
      {"too few arguments", {"ac", rc, "1", "100"}, kExitUsage},
      {"zero start is for transients", {"ac", rc, "1", "100", "5", "--zero-start"}, kExitUsage},
      {"a parameter may start at zero", {"acparam", rc, "R1.R", "1k", "0", "1k", "5"}, kExitOk},
      {"no frequency", {"acparam", rc, "R1.R", "0", "100", "1k", "5"}, kExitUsage},
      {"an unknown parameter", {"acparam", rc, "R9.R", "1k", "100", "1k", "5"}, kExitUsage},
      {"a logarithmic parameter sweep", {"acparam", rc, "R1.R", "1k", "100", "1k", "5", "--log"}, kExitUsage},
      {"a sample count that is no power of two", {"fourier", sine, "1m", "100", "0", "1m", "100"}, kExitUsage},
      {"too many samples", {"fourier", sine, "1m", "100", "0", "1m", "65536"}, kExitUsage},
      {"a negative sample count beyond any integer", {"fourier", sine, "1m", "100", "0", "1m", "-1e20"}, kExitUsage},
      {"an interval beyond the transient", {"fourier", sine, "1m", "100", "0", "2m", "64"}, kExitUsage},
      {"an empty interval", {"fourier", sine, "1m", "100", "0.5m", "0.5m", "64"}, kExitUsage},
      {"repeated runs", {"fourier", sine, "1m", "100", "0", "1m", "64", "--repeat", "V1.AC=1,2"}, kExitOk},
      {"the transient fails",
       {"fourier", sine, "1m", "100", "0", "1m", "64", "--zero-start", "--set", "ITL1=1", "--set", "TRL=0"},
       kExitAnalysisFailed},
  };
  for (const Case& c : cases) {
    TRun r = Run(c.args);
    // The case name and standard error are printed with any mismatch.
    EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
  }
}

}  // namespace
}  // namespace nodra::cli
