#pragma once
// Numbers in engineering notation with scale prefixes (4.7k, 100n), the text
// of the undefined value, and small numeric and text helpers that go with
// them. Nothing here depends on the process locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ntl/extended.h"

namespace nodra::ntl {

// NTL number token: mantissa, then at most one character (prefix, exponent or ignored unit).
std::optional<Extended> ParseScaled(std::string_view token);
// Dialog field: decimal float with an optional trailing prefix letter.
std::optional<Extended> ParseScaledField(std::string_view text);
// Engineering notation with `digits` significant digits; "???" for undefined.
std::string FormatScaled(Extended value, int digits);
// %.15Lg-like in the C locale, no trailing zeros; for undo texts and export tables.
std::string FormatGeneral(Extended value, int digits = 15);
bool IsUndefined(Extended value);

struct TWindowRect {
  int Left = 10, Top = 10, Right = 400, Bottom = 300;
  bool operator==(const TWindowRect&) const = default;
};
TWindowRect ParseWindowRect(std::string_view text);
std::string FormatWindowRect(const TWindowRect& r);

std::vector<std::string> SplitList(std::string_view text, char separator);
std::string JoinList(const std::vector<std::string>& items);  // each item followed by '@'

bool IsNear(Extended tolerance, Extended a, Extended b);
Extended RelativeRatio(Extended a, Extended b);
int Sign(Extended x);
// Removes the trailing digits of name and returns them; -1 when there are none.
int StripTrailingNumber(std::string& name);
bool IsValidName(std::string_view text);

// Hashes for the change fingerprint of a compiled text; their values are stored, keep them exact.
int64_t StringHash(std::string_view text);
int64_t FloatHash(Extended x);

}  // namespace nodra::ntl
