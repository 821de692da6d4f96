#pragma once
// Message numbers of the schematic windows' own texts.

namespace nodra::app {

inline constexpr int kMsgZoomFitHint = 70500;
inline constexpr int kMsgZoomWindowHint = 70501;
inline constexpr int kMsgPreviousViewHint = 70502;
inline constexpr int kMsgRedrawHint = 70503;
inline constexpr int kMsgSchematicWindowHint = 70504;
// The window's context menu.
inline constexpr int kMsgDrawWire = 70505;
inline constexpr int kMsgRotate = 70506;
inline constexpr int kMsgFlip = 70507;
inline constexpr int kMsgDelete = 70508;
inline constexpr int kMsgNewWindow = 70509;
// Line mode.
inline constexpr int kMsgLineStartHint = 72000;
inline constexpr int kMsgLineEndHint = 72001;

}  // namespace nodra::app
