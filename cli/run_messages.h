#pragma once
// Numbers of the message-table texts of `nodra-cli run`.

namespace nodra::cli {

inline constexpr int kMsgRunSummary = 65491;

}  // namespace nodra::cli
