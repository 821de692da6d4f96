#include "ntl/scaled.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "ntl/code_div.h"

namespace nodra::ntl {

namespace {

// Power of ten of a scale prefix letter (case-sensitive), or nullopt.
std::optional<int> PrefixPower(char c) {
  switch (c) {
    case 'a': return -18;
    case 'f': return -15;
    case 'p': return -12;
    case 'n': return -9;
    case 'u': return -6;
    case 'm': return -3;
    case 'k': return 3;
    case 'M': return 6;
    case 'G': return 9;
    case 'T': return 12;
    default: return std::nullopt;
  }
}

char PrefixLetter(int power) {
  switch (power) {
    case -18: return 'a';
    case -15: return 'f';
    case -12: return 'p';
    case -9: return 'n';
    case -6: return 'u';
    case -3: return 'm';
    case 3: return 'k';
    case 6: return 'M';
    case 9: return 'G';
    case 12: return 'T';
    default: return '\0';
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of digits × 10^exponent, correctly rounded, so that "4.7k" is
// exactly 4700 rather than the product of two rounded factors. Overflow is
// a failure; underflow gives zero.
std::optional<Extended> DecimalToExtended(bool negative, std::string_view digits, int64_t exponent) {
  size_t lead = 0;
  while (lead < digits.size() && digits[lead] == '0') ++lead;
  digits.remove_prefix(lead);
  Extended value = 0;
  if (!digits.empty()) {
    // Decimal exponent of the first significant digit.
    const int64_t magnitude = exponent + static_cast<int64_t>(digits.size()) - 1;
    if (magnitude > 4933) return std::nullopt;
    if (magnitude >= -4952) {
      char small[96];
      std::string large;
      char* buffer = small;
      const size_t need = digits.size() + 24;
      if (need > sizeof small) {
        large.resize(need);
        buffer = large.data();
      }
      std::memcpy(buffer, digits.data(), digits.size());
      char* end = buffer + digits.size();
      *end++ = 'e';
      end = std::to_chars(end, buffer + need, exponent).ptr;
      auto [ptr, ec] = std::from_chars(buffer, end, value, std::chars_format::scientific);
      if (ec == std::errc::result_out_of_range) {
        if (magnitude > 0) return std::nullopt;
        value = 0;
      } else if (ec != std::errc() || ptr != end) {
        return std::nullopt;
      }
    }
  }
  return negative ? -value : value;
}

// Saturating add, so absurd exponents stay absurd instead of wrapping.
int64_t AddExponent(int64_t a, int64_t b) {
  constexpr int64_t kLimit = int64_t{1} << 40;
  int64_t sum = a + b;
  if (sum > kLimit) return kLimit;
  if (sum < -kLimit) return -kLimit;
  return sum;
}

std::optional<Extended> ParseScaledAt(std::string_view text, int depth) {
  if (!text.empty() && text[0] == '?') return kUndefined;
  size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  if (i < text.size() && text[i] == '+') ++i;

  char small[64];
  std::string large;
  size_t digitCount = 0;
  auto addDigit = [&](char c) {
    if (digitCount < sizeof small) {
      small[digitCount] = c;
    } else {
      if (large.empty()) large.assign(small, sizeof small);
      large += c;
    }
    ++digitCount;
  };
  int64_t pointAt = -1;
  for (; i < text.size() && (IsDigit(text[i]) || text[i] == '.'); ++i) {
    if (text[i] == '.') {
      if (pointAt >= 0) return std::nullopt;
      pointAt = static_cast<int64_t>(digitCount);
    } else {
      addDigit(text[i]);
    }
  }
  // A text without a digit is not a number (an empty token or a lone sign
  // must not read as zero).
  if (digitCount == 0) return std::nullopt;
  const std::string_view digits = digitCount <= sizeof small ? std::string_view(small, digitCount)
                                                             : std::string_view(large);
  // Value = digits × 10^(point position − digit count).
  int64_t exponent = (pointAt >= 0 ? pointAt : static_cast<int64_t>(digitCount)) - static_cast<int64_t>(digitCount);

  const size_t rest = text.size() - i;
  if (rest > 1 && text[i] != 'e' && text[i] != 'E') return std::nullopt;
  if (rest >= 1) {
    const char c = text[i];
    if (c == 'e' || c == 'E') {
      // The exponent is itself a scaled number; nesting stays shallow.
      if (depth >= 3) return std::nullopt;
      auto power = ParseScaledAt(text.substr(i + 1), depth + 1);
      if (!power || IsUndefined(*power) || !std::isfinite(*power)) return std::nullopt;
      Extended rounded = std::nearbyint(*power);
      if (rounded > 1e9L) rounded = 1e9L;
      if (rounded < -1e9L) rounded = -1e9L;
      exponent = AddExponent(exponent, static_cast<int64_t>(rounded));
    } else if (auto power = PrefixPower(c)) {
      exponent += *power;
    }
    // Any other single character (a unit such as V) is ignored.
  }
  return DecimalToExtended(negative, digits, exponent);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Standard decimal float syntax: [sign] digits [. digits] [(e|E) [sign] digits],
// at least one mantissa digit; no "inf", "nan" or hexadecimal forms.
std::optional<Extended> ParseDecimal(std::string_view s, int64_t extraExponent) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string digits;
  int64_t exponent = 0;
  bool point = false;
  for (; i < s.size() && (IsDigit(s[i]) || (s[i] == '.' && !point)); ++i) {
    if (s[i] == '.') {
      point = true;
    } else {
      digits += s[i];
      if (point) --exponent;
    }
  }
  if (digits.empty()) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativeExponent = s[i++] == '-';
    if (i >= s.size() || !IsDigit(s[i])) return std::nullopt;
    int64_t e = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) e = std::min<int64_t>(e * 10 + (s[i] - '0'), int64_t{1} << 40);
    exponent = AddExponent(exponent, negativeExponent ? -e : e);
  }
  if (i != s.size()) return std::nullopt;
  return DecimalToExtended(negative, digits, AddExponent(exponent, extraExponent));
}

// Significant digits of the decimal split. 18 is the most for which every
// decimal of that length reads back as itself, so a typed 0.0015 splits as
// 1.5e-3 and not as its binary neighbour 1.4999...e-3.
constexpr int kSplitDigits = 18;

// |value| as kSplitDigits decimal digits (no point) and the decimal exponent
// of the first digit.
void ScientificDigits(Extended value, std::string& digits, int& exponent) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                              kSplitDigits - 1);
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  const size_t e = text.find('e');
  digits.clear();
  for (char c : text.substr(0, e)) {
    if (c != '.') digits += c;
  }
  exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
}

