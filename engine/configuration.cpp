/*
 * Binds each simulation setting key to a member pointer of TConfiguration and an optional
 * acceptance rule in one table. Lookup, checking, parsing and formatting all walk that table, so
 * the type check (FitsType) and the rule are applied the same way whether a value comes from text
 * or from a filled record. SetSetting checks everything before writing, and SettingText formats
 * through the same member pointers.
 */
#include "engine/configuration.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "ntl/scaled.h"

namespace nodra::engine {
namespace {

bool Positive(Extended v) { return v > 0; }
bool AboveOne(Extended v) { return v > 1; }
bool IsMethod(Extended v) { return v == 1 || v == 2; }
bool IsFlag(Extended v) { return v == 0 || v == 1; }

using C = TConfiguration;
using T = TSettingType;

// Each row sets the single field pointer its Type reads; TRL has no rule, so any integral value
// that fits int32 passes.
const std::array<TSettingInfo, 15> kSettings = {{
    {"ITL1", T::Integer, &C::ITL1, nullptr, nullptr, Positive},
    {"ITL2", T::Integer, &C::ITL2, nullptr, nullptr, Positive},
    {"ITL3", T::Integer, &C::ITL3, nullptr, nullptr, Positive},
    {"ITL4", T::Integer, &C::ITL4, nullptr, nullptr, Positive},
    {"SR", T::Float, nullptr, &C::SR, nullptr, Positive},
    {"TRL", T::Integer, &C::TRL, nullptr, nullptr, nullptr},
    {"RELTOL", T::Float, nullptr, &C::RELTOL, nullptr, Positive},
    {"ABSTOL", T::Float, nullptr, &C::ABSTOL, nullptr, Positive},
    {"RELLTE", T::Float, nullptr, &C::RELLTE, nullptr, Positive},
    {"ABSLTE", T::Float, nullptr, &C::ABSLTE, nullptr, Positive},
    {"MAXSC", T::Float, nullptr, &C::MAXSC, nullptr, Positive},
    {"ATTEN", T::Boolean, nullptr, nullptr, &C::ATTEN, IsFlag},
    {"ATTEN_F", T::Float, nullptr, &C::ATTEN_F, nullptr, AboveOne},
    {"ATTEN_R", T::Float, nullptr, &C::ATTEN_R, nullptr, Positive},
    {"Discr", T::Method, &C::Discr, nullptr, nullptr, IsMethod},
}};

// Only ASCII letters are folded, so "reltol" matches "RELTOL" and every other byte must match
// exactly.
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// Integer-valued settings (including the flag and the method) must hold an
// integral value that fits their field.
bool FitsType(const TSettingInfo& info, Extended value) {
  // NaN fails first; float settings also reject infinities, and the others need a whole number
  // within int32, so 2.5 and 3e9 both fail.
  if (std::isnan(value)) return false;
  if (info.Type == T::Float) return std::isfinite(value);
  return value == std::trunc(value) && value >= std::numeric_limits<int32_t>::min() &&
         value <= std::numeric_limits<int32_t>::max();
}

bool AcceptsValue(const TSettingInfo& info, Extended value) {
  return FitsType(info, value) && (!info.Accepts || info.Accepts(value));
}

Extended FieldValue(const TConfiguration& config, const TSettingInfo& info) {
  switch (info.Type) {
    case T::Float: return config.*info.FloatField;
    // The flag is reported as 0 or 1 so that IsFlag can check it like a number.
    case T::Boolean: return config.*info.BoolField ? 1 : 0;
    case T::Integer:
    case T::Method: return config.*info.IntField;
  }
  // Reached only for a type value outside the enum.
  return 0;
}

void SetFieldValue(TConfiguration& config, const TSettingInfo& info, Extended value) {
  switch (info.Type) {
    case T::Float: config.*info.FloatField = value; break;
    case T::Boolean: config.*info.BoolField = value != 0; break;
    case T::Integer:
    // SetSetting has already checked with FitsType that the value is integral and within int32.
    case T::Method: config.*info.IntField = static_cast<int32_t>(value); break;
  }
}

// Only spaces and tabs are trimmed.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::span<const TSettingInfo> SimulationSettings() { return kSettings; }

const TSettingInfo* FindSetting(std::string_view key) {
  for (const TSettingInfo& info : kSettings)
    if (SameKey(info.Key, key)) return &info;
  return nullptr;
}

bool Accepts(std::string_view key, Extended value) {
  const TSettingInfo* info = FindSetting(key);
  return info && AcceptsValue(*info, value);
}

std::optional<std::string> FirstInvalidSetting(const TConfiguration& config) {
  for (const TSettingInfo& info : kSettings)
    if (!AcceptsValue(info, FieldValue(config, info))) return std::string(info.Key);
  return std::nullopt;
}

TSetResult SetSetting(TConfiguration& config, std::string_view key, std::string_view text) {
  const TSettingInfo* info = FindSetting(key);
  if (!info) return TSetResult::UnknownKey;
  std::optional<Extended> value = ntl::ParseScaledField(text);
  // The undefined value is a float reader's notion, never a setting.
  if (!value || ntl::IsUndefined(*value) || !FitsType(*info, *value)) return TSetResult::BadText;
  if (info->Accepts && !info->Accepts(*value)) return TSetResult::OutOfRange;
  SetFieldValue(config, *info, *value);
  return TSetResult::Ok;
}

TSetResult SetSettingAssignment(TConfiguration& config, std::string_view assignment) {
  size_t eq = assignment.find('=');
  if (eq == std::string_view::npos) return TSetResult::BadText;
  // Only the key is trimmed here; the value is everything after the first '=', later '=' signs
  // included, passed to SetSetting untrimmed.
  return SetSetting(config, Trim(assignment.substr(0, eq)), assignment.substr(eq + 1));
}

std::optional<std::string> SettingText(const TConfiguration& config, std::string_view key) {
  const TSettingInfo* info = FindSetting(key);
  if (!info) return std::nullopt;
  Extended value = FieldValue(config, *info);
  // Non-float settings print as whole numbers, with ATTEN as 1 or 0.
  if (info->Type != T::Float) return std::to_string(static_cast<int64_t>(value));
  // Shortest text that reads back to the same value, independent of the locale.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace nodra::engine
