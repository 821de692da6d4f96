#pragma once
// The direct circuit syntax: `circuit NAME;`, declarations of nodes and
// parameters, then the elements in braces; subcircuits (`subcircuit NAME;`)
// and parts (`part NAME = CLASS { ... }`) that elements use by name. Reads
// into the same kinds of entries as the class syntax.

#include <string>

#include "ntl/property_list.h"

namespace nodra::ntl {

// name null: the top-level circuit of the source whose FileName equals
// fileName. name given: the subcircuit or part of that name, from its first
// bookmark. loadStack holds the subcircuits being read (recursion guard); an
// empty stack means top level. Errors go to scope.Error.
void ParseCircuit(TPropertyList& scope, const std::string* name, const std::string& fileName,
                  TStringList& loadStack);

}  // namespace nodra::ntl
