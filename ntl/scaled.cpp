#include "ntl/scaled.h"

namespace nodra::ntl {

std::optional<Extended> ParseScaled(std::string_view) { return std::nullopt; }
std::optional<Extended> ParseScaledField(std::string_view) { return std::nullopt; }
std::string FormatScaled(Extended, int) { return {}; }
std::string FormatGeneral(Extended, int) { return {}; }
bool IsUndefined(Extended value) { return value == kUndefined; }
TWindowRect ParseWindowRect(std::string_view) { return {}; }
std::string FormatWindowRect(const TWindowRect&) { return {}; }
std::vector<std::string> SplitList(std::string_view, char) { return {}; }
std::string JoinList(const std::vector<std::string>&) { return {}; }
bool IsNear(Extended, Extended, Extended) { return false; }
Extended RelativeRatio(Extended, Extended) { return 0; }
int Sign(Extended) { return 0; }
int StripTrailingNumber(std::string&) { return -1; }
bool IsValidName(std::string_view) { return false; }
int64_t StringHash(std::string_view) { return 0; }
int64_t FloatHash(Extended) { return 0; }

}  // namespace nodra::ntl
