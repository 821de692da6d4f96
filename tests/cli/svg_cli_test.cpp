// nodra-cli svg: a drawn project becomes a well-formed SVG picture with one
// group per element, on standard output or atomically in a file; projects
// without a drawing and bad command lines are refused with their exit codes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../schematic/xml_check.h"
#include "cli/analysis_messages.h"
#include "cli_fixture.h"
#include "cli/svg_messages.h"

namespace nodra::cli {
namespace {

// Prefix for the example projects shipped with the program.
const std::string kExamples = std::string(NODRA_EXAMPLES) + "/";

// Takes the English text of message id and puts token in place of its first "%s". The text must
// contain "%s", or replace throws std::out_of_range.
std::string English(int id, const std::string& token) {
  std::string text = MsgIn(id, TLanguage::English);
  text.replace(text.find("%s"), 2, token);
  return text;
}

// Counts each opening group tag that carries an element name. The search restarts one character
// past the last match, so each tag counts once.
size_t Groups(const std::string& svg) {
  size_t n = 0;
  for (size_t p = svg.find("<g data-element="); p != std::string::npos; p = svg.find("<g data-element=", p + 1)) ++n;
  return n;
}

class SvgCliTest : public TCliFixture {};

TEST_F(SvgCliTest, DrawsTheExamplesOneGroupPerElement) {
  struct {
    const char* file;
    // Fourteen groups in each of the two examples.
    size_t elements;  // symbols, wires, the probe label and the title
    const char* shown;
  } cases[] = {{"divider_drawn.ntl", 14, ">10k</text>"}, {"rc_lowpass_drawn.ntl", 14, ">100n</text>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TRun r = Run({"svg", kExamples + c.file});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // An empty problem text means the output parsed as well-formed XML.
    EXPECT_EQ(nodra::testing::XmlProblem(r.out), "");
    EXPECT_EQ(Groups(r.out), c.elements);
    EXPECT_NE(r.out.find(c.shown), std::string::npos);
    EXPECT_NE(r.out.find("<g data-element=\"R1\">"), std::string::npos);
  }
}

TEST_F(SvgCliTest, WritesTheFileNamedByTheOption) {
  std::string out = (dir_ / "divider.svg").string();
  TRun r = Run({"svg", kExamples + "divider_drawn.ntl", "-o", out});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // With -o the picture goes only to the file, and standard output stays empty.
  EXPECT_EQ(r.out, "");
  std::ifstream in(out, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(nodra::testing::XmlProblem(text.str()), "");
  EXPECT_EQ(Groups(text.str()), 14u);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++files;
  // Afterwards the folder should hold just the written picture; a temporary file left beside it
  // would raise the count above one.
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

TEST_F(SvgCliTest, BadInputIsRefused) {
  std::string broken = Write("broken.ntl", "include StdLibrary;\r\ngraphic Main = { obj R1 = R { ActX = ; }; };\r\n");
  std::string noDrawing = kExamples + "divider.ntl";
  struct {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string message;
  } cases[] = {
      {"a text project has no drawing", {"svg", noDrawing}, kExitProjectError,
       English(kMsgNoDrawing, noDrawing)},
      {"a drawing with an error", {"svg", broken}, kExitProjectError, "broken.ntl:2:"},
      {"a missing file", {"svg", (dir_ / "none.ntl").string()}, kExitNoInput, "none.ntl"},
      {"no project", {"svg"}, kExitUsage, "svg"},
      {"two projects", {"svg", noDrawing, noDrawing}, kExitUsage, "svg"},
      {"an unknown option", {"svg", noDrawing, "--png"}, kExitUsage, "svg"},
      {"-o without a file", {"svg", noDrawing, "-o"}, kExitUsage, "svg"},
      {"an output folder that does not exist",
       {"svg", kExamples + "divider_drawn.ntl", "-o", (dir_ / "no" / "x.svg").string()}, kExitCannotCreate, "x.svg"},
  };
  // Each refusal must print its expected text on standard error and write no SVG to standard
  // output.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRun r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("<svg"), std::string::npos);
  }
}

TEST_F(SvgCliTest, UsageListsTheCommand) {
  TRun r = Run({"--help"});
  // The help text must list the svg command with its optional -o file.
  EXPECT_NE(r.out.find("svg PROJECT.ntl [-o FILE.svg]"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace nodra::cli
