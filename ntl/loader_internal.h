#pragma once
// Helpers shared by the class loader, the circuit reader and the writer.
// Not for use outside ntl/.

#include <memory>
#include <string_view>

#include "ntl/error_info.h"
#include "ntl/property_list.h"

namespace nodra::ntl {
class TCustomElement;
}

namespace nodra::ntl::loader {

bool IsTerminator(std::string_view tok);  // , ; }
bool StartsName(std::string_view tok);    // first character accepted by IsNameStart
// End of the range of a string or group SkipItem found unclosed: where the
// token after it starts, or the end of the text.
int32_t UnclosedEnd(const TCodeDiv& div);

// Objects nested in objects plus classes being loaded: deeper texts are
// refused before they can exhaust the stack. The message names the limit.
inline constexpr int kMaxNesting = 400;
// The error a project nested deeper than that gets (its own message text).
inline constexpr int kErrNestingTooDeep = 74003;
int NestingDepth(const TPropertyList& scope);  // number of enclosing scopes

// Makes div the text being read (Source and CurrentFile).
void UseSource(TPropertyList& scope, TCodeDiv* div);

// Hands the entries of a built-in element to scope (the same entry objects).
void MoveEntries(TCustomElement& element, TPropertyList& scope);
// The element takes scope as its Properties.
void AdoptScope(TCustomElement& element, std::unique_ptr<TPropertyList> scope);

// Copies an inner class error outwards; one without a position of its own
// (class not found, class contains itself) goes to the current token.
void RepositionClassError(TPropertyList& scope, const TErrorInfo& inner);

}  // namespace nodra::ntl::loader
