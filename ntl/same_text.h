#pragma once
// NTL names compare case-insensitively. Only ASCII letters fold: the texts are
// byte strings and bytes above 127 compare exactly.

#include <string>
#include <string_view>

namespace nodra::ntl {

inline char FoldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

inline bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  return true;
}

// True when text begins with prefix, case-insensitively.
inline bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

inline std::string FoldText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = FoldChar(c);
  return out;
}

}  // namespace nodra::ntl
