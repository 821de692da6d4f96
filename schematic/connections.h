#pragma once
// Turns a drawing into a netlist: every group of connected pins becomes a
// node of the model Main (named Net1, Net2, ... or after a ModelPin symbol
// on it), each symbol pin's model terminal is bound to its node, and nodes
// touching a supply symbol are held at its voltage.

#include <string>

#include "ntl/extended.h"

namespace nodra {
class IUserInterface;
}
namespace nodra::ntl {
class TPropertyList;
}

namespace nodra::schematic {

class TDrawing;
class TGrWire;

// Message numbers of the analysis.
inline constexpr int kMsgAnalysingConnections = 65600;
inline constexpr int kMsgConflictingSupplies = 65601;

class TConnectionIndex;

// What the project lends one analysis.
struct TConnectionContext {
  TDrawing* Drawing = nullptr;
  ntl::TPropertyList* ModelMain = nullptr;
  IUserInterface* Ui = nullptr;  // status line and the conflict message; may be null
  bool GraphicsMode = true;
  bool ConnectionsChanged = false;  // cleared by the analysis
  // The analysis finds wire ends and pins through an index of their points,
  // so a large drawing is not rescanned for every point it walks through.
  bool UseIndex = true;
  const TConnectionIndex* Index = nullptr;  // set by the analysis while it runs
};

enum class TAnalysisResult {
  Skipped,           // not in graphics mode, or nothing changed
  Done,              // every node declared and every connected terminal bound
  ConflictingSupply  // stopped at two supplies of different voltage on one node
};

TAnalysisResult AnalyseConnections(TConnectionContext& context);

// The node name at a point, found by walking wires end to end from it;
// exclude is the wire the walk comes from. Generates the node of a ModelPin
// symbol met on the way. Empty when nothing named is connected there.
std::string NodeAt(TConnectionContext& context, Extended x, Extended y, const TGrWire* exclude);

}  // namespace nodra::schematic
