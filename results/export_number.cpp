#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "results/table_builder.h"

namespace nodra::results {

namespace {

using U128 = unsigned __int128;

constexpr int kDigits = 15;
constexpr int kSmallestPlainExponent = -5;  // 0.00001 is still written plainly
constexpr uint64_t kLow = 100000000000000ULL;  // 10^14
constexpr uint64_t kHigh = 10 * kLow;

// The 15 significant digits of a positive finite value, correctly rounded
// (ties to even, as printf), and the decimal exponent of the first: value =
// m * 2^q exactly, and value * 10^k = m * 5^k * 2^(q+k) is an exact 128-bit
// product shifted, for about 1e-13 to 1e14. False elsewhere. Slower than the
// table below, but exact: it settles the ties the table cannot.
bool ExactDigits(Extended value, uint64_t& digits, int& exponent) {
  static constexpr auto kPow5 = [] {
    std::array<uint64_t, 28> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = 5 * p[i - 1];
    return p;
  }();
  int q = 0;
  const Extended f = std::frexp(value, &q);  // value = f * 2^q, f in [0.5, 1)
  const auto m = static_cast<uint64_t>(std::ldexp(f, 64));
  q -= 64;
  // floor(log10(value)) or one below it.
  int e = static_cast<int>(std::floor((q + 63) * 0.30102999566398119521L));
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = kDigits - 1 - e;
    if (k < 0 || k > 27) return false;
    const U128 n = static_cast<U128>(m) * kPow5[k];
    const int shift = q + k;
    U128 whole;
    bool roundUp = false;
    if (shift >= 0) {
      if (shift > 60 || (n >> (127 - shift)) != 0) {
        ++e;
        continue;
      }
      whole = n << shift;
    } else if (-shift >= 128) {
      whole = 0;
    } else {
      const int t = -shift;
      whole = n >> t;
      const U128 rest = n & ((U128{1} << t) - 1);
      const U128 half = U128{1} << (t - 1);
      roundUp = rest > half || (rest == half && (whole & 1) != 0);
    }
    if (whole < kLow) {
      --e;
      continue;
    }
    if (whole >= kHigh) {
      ++e;
      continue;
    }
    digits = static_cast<uint64_t>(whole) + (roundUp ? 1 : 0);
    if (digits == kHigh) {
      digits = kLow;
      ++e;
    }
    exponent = e;
    return true;
  }
  return false;
}

// 10^k for every k a finite long double can need (15 - 1 - floor(log10(v))
// from the largest value to the smallest subnormal, with a step of slack),
// as Mantissa * 2^Shift with Mantissa in [2^127, 2^128) cut off (not rounded),
// so the power lies in [Mantissa, Mantissa + 1) * 2^Shift: the error of a
// product has a known sign and bound. Two 64-bit halves keep an entry at 24
// bytes (240 kB for the whole range, built once in a few milliseconds).
constexpr int kMinPow10 = -4940;
constexpr int kMaxPow10 = 4990;

struct TPow10 {
  uint64_t High;
  uint64_t Low;
  int32_t Shift;
};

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

// value = m * 2^q with m's top bit set, read from the x87 bits directly
// (frexp and ldexp cost as much as the table path itself).
static_assert(std::numeric_limits<Extended>::digits == 64 && std::numeric_limits<Extended>::max_exponent == 16384,
              "the digit paths read 80-bit x87 extended values");
void Decompose(Extended value, uint64_t& m, int& q) {
  uint16_t signAndExponent = 0;
  std::memcpy(&m, &value, sizeof m);
  std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&value) + sizeof m, sizeof signAndExponent);
  const int biased = signAndExponent & 0x7fff;
  if (biased == 0) {  // subnormal: no leading bit, the smallest normal exponent
    const int z = std::countl_zero(m);
    m <<= z;
    q = 1 - 16383 - 63 - z;
  } else {
    q = biased - 16383 - 63;
  }
}

