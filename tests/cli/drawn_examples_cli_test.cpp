// The drawn examples give the same results through nodra-cli as their
// hand-written twins: the program generates the drawn project's netlist
// from its schematic, so values named by element terminals must agree.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace nodra::cli {
namespace {

const std::string kExamples = std::string(NODRA_EXAMPLES) + "/";

class DrawnExamplesCliTest : public TCliFixture {};

TEST_F(DrawnExamplesCliTest, OperatingPointMatchesTheTwin) {
  struct {
    const char* drawn;
    const char* written;
    std::vector<std::string> formulas;
    const char* expected;  // guards against both being wrong the same way
  } cases[] = {
      {"divider_drawn.ntl", "divider.ntl", {"R2.#1:V", "R1.#1:I", "V1.#1:V", "R2.#2:V"}, "R2.#1:V\t5\n"},
      {"rc_lowpass_drawn.ntl", "rc_lowpass.ntl", {"C1.#1:V", "R1.#1:I", "V1.#1:V"}, "C1.#1:V\t0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drawn);
    std::vector<std::string> drawnArgs = {"op", kExamples + c.drawn}, writtenArgs = {"op", kExamples + c.written};
    for (const auto& f : c.formulas) {
      drawnArgs.insert(drawnArgs.end(), {"-f", f});
      writtenArgs.insert(writtenArgs.end(), {"-f", f});
    }
    TRun drawn = Run(drawnArgs), written = Run(writtenArgs);
    ASSERT_EQ(drawn.code, kExitOk) << drawn.err;
    ASSERT_EQ(written.code, kExitOk) << written.err;
    EXPECT_EQ(drawn.out, written.out);
    EXPECT_EQ(drawn.out.find('?'), std::string::npos) << drawn.out;
    EXPECT_TRUE(drawn.out.starts_with(c.expected)) << drawn.out;
  }
}

// The stored model Main carries no nodes: in graphics mode the netlist comes from the drawing.
TEST_F(DrawnExamplesCliTest, NetlistComesFromTheDrawing) {
  std::ifstream in(kExamples + "divider_drawn.ntl", std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  std::string text = std::regex_replace(read.str(), std::regex("  node Net[0-9]( = 0)?;\r\n"), "");
  text = std::regex_replace(text, std::regex("#[12] = \\.Net[0-9]; "), "");
  ASSERT_EQ(text.find(".Net"), std::string::npos);
  std::string project = Write("P.ntl", text);
  Write("P.ini", "[Global]\r\nEditMode=Graphics\r\n");
  TRun r = Run({"op", project, "-f", "R2.#1:V", "-f", "R1.#1:I"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  EXPECT_EQ(r.out, "R2.#1:V\t5\nR1.#1:I\t0.0005\n");
}

}  // namespace
}  // namespace nodra::cli
