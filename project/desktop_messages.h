/*
 * Integer constants, one for each message the project desktop shows. Being inline constexpr in a
 * header, each has a single definition in every file that includes it, and each can be used at
 * compile time.
 */
#pragma once
// Message numbers of the project desktop.

namespace nodra::project {

inline constexpr int kMsgLoadingResults = 65620;
inline constexpr int kMsgLoadingWindows = 65621;
inline constexpr int kMsgNameTaken = 65622;
inline constexpr int kMsgInvalidName = 65623;
inline constexpr int kMsgWordParameter = 65624;
inline constexpr int kMsgWordTransient = 65625;
inline constexpr int kMsgWordFrequencyDomain = 65626;
inline constexpr int kMsgError = 65402;
inline constexpr int kMsgAskSave = 70139;
inline constexpr int kMsgCannotWrite = 65490;
inline constexpr int kMsgBackupKept = 73100;
inline constexpr int kMsgBackupFailed = 73101;

}  // namespace nodra::project
