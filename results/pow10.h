#pragma once
// The powers of ten the exported numbers' digits come from: 10^k for every k
// a finite long double can need (15 - 1 - floor(log10(v)) from the largest
// value to the smallest subnormal, with a step of slack), as
// Mantissa * 2^Shift with Mantissa in [2^127, 2^128) cut off (not rounded),
// so the power lies in [Mantissa, Mantissa + 1) * 2^Shift: the error of a
// product has a known sign and bound. Two 64-bit halves keep an entry at 24
// bytes. The table is computed exactly when the program is built.

#include <cstdint>

namespace nodra::results {

inline constexpr int kMinPow10 = -4940;
inline constexpr int kMaxPow10 = 4990;

struct TPow10 {
  uint64_t High;  // Mantissa = High * 2^64 + Low
  uint64_t Low;
  int32_t Shift;
};

}  // namespace nodra::results