// Rounds the digit string to `count` significant digits, half away from zero;
// a carry out of the first digit raises the exponent.
void RoundDigits(std::string& digits, int& exponent, int count) {
  if (static_cast<int>(digits.size()) <= count) return;
  const bool up = digits[static_cast<size_t>(count)] >= '5';
  digits.resize(static_cast<size_t>(count));
  if (!up) return;
  int i = count - 1;
  while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
  if (i >= 0) {
    ++digits[static_cast<size_t>(i)];
  } else {
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    ++exponent;
  }
}

int FloorDiv3(int e) { return e >= 0 ? e / 3 : -((-e + 2) / 3); }

}  // namespace

std::optional<Extended> ParseScaled(std::string_view token) { return ParseScaledAt(token, 0); }

std::optional<Extended> ParseScaledField(std::string_view text) {
  if (text == "???") return kUndefined;
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  int64_t power = 0;
  if (auto p = PrefixPower(text.back())) {
    power = *p;
    text.remove_suffix(1);
  }
  return ParseDecimal(TrimBlanks(text), power);
}

std::string FormatScaled(Extended value, int digits) {
  if (IsUndefined(value)) return "???";
  if (value == 0) return "0";
  if (!std::isfinite(value)) return FormatGeneral(value);
  digits = std::clamp(digits, 1, kSplitDigits);

  std::string mantissa;
  int exponent = 0;
  ScientificDigits(value, mantissa, exponent);
  RoundDigits(mantissa, exponent, digits);
  // Rounding up to the next power of ten moves into the next prefix
  // (999.96 → "1k"), because the exponent is taken after rounding.
  const int power = 3 * FloorDiv3(exponent);
  if (power < -18) return "0";

  // 1 to 3 integer digits; fixed notation even when fewer significant
  // digits were asked for, so the text stays readable by both parsers.
  const size_t integerDigits = static_cast<size_t>(exponent - power + 1);
  while (mantissa.size() < integerDigits) mantissa += '0';
  size_t last = mantissa.size();
  while (last > integerDigits && mantissa[last - 1] == '0') --last;

  std::string out;
  out.reserve(32);
  if (value < 0) out += '-';
  out.append(mantissa, 0, integerDigits);
  if (last > integerDigits) {
    out += '.';
    out.append(mantissa, integerDigits, last - integerDigits);
  }
  if (power > 12) {
    out += 'e';
    out += std::to_string(power);
  } else if (char letter = PrefixLetter(power)) {
    out += letter;
  }
  return out;
}

