#pragma once
// The values of the schematic editor setup as typed, and the check its OK
// runs: integers (unreadable ones count as -1), the grid step as a number
// with scale prefixes; both radii and both percentages above 0, the
// background index not negative and the grid step above 0. Free of Qt.

#include <optional>
#include <string>

namespace nodra::app {

struct TSchematicSetupValues {
  bool GridVisible = true;
  bool GridActive = true;
  double GridDiv = 1;
  int GridColor = 8;
  bool Ortho = true;
  bool PinSnap = true;
  int PinSnapRadius = 5;
  int ElementSelRadius = 5;
  int ElementSelColor = 12;
  int ViewMoveCoeff = 20;
  int ViewZoomCoeff = 20;
  int BackgroundColor = 0;
  bool ViewAutoRefresh = false;
  bool operator==(const TSchematicSetupValues&) const = default;
};

// The texts of the dialog's fields.
struct TSchematicSetupTexts {
  std::string GridDiv, GridColor, PinSnapRadius, ElementSelRadius, ElementSelColor, ViewMoveCoeff, ViewZoomCoeff,
      BackgroundColor;
};

// An integer field as the dialog reads it: -1 when it is not a whole number.
int ReadSetupInt(const std::string& text);
// The values with the texts read into them (switches kept from `switches`);
// nullopt when they are refused.
std::optional<TSchematicSetupValues> ParseSchematicSetup(const TSchematicSetupTexts& texts,
                                                         const TSchematicSetupValues& switches);
TSchematicSetupTexts TextsOf(const TSchematicSetupValues& values);

}  // namespace nodra::app
