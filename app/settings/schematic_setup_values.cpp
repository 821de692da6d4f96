/*
 * Converts the schematic setup dialog's field texts into values and back. ParseSchematicSetup
 * reads each integer field with ReadSetupInt, reads the grid step as a scaled number, and refuses
 * the whole set when a checked value is out of range. TextsOf gives the texts that SetValues puts
 * into the fields.
 */
#include "app/settings/schematic_setup_values.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "ntl/scaled.h"

namespace nodra::app {

// " 25 " gives 25, while "25px", "" or "   " give -1. A typed "-1" also gives -1.
int ReadSetupInt(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  size_t last = text.find_last_not_of(" \t");
  if (first == std::string::npos) return -1;
  const std::string s = text.substr(first, last - first + 1);
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || end != s.c_str() + s.size() || v < std::numeric_limits<int>::min() ||
      v > std::numeric_limits<int>::max())
    return -1;
  return static_cast<int>(v);
}

std::optional<TSchematicSetupValues> ParseSchematicSetup(const TSchematicSetupTexts& t,
                                                         const TSchematicSetupValues& switches) {
  TSchematicSetupValues v = switches;
  v.GridColor = ReadSetupInt(t.GridColor);
  v.PinSnapRadius = ReadSetupInt(t.PinSnapRadius);
  v.ElementSelRadius = ReadSetupInt(t.ElementSelRadius);
  v.ElementSelColor = ReadSetupInt(t.ElementSelColor);
  v.ViewMoveCoeff = ReadSetupInt(t.ViewMoveCoeff);
  v.ViewZoomCoeff = ReadSetupInt(t.ViewZoomCoeff);
  v.BackgroundColor = ReadSetupInt(t.BackgroundColor);
  std::optional<Extended> grid = ntl::ParseScaledField(t.GridDiv);
  // The negated comparison also refuses NaN. A step above 1e6 is refused.
  if (!grid || !(*grid > 0) || *grid > 1e6L) return std::nullopt;
  v.GridDiv = static_cast<double>(*grid);
  // Any integer field whose text was unreadable now holds -1, so the radius and percentage checks
  // refuse it.
  if (v.PinSnapRadius <= 0 || v.ElementSelRadius <= 0 || v.ViewMoveCoeff <= 0 || v.ViewZoomCoeff <= 0 ||
      v.BackgroundColor < 0)
    return std::nullopt;
  return v;
}

TSchematicSetupTexts TextsOf(const TSchematicSetupValues& v) {
  TSchematicSetupTexts t;
  // The scaled form, so the field reads back through ParseScaledField.
  t.GridDiv = ntl::FormatScaled(v.GridDiv, 6);
  t.GridColor = std::to_string(v.GridColor);
  t.PinSnapRadius = std::to_string(v.PinSnapRadius);
  t.ElementSelRadius = std::to_string(v.ElementSelRadius);
  t.ElementSelColor = std::to_string(v.ElementSelColor);
  t.ViewMoveCoeff = std::to_string(v.ViewMoveCoeff);
  t.ViewZoomCoeff = std::to_string(v.ViewZoomCoeff);
  t.BackgroundColor = std::to_string(v.BackgroundColor);
  return t;
}

}  // namespace nodra::app