std::string FormatGeneral(Extended value, int digits) {
  if (value == 0) return "0";  // also for -0
  digits = std::clamp(digits, 1, std::numeric_limits<Extended>::max_digits10);
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  return std::string(buffer, result.ptr);
}

bool IsUndefined(Extended value) { return value == kUndefined; }

TWindowRect ParseWindowRect(std::string_view text) {
  TWindowRect rect;
  int* fields[] = {&rect.Left, &rect.Top, &rect.Right, &rect.Bottom};
  TCodeDiv div;
  div.LoadFromText(text);
  for (int* field : fields) {
    const std::string& token = div.NextToken();
    if (token.empty()) break;
    int value = 0;
    const char* first = token.data();
    const char* last = first + token.size();
    if (*first == '+') ++first;  // from_chars takes no plus sign
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec == std::errc() && ptr == last && first != last) *field = value;
  }
  return rect;
}

std::string FormatWindowRect(const TWindowRect& r) {
  return std::to_string(r.Left) + ' ' + std::to_string(r.Top) + ' ' + std::to_string(r.Right) + ' ' +
         std::to_string(r.Bottom);
}

std::vector<std::string> SplitList(std::string_view text, char separator) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    items.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

std::string JoinList(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) {
    out += item;
    out += '@';
  }
  return out;
}

bool IsNear(Extended tolerance, Extended a, Extended b) { return tolerance > std::fabs(b - a); }

Extended RelativeRatio(Extended a, Extended b) { return std::fabs(b) / (std::fabs(a) + 1e-4000L); }

int Sign(Extended x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

int StripTrailingNumber(std::string& name) {
  size_t start = name.size();
  while (start > 0 && IsDigit(name[start - 1])) --start;
  if (start == name.size()) return -1;
  int value = 0;
  auto [ptr, ec] = std::from_chars(name.data() + start, name.data() + name.size(), value);
  // A number too long for an int is left in the name rather than wrapped.
  if (ec != std::errc()) return -1;
  name.resize(start);
  return value;
}

bool IsValidName(std::string_view text) {
  if (text.empty()) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  const char first = text[0] == '#' || text[0] == '&' ? 'A' : text[0];
  if (!letter(first)) return false;
  for (char c : text.substr(1)) {
    if (!letter(c) && !IsDigit(c)) return false;
  }
  return true;
}

int64_t StringHash(std::string_view text) {
  int64_t h = 0;
  uint32_t k = 0;
  for (unsigned char c : text) {
    ++k;
    // The multiplier wraps in 32 bits and is widened with its sign.
    const int32_t multiplier = static_cast<int32_t>(k * 17889293u + 12000u);
    h = (h + static_cast<int64_t>(c) * multiplier) % 1000000000;
  }
  return h;
}

int64_t FloatHash(Extended x) {
  if (std::isnan(x)) return 0;
  if (std::isinf(x)) return x > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  int n = 0;
  const Extended f = std::frexp(x, &n);
  const Extended scaled = f * 1000000000.0L;
  // Round half to even without depending on the current rounding mode.
  Extended whole = std::floor(scaled);
  const Extended fraction = scaled - whole;
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
  const int32_t exponentPart = static_cast<int32_t>(static_cast<uint32_t>(n) * 1000000000u);
  return static_cast<int64_t>(whole) + exponentPart;
}

}  // namespace nodra::ntl
