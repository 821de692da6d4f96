#pragma once
// The figures of the analysis information window: what one compiled circuit
// holds, counted from the circuit itself.

#include <cstdint>
#include <string>

namespace nodra::engine {
class TCircuit;
}

namespace nodra::project {

struct TAnalysisInfo {
  std::string ProjectName;  // the project file without its folder
  int64_t ElementCount = 0;
  int64_t NodeCount = 0;
  int64_t MatrixBytes = 0;    // the solver's sparse matrix
  int64_t DatabaseBytes = 0;  // elements, nodes and the circuit's own lists
  int64_t EquationCount = 0;
  int64_t BlockCount = 0;     // result buffers
  int64_t SampleCount = 0;    // points of all result buffers

  bool operator==(const TAnalysisInfo&) const = default;

  // The figures of circuit; projectFile may carry a folder (dropped).
  static TAnalysisInfo Of(const engine::TCircuit& circuit, const std::string& projectFile);
};

// True when circuit is compiled (has elements) and has at least one result
// buffer: the information window has something to show.
bool HasAnalysisInfo(const engine::TCircuit* circuit);

}  // namespace nodra::project
