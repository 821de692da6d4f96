#pragma once
// Numbers of the message-table texts used by tasks, buffers, the results file
// and the analysis dialogs (texts in resources/messages.inc).

namespace nodra::engine {

inline constexpr int kMsgInvalidValue = 65187;          // "Wartość podana nieprawidłowo."
inline constexpr int kMsgValueTooLarge = 65205;         // "Wartość zbyt duża."
inline constexpr int kMsgDataEnteredIncorrectly = 65224;
inline constexpr int kMsgInvalidParameter = 65225;      // "Nieprawidłowy parametr. ..."
inline constexpr int kMsgBufferLoaded = 65460;          // status after each loaded buffer
inline constexpr int kMsgNodeListLoaded = 65461;
inline constexpr int kMsgTooManyRepeatValues = 65462;
inline constexpr int kMsgKindTransient = 65463;         // export titles, by analysis kind
inline constexpr int kMsgKindFrequency = 65464;
inline constexpr int kMsgKindAcParametric = 65465;
inline constexpr int kMsgKindDcParametric = 65466;
inline constexpr int kMsgKindFourier = 65467;
inline constexpr int kMsgColumnTime = 65468;
inline constexpr int kMsgColumnFrequency = 65469;

}  // namespace nodra::engine
