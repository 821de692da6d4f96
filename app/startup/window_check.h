#pragma once
// Whether the desktop program can open a window, decided before Qt tries:
// Qt's own failure ends the process with advice to reinstall, which misleads
// a user who only lacks a display.

#include <optional>
#include <string>

namespace nodra::app {

inline constexpr int kMsgNoDisplay = 74500;
inline constexpr int kMsgPlatformFailed = 74501;

// The exit code when no window can open, so scripts can tell it from a
// program that ran and failed.
inline constexpr int kExitNoWindow = 3;

struct TDisplayEnvironment {
  std::string Platform;        // QT_QPA_PLATFORM
  std::string Display;         // DISPLAY
  std::string WaylandDisplay;  // WAYLAND_DISPLAY
};

TDisplayEnvironment DisplayEnvironmentOfProcess();

// The sentence to print when no window can open; nullopt when Qt may try.
// A platform named explicitly (offscreen, vnc, ...) is left to Qt.
std::optional<std::string> NoDisplayMessage(const TDisplayEnvironment& env);

// The sentence for a platform that was found but did not start: the named
// one, or the one Qt picks from the display variables.
std::string PlatformFailedMessage(const TDisplayEnvironment& env);

}  // namespace nodra::app
