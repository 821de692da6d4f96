/*
 * Converts task records to and from key/text pairs and supplies the number parsers and formatters
 * shared by the engine's text stores. Load reads each key through a TKeyReader and falls back to
 * the field's default when the key is missing or its text does not parse. Save writes every key
 * through a TKeyWriter in a form Load reads back to the same value. An extended value is written
 * as a double's shortest text when that is exact, otherwise with 21 significant digits, and
 * ParseIniExtended chooses its parser by counting those digits.
 */
#include "engine/simulation_data.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/engine_messages.h"
#include "ntl/messages.h"

namespace nodra::engine {

// Converting a value outside float's range is undefined in C++, so such magnitudes become infinity
// first; e.g. 1e39 gives +inf, while NaN fails both tests and converts as NaN.
float ToSingle(Extended value) {
  constexpr Extended kMax = std::numeric_limits<float>::max();
  if (value > kMax) return std::numeric_limits<float>::infinity();
  if (value < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

std::string FormatIniDouble(Extended value) {
  // Shortest text that reads back to the same double; to_chars ignores the locale.
  constexpr Extended kMax = std::numeric_limits<double>::max();
  double v = value > kMax    ? std::numeric_limits<double>::infinity()
             : value < -kMax ? -std::numeric_limits<double>::infinity()
                             : static_cast<double>(value);
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string FormatIniExtended(Extended value) {
  // A value a double holds keeps the double's shortest text (files stay as
  // they were); any other gets all 21 digits of the extended value, more
  // than a double text ever has, which is how the reader tells them apart.
  if (!std::isfinite(value) || static_cast<Extended>(static_cast<double>(value)) == value)
    return FormatIniDouble(value);
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 20);
  return std::string(buf, res.ptr);
}

namespace {

std::string Trimmed(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

bool EqualsNoCase(const std::string& a, const char* b) {
  std::size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::optional<double> ParseIniDouble(const std::string& text) {
  std::string t = Trimmed(text);
  const char* first = t.data();
  const char* last = t.data() + t.size();
  // from_chars rejects a leading plus sign, so one is skipped; the whole trimmed text must be
  // consumed, so "1.5x" or empty text gives nullopt, as does a value outside double's range.
  if (first != last && *first == '+') ++first;
  double v = 0;
  auto res = std::from_chars(first, last, v);
  if (res.ec != std::errc() || res.ptr != last) return std::nullopt;
  return v;
}

std::optional<Extended> ParseIniExtended(const std::string& text) {
  std::string t = Trimmed(text);
  const char* first = t.data();
  const char* last = t.data() + t.size();
  if (first != last && *first == '+') ++first;
  // Significant digits of the mantissa: up to 17 the text is a double's.
  int digits = 0;
  bool leading = true;
  // Counts digits before the exponent, skipping signs, the point and leading zeros: "0.00125" has
  // 3, "1.23456789012345678901e+00" has 21 and takes the extended path.
  for (const char* p = first; p != last && *p != 'e' && *p != 'E'; ++p) {
    if (*p < '0' || *p > '9') continue;
    if (leading && *p == '0') continue;
    leading = false;
    ++digits;
  }
  if (digits <= 17) {
    // Up to 17 digits go through the double parser and are then widened, so such text reads back
    // exactly the double FormatIniDouble wrote.
    auto d = ParseIniDouble(text);
    if (!d) return std::nullopt;
    return static_cast<Extended>(*d);
  }
  Extended v = 0;
  auto res = std::from_chars(first, last, v);
  if (res.ec != std::errc() || res.ptr != last) return std::nullopt;
  return v;
}

std::optional<int32_t> ParseIniInt(const std::string& text) {
  std::string t = Trimmed(text);
  const char* first = t.data();
  const char* last = t.data() + t.size();
  if (first != last && *first == '+') ++first;
  int32_t v = 0;
  auto res = std::from_chars(first, last, v);
  if (res.ec != std::errc() || res.ptr != last) return std::nullopt;
  return v;
}

std::optional<bool> ParseIniBool(const std::string& text) {
  std::string t = Trimmed(text);
  if (EqualsNoCase(t, "true")) return true;
  if (EqualsNoCase(t, "false")) return false;
  // Integer text also counts, with nonzero meaning true: "2" gives true, "yes" gives nullopt.
  if (auto n = ParseIniInt(t)) return *n != 0;
  return std::nullopt;
}

std::vector<Extended> TSimulationData::RepeatValues() const {
  // A negative count gives an empty list; one above 64 stops at the array's end.
  int n = std::clamp(SecParameterCount, 0, kMaxRepeatValues);
  return std::vector<Extended>(SecParameterValue.begin(), SecParameterValue.begin() + n);
}

void TSimulationData::Load(const TKeyReader& read) {
  // Each reader lambda returns the given default both for a missing key and for text its parser
  // rejects, so one bad value does not stop the rest from loading.
  auto ext = [&](const std::string& key, Extended def) -> Extended {
    auto t = read(key);
    if (!t) return def;
    return ParseIniExtended(*t).value_or(def);
  };
  auto int32 = [&](const std::string& key, int32_t def) -> int32_t {
    auto t = read(key);
    if (!t) return def;
    return ParseIniInt(*t).value_or(def);
  };
  auto boolean = [&](const std::string& key, bool def) -> bool {
    auto t = read(key);
    if (!t) return def;
    return ParseIniBool(*t).value_or(def);
  };
  auto text = [&](const std::string& key) -> std::string { return read(key).value_or(""); };

  XStart = ext("XStart", 0);
  XStop = ext("XStop", 0);
  BiasPtStart = boolean("BiasPtStart", true);
  // Read as extended and then rounded, so a stored 1e40 loads as infinity instead of falling back
  // to the default.
  MaxSampleCount = ToSingle(ext("MaxSampleCount", 1e11L));
  MinSampleCount = ToSingle(ext("MinSampleCount", 50));
  Precision = ext("Precision", 0.001L);
  VLimit = ext("VLimit", 0.01L);
  CrvLimit = ext("CrvLimit", 2);
  Parameter = text("Parameter");
  SecParameter = text("SecParameter");
  // A hand-edited file may claim more values than a record holds.
  SecParameterCount = std::clamp(int32("SecParameterCount", 0), 0, kMaxRepeatValues);
  // All 64 values are read whatever the count says, so entries beyond the count keep what the file
  // held.
  for (int i = 0; i < kMaxRepeatValues; ++i)
    SecParameterValue[i] = ext("SecParameterValue" + std::to_string(i), 0);
  SecParameterType = int32("SecParameterType", 0);
  LogXAxis = boolean("LogXAxis", false);
  Frequency = ext("Frequency", 1000);
  for (int n = 1; n <= 10; ++n) Int(n) = int32("Int" + std::to_string(n), 0);
  for (int n = 1; n <= 10; ++n) Ext(n) = ext("Ext" + std::to_string(n), 0);
  for (int n = 1; n <= 5; ++n) Bool(n) = boolean("Bool" + std::to_string(n), false);
  for (int n = 1; n <= 5; ++n) Str(n) = text("Str" + std::to_string(n));
}

void TSimulationData::Save(const TKeyWriter& write) const {
  auto ext = [&](const std::string& key, Extended v) { write(key, FormatIniExtended(v)); };
  auto int32 = [&](const std::string& key, int32_t v) { write(key, std::to_string(v)); };
  auto boolean = [&](const std::string& key, bool v) { write(key, v ? "1" : "0"); };

  ext("XStart", XStart);
  ext("XStop", XStop);
  boolean("BiasPtStart", BiasPtStart);
  // Shortest text of the single value (1e+11, not 99999997952), read back exactly.
  auto single = [&](const std::string& key, float v) {
    char buf[32];
    write(key, std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr));
  };
  single("MaxSampleCount", MaxSampleCount);
  single("MinSampleCount", MinSampleCount);
  ext("Precision", Precision);
  ext("VLimit", VLimit);
  ext("CrvLimit", CrvLimit);
  write("Parameter", Parameter);
  write("SecParameter", SecParameter);
  // The count is clamped on write as well, while all 64 values are written, so Load rebuilds the
  // same array.
  int32("SecParameterCount", std::clamp(SecParameterCount, 0, kMaxRepeatValues));
  for (int i = 0; i < kMaxRepeatValues; ++i) ext("SecParameterValue" + std::to_string(i), SecParameterValue[i]);
  int32("SecParameterType", SecParameterType);
  boolean("LogXAxis", LogXAxis);
  ext("Frequency", Frequency);
  for (int n = 1; n <= 10; ++n) int32("Int" + std::to_string(n), Int(n));
  for (int n = 1; n <= 10; ++n) ext("Ext" + std::to_string(n), Ext(n));
  for (int n = 1; n <= 5; ++n) boolean("Bool" + std::to_string(n), Bool(n));
  for (int n = 1; n <= 5; ++n) write("Str" + std::to_string(n), Str(n));
}

std::optional<std::string> CheckRepeatValueCount(std::size_t count) {
  if (count <= static_cast<std::size_t>(kMaxRepeatValues)) return std::nullopt;
  // Example: 64 values pass, 65 return the message text.
  return Msg(kMsgTooManyRepeatValues);
}

std::optional<std::string> SetRepeatValues(TSimulationData& data, const std::string& parameter,
                                           const std::vector<Extended>& values) {
  // Checked before any field changes, so a refusal leaves data untouched; on success only the
  // first values.size() entries are overwritten, e.g. 3 values replace entries 0 to 2 and leave 3
  // to 63 as they were.
  if (auto error = CheckRepeatValueCount(values.size())) return error;
  data.SecParameter = parameter;
  data.SecParameterCount = static_cast<int32_t>(values.size());
  std::copy(values.begin(), values.end(), data.SecParameterValue.begin());
  return std::nullopt;
}

}  // namespace nodra::engine
