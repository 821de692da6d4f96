#pragma once
// The `include` statement: NTL files read into the same compilation, model
// libraries loaded into the root's Libraries, library names resolved through
// the list of known libraries.

#include <optional>
#include <string>

#include "ntl/property_list.h"

namespace nodra::ntl {

// Processes `include ITEM, ITEM ... ;` whose keyword is the current token of
// div (the divider being pre-scanned). Ends on the `;` or with scope.Error set.
void ProcessInclude(TPropertyList& scope, TCodeDiv& div);

// Where a quoted include name is found: the folder of the including file, the
// program folder, then the bare file name in the current folder (the first
// two only for relative names). A ".dll" name also counts as found when the
// ".so" of the same name exists. nullopt when none exists.
std::optional<std::string> FindIncludeFile(const std::string& name, const std::string& includingFile,
                                           const std::string& programFolder);

// Extension ".dll" (any case), or ".so", the platform's own name of a model library.
bool IsModelLibraryFile(const std::string& fileName);

}  // namespace nodra::ntl
