#pragma once
// Scripted editing for the documentation's pictures: named mouse sequences
// given to the active schematic window through its editing core, left in
// the middle (a selection being dragged, a wire being drawn).

#include <string_view>

namespace nodra::app {

class TMainForm;

// "drag": R1 grabbed by its lead and dragged two units up, still held; "wire": a wire
// started with Shift, its band turning a corner; "select": R1 clicked, so
// the property editor shows it; "place": a resistor from its toolbar button,
// turned, following the cursor beside the drawing.
bool IsSchematicScript(std::string_view name);
// False when there is no active schematic window to act in.
bool RunSchematicScript(TMainForm& form, std::string_view name);

}  // namespace nodra::app
