#pragma once
// Numbers of the message-table texts the analyses and the run pipeline show
// (texts in resources/messages.inc).

namespace nodra::engine {

inline constexpr int kMsgNoFrequencyModel = 65200;   // a frequency point after the third failed
inline constexpr int kMsgSingularSystem = 65201;     // GCW elimination failed
inline constexpr int kMsgNoConvergence = 65202;      // convergence problem during a sweep
inline constexpr int kMsgNoOperatingPoint = 65203;   // the DC operating point was not found
inline constexpr int kMsgCircuitUnsolvable = 65227;  // the test solve after building failed
inline constexpr int kMsgNoSuchParameter = 65231;    // a sweep names a missing parameter (%s)

}  // namespace nodra::engine
