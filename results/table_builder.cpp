#include "results/table_builder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "engine/engine_messages.h"
#include "ntl/messages.h"

namespace nodra::results {

namespace {

constexpr int kDigits = 15;
constexpr int kSmallestPlainExponent = -5;  // 0.00001 is still written plainly

}  // namespace

namespace {

// The 15 significant digits of a positive finite value, correctly rounded
// (ties to even, as printf), and the decimal exponent of the first, without
// printf where it can: value = m * 2^q exactly, and value * 10^k =
// m * 5^k * 2^(q+k) is an exact 128-bit product shifted, for the values a
// circuit's results mostly are (about 1e-13 to 1e14). False elsewhere.
bool ExactDigits(Extended value, uint64_t& digits, int& exponent) {
  static constexpr auto kPow5 = [] {
    std::array<uint64_t, 28> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = 5 * p[i - 1];
    return p;
  }();
  constexpr uint64_t kLow = 100000000000000ULL;  // 10^14
  constexpr uint64_t kHigh = 10 * kLow;
  using U128 = unsigned __int128;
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
  if (ExactDigits(std::fabs(value), exact, exponent)) {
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
  const std::string_view digits(digitBuf, count);

  std::string out;
  out.reserve(32);
  if (value < 0) out += '-';
  if (exponent < kSmallestPlainExponent || exponent >= kDigits) {
    out += digits[0];
    if (digits.size() > 1) {
      out += decimalSeparator;
      out.append(digits.substr(1));
    }
    out += 'E';
    out += std::to_string(exponent);
  } else if (exponent >= 0) {
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out += digits;
      out.append(whole - digits.size(), '0');
    } else {
      out.append(digits.substr(0, whole));
      out += decimalSeparator;
      out.append(digits.substr(whole));
    }
  } else {
    out += '0';
    out += decimalSeparator;
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  }
  return out;
}

std::string ExportTitle(uint8_t kind) {
  switch (kind) {
    case engine::kKindDC: return Msg(engine::kMsgKindDcParametric);
    case engine::kKindTransient: return Msg(engine::kMsgKindTransient);
    case engine::kKindFrequency: return Msg(engine::kMsgKindFrequency);
    case engine::kKindAcParametric: return Msg(engine::kMsgKindAcParametric);
    case engine::kKindFourier: return Msg(engine::kMsgKindFourier);
    default: return "";
  }
}

std::string ExportXColumn(uint8_t kind, const engine::TSimulationData& record) {
  switch (kind) {
    case engine::kKindDC:
    case engine::kKindAcParametric: return record.Parameter;
    case engine::kKindTransient: return Msg(engine::kMsgColumnTime);
    case engine::kKindFrequency:
    case engine::kKindFourier: return Msg(engine::kMsgColumnFrequency);
    default: return "X";
  }
}

std::vector<const engine::TDataBuffer*> ExportRunOrder(const std::vector<const engine::TDataBuffer*>& taskBuffers,
                                                       const engine::TDataBuffer* chosen) {
  std::vector<const engine::TDataBuffer*> order;
  bool hasChosen = false;
  for (auto it = taskBuffers.rbegin(); it != taskBuffers.rend(); ++it) {
    if (*it == chosen)
      hasChosen = true;
    else
      order.push_back(*it);
  }
  if (hasChosen) order.push_back(chosen);
  return order;
}

std::vector<std::string> BuildExportTable(uint8_t kind, const engine::TSimulationData& record,
                                          const std::vector<const engine::TDataBuffer*>& runs,
                                          const TExportFormulas& formulas, const TExportOptions& options) {
  auto number = [&](Extended v) { return FormatExportNumber(v, options.DecimalSeparator); };
  std::vector<std::string> lines;
  lines.push_back(ExportTitle(kind) + ":");
  for (const engine::TDataBuffer* run : runs) {
    if (!run) continue;
    if (runs.size() > 1) lines.push_back(record.SecParameter + "=" + number(run->Data.SecParameterValue[0]) + ":");
    // Row by row, each line built once: the formulas that compile for
    // this run are found first.
    std::string header = ExportXColumn(kind, record);
    std::vector<std::size_t> shown;
    for (std::size_t f = 0; f < formulas.Labels.size(); ++f) {
      if (!formulas.Compiles || !formulas.Compiles(f, *run)) continue;
      shown.push_back(f);
      header += options.Separator;
      header += formulas.Labels[f];
    }
    lines.push_back(std::move(header));
    std::size_t width = 0;
    for (int32_t p = 0; p < run->Count(); ++p) {
      std::string line;
      line.reserve(width);
      line += number(run->Point(p).X);
      for (std::size_t f : shown) {
        std::optional<Extended> v = formulas.Evaluate ? formulas.Evaluate(f, *run, p) : std::nullopt;
        line += options.Separator;
        line += v ? number(*v) : "?";
      }
      width = std::max(width, line.size());
      lines.push_back(std::move(line));
    }
    lines.emplace_back();
  }
  return lines;
}

std::string JoinExportLines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace nodra::results
