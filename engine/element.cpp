/*
 * Implements the engine side of an element: cells for pins, currents and parameters, the services
 * a model calls back, the wiring of pins to nodes, and the node equations. The Define services
 * append to PinV, PinVIm and PinCurrents in call order. Connect walks the property list and hands
 * the n-th node-like property to the n-th pin, writing the node's voltage cells into the model's
 * variables and adding the pin's current to the node's sum. Attach registers the unknowns for the
 * analysis kind, and TNode's Residual and Derivative express the current law over those sums.
 * EvaluateParameters copies resolved property values into the model's cells; a failing formula
 * stops the current buffer.
 */
#include "engine/element.h"

#include <algorithm>

#include "engine/circuit.h"
#include "ntl/expression.h"
#include "ntl/property_list.h"

namespace nodra::engine {

using ntl::TProperty;
using ntl::TPropertyList;

// The default is quoted, the same form SetDefaultGraphic later stores.
TElement::TElement() { DefineStringParameter("DefGraphic", &DefaultGraphic, "\"\""); }

TElement::~TElement() {
  // Entries of other scopes may still list these currents as probes; they
  // only store the pointers and never use them once the circuit is gone.
  for (TCurrent* c : PinCurrents) delete c;
}

// Each cell is a separate heap object owned here, so its address stays valid while cells_ grows
// and models may keep pointers to it.
Extended* TElement::NewCell(Extended value) {
  cells_.push_back(std::make_unique<Extended>(value));
  return cells_.back().get();
}

bool TElement::EvaluateParameters() {
  for (TElementParameter& link : Parameters) {
    if (link.Resolved) continue;
    TProperty* p = link.Property;
    // Re-resolve references: the property may have become an alias since declaration.
    while (p && (p->Kind == ntl::pkFloatRef || p->Kind == ntl::pkFormulaRef || p->Kind == ntl::pkStringRef))
      p = p->Target();
    if (!p) continue;
    // A plain float repoints the model's variable at the property's own cell, so the link is
    // resolved once. A formula link is never marked resolved, so it is evaluated again on every
    // call.
    if (p->Kind == ntl::pkFloat && link.FloatVar) {
      *link.FloatVar = p->FloatCell();
      link.Resolved = true;
    } else if (p->Kind == ntl::pkString && link.StringVar) {
      *link.StringVar = p->StringValue() ? *p->StringValue() : p->Text;
      link.Resolved = true;
    } else if (p->Kind == ntl::pkFormula && link.FloatVar) {
      ntl::TExpression* e = p->Formula();
      Extended v = e->Evaluate();
      // A failing formula marks the running buffer stopped and detaches it before reporting status
      // 5 and the error.
      if (e->Error.Failed()) {
        if (Circuit) {
          if (Circuit->CurrentBuffer) Circuit->CurrentBuffer->Stopped = true;
          Circuit->CurrentBuffer = nullptr;
          Circuit->Status = kStatusParameterFault;
          Circuit->Error = e->Error;
          std::string full = Properties->FullInstanceName();
          // The token is "instance.param", or just the property name when the element has no
          // instance name.
          Circuit->Error.Token = full.empty() ? link.Property->Name() : full + "." + link.Property->Name();
        }
        return false;
      }
      // The value goes into the cell the model's variable points at; a null variable is left
      // alone.
      if (*link.FloatVar) **link.FloatVar = v;
    }
  }
  return true;
}

void TElement::SetHost(TModelObject*) {}

// The current has null Re and Im, so Attach registers no unknown for it and Connect adds it to no
// node's sum.
void TElement::DefineSupplyPin(const char* name, Extended** v, Extended** vIm, Extended potential) {
  PinV.push_back(v);
  PinVIm.push_back(vIm);
  Properties->AddFixedNode(name, potential);
  PinCurrents.push_back(new TCurrent());  // a sensing pin carries no current
}

void TElement::DefineStringParameter(const char* name, std::string* s, const char* defaultText) {
  // A name that already exists keeps its first declaration; no second link is added.
  if (Properties->IndexOfName(name) >= 0) return;
  int32_t index = Properties->AddString(name, defaultText);
  Parameters.push_back({nullptr, s, Properties->At(index), false});
}

// The model's current variables point at cells owned by this element, and the current is attached
// to the node property as a probe.
void TElement::DefinePin(const char* name, Extended** v, Extended** vIm, Extended** i, Extended** iIm) {
  PinV.push_back(v);
  PinVIm.push_back(vIm);
  auto* current = new TCurrent();
  current->Re = NewCell(0);
  current->Im = NewCell(0);
  current->Sign = 1;
  *i = current->Re;
  *iIm = current->Im;
  PinCurrents.push_back(current);
  Properties->AddNode(name)->AttachProbe(current);
}

// Both pins share one branch current with opposite signs: it enters by the first pin and leaves by
// the second. Attach registers the shared cell only once.
void TElement::DefinePinPair(const char* name1, Extended** v1, Extended** v1Im, Extended** i, Extended** iIm,
                             const char* name2, Extended** v2, Extended** v2Im) {
  Extended* re = NewCell(0);
  Extended* im = NewCell(0);
  *i = re;
  *iIm = im;
  auto* first = new TCurrent();
  first->Re = re;
  first->Im = im;
  first->Sign = 1;
  auto* second = new TCurrent();
  second->Re = re;
  second->Im = im;
  second->Sign = -1;
  PinV.push_back(v1);
  PinVIm.push_back(v1Im);
  PinCurrents.push_back(first);
  Properties->AddNode(name1)->AttachProbe(first);
  PinV.push_back(v2);
  PinVIm.push_back(v2Im);
  PinCurrents.push_back(second);
  Properties->AddNode(name2)->AttachProbe(second);
}

void TElement::DefineParameter(const char* name, Extended** p, Extended defaultValue) {
  // A cell is allocated only when the model's variable has none. EvaluateParameters may later
  // repoint the variable at the property's cell.
  if (*p == nullptr) *p = NewCell(0);
  **p = defaultValue;
  int32_t index = Properties->AddFloat(name, defaultValue);
  Parameters.push_back({p, nullptr, Properties->At(index), false});
}

void TElement::AddUnknown(Extended* p) {
  Unknowns.push_back(p);
  ++EquationCount;
}

bool TElement::StartsFromBiasPoint() {
  if (!Circuit || !Circuit->CurrentBuffer) return false;
  const TDataBuffer& b = *Circuit->CurrentBuffer;
  return b.Kind == kKindTransient && b.BiasStart;
}

int TElement::AnalysisKind() { return Circuit ? Circuit->Kind : 0; }

std::int32_t TElement::PointCount() { return Circuit ? Circuit->PointCount() : 0; }

std::int32_t TElement::IntegrationOrder() { return Order; }

// k counts back from the newest point. With 10 points, k = 1 gives point 9 and k = 3 gives point
// 7; k <= 0 gives the current swept value, and anything out of range gives 0.
Extended TElement::HistoryX(std::int32_t k) {
  if (!Circuit || !Circuit->CurrentBuffer) return 0;
  if (k <= 0) return *Circuit->SweptVariable;
  const TDataBuffer& b = *Circuit->CurrentBuffer;
  int32_t i = b.Count() - k;
  return i >= 0 && i < b.Count() ? b.Point(i).X : 0;
}

// Cells that are not unknowns (index -1) return their present value instead of a history value.
Extended TElement::HistoryValue(Extended* p, std::int32_t k) {
  if (k <= 0 || !Circuit || !Circuit->CurrentBuffer) return *p;
  const int32_t index = HistoryIndex(p);
  if (index < 0) return *p;
  const TDataBuffer& b = *Circuit->CurrentBuffer;
  int32_t i = b.Count() - k;
  if (i < 0 || i >= b.Count()) return 0;
  const TDataPoint& point = b.Point(i);
  return index < point.N() ? point.Values[static_cast<size_t>(index)] : 0;
}

// Misses (-1) are cached too, so each cell asks the circuit once per Attach.
int32_t TElement::HistoryIndex(const Extended* p) {
  for (const auto& [cell, index] : historyIndex_)
    if (cell == p) return index;
  const int32_t index = Circuit->IndexOfUnknown(p);
  historyIndex_.emplace_back(p, index);
  return index;
}

Extended TElement::LoadState(Extended* p) {
  if (!Circuit || !Circuit->CurrentBuffer) return *p;
  return Circuit->CurrentBuffer->LoadState(p);
}

Extended TElement::CurrentX() { return Circuit ? *Circuit->SweptVariable : 0; }

Extended TElement::CurrentFrequency() { return Circuit ? Circuit->Frequency : 1; }

// Builds the unknowns from the pin currents: only the real cell, or the real and imaginary cells
// for a complex kind. The find skips the second pin of a pair, and a null Re skips supply pins.
void TElement::Attach(TCircuit* circuit) {
  Circuit = circuit;
  historyIndex_.clear();
  Unknowns.clear();
  EquationCount = 0;
  bool complex = IsComplexKind(circuit->Kind);
  for (TCurrent* c : PinCurrents) {
    if (!c->Re || std::find(Unknowns.begin(), Unknowns.end(), c->Re) != Unknowns.end()) continue;
    Unknowns.push_back(c->Re);
    if (complex) Unknowns.push_back(c->Im);
  }
  EquationCount = static_cast<int32_t>(Unknowns.size());
}

// Only float parameters can be removed; dropping the link keeps EvaluateParameters from writing to
// the deleted property.
bool TElement::RemoveParameter(const char* name) {
  int32_t index = Properties->IndexOfName(name);
  if (index < 0 || Properties->At(index)->Kind != ntl::pkFloat) return false;
  TProperty* entry = Properties->At(index);
  std::erase_if(Parameters, [entry](const TElementParameter& l) { return l.Property == entry; });
  Properties->Delete(index);
  return true;
}

// Returns 0 whether or not the name was found.
std::int32_t TElement::RenameProperty(const char* name, const char* newName) {
  int32_t index = Properties->IndexOfName(name);
  if (index >= 0) Properties->At(index)->SetName(newName);
  return 0;
}

void TElement::SetDefaultGraphic(const char* name) {
  int32_t index = Properties->IndexOfName("DefGraphic");
  std::string text = std::string("\"") + name + "\"";
  if (index >= 0) Properties->SetStringAt(index, text);
  DefaultGraphic = text;
}

void TElement::SetEquationCount(std::int32_t n) { EquationCount = n; }

void TElement::SaveState(Extended* p) {
  if (Circuit && Circuit->CurrentBuffer) Circuit->CurrentBuffer->SaveState(p);
}

Extended TElement::Derivative(std::int32_t, Extended*) { return kNoDerivative; }

std::int32_t TElement::Reserved(std::int32_t, Extended*) { return 0; }

Extended TElement::Residual(std::int32_t) { return 0; }

// Pins are matched by position: each node, fixed-node or supply-node property, in property order,
// takes the next defined pin. Elements without pins still create the nodes of their properties.
void TElement::Connect() {
  size_t pin = 0;
  bool hasPins = !PinV.empty();
  for (int32_t i = 0; i < Properties->Count(); ++i) {
    TProperty* p = Properties->ResolveProperty(i);
    if (!p) continue;
    TNode* node = nullptr;
    bool supply = false;
    if (p->Kind == ntl::pkNode) {
      node = dynamic_cast<TNode*>(p->Element());
      if (!node) {
        auto fresh = std::make_unique<TNode>(p->Name(), 0);
        node = fresh.get();
        p->SetElement(fresh.release());
        Nodes.push_back(node);
      }
    } else if (p->Kind == ntl::pkFixedNode) {
      // The supply property's cell becomes the node's real cell.
      auto* cell = static_cast<Extended*>(p->DetachValue());
      // The voltage node takes ownership of the detached cell. Changing the kind to pkSupplyNode
      // makes a later Connect reuse this node instead of detaching the cell again.
      auto fresh = std::make_unique<TVoltageNode>(p->Name(), cell);
      node = fresh.get();
      p->Kind = ntl::pkSupplyNode;
      p->SetElement(fresh.release());
      Nodes.push_back(node);
      supply = true;
    } else if (p->Kind == ntl::pkSupplyNode) {
      node = dynamic_cast<TNode*>(p->Element());
      supply = true;
    } else {
      continue;
    }
    // Surplus node properties beyond the defined pins get a node but no pin binding.
    if (!node || !hasPins || pin >= PinV.size()) continue;
    *PinV[pin] = node->V;
    *PinVIm[pin] = node->VIm;
    // A pin on a fixed-voltage node is not part of any current sum.
    if (!supply && PinCurrents[pin]->Re) node->Currents.push_back(PinCurrents[pin]);
    ++pin;
  }
  // Evaluated after wiring, so parameter values reach the model once its pins are bound.
  EvaluateParameters();
}

void TElement::CollectVisibleCells(std::vector<Extended*>& cells) const {
  for (Extended** v : PinV)
    if (*v) cells.push_back(*v);
  for (Extended** v : PinVIm)
    if (*v) cells.push_back(*v);
  for (TCurrent* c : PinCurrents) {
    if (c->Re) cells.push_back(c->Re);
    if (c->Im) cells.push_back(c->Im);
  }
}

// Both voltage cells start owned by the node; the real one starts at the preset.
TNode::TNode(std::string name, Extended preset) {
  Name = std::move(name);
  ownV_ = std::make_unique<Extended>(preset);
  ownVIm_ = std::make_unique<Extended>(0);
  V = ownV_.get();
  VIm = ownVIm_.get();
  Preset = preset;
}

TNode::~TNode() = default;

// The base Attach's current unknowns are discarded; a node's unknowns are its voltages. A real
// analysis also resets V to the preset.
void TNode::Attach(TCircuit* circuit) {
  TElement::Attach(circuit);
  Unknowns.clear();
  if (IsComplexKind(circuit->Kind)) {
    Unknowns = {V, VIm};
  } else {
    Unknowns = {V};
    *V = Preset;
  }
  EquationCount = static_cast<int32_t>(Unknowns.size());
}

// Equation 2 sums the imaginary parts and any other number sums the real parts, each current
// weighted by its sign.
Extended TNode::Residual(std::int32_t eq) {
  Extended sum = 0;
  for (const TCurrent* c : Currents) {
    const Extended* cell = eq == 2 ? c->Im : c->Re;
    if (cell) sum += c->Sign > 0 ? *cell : -*cell;
  }
  return sum;
}

Extended TNode::Derivative(std::int32_t eq, Extended* p) {
  // Two pins of one element on this node (a pin pair) add up.
  Extended d = 0;
  bool found = false;
  for (const TCurrent* c : Currents) {
    // If both pins of a pair sit on this node, the signs +1 and -1 add to 0. That is returned as a
    // true zero, not as kStructuralZero.
    if ((eq == 2 ? c->Im : c->Re) == p) {
      d += c->Sign;
      found = true;
    }
  }
  return found ? d : kStructuralZero;
}

// A node's residual reads only its attached currents.
void TNode::CollectVisibleCells(std::vector<Extended*>& cells) const {
  for (const TCurrent* c : Currents) {
    if (c->Re) cells.push_back(c->Re);
    if (c->Im) cells.push_back(c->Im);
  }
}

// The base constructor takes the supply value as the preset. The reset then frees the node's own
// real cell and adopts the supply cell; the imaginary cell stays the node's own.
TVoltageNode::TVoltageNode(std::string name, Extended* supplyCell) : TNode(std::move(name), *supplyCell) {
  ownV_.reset(supplyCell);
  V = supplyCell;
}

// Clears what TNode::Attach registered, so the node keeps no unknown and no equation.
void TVoltageNode::Attach(TCircuit* circuit) {
  TNode::Attach(circuit);
  Unknowns.clear();
  EquationCount = 0;
  *V = IsComplexKind(circuit->Kind) ? 0 : Preset;  // a fixed voltage is an AC ground
}

// Members are connected in property order, and the first one that leaves a bad circuit status ends
// the walk. A nested subcircuit adds its already flattened members, not itself. Any other member
// is added before the nodes it created while connecting.
void TSub::Connect() {
  for (int32_t i = 0; i < Properties->Count(); ++i) {
    TProperty* p = Properties->At(i);
    if (p->Kind != ntl::pkObject && p->Kind != ntl::pkPartElement) continue;
    auto* member = dynamic_cast<TElement*>(p->Element());
    if (!member) continue;
    member->Circuit = Circuit;
    member->Connect();
    if (Circuit && Circuit->Status != kStatusOk) return;
    if (auto* sub = dynamic_cast<TSub*>(member)) {
      for (TElement* m : sub->Members) AppendMember(m);
    } else {
      AppendMember(member);
      for (TNode* n : member->Nodes) AppendMember(n);
    }
  }
}

TExternalElement::TExternalElement(TModelObject* model) : model_(model) { Model = model; }

TExternalElement::~TExternalElement() {
  // Pin currents and parameter cells belong to this element; the model only points at them.
  delete model_;
}

// The element binds the model's pin and parameter variables before the model's own Connect runs.
void TExternalElement::Connect() {
  TElement::Connect();
  model_->Connect();
}

// The model is given its host before Declare runs, and the returned element owns the model.
std::unique_ptr<TExternalElement> BindModel(TModelObject* model, const std::string& name) {
  auto element = std::make_unique<TExternalElement>(model);
  element->Name = name;
  model->SetHost(element.get());
  model->Declare();
  return element;
}

}  // namespace nodra::engine
