// nodra-cli on damaged or unusual project files: every command ends promptly
// with a message or the right result, and no file the user made is touched.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "cli_fixture.h"

namespace nodra::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRc = R"(include StdLibrary;
circuit Rc;
node Gnd = 0, in, out;
{
  V1 = V { #1 = in, #2 = Gnd, DC = 1 }
  R1 = R { #1 = in, #2 = out, R = 1k }
  C1 = C { #1 = out, #2 = Gnd, C = 100n }
}
)";

class BadInputCliTest : public TCliFixture {
 protected:
  // A command that never ends fails the test instead of hanging the suite:
  // the worker cannot be cancelled, so the process ends.
  TRun RunWithin(std::vector<std::string> args, int seconds = 60) {
    auto pending = std::async(std::launch::async, [this, args] { return Run(args); });
    if (pending.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
      std::fprintf(stderr, "nodra-cli did not end within %d s\n", seconds);
      std::_Exit(1);
    }
    return pending.get();
  }
  int ScratchCopies() const {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().string().ends_with(".$$$")) ++n;
    return n;
  }
};

TEST_F(BadInputCliTest, GraphWindowsOfUnknownKindsAreDroppedNotWaitedFor) {
  const std::string project = Write("P.ntl", kRc);
  struct Case {
    const char* name;
    const char* anType;
  } cases[] = {{"zero", "0"}, {"five", "5"}, {"ninety-nine", "99"}, {"wraps to DC as a byte", "257"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("P.ini", std::string("[Global]\r\nEditMode=Text\r\nResultWindows=R0@R1@\r\n[R0]\r\nAnType=") + c.anType +
                       "\r\nXStop=1\r\n[R1]\r\nAnType=2\r\nXStop=1m\r\nBiasPtStart=0\r\nMinSampleCount=10\r\n"
                       "VarNames=out:V\r\n");
    TRun r = RunWithin({"run", project, "--quiet"});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.err.find(std::string("Graph window R0 (AnType=") + c.anType + ") dropped: unknown analysis kind."),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("out:V"), std::string::npos) << r.out;  // the transient window's table
  }
}

// A settings file with bare CR line ends is read like any other.
TEST_F(BadInputCliTest, SettingsWithBareCarriageReturnsAreRead) {
  const std::string project = Write("P.ntl", kRc);
  Write("P.ini", "[Global]\rEditMode=Text\rResultWindows=R0@\r[R0]\rAnType=2\rXStop=1m\rBiasPtStart=0\r"
                 "MinSampleCount=10\rVarNames=out:V\r");
  TRun r = RunWithin({"run", project, "--quiet"});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.out.find("out:V"), std::string::npos) << r.out;
}

// The compile copy has a name of its own: a project called x.$$$ and a
// user's file P.$$$ beside P.ntl survive every command that compiles.
TEST_F(BadInputCliTest, CompilingNeverTouchesTheUsersFiles) {
  const std::string dollar = Write("x.$$$", kRc);
  const std::string project = Write("P.ntl", kRc);
  const std::string own = Write("P.$$$", "the user's own notes\n");
  const std::string broken = Write("B.ntl", "circuit B;\r\n{ R1 = Nosuch { } }\r\n");
  const std::string brokenOwn = Write("B.$$$", "kept\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
  } cases[] = {{"check of x.$$$", {"check", dollar}, kExitOk},
               {"check beside P.$$$", {"check", project}, kExitOk},
               {"op beside P.$$$", {"op", project}, kExitOk},
               {"failed check beside B.$$$", {"check", broken}, kExitProjectError}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRun r = RunWithin(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    ASSERT_TRUE(fs::exists(dollar));
    EXPECT_EQ(fs::file_size(dollar), std::string(kRc).size());
    EXPECT_EQ(fs::file_size(own), 21u);
    EXPECT_EQ(fs::file_size(brokenOwn), 5u);
    EXPECT_EQ(ScratchCopies(), 3);  // exactly the user's three files
  }
  // An error in the project names the project, not its copy.
  TRun e = RunWithin({"check", broken});
  EXPECT_EQ(e.err.rfind(broken + ":2:", 0), 0u) << e.err;
}

}  // namespace
}  // namespace nodra::cli
