/*
 * Reads the three display variables of the process and turns them into the sentences printed when
 * no window can open or the platform fails to start.
 */
#include "app/startup/window_check.h"

#include <cstdlib>

#include "ntl/messages.h"

namespace nodra::app {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable reads as empty, the same as one set to "".
  return value ? value : "";
}

}  // namespace

TDisplayEnvironment DisplayEnvironmentOfProcess() {
  return {Variable("QT_QPA_PLATFORM"), Variable("DISPLAY"), Variable("WAYLAND_DISPLAY")};
}

std::optional<std::string> NoDisplayMessage(const TDisplayEnvironment& env) {
  // Any single non-empty variable is enough for Qt to be allowed to try.
  if (!env.Platform.empty() || !env.Display.empty() || !env.WaylandDisplay.empty()) return std::nullopt;
  return Msg(kMsgNoDisplay);
}

std::string PlatformFailedMessage(const TDisplayEnvironment& env) {
  std::string platform = env.Platform;
  // Without QT_QPA_PLATFORM, xcb is named when DISPLAY is set or WAYLAND_DISPLAY is empty. wayland
  // is named only when WAYLAND_DISPLAY alone is set.
  if (platform.empty()) platform = env.WaylandDisplay.empty() || !env.Display.empty() ? "xcb" : "wayland";
  return MsgWith(kMsgPlatformFailed, platform);
}

}  // namespace nodra::app
