// Writes the table of powers of ten for the exported numbers' digits (see
// results/pow10.h), one initializer per line, to standard output. Exact
// big-integer arithmetic: computing it at every start of the program cost
// a few milliseconds, which a short run felt.

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "results/pow10.h"

namespace {

using nodra::results::kMaxPow10;
using nodra::results::kMinPow10;
using nodra::results::TPow10;
using U128 = unsigned __int128;

// The top 128 bits of a big integer (32-bit limbs, least significant first,
// the top limb nonzero) and the number of bits below them.
TPow10 Top128(const std::vector<uint32_t>& limbs) {
  const int bits = static_cast<int>(32 * limbs.size()) - std::countl_zero(limbs.back());
  U128 top = 0;
  const int below = bits - 128;
  if (below <= 0) {
    for (std::size_t i = limbs.size(); i-- > 0;) top = top << 32 | limbs[i];
    top <<= -below;
  } else {
    // The limbs above the one holding bit `below` have at most 127 bits.
    const auto first = static_cast<std::size_t>(below / 32);
    const int s = below % 32;
    U128 upper = 0;
    for (std::size_t i = limbs.size(); i-- > first + 1;) upper = upper << 32 | limbs[i];
    top = upper << (32 - s) | (limbs[first] >> s);
  }
  return {static_cast<uint64_t>(top >> 64), static_cast<uint64_t>(top), below};
}

// Exact big-integer arithmetic: 10^k by repeated multiplication, and 10^-k as
// floor(2^W / 10^k) by repeated division by 10 (floor of a floor divided by
// 10 is the floor of the quotient), W leaving 128 bits at the smallest power.
std::vector<TPow10> BuildPow10Table() {
  std::vector<TPow10> table(kMaxPow10 - kMinPow10 + 1);
  std::vector<uint32_t> power{1};
  for (int k = 0; k <= kMaxPow10; ++k) {
    table[static_cast<std::size_t>(k - kMinPow10)] = Top128(power);
    uint64_t carry = 0;
    for (uint32_t& limb : power) {
      carry += uint64_t{limb} * 10;
      limb = static_cast<uint32_t>(carry);
      carry >>= 32;
    }
    if (carry) power.push_back(static_cast<uint32_t>(carry));
  }
  constexpr int kW = 16640;  // 10^4940 < 2^16411, so 229 bits remain
  std::vector<uint32_t> inverse(kW / 32 + 1, 0);
  inverse.back() = 1;
  for (int k = 1; k <= -kMinPow10; ++k) {
    uint64_t rest = 0;
    for (std::size_t i = inverse.size(); i-- > 0;) {
      rest = rest << 32 | inverse[i];
      inverse[i] = static_cast<uint32_t>(rest / 10);
      rest %= 10;
    }
    while (inverse.back() == 0) inverse.pop_back();
    TPow10 p = Top128(inverse);
    p.Shift -= kW;
    table[static_cast<std::size_t>(-k - kMinPow10)] = p;
  }
  return table;
}

}  // namespace

int main() {
  for (const TPow10& p : BuildPow10Table())
    if (std::printf("{0x%016" PRIx64 "u, 0x%016" PRIx64 "u, %" PRId32 "},\n", p.High, p.Low, p.Shift) < 0) return 1;
  return std::fflush(stdout) == 0 ? 0 : 1;
}
