/*
 * Splits one line of NTL text into highlight tokens, scanning left to right and picking a rule
 * from each token's first character: blanks, quoted strings, words checked against the keyword
 * table, numbers with unit suffixes, comments and symbols. A block comment left open at the line's
 * end comes back as EndState and must be passed in for the next line, which then starts inside the
 * comment. Keywords are found by a letter-sum hash indexing a table built on first use, then
 * compared without regard to ASCII case.
 */
#include "ntl/highlighter_rules.h"

#include <array>
#include <string>

namespace nodra::ntl {

namespace {

bool IsWordStart(char c) {
  return c == '#' || c == '$' || c == '&' || c == '@' || c == '_' || c == '~' || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

bool IsWordChar(char c) { return IsWordStart(c) || (c >= '0' && c <= '9'); }

// Besides digits, a number may go on with sign, point, exponent letter and scale suffix letters,
// so "4.7k" and "1e-3" stay one token.
bool IsNumberChar(char c) {
  if (c >= '0' && c <= '9') return true;
  switch (c) {
    case '+': case '-': case '.': case 'E': case 'G': case 'M': case 'T': case 'a':
    case 'e': case 'f': case 'k': case 'm': case 'n': case 'p': case 'u':
      return true;
    default:
      return false;
  }
}

bool IsBlank(char c) {
  auto u = static_cast<unsigned char>(c);
  // Control characters and the space count as blank, except NUL, LF and CR, which end lines and
  // are handled apart.
  return (u >= 1 && u <= 9) || u == 11 || u == 12 || (u >= 14 && u <= 32);
}

bool IsSingleSymbol(char c) {
  switch (c) {
    case '*': case '+': case ',': case '-': case ':': case ';': case '=': case '^': case '{': case '}':
      return true;
    default:
      return false;
  }
}

// Comments and strings stop before the line end, which stays a token of its own.
bool IsLineEnd(char c) { return c == '\0' || c == '\r' || c == '\n'; }

// One keyword per hash value; every hash fits because the keywords were
// chosen so that no two collide.
constexpr int kMaxKeywordHash = 135;
constexpr std::array<std::string_view, 9> kKeywords = {"obj",   "node",    "int",     "model",   "str",
                                                       "float", "graphic", "include", "external"};

const std::array<std::string_view, kMaxKeywordHash + 1>& KeywordByHash() {
  // Built once on first call; an empty slot means no keyword has that hash, while slot 46 holds
  // "int" (i 10, n 15, t 21).
  static const auto table = [] {
    std::array<std::string_view, kMaxKeywordHash + 1> t{};
    for (auto k : kKeywords) t[KeywordHash(k)] = k;
    return t;
  }();
  return table;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Offset just after the "*/" that closes a block comment, or npos.
size_t BlockCommentEnd(std::string_view line, size_t from) {
  for (size_t i = from; i + 1 < line.size() && !IsLineEnd(line[i]); ++i)
    if (line[i] == '*' && line[i + 1] == '/') return i + 2;
  return std::string_view::npos;
}

size_t LineEndFrom(std::string_view line, size_t from) {
  size_t i = from;
  while (i < line.size() && !IsLineEnd(line[i])) ++i;
  return i;
}

}  // namespace

THighlightAttribute AttributeOf(THighlightKind kind) {
  switch (kind) {
    case THighlightKind::Comment: return THighlightAttribute::Comment;
    case THighlightKind::Keyword: return THighlightAttribute::ReservedWord;
    case THighlightKind::Number: return THighlightAttribute::Number;
    case THighlightKind::Space: return THighlightAttribute::Space;
    case THighlightKind::Symbol: return THighlightAttribute::Symbol;
    // The end-of-line token paints like white space; Identifier and Unknown fall through to
    // Identifier.
    case THighlightKind::EndOfLine: return THighlightAttribute::Space;
    case THighlightKind::Identifier:
    case THighlightKind::Unknown: break;
  }
  return THighlightAttribute::Identifier;
}

const char* AttributeName(THighlightAttribute attribute) {
  switch (attribute) {
    case THighlightAttribute::Comment: return "Comment";
    case THighlightAttribute::Identifier: return "Identifier";
    case THighlightAttribute::ReservedWord: return "Reserved word";
    case THighlightAttribute::Number: return "Number";
    case THighlightAttribute::Space: return "Space";
    case THighlightAttribute::Symbol: return "Symbol";
  }
  // Values outside the enumeration get an empty name.
  return "";
}

int KeywordHash(std::string_view word) {
  int sum = 0;
  for (char c : word) {
    if (c >= 'a' && c <= 'z') sum += c - 'a' + 2;
    else if (c >= 'A' && c <= 'Z') sum += c - 'A' + 2;
    // A sum above the table bound already rules out a keyword, so the loop returns early and long
    // words cannot overflow int.
    if (sum > kMaxKeywordHash) return sum;  // already an identifier; no overflow on long words
  }
  return sum;
}

bool IsHighlightKeyword(std::string_view word) {
  int hash = KeywordHash(word);
  if (hash > kMaxKeywordHash) return false;
  std::string_view keyword = KeywordByHash()[hash];
  // A hit is confirmed by a case-insensitive compare, so "INT" is a keyword but "tin", which also
  // sums to 46, is not.
  return !keyword.empty() && SameTextAscii(word, keyword);
}

THighlightedLine HighlightLine(std::string_view line, THighlightState state) {
  THighlightedLine out;
  out.EndState = state;
  auto add = [&](size_t start, size_t end, THighlightKind kind) {
    out.Tokens.push_back({static_cast<int>(start), static_cast<int>(end - start), kind});
  };
  size_t i = 0;
  if (state == THighlightState::BlockComment) {
    size_t end = BlockCommentEnd(line, 0);
    if (end == std::string_view::npos) {
      end = LineEndFrom(line, 0);
    } else {
      out.EndState = THighlightState::Normal;
    }
    if (end > 0) add(0, end, THighlightKind::Comment);
    i = end;
  }
  // A NUL ends scanning just like the end of the view.
  while (i < line.size() && line[i] != '\0') {
    const size_t start = i;
    const char c = line[i];
    if (c == '\n') {
      add(start, ++i, THighlightKind::Space);
    } else if (c == '\r') {
      // CR LF forms a single Space token; a lone CR or LF is one as well.
      ++i;
      if (i < line.size() && line[i] == '\n') ++i;
      add(start, i, THighlightKind::Space);
    } else if (IsBlank(c)) {
      while (i < line.size() && IsBlank(line[i])) ++i;
      add(start, i, THighlightKind::Space);
    } else if (c == '"') {
      // Quoted strings run to the closing quote or the line end and are painted as Space.
      ++i;
      while (i < line.size() && !IsLineEnd(line[i]) && line[i] != '"') ++i;
      if (i < line.size() && line[i] == '"') ++i;
      add(start, i, THighlightKind::Space);
    } else if (IsWordStart(c)) {
      while (i < line.size() && IsWordChar(line[i])) ++i;
      add(start, i, IsHighlightKeyword(line.substr(start, i - start)) ? THighlightKind::Keyword
                                                                      : THighlightKind::Identifier);
    } else if (c >= '0' && c <= '9') {
      // A number stops before "..", so "1..5" gives the number 1, two one-character Unknown tokens
      // for the dots, then the number 5.
      while (i < line.size() && IsNumberChar(line[i]) &&
             !(line[i] == '.' && i + 1 < line.size() && line[i + 1] == '.'))
        ++i;
      add(start, i, THighlightKind::Number);
    } else if (c == '/') {
      char next = i + 1 < line.size() ? line[i + 1] : '\0';
      if (next == '*') {
        size_t end = BlockCommentEnd(line, i + 2);
        if (end == std::string_view::npos) {
          end = LineEndFrom(line, i + 2);
          out.EndState = THighlightState::BlockComment;
        }
        i = end;
        add(start, i, THighlightKind::Comment);
      } else if (next == '/') {
        i = LineEndFrom(line, i + 2);
        add(start, i, THighlightKind::Comment);
      } else {
        // "/=" is one two-character symbol; any other '/' is a single one.
        i += next == '=' ? 2 : 1;
        add(start, i, THighlightKind::Symbol);
      }
    } else if (c == '(' || c == ')') {
      // Nesting goes negative when a line closes more parentheses than it opens.
      out.Nesting += c == '(' ? 1 : -1;
      add(start, ++i, THighlightKind::Symbol);
    } else if (IsSingleSymbol(c)) {
      add(start, ++i, THighlightKind::Symbol);
    } else {
      add(start, ++i, THighlightKind::Unknown);
    }
  }
  // The zero-length end-of-line token sits where scanning stopped, at a NUL or the view's end; any
  // CR/LF was already emitted as Space.
  add(i, i, THighlightKind::EndOfLine);
  return out;
}

}  // namespace nodra::ntl
