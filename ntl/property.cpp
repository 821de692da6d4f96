/*
 * Each entry owns one value through a void pointer whose real type is fixed by Kind. The factories
 * allocate that value, the typed accessors give it back only for matching kinds, and ReleaseValue
 * frees it by the same rule. Alias kinds hold a target list and index instead of a value. Probes
 * are spread along chains of node aliases, and each walk stops after kMaxChain steps so a cyclic
 * chain cannot loop forever.
 */
#include "ntl/property.h"

#include <algorithm>

#include "ntl/custom_element.h"
#include "ntl/expression.h"
#include "ntl/property_list.h"

namespace nodra::ntl {
namespace {

// Alias chains are short; a longer one can only be a cycle made by bad input.
constexpr int kMaxChain = 10000;

// Only the first occurrence goes, so a probe added twice needs two removals.
void RemoveFirst(std::vector<TProbe*>& list, TProbe* probe) {
  auto it = std::find(list.begin(), list.end(), probe);
  if (it != list.end()) list.erase(it);
}

}  // namespace

TProperty::TProperty(std::string name, void* value, uint8_t kind)
    : Kind(kind), Value(value), name_(std::move(name)) {}

TProperty::~TProperty() { ReleaseValue(); }

std::unique_ptr<TProperty> TProperty::NewFloat(std::string name, Extended value) {
  return std::make_unique<TProperty>(std::move(name), new Extended(value), pkFloat);
}

std::unique_ptr<TProperty> TProperty::NewFixedNode(std::string name, Extended voltage) {
  return std::make_unique<TProperty>(std::move(name), new Extended(voltage), pkFixedNode);
}

std::unique_ptr<TProperty> TProperty::NewInt(std::string name, int64_t value) {
  return std::make_unique<TProperty>(std::move(name), new int64_t(value), pkInt);
}

std::unique_ptr<TProperty> TProperty::NewString(std::string name, std::string text) {
  return std::make_unique<TProperty>(std::move(name), new std::string(std::move(text)), pkString);
}

std::unique_ptr<TProperty> TProperty::NewFormula(std::string name, std::unique_ptr<TExpression> formula) {
  return std::make_unique<TProperty>(std::move(name), formula.release(), pkFormula);
}

std::unique_ptr<TProperty> TProperty::NewElement(std::string name, std::unique_ptr<TCustomElement> element,
                                                 uint8_t kind) {
  auto entry = std::make_unique<TProperty>(std::move(name), nullptr, kind);
  entry->Value = static_cast<void*>(element.release());
  return entry;
}

std::unique_ptr<TProperty> TProperty::NewNode(std::string name) {
  return std::make_unique<TProperty>(std::move(name), nullptr, pkNode);
}

// The target entry is marked Targeted only when the index is in range; a null target list leaves
// the alias unresolved.
std::unique_ptr<TProperty> TProperty::NewAlias(std::string name, uint8_t kind, TPropertyList* target,
                                               int32_t targetIndex) {
  auto entry = std::make_unique<TProperty>(std::move(name), static_cast<void*>(target), kind);
  entry->TargetIndex = targetIndex;
  if (TProperty* t = target ? target->At(targetIndex) : nullptr) t->Targeted = true;
  return entry;
}

// Clearing Value first makes the destructor's ReleaseValue return at once, so the value survives
// for its new owner.
void TProperty::DestroyShallow(TProperty* entry) {
  if (!entry) return;
  entry->Value = nullptr;
  delete entry;
}

// name_ is already the new name when the owner is told, and the old name lets the owner find the
// index bucket to move.
void TProperty::SetName(std::string name) {
  std::string old = std::move(name_);
  name_ = std::move(name);
  if (owner_) owner_->EntryRenamed(this, old);
}

// Value is nulled after every kind except the two node alias kinds, which return early and keep
// their target list.
void TProperty::ReleaseValue() {
  void* value = Value;
  if (!value) return;
  switch (Kind) {
    case pkObject:
    case pkPartElement:
    case pkNode:
    case pkSupplyNode:
      delete static_cast<TCustomElement*>(value);
      break;
    case pkFormula:
      delete static_cast<TExpression*>(value);
      break;
    case pkFloat:
    case pkFixedNode:
      delete static_cast<Extended*>(value);
      break;
    case pkInt:
      delete static_cast<int64_t*>(value);
      break;
    case pkString:
      delete static_cast<std::string*>(value);
      break;
    case pkNodeRef:
    case pkFixedNodeRef:
      return;  // keeps its target list so that probes can still be detached
    // Float, formula, string and int aliases point at a list they do not own, so only the pointer
    // is dropped.
    default:
      break;  // other aliases own nothing
  }
  Value = nullptr;
}

void* TProperty::DetachValue() {
  void* value = Value;
  Value = nullptr;
  return value;
}

TCustomElement* TProperty::Element() const {
  return IsElementKind(Kind) ? static_cast<TCustomElement*>(Value) : nullptr;
}

// A fixed node keeps its voltage in the same Extended cell type as a float, so both kinds share
// this view.
Extended* TProperty::FloatCell() const {
  return (Kind == pkFloat || Kind == pkFixedNode) ? static_cast<Extended*>(Value) : nullptr;
}

TExpression* TProperty::Formula() const {
  return Kind == pkFormula ? static_cast<TExpression*>(Value) : nullptr;
}

std::string* TProperty::StringValue() const {
  return Kind == pkString ? static_cast<std::string*>(Value) : nullptr;
}

int64_t* TProperty::IntValue() const { return Kind == pkInt ? static_cast<int64_t*>(Value) : nullptr; }

TPropertyList* TProperty::TargetList() const {
  return IsAliasKind(Kind) ? static_cast<TPropertyList*>(Value) : nullptr;
}

TProperty* TProperty::Target() const {
  TPropertyList* list = TargetList();
  return list ? list->At(TargetIndex) : nullptr;
}

void TProperty::SetElement(TCustomElement* element) {
  ReleaseValue();
  Value = static_cast<void*>(element);
}

void TProperty::SetFloatCell(Extended* cell) {
  ReleaseValue();
  Value = cell;
}

void TProperty::SetFormula(TExpression* formula) {
  ReleaseValue();
  Value = formula;
}

// An existing string is overwritten in place, keeping its address; otherwise the old value is
// released by the kind's rule and a new string is allocated without changing Kind.
void TProperty::SetStringValue(std::string text) {
  if (std::string* s = StringValue()) {
    *s = std::move(text);
    return;
  }
  ReleaseValue();
  Value = new std::string(std::move(text));
}

void TProperty::SetIntValue(int64_t value) {
  if (int64_t* v = IntValue()) {
    *v = value;
    return;
  }
  ReleaseValue();
  Value = new int64_t(value);
}

void TProperty::SetTarget(TPropertyList* list, int32_t index) {
  ReleaseValue();
  Value = static_cast<void*>(list);
  TargetIndex = index;
  if (TProperty* t = list ? list->At(index) : nullptr) t->Targeted = true;
}

// For A(node alias) to B(node alias) to C(node), the probe goes into the AllProbes of A, B and C;
// the walk stops after the first entry that is not a node alias or has no target.
void AddProbeToChain(TProperty* entry, TProbe* probe) {
  for (int steps = 0; entry && steps < kMaxChain; ++steps) {
    entry->AllProbes.push_back(probe);
    if (!IsNodeAliasKind(entry->Kind)) break;
    entry = entry->Target();
  }
}

void RemoveProbeFromChain(TProperty* entry, TProbe* probe) {
  for (int steps = 0; entry && steps < kMaxChain; ++steps) {
    RemoveFirst(entry->AllProbes, probe);
    if (!IsNodeAliasKind(entry->Kind)) break;
    entry = entry->Target();
  }
}

// OwnProbes and AllProbes are filled on this entry and on each following target while the alias
// passed through has PropagateOwn set. At the first alias without it, the remaining chain only
// gets AllProbes. With A(PropagateOwn) to B(not) to C, A and B get both lists and C only
// AllProbes.
void TProperty::AttachProbe(TProbe* probe) {
  // Iterative over the chain of propagating aliases; the rest goes into AllProbes only.
  TProperty* entry = this;
  for (int steps = 0; entry && steps < kMaxChain; ++steps) {
    entry->OwnProbes.push_back(probe);
    entry->AllProbes.push_back(probe);
    if (!IsNodeAliasKind(entry->Kind)) return;
    TProperty* target = entry->Target();
    if (!target) return;
    if (!entry->PropagateOwn) {
      AddProbeToChain(target, probe);
      return;
    }
    entry = target;
  }
}

// Follows the same path as AttachProbe so that each list loses exactly the occurrence attachment
// added.
void TProperty::DetachProbe(TProbe* probe) {
  TProperty* entry = this;
  for (int steps = 0; entry && steps < kMaxChain; ++steps) {
    RemoveFirst(entry->OwnProbes, probe);
    RemoveFirst(entry->AllProbes, probe);
    if (!IsNodeAliasKind(entry->Kind)) return;
    TProperty* target = entry->Target();
    if (!target) return;
    if (!entry->PropagateOwn) {
      RemoveProbeFromChain(target, probe);
      return;
    }
    entry = target;
  }
}

}  // namespace nodra::ntl
