#pragma once
// Text helpers of the class loader and the writer, on top of the
// case-insensitive comparison of NTL names.

#include <string>
#include <string_view>

#include "ntl/same_text.h"

namespace nodra::ntl {

inline std::string UpperText(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// True when text ends with suffix, case-insensitively.
inline bool EndsWithText(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace nodra::ntl
