#pragma once
// The one numeric type of the simulator: 80-bit extended precision for every
// voltage, current, parameter, time and frequency.

namespace nodra {

using Extended = long double;

// "Undefined" everywhere: shown as "???", read back from any text starting with '?'.
inline constexpr Extended kUndefined = 1.7E304L;

}  // namespace nodra
