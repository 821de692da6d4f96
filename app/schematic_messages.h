#pragma once
// Message numbers of the schematic windows' own texts.

namespace nodra::app {

inline constexpr int kMsgZoomFitHint = 70500;
inline constexpr int kMsgZoomWindowHint = 70501;
inline constexpr int kMsgPreviousViewHint = 70502;
inline constexpr int kMsgRedrawHint = 70503;
inline constexpr int kMsgSchematicWindowHint = 70504;

}  // namespace nodra::app
