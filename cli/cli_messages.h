#pragma once
// Numbers of the message-table texts of the command line.

namespace nodra::cli {

inline constexpr int kMsgUsage = 65484;
inline constexpr int kMsgCommands = 65485;
inline constexpr int kMsgUnknownCommand = 65486;   // %s: the command
inline constexpr int kMsgBadArguments = 65487;     // %s: the command
inline constexpr int kMsgCannotReadFile = 65488;   // %s: the file
inline constexpr int kMsgCheckSummary = 65489;

}  // namespace nodra::cli
