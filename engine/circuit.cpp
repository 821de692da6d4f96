/*
 * Turns the compiled root into an equation system. BuildDatabase flattens the root's element
 * objects into Elements. BuildSystem then registers each element's unknowns and equations for one
 * analysis kind, evaluates parameters and prepares the matrix. Residual, Derivative and the
 * related overrides reach each equation's element through the Equations table, at index equation
 * number minus one. BuildDatabase must run before BuildSystem, which walks Elements.
 */
#include "engine/circuit.h"

#include <algorithm>
#include <unordered_map>

#include "engine/element.h"

namespace nodra::engine {

using ntl::TProperty;

TCircuit::TCircuit(std::unique_ptr<ntl::TPropertyList> root) : root_(std::move(root)) {}

TCircuit::~TCircuit() {
  // The matrix refers to cells that the root's elements own.
  Release();
  ClearUnknowns();
  root_.reset();
}

void TCircuit::BuildDatabase() {
  Elements.clear();
  ElementCount = 0;
  NodeCount = 0;
  ntl::TPropertyList& root = *root_;
  for (int32_t i = 0; i < root.Count(); ++i) {
    TProperty* p = root.At(i);
    if (p->Kind != ntl::pkObject) continue;
    auto* element = dynamic_cast<TElement*>(p->Element());
    if (!element) continue;
    element->Circuit = this;
    element->Connect();
    // A failed Connect leaves Elements only partly built, with Status already set.
    if (Status != kStatusOk) return;
    // A sub-circuit adds its flattened members in its own place, and each member is counted as a
    // node or an element by its type.
    if (auto* sub = dynamic_cast<TSub*>(element)) {
      for (TElement* m : sub->Members) {
        Elements.push_back(m);
        if (dynamic_cast<TNode*>(m))
          ++NodeCount;
        else
          ++ElementCount;
      }
    } else {
      Elements.push_back(element);
      ++ElementCount;
      for (TNode* n : element->Nodes) {
        Elements.push_back(n);
        ++NodeCount;
      }
    }
  }
}

void TCircuit::BuildSystem(uint8_t kind) {
  Status = kStatusOk;
  Release();
  Kind = kind;
  X = 0;
  Frequency = 1;
  if (kind == kKindTransient) SweptVariable = &X;
  if (kind == kKindFrequency) SweptVariable = &Frequency;
  ClearUnknowns();
  Equations.clear();
  for (size_t e = 0; e < Elements.size(); ++e) {
    TElement* element = Elements[e];
    element->Attach(this);
    for (Extended* cell : element->Unknowns) TEq::AddUnknown(cell);
    // Equations are numbered from 1 within each element. For example, the element at index 3 with
    // two equations adds the records (3,1) and (3,2).
    for (int32_t k = 1; k <= element->EquationCount; ++k)
      Equations.push_back({static_cast<int32_t>(e), k, element->Behaviour()});
  }
  if (Status != kStatusOk) return;
  if (static_cast<int32_t>(Equations.size()) != N()) {
    // An element whose equation count differs from its unknowns cannot give a square system.
    Status = kStatusSingular;
    return;
  }
  EvaluateParameters();
  if (Status != kStatusOk) return;
  Prepare();
  // X is zeroed once more after preparation, so every element's Init starts from a sweep value of
  // zero.
  X = 0;
  for (TElement* element : Elements) element->Init();
}

void TCircuit::SetKind(uint8_t kind) {
  if (kind == Kind) return;
  Kind = kind;
  Release();
  Prepare();
}

void TCircuit::EvaluateParameters() {
  if (Kind != kKindDC && Kind != kKindAcParametric) return;
  for (TElement* element : Elements)
    if (!element->EvaluateParameters()) return;
}

void TCircuit::EvaluateElements() {
  for (TElement* element : Elements) element->Evaluate();
}

Extended TCircuit::Residual(int32_t i) {
  // i counts from 1, so equation 1 is Equations[0]; the element's own local number is what gets
  // passed on.
  const TEquationRecord& r = Equations[static_cast<size_t>(i - 1)];
  return r.Target->Residual(r.Local);
}

Extended TCircuit::Derivative(int32_t i, Extended* cell) {
  const TEquationRecord& r = Equations[static_cast<size_t>(i - 1)];
  return r.Target->Derivative(r.Local, cell);
}

bool TCircuit::FixedDerivatives(int32_t i) {
  return Elements[static_cast<size_t>(Equations[static_cast<size_t>(i - 1)].Element)]->FixedDerivatives();
}

bool TCircuit::CandidateCells(int32_t i, std::vector<Extended*>& cells) {
  const TElement* element = Elements[static_cast<size_t>(Equations[static_cast<size_t>(i - 1)].Element)];
  // The cells are appended rather than replaced, so one vector can collect the cells of several
  // equations.
  cells.insert(cells.end(), element->Unknowns.begin(), element->Unknowns.end());
  element->CollectVisibleCells(cells);
  return true;
}

}  // namespace nodra::engine
