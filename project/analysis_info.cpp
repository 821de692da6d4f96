#include "project/analysis_info.h"

#include <filesystem>

#include "engine/circuit.h"
#include "engine/element.h"

namespace nodra::project {

namespace {

using engine::TCircuit;
using engine::TElement;

// One element or node with its lists and the cells it owns. The dynamic type
// of a model element is unknown here, so TElement's size stands for it.
int64_t ElementBytes(const TElement& e) {
  int64_t bytes = sizeof(TElement);
  if (const auto* node = dynamic_cast<const engine::TNode*>(&e)) {
    bytes = dynamic_cast<const engine::TVoltageNode*>(node) ? sizeof(engine::TVoltageNode) : sizeof(engine::TNode);
    bytes += 2 * static_cast<int64_t>(sizeof(Extended));  // its voltage cells
    bytes += static_cast<int64_t>(node->Currents.capacity() * sizeof(void*));
  }
  bytes += static_cast<int64_t>(e.Name.capacity());
  bytes += static_cast<int64_t>(e.Unknowns.capacity() * sizeof(Extended*));
  bytes += static_cast<int64_t>(e.Nodes.capacity() * sizeof(void*));
  bytes += static_cast<int64_t>(e.Parameters.capacity() * sizeof(engine::TElementParameter));
  bytes += static_cast<int64_t>((e.PinV.capacity() + e.PinVIm.capacity()) * sizeof(Extended**));
  bytes += static_cast<int64_t>(e.PinCurrents.capacity() * sizeof(void*));
  for (const engine::TCurrent* c : e.PinCurrents)
    if (c) bytes += sizeof(engine::TCurrent) + (c->Re ? sizeof(Extended) : 0) + (c->Im ? sizeof(Extended) : 0);
  return bytes;
}

}  // namespace

TAnalysisInfo TAnalysisInfo::Of(const TCircuit& c, const std::string& projectFile) {
  TAnalysisInfo info;
  info.ProjectName = std::filesystem::path(projectFile).filename().string();
  info.ElementCount = c.ElementCount;
  info.NodeCount = c.NodeCount;
  // Matrix: every stored entry (structure and fill-ins) is a column index and a value.
  info.MatrixBytes = (c.StructuralEntryCount() + c.FillInCount()) *
                     static_cast<int64_t>(sizeof(int32_t) + sizeof(Extended));
  // Database: the circuit object, its element and equation lists, every
  // element and node as estimated above, and the sweepable parameters.
  int64_t db = sizeof(TCircuit);
  db += static_cast<int64_t>(c.Elements.capacity() * sizeof(TElement*));
  db += static_cast<int64_t>(c.Equations.capacity() * sizeof(TCircuit::TEquationRecord));
  db += static_cast<int64_t>(c.Parameters.capacity() * sizeof(engine::TParameterWatch));
  for (const TElement* e : c.Elements)
    if (e) db += ElementBytes(*e);
  info.DatabaseBytes = db;
  info.EquationCount = static_cast<int64_t>(c.Equations.size());
  if (c.Buffers) {
    info.BlockCount = static_cast<int64_t>(c.Buffers->size());
    for (const auto& b : *c.Buffers)
      if (b) info.SampleCount += b->Count();
  }
  return info;
}

bool HasAnalysisInfo(const TCircuit* circuit) {
  return circuit && !circuit->Elements.empty() && circuit->Buffers && !circuit->Buffers->empty();
}

}  // namespace nodra::project
