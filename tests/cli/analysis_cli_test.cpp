// `nodra-cli op | dc | tran` in process: values, tables, options and exit codes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/analysis_messages.h"
#include "cli/commands.h"
#include "tests/cli/cli_fixture.h"
#include "engine/analysis_messages.h"
#include "ntl/messages.h"

namespace nodra::cli {
namespace {

namespace fs = std::filesystem;

// Runs op, dc and tran in process over the model library, through the fixture's Run, with English
// output.
class AnalysisCliTest : public TCliFixture {
 protected:
  // The lines of a table, split at the separator.
  static std::vector<std::vector<std::string>> Rows(const std::string& text, char separator = '\t') {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> cells;
      std::string cell;
      std::istringstream fields(line);
      while (std::getline(fields, cell, separator)) cells.push_back(cell);
      // An empty line becomes an empty row. The sweep test relies on this to see the blank line
      // that ends a table.
      rows.push_back(cells);
    }
    return rows;
  }

};

// 6 V across 1k and 2k puts out at 6 × 2k / 3k = 4 V. The current of 2 mA through R1, times 1k,
// gives the 2 expected for "R1.#1:I*1k".
constexpr const char* kDivider = R"(include StdLibrary;
circuit Divider;
node Gnd = 0, in, out;
{
  V1 = V { #1 = in, #2 = Gnd, DC = 6 }
  R1 = R { #1 = in, #2 = out, R = 1k }
  R2 = R { #1 = out, #2 = Gnd, R = 2k }
}
)";

// A 1 V step into R = 1k, C = 1u: out = 1 - exp(-t / 1 ms) from zero.
constexpr const char* kRc = R"(include StdLibrary;
circuit Rc;
node Gnd = 0, in, out;
{
  V1 = V { #1 = in, #2 = Gnd, DC = 1 }
  R1 = R { #1 = in, #2 = out, R = 1k }
  C1 = C { #1 = out, #2 = Gnd, C = 1u }
}
)";

TEST_F(AnalysisCliTest, OperatingPointPrintsFormulasOrEveryWatch) {
  const std::string project = Write("divider.ntl", kDivider);
  TRun r = Run({"op", project, "-f", "out:V", "-f", "R1.#1:I*1k", "-f", "nowhere:V", "--decimal", "comma",
                "--sep", "semicolon"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  // With semicolons between columns a decimal comma is allowed. A formula over an unknown node
  // prints "?" rather than failing the command.
  EXPECT_EQ(r.out, "out:V;4\nR1.#1:I*1k;2\nnowhere:V;?\n");

  r = Run({"op", project});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  auto rows = Rows(r.out);
  ASSERT_GT(rows.size(), 5u);
  bool found = false;
  // Only two-cell rows are watch lines. Each match overwrites found, so the last "out:V" row
  // decides.
  for (const auto& row : rows)
    if (row.size() == 2 && row[0] == "out:V") found = row[1] == "4";
  EXPECT_TRUE(found) << r.out;
}

TEST_F(AnalysisCliTest, DcSweepTableFollowsTheParameter) {
  const std::string project = Write("divider.ntl", kDivider);
  // The parameter is given in lower case and printed as "V1.DC" in the header, so the name is
  // matched without regard to case.
  TRun r = Run({"dc", project, "v1.dc", "0", "10", "5", "-f", "out:V"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  auto rows = Rows(r.out);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], std::vector<std::string>{"DC parametric analysis:"});
  EXPECT_EQ(rows[1], (std::vector<std::string>{"V1.DC", "out:V"}));
  int points = 0;
  for (size_t i = 2; i < rows.size() && rows[i].size() == 2; ++i, ++points) {
    const double x = std::stod(rows[i][0]);
    // The divider gives out = V1.DC × 2k / 3k at every sweep point.
    EXPECT_NEAR(std::stod(rows[i][1]), x * 2 / 3, 1e-12) << i;
  }
  EXPECT_EQ(points, 3 + 5);  // three start-up points, then every 2 V
  EXPECT_TRUE(rows.back().empty());

  // Without formulas: one column per node voltage of the top level.
  r = Run({"dc", project, "V1.DC", "0", "1", "2"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(Rows(r.out)[1], (std::vector<std::string>{"V1.DC", "Gnd:V", "in:V", "out:V"}));
}

TEST_F(AnalysisCliTest, TransientFromZeroOrFromTheOperatingPoint) {
  const std::string project = Write("rc.ntl", kRc);
  const std::string output = (dir_ / "table.txt").string();
  // With -o the table goes to the file and stdout stays empty. The zero start lets the capacitor
  // charge from 0 V.
  TRun r = Run({"tran", project, "0", "5m", "50", "--zero-start", "-f", "out:V", "-o", output});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_TRUE(r.out.empty());
  std::ifstream in(output);
  std::stringstream text;
  text << in.rdbuf();
  auto rows = Rows(text.str());
  ASSERT_GT(rows.size(), 50u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"Time", "out:V"}));
  double worst = 0;
  for (size_t i = 2; i < rows.size() && rows[i].size() == 2; ++i) {
    const double t = std::stod(rows[i][0]);
    // RC = 1k × 1u = 1 ms, so the expected value is 1 − exp(−t / 1e-3). At t = 1 ms that is about
    // 0.632.
    worst = std::max(worst, std::fabs(std::stod(rows[i][1]) - (1 - std::exp(-t / 1e-3))));
  }
  EXPECT_LT(worst, 2e-3);

  // From the operating point the capacitor is charged from the start.
  r = Run({"tran", project, "0", "1m", "10", "-f", "out:V"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  rows = Rows(r.out);
  // Started from the operating point, the capacitor already holds 1 V, so out stays at 1 at every
  // sample.
  for (size_t i = 2; i < rows.size() && rows[i].size() == 2; ++i) EXPECT_NEAR(std::stod(rows[i][1]), 1, 1e-9);
}

TEST_F(AnalysisCliTest, RepeatedTaskWritesOneBlockPerValue) {
  const std::string project = Write("divider.ntl", kDivider);
  TRun r = Run({"dc", project, "V1.DC", "0", "6", "2", "-f", "out:V", "--repeat", "R2.R=1k,2k,5k"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // Newest run first: 5k, 2k, 1k.
  const double values[] = {5000, 2000, 1000};
  auto rows = Rows(r.out);
  int block = -1;
  for (const auto& row : rows) {
    // A block begins with a one-cell "R2.R=value" row. substr(5) skips the "R2.R=" prefix to read
    // the value.
    if (row.size() == 1 && row[0].starts_with("R2.R=")) {
      ++block;
      ASSERT_LT(block, 3);
      EXPECT_NEAR(std::stod(row[0].substr(5)), values[block], 1e-9);
    } else if (block >= 0 && row.size() == 2 && row[0] != "V1.DC") {
      const double x = std::stod(row[0]);
      // For R2 = 5k at V1.DC = 6 the expected value is 6 × 5000 / 6000 = 5 V. The header row
      // "V1.DC" is skipped.
      EXPECT_NEAR(std::stod(row[1]), x * values[block] / (1000 + values[block]), 1e-9);
    }
  }
  EXPECT_EQ(block, 2);
}

TEST_F(AnalysisCliTest, ExitCodes) {
  const std::string divider = Write("divider.ntl", kDivider);
  const std::string broken = Write("broken.ntl", "include StdLibrary;\ncircuit X;\nnode a\n{ }\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {"op of a good project", {"op", divider}, kExitOk},
      {"a project error", {"op", broken}, kExitProjectError},
      {"a missing file", {"op", (dir_ / "none.ntl").string()}, kExitNoInput},
      {"too few arguments", {"dc", divider, "V1.DC", "0", "1"}, kExitUsage},
      {"an unreadable number", {"tran", divider, "0", "1x", "10"}, kExitUsage},
      {"start after stop", {"tran", divider, "2", "1", "10"}, kExitUsage},
      {"a negative start time", {"tran", divider, "-1", "1", "10"}, kExitUsage},
      {"one sample", {"dc", divider, "V1.DC", "0", "1", "1"}, kExitUsage},
      {"an unknown setting", {"op", divider, "--set", "ITL9=1"}, kExitUsage},
      {"a setting out of range", {"op", divider, "--set", "RELTOL=0"}, kExitUsage},
      {"comma for columns and decimals", {"op", divider, "--sep", "comma", "--decimal", "comma"}, kExitUsage},
      {"an unknown option", {"op", divider, "--fast"}, kExitUsage},
      {"zero start is for transients", {"dc", divider, "V1.DC", "0", "1", "5", "--zero-start"}, kExitUsage},
      {"an unknown sweep parameter", {"dc", divider, "R9.R", "0", "1", "5"}, kExitUsage},
      {"an unknown repeat parameter", {"dc", divider, "V1.DC", "0", "1", "5", "--repeat", "R9.R=1,2"}, kExitUsage},
      {"the operating point fails", {"op", divider, "--set", "ITL1=1", "--set", "TRL=0"}, kExitAnalysisFailed},
      {"the transient fails", {"tran", divider, "0", "1m", "10", "--zero-start", "--set", "ITL1=1", "--set", "TRL=0"},
       kExitAnalysisFailed},
  };
  for (const Case& c : cases) {
    TRun r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err;
  }
  std::string tooMany = "R2.R=1";
  // This builds "R2.R=1,2,…,65", a list of 65 values, which the command rejects as a usage error.
  for (int i = 2; i <= 65; ++i) tooMany += "," + std::to_string(i);
  EXPECT_EQ(Run({"dc", divider, "V1.DC", "0", "1", "5", "--repeat", tooMany}).code, kExitUsage);

  // A failed analysis says why and still prints what it has.
  TRun r = Run({"op", divider, "-f", "out:V", "--set", "ITL1=1", "--set", "TRL=0"});
  // Run always passes --lang en, so the reason for the failure is searched for as its English
  // message.
  EXPECT_NE(r.err.find(MsgIn(engine::kMsgNoOperatingPoint, TLanguage::English)), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.starts_with("out:V\t")) << r.out;
}

}  // namespace
}  // namespace nodra::cli
