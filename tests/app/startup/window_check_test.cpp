// The desktop program without a display: one plain sentence and the exit
// code kExitNoWindow, decided before Qt tries, or after Qt's platform fails.

#include "app/startup/window_check.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ntl/messages.h"

namespace nodra::app {
namespace {

TEST(WindowCheck, NoDisplayOnlyWithoutAnyPlatformOrDisplay) {
  struct {
    const char* name;
    TDisplayEnvironment env;
    bool refused;
  } cases[] = {
      {"nothing set", {"", "", ""}, true},
      {"an X display", {"", ":0", ""}, false},
      {"a Wayland display", {"", "", "wayland-0"}, false},
      {"a platform named: offscreen pictures", {"offscreen", "", ""}, false},
  };
  SetLanguage(TLanguage::English);
  for (const auto& c : cases) {
    auto message = NoDisplayMessage(c.env);
    EXPECT_EQ(message.has_value(), c.refused) << c.name;
    if (message) {
      EXPECT_NE(message->find("QT_QPA_PLATFORM=offscreen"), std::string::npos) << c.name;
    }
  }
  // The platform Qt would have picked is named when it fails.
  EXPECT_NE(PlatformFailedMessage({"", ":0", ""}).find("\"xcb\""), std::string::npos);
  EXPECT_NE(PlatformFailedMessage({"", "", "wayland-0"}).find("\"wayland\""), std::string::npos);
  EXPECT_NE(PlatformFailedMessage({"vnc", "", ""}).find("\"vnc\""), std::string::npos);
  SetLanguage(TLanguage::Polish);
}

// The program itself, in English, without a display and with an X display
// nobody serves: neither ends with Qt's advice to reinstall.
TEST(WindowCheck, ProgramExplainsAndExitsWithoutAWindow) {
  const std::string program = std::string(NODRA_BIN_DIR) + "/Nodra";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "the desktop program is not built";
  struct {
    const char* name;
    const char* display;
    const char* expected;
  } cases[] = {
      {"no display", "", "there is no display"},
      {"a display that cannot be reached", "DISPLAY=:987", "did not start"},
  };
  for (const auto& c : cases) {
    const std::string command = "env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DISPLAY " + std::string(c.display) +
                                " LC_ALL=C LANG=C XDG_CONFIG_HOME=/nonexistent '" + program + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << c.name << ": " << output;
    EXPECT_EQ(WEXITSTATUS(status), kExitNoWindow) << c.name << ": " << output;
    EXPECT_NE(output.find(c.expected), std::string::npos) << c.name << ": " << output;
    EXPECT_EQ(output.find("Reinstalling"), std::string::npos) << c.name << ": " << output;
  }
}

}  // namespace
}  // namespace nodra::app
