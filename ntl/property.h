#pragma once
// One named, typed entry of a scope. The value's meaning and ownership follow
// the kind (see the kind constants); values are reached through the typed
// accessors and stored through the typed setters, so a pointer always goes
// in and comes out as the same static type.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ntl/extended.h"

namespace nodra::ntl {

class TCustomElement;
class TExpression;
class TPropertyList;

// Entry kinds. The float kinds are 4 to 7.
inline constexpr uint8_t pkObject = 0;        // owns a TCustomElement
inline constexpr uint8_t pkPartElement = 1;   // owns the element of a part
inline constexpr uint8_t pkNode = 2;          // owns the engine's node object once built (else nothing)
inline constexpr uint8_t pkNodeRef = 3;       // alias of a node: Value = target list
inline constexpr uint8_t pkFloat = 4;         // owns an Extended cell
inline constexpr uint8_t pkFloatRef = 5;      // alias of 4 or 5
inline constexpr uint8_t pkFormula = 6;       // owns a TExpression
inline constexpr uint8_t pkFormulaRef = 7;    // alias of 6 or 7
inline constexpr uint8_t pkFixedNode = 8;     // owns an Extended cell: the fixed voltage
inline constexpr uint8_t pkFixedNodeRef = 9;  // alias of 8 or 9
inline constexpr uint8_t pkSupplyNode = 10;   // owns the engine's supply node object (which then owns the voltage cell)
inline constexpr uint8_t pkString = 11;       // owns a std::string (quotes or braces included)
inline constexpr uint8_t pkStringRef = 12;    // alias of 11 or 12
inline constexpr uint8_t pkInt = 14;          // owns an int64_t
inline constexpr uint8_t pkIntRef = 15;       // alias of 14 or 15

inline bool IsAliasKind(uint8_t kind) {
  return kind == pkNodeRef || kind == pkFloatRef || kind == pkFormulaRef || kind == pkFixedNodeRef ||
         kind == pkStringRef || kind == pkIntRef;
}
inline bool IsFloatKind(uint8_t kind) { return kind >= pkFloat && kind <= pkFormulaRef; }
inline bool IsNodeAliasKind(uint8_t kind) { return kind == pkNodeRef || kind == pkFixedNodeRef; }
inline bool IsElementKind(uint8_t kind) {
  return kind == pkObject || kind == pkPartElement || kind == pkNode || kind == pkSupplyNode;
}

// A current probe attached to a node entry. The engine's pin currents derive
// from it; the database only stores, moves and names probes, never owns them.
class TProbe {
 public:
  virtual ~TProbe() = default;
  // True when the probe stands for `object` (itself, or one of its cells).
  virtual bool RefersTo(const void* object) const { return object == this; }
};

class TProperty {
 public:
  // Takes ownership of `value` as the kind prescribes; prefer the typed factories.
  TProperty(std::string name, void* value, uint8_t kind);
  // Releases the value (Destroy).
  virtual ~TProperty();
  TProperty(const TProperty&) = delete;
  TProperty& operator=(const TProperty&) = delete;

  static std::unique_ptr<TProperty> NewFloat(std::string name, Extended value);
  static std::unique_ptr<TProperty> NewFixedNode(std::string name, Extended voltage);
  static std::unique_ptr<TProperty> NewInt(std::string name, int64_t value);
  static std::unique_ptr<TProperty> NewString(std::string name, std::string text);
  static std::unique_ptr<TProperty> NewFormula(std::string name, std::unique_ptr<TExpression> formula);
  // kind pkObject or pkPartElement.
  static std::unique_ptr<TProperty> NewElement(std::string name, std::unique_ptr<TCustomElement> element,
                                               uint8_t kind = pkObject);
  static std::unique_ptr<TProperty> NewNode(std::string name);
  // An alias of entry `targetIndex` of `target`; kind is one of the alias kinds.
  static std::unique_ptr<TProperty> NewAlias(std::string name, uint8_t kind, TPropertyList* target,
                                             int32_t targetIndex);

  // Frees the entry but leaves its value alone (the value has another owner now).
  static void DestroyShallow(TProperty* entry);

  const std::string& Name() const { return name_; }
  // Renames the entry; the list holding it keeps its name index right.
  void SetName(std::string name);
  TPropertyList* Owner() const { return owner_; }

  uint8_t Kind = pkNode;
  std::string Text;         // text of a circuit-syntax descr entry; empty otherwise
  void* Value = nullptr;    // by kind; use the accessors below
  int32_t TargetIndex = 0;  // alias kinds: index in TargetList()
  // Some alias has pointed here (never cleared). A chain of aliases passes
  // only through such entries, so the loop check of a new alias skips the
  // walk when the entry it makes has never been a target.
  bool Targeted = false;
  std::vector<TProbe*> OwnProbes;  // probes attached to this entry itself
  std::vector<TProbe*> AllProbes;  // probes attached here or to any alias of it
  bool PropagateOwn = false;       // node alias: probes attached here also join the target's OwnProbes

  // Releases the value by the kind's rule; alias kinds keep their target list.
  void ReleaseValue();
  // Gives up the value without freeing it and returns it.
  void* DetachValue();

  // Typed views of Value; nullptr when the kind does not hold that type.
  TCustomElement* Element() const;   // pkObject, pkPartElement, pkNode, pkSupplyNode
  Extended* FloatCell() const;       // pkFloat, pkFixedNode (a stable address)
  TExpression* Formula() const;      // pkFormula
  std::string* StringValue() const;  // pkString
  int64_t* IntValue() const;         // pkInt
  TPropertyList* TargetList() const; // alias kinds
  // The entry an alias points at directly (one step), or nullptr.
  TProperty* Target() const;

  // Typed stores: release the old value first, then keep the new one. The
  // kind is left as it is except where noted.
  void SetElement(TCustomElement* element);  // takes ownership
  void SetFloatCell(Extended* cell);         // takes ownership
  void SetFormula(TExpression* formula);     // takes ownership
  void SetStringValue(std::string text);
  void SetIntValue(int64_t value);
  void SetTarget(TPropertyList* list, int32_t index);  // alias kinds

  // Adds a probe here and, for a node alias, along the alias chain.
  void AttachProbe(TProbe* probe);
  // Removes it along the same path.
  void DetachProbe(TProbe* probe);

 private:
  friend class TPropertyList;
  std::string name_;
  TPropertyList* owner_ = nullptr;
};

// Adds a probe to AllProbes of entry and of every node alias target behind it.
void AddProbeToChain(TProperty* entry, TProbe* probe);
void RemoveProbeFromChain(TProperty* entry, TProbe* probe);

}  // namespace nodra::ntl
