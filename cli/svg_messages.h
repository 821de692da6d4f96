#pragma once
// Numbers of the message-table texts of `nodra-cli svg`.

namespace nodra::cli {

inline constexpr int kMsgSvgSummary = 65610;
inline constexpr int kMsgNoDrawing = 65611;  // %s: the project file

}  // namespace nodra::cli
