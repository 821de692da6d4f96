/*
 * Computes the change fingerprint by walking a scope's entries recursively and summing a hash per
 * entry with 64-bit wraparound. Nested object elements contribute the sum over their own
 * properties plus 1, and supply nodes add a hash of the voltage the scope's hooks report to the
 * hash of their name.
 */
#include "ntl/fingerprint.h"

#include <string>

#include "ntl/compile_hooks.h"
#include "ntl/custom_element.h"
#include "ntl/expression.h"
#include "ntl/property_list.h"
#include "ntl/scaled.h"

namespace nodra::ntl {
namespace {

// Signed sums wrap like the stored values were computed.
int64_t Add(int64_t a, int64_t b) {
  // Adds as unsigned so overflow wraps modulo 2^64 instead of being undefined signed overflow.
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

int64_t EntryFingerprint(TProperty& e, ICompileHooks& hooks, int depth);

int64_t ScopeFingerprint(TPropertyList& scope, ICompileHooks& hooks, int depth) {
  int64_t sum = 0;
  // Scopes nested deeper than 10000 contribute 0, which ends the recursion.
  if (depth > 10000) return sum;  // objects nested this deep are not a netlist
  for (int32_t i = 0; i < scope.Count(); ++i) sum = Add(sum, EntryFingerprint(*scope.At(i), hooks, depth));
  return sum;
}

int64_t EntryFingerprint(TProperty& e, ICompileHooks& hooks, int depth) {
  switch (e.Kind) {
    case pkObject: {
      TCustomElement* element = e.Element();
      int64_t inner = (element && element->Properties)
                          ? ScopeFingerprint(*element->Properties, hooks, depth + 1) : 0;
      // The added 1 makes an object count even when it has no element or properties.
      return Add(inner, 1);
    }
    case pkNode: return StringHash(e.Name());
    case pkSupplyNode: return Add(StringHash(e.Name()), FloatHash(hooks.SupplyVoltage(e)));
    case pkFixedNode:
    case pkFloat: return e.FloatCell() ? FloatHash(*e.FloatCell()) : 0;
    case pkFormula: return e.Formula() ? StringHash(e.Formula()->GetText()) : 0;
    case pkInt: return e.IntValue() ? *e.IntValue() : 0;
    case pkString: return e.StringValue() ? StringHash(*e.StringValue()) : 0;
    case pkNodeRef:
    case pkFixedNodeRef: {
      TProperty* target = e.Target();
      return target ? StringHash(target->Name()) : 0;
    }
    default: return 0;
  }
}

}  // namespace

int64_t Fingerprint(TPropertyList& scope) { return ScopeFingerprint(scope, HooksOf(scope), 0); }

}  // namespace nodra::ntl
