/*
 * XmlProblem reads the text once from left to right, keeping a stack of open element names: text
 * characters, entities through SkipEntity, closing tags popped against the stack, and start tags
 * with their attributes pushed unless self-closing. Name characters for tags and attributes are
 * decided by IsXmlNameChar. The first rule broken ends the scan with a message that names the tag
 * or attribute, or gives the position.
 */
#pragma once
// A small well-formedness check for the XML the program writes (SVG): one
// root element, properly nested and closed tags, quoted attributes without
// markup characters, only the predefined or numeric entities, and no bare
// `<` or `&` in text. Returns the first problem, empty when the text is fine.

#include <cctype>
#include <string>
#include <vector>

namespace nodra::testing {

// Bytes with the high bit set count as name characters, so UTF-8 names pass byte by byte.
inline bool IsXmlNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':' ||
         (static_cast<unsigned char>(c) & 0x80);
}

// Checks an entity at text[i] == '&'; advances i past it.
inline bool SkipEntity(const std::string& text, size_t& i) {
  // The ';' must be at most 10 characters past the '&', so a stray '&' fails before running far
  // into the text.
  size_t end = text.find(';', i);
  if (end == std::string::npos || end - i > 10) return false;
  std::string name = text.substr(i + 1, end - i - 1);
  bool ok = name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
  // Numeric references: "#" followed by decimal digits, or "#x" followed by hex digits, as in
  // "&#x41;".
  if (!ok && name.size() > 1 && name[0] == '#') {
    ok = true;
    bool hex = name[1] == 'x';
    for (size_t k = hex ? 2 : 1; k < name.size(); ++k) {
      auto c = static_cast<unsigned char>(name[k]);
      ok = ok && (hex ? std::isxdigit(c) : std::isdigit(c));
    }
  }
  // i moves past the ';' even when the name is rejected; every caller stops on false.
  i = end + 1;
  return ok;
}

inline std::string XmlProblem(const std::string& text) {
  std::vector<std::string> open;
  int roots = 0;
  size_t i = 0;
  // An XML declaration is skipped up to its "?>"; it does not count as an element.
  if (text.starts_with("<?xml")) {
    i = text.find("?>");
    if (i == std::string::npos) return "unterminated declaration";
    i += 2;
  }
  while (i < text.size()) {
    char c = text[i];
    if (c == '&') {
      if (!SkipEntity(text, i)) return "bad entity at " + std::to_string(i);
      continue;
    }
    if (c != '<') {
      // Text while no element is open must be whitespace; this also rejects text after the root
      // has closed.
      if (open.empty() && !std::isspace(static_cast<unsigned char>(c))) return "text outside the root";
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') return "control character";
      ++i;
      continue;
    }
    // p moves past "</" or "<" to the name.
    bool closing = i + 1 < text.size() && text[i + 1] == '/';
    size_t p = i + (closing ? 2 : 1);
    size_t nameStart = p;
    while (p < text.size() && IsXmlNameChar(text[p])) ++p;
    std::string name = text.substr(nameStart, p - nameStart);
    if (name.empty()) return "tag without a name at " + std::to_string(i);
    if (closing) {
      while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
      // A closing tag may have whitespace before its '>', but no attributes.
      if (p >= text.size() || text[p] != '>') return "bad closing tag " + name;
      if (open.empty() || open.back() != name) return "closing " + name + " does not match";
      open.pop_back();
      i = p + 1;
      continue;
    }
    // Names of this tag's attributes, kept to reject a duplicate.
    std::vector<std::string> attributes;
    for (;;) {
      while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
      if (p >= text.size()) return "unterminated tag " + name;
      if (text[p] == '>' || (text[p] == '/' && p + 1 < text.size() && text[p + 1] == '>')) break;
      size_t a = p;
      while (p < text.size() && IsXmlNameChar(text[p])) ++p;
      std::string attribute = text.substr(a, p - a);
      if (attribute.empty() || p >= text.size() || text[p] != '=') return "bad attribute in " + name;
      for (const auto& seen : attributes)
        if (seen == attribute) return "attribute " + attribute + " twice in " + name;
      attributes.push_back(attribute);
      ++p;
      if (p >= text.size() || (text[p] != '"' && text[p] != '\'')) return "unquoted attribute " + attribute;
      char quote = text[p++];
      while (p < text.size() && text[p] != quote) {
        if (text[p] == '<') return "< in attribute " + attribute;
        if (text[p] == '&') {
          if (!SkipEntity(text, p)) return "bad entity in attribute " + attribute;
          continue;
        }
        ++p;
      }
      if (p >= text.size()) return "unterminated attribute " + attribute;
      ++p;
    }
    bool empty = text[p] == '/';
    // A start tag met with an empty stack is a root, so a second one is rejected even if the first
    // was self-closing.
    if (open.empty()) {
      if (++roots > 1) return "second root element " + name;
    }
    if (!empty) open.push_back(name);
    i = p + (empty ? 2 : 1);
  }
  if (!open.empty()) return "unclosed " + open.back();
  // Also catches text with no element at all, including empty text.
  if (roots != 1) return "no root element";
  return "";
}

}  // namespace nodra::testing
