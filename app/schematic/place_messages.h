#pragma once
// Message numbers of placing symbols: the Insert menu and the symbol toolbars.

namespace nodra::app {

inline constexpr int kMsgPlacingHint = 72590;
// Toolbar hints that differ from the menu captions.
inline constexpr int kMsgHintInductor = 72570;
inline constexpr int kMsgHintDiode = 72571;
inline constexpr int kMsgHintText = 72572;
inline constexpr int kMsgHintArc = 72573;
inline constexpr int kMsgHintLine = 72574;
inline constexpr int kMsgHintNodeName = 72575;
inline constexpr int kMsgHintVoltageSin = 72576;
inline constexpr int kMsgHintCurrentSin = 72577;
inline constexpr int kMsgHintNpn = 72578;
inline constexpr int kMsgHintPnp = 72579;
inline constexpr int kMsgHintOpAmp = 72580;
inline constexpr int kMsgHintOpAmpLim = 72581;
inline constexpr int kMsgHintOther = 72589;

}  // namespace nodra::app
