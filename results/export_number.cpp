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

#include "results/pow10.h"
#include "results/table_builder.h"

namespace nodra::results {

namespace {

using U128 = unsigned __int128;

constexpr int kDigits = 15;
constexpr int kSmallestPlainExponent = -5;  // 0.00001 is still written plainly
constexpr uint64_t kLow = 100000000000000ULL;  // 10^14
constexpr uint64_t kHigh = 10 * kLow;

// Steps the decimal exponent e towards the one that gives whole 15 digits;
// true when it has them.
bool HasFifteenDigits(U128 whole, int& e) {
  if (whole < kLow) {
    --e;
    return false;
  }
  if (whole >= kHigh) {
    ++e;
    return false;
  }
  return true;
}

// The 15 digits, rounded up or not; a carry into a 16th moves the exponent.
void TakeDigits(uint64_t whole, bool roundUp, int e, uint64_t& digits, int& exponent) {
  digits = whole + (roundUp ? 1 : 0);
  if (digits == kHigh) {
    digits = kLow;
    ++e;
  }
  exponent = e;
}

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
    if (!HasFifteenDigits(whole, e)) continue;
    TakeDigits(static_cast<uint64_t>(whole), roundUp, e, digits, exponent);
    return true;
  }
  return false;
}

// Powers of ten over the whole extended range, computed exactly when the
// program is built (see results/tools/pow10_table.cpp for their form).
constexpr TPow10 kPow10Table[] = {
#include "results/pow10_table.inc"
};
static_assert(std::size(kPow10Table) == kMaxPow10 - kMinPow10 + 1);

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
  uint64_t m = 0;
  int q = 0;
  Decompose(value, m, q);
  // floor((q + 63) * log10(2)), possibly one off; the loop corrects it.
  int e = static_cast<int>((int64_t{q + 63} * 1292913986) >> 32);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = kDigits - 1 - e;
    if (k < kMinPow10 || k > kMaxPow10) return false;
    const TPow10& p = kPow10Table[static_cast<std::size_t>(k - kMinPow10)];
    const U128 product = static_cast<U128>(m) * p.High + ((static_cast<U128>(m) * p.Low) >> 64);
    // value * 10^k = product * 2^(q + Shift + 64); product >= 2^126, so for
    // 15 digits the fraction has 76 to 82 bits.
    const int fractionBits = -(q + p.Shift + 64);
    if (fractionBits < 64 || fractionBits > 100) return false;
    const uint64_t whole = static_cast<uint64_t>(product >> fractionBits);
    if (!HasFifteenDigits(whole, e)) continue;
    const U128 fraction = product & ((U128{1} << fractionBits) - 1);
    const U128 half = U128{1} << (fractionBits - 1);
    if (fraction + 2 > half && fraction <= half) return false;
    TakeDigits(whole, fraction > half, e, digits, exponent);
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
