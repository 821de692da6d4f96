// The progress line of the computing commands: what it writes on a terminal,
// that it writes nothing when off, and that messages start a line of their own.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "cli/progress_line.h"
#include "tests/cli/cli_fixture.h"
#include "engine/data_buffer.h"

namespace nodra::cli {
namespace {

const std::string kBlank = "\r" + std::string(60, ' ') + "\r";

TEST(ProgressLineTest, ShowsAndClearsOnlyWhenEnabled) {
  std::ostringstream on, off;
  {
    TProgressLine line(on, true);
    TProgressLine quiet(off, false);
    line.Show(42, 1234, 5678.4L);
    quiet.Show(42, 1234, 5678.4L);
    EXPECT_EQ(on.str(), "\r 42.000 %  1234 pts  5678 pts/s   ");
    line.Clear();
    line.Clear();  // nothing left to blank
    EXPECT_EQ(on.str(), "\r 42.000 %  1234 pts  5678 pts/s   " + kBlank);
    line.Show(100, 2, 0);
  }  // the destructor blanks what is shown
  EXPECT_TRUE(on.str().ends_with(kBlank));
  EXPECT_EQ(off.str(), "");
  // Only the process's standard error can be a terminal.
  EXPECT_FALSE(TProgressLine::Wanted(false, on));
  EXPECT_FALSE(TProgressLine::Wanted(true, std::cerr));
}

TEST(ProgressLineTest, UpdateWaitsAnIntervalAndMeasuresTheRateFromTheFirstSight) {
  std::ostringstream err;
  TProgressLine line(err, true);
  engine::TDataBuffer b;
  b.StartX = 0;
  b.StopX = 10;
  const Extended values[] = {1};
  b.AppendPoint(0, values);
  line.Update(b);
  line.Update(b);
  EXPECT_EQ(err.str(), "") << "the first line waits a full interval";
  b.AppendPoint(2.5L, values);
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  line.Update(b);
  const std::string shown = err.str();
  EXPECT_TRUE(shown.starts_with("\r 25.000 %  2 pts  ")) << shown;
  EXPECT_EQ(shown.find(" 0 pts/s"), std::string::npos) << "one point since the first sight: " << shown;
  line.Update(b);
  EXPECT_EQ(err.str(), shown) << "not again within the interval";
}

TEST(ProgressLineTest, MessagesBlankTheLineFirst) {
  std::ostringstream err;
  TProgressLine line(err, true);
  TRecordingUserInterface inner;
  TProgressLine::TUserInterface ui(line, inner);
  line.Show(10, 1, 0);
  ui.ShowMessage("stopped", TMsgKind::Error);
  EXPECT_TRUE(err.str().ends_with(kBlank));
  ASSERT_EQ(inner.entries.size(), 1u);
  const auto before = err.str().size();
  ui.SetStatus("busy");  // the status does not touch the line
  EXPECT_EQ(err.str().size(), before);
}

// Every analysis command takes --quiet; the output is the same without it
// (off a terminal there is no line either way).
class ProgressCliTest : public TCliFixture {};

TEST_F(ProgressCliTest, EveryAnalysisCommandTakesQuiet) {
  const std::string project = std::string(NODRA_EXAMPLES) + "/rc_lowpass.ntl";
  const std::vector<std::vector<std::string>> commands = {
      {"op", project, "-f", "Out:V"},
      {"dc", project, "Rf", "1k", "2k", "3", "-f", "Out:V"},
      {"tran", project, "0", "1m", "20", "-f", "Out:V"},
      {"ac", project, "10", "1k", "5", "-f", "Out:VABS"},
      {"acparam", project, "Rf", "1k", "100", "10k", "3", "-f", "Out:VABS"},
      {"fourier", project, "2m", "200", "1m", "2m", "64", "-f", "Out:VABS"},
  };
  for (const auto& command : commands) {
    std::vector<std::string> quiet = command;
    quiet.push_back("--quiet");
    const TRun plain = Run(command);
    const TRun run = Run(quiet);
    EXPECT_EQ(run.code, 0) << command[0] << ": " << run.err;
    EXPECT_EQ(run.code, plain.code) << command[0];
    EXPECT_EQ(run.out, plain.out) << command[0];
    EXPECT_FALSE(run.out.empty()) << command[0];
    EXPECT_EQ(run.err, "") << command[0];
  }
}

}  // namespace
}  // namespace nodra::cli
