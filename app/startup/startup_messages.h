#pragma once
// Message numbers of start-up, the about box and help.

namespace nodra::app {

inline constexpr int kMsgStartupTitleLine = 70430;
inline constexpr int kMsgStartupVersion = 70431;
inline constexpr int kMsgStartupInfo = 70432;
inline constexpr int kMsgAboutTitle = 70433;
inline constexpr int kMsgAboutVersion = 70434;
inline constexpr int kMsgAboutInfo1 = 70435;
inline constexpr int kMsgAboutInfo2 = 70436;
inline constexpr int kMsgAboutOk = 70437;
inline constexpr int kMsgHelpTitle = 70440;

}  // namespace nodra::app