// The 15 digits of a positive finite value from the table: m * 10^k by one
// 64 x 128-bit product, of which the top 128 bits are kept. The kept part is
// below the exact product by less than 2 of its units (cut-off power, dropped
// low 64 bits), far under the ~76 bits below the digits; only a remainder
// within that of an exact half could round either way, and those values go to
// the exact paths. Same contract as ExactDigits.
bool TableDigits(Extended value, uint64_t& digits, int& exponent) {
  static const std::vector<TPow10> kTable = BuildPow10Table();
  uint64_t m = 0;
  int q = 0;
  Decompose(value, m, q);
  // floor((q + 63) * log10(2)), possibly one off; the loop corrects it.
  int e = static_cast<int>((int64_t{q + 63} * 1292913986) >> 32);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = kDigits - 1 - e;
    if (k < kMinPow10 || k > kMaxPow10) return false;
    const TPow10& p = kTable[static_cast<std::size_t>(k - kMinPow10)];
    const U128 product = static_cast<U128>(m) * p.High + ((static_cast<U128>(m) * p.Low) >> 64);
    // value * 10^k = product * 2^(q + Shift + 64); product >= 2^126, so for
    // 15 digits the fraction has 76 to 82 bits.
    const int fractionBits = -(q + p.Shift + 64);
    if (fractionBits < 64 || fractionBits > 100) return false;
    const uint64_t whole = static_cast<uint64_t>(product >> fractionBits);
    if (whole < kLow) {
      --e;
      continue;
    }
    if (whole >= kHigh) {
      ++e;
      continue;
    }
    const U128 fraction = product & ((U128{1} << fractionBits) - 1);
    const U128 half = U128{1} << (fractionBits - 1);
    if (fraction + 2 > half && fraction <= half) return false;
    digits = whole + (fraction > half ? 1 : 0);
    if (digits == kHigh) {
      digits = kLow;
      ++e;
    }
    exponent = e;
    return true;
  }
  return false;
}

}  // namespace

std::string FormatExportNumber(Extended value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";

  // d.dddddddddddddde±x, correctly rounded to 15 digits.
  char digitBuf[kDigits];
  std::size_t count = 0;
  int exponent = 0;
  uint64_t exact = 0;
  if (TableDigits(std::fabs(value), exact, exponent) || ExactDigits(std::fabs(value), exact, exponent)) {
    for (int i = kDigits - 1; i >= 0; --i) {
      digitBuf[i] = static_cast<char>('0' + exact % 10);
      exact /= 10;
    }
    count = kDigits;
  } else {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, kDigits - 1);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = text.find('e');
    for (char c : text.substr(0, e))
      if (c != '.') digitBuf[count++] = c;
    const char* expFirst = text.data() + e + 1;
    if (*expFirst == '+') ++expFirst;
    std::from_chars(expFirst, text.data() + text.size(), exponent);
  }
  while (count > 1 && digitBuf[count - 1] == '0') --count;
  const char* const digits = digitBuf;

  // Laid out in a buffer and copied once: one allocation per number.
  char buf[32];  // "-" 15 digits, separator, "E-4951" or "0.0000" at most
  char* out = buf;
  const auto put = [&out](const char* from, std::size_t n) { out = std::copy_n(from, n, out); };
  if (value < 0) *out++ = '-';
  if (exponent < kSmallestPlainExponent || exponent >= kDigits) {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = decimalSeparator;
      put(digits + 1, count - 1);
    }
    *out++ = 'E';
    out = std::to_chars(out, buf + sizeof buf, exponent).ptr;
  } else if (exponent >= 0) {
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (count <= whole) {
      put(digits, count);
      out = std::fill_n(out, whole - count, '0');
    } else {
      put(digits, whole);
      *out++ = decimalSeparator;
      put(digits + whole, count - whole);
    }
  } else {
    *out++ = '0';
    *out++ = decimalSeparator;
    out = std::fill_n(out, -exponent - 1, '0');
    put(digits, count);
  }
  return std::string(buf, out);
}

}  // namespace nodra::results
