#pragma once
// The token rules of the NTL syntax highlighter, without any editor: the
// text window's lexer feeds them one line at a time with the state the
// previous line left. The character classes are the highlighter's own and
// differ from the reader's on purpose (`:` and `.` split words here).

#include <cstdint>
#include <string_view>
#include <vector>

namespace nodra::ntl {

enum class THighlightKind : uint8_t {
  Comment = 0,
  Identifier = 1,
  Keyword = 2,
  EndOfLine = 3,
  Number = 4,
  Space = 5,  // white space and quoted strings
  Symbol = 6,
  Unknown = 7,  // painted like an identifier
};

// The six attributes the editor paints with, in the order of their names.
enum class THighlightAttribute : uint8_t { Comment, Identifier, ReservedWord, Number, Space, Symbol };
inline constexpr int kHighlightAttributeCount = 6;

enum class THighlightState : uint8_t { Normal, BlockComment };

struct THighlightToken {
  int Start = 0;   // byte offset in the line
  int Length = 0;  // 0 only for the end-of-line token
  THighlightKind Kind = THighlightKind::Unknown;
  bool operator==(const THighlightToken&) const = default;
};

struct THighlightedLine {
  std::vector<THighlightToken> Tokens;  // cover the line up to its end-of-line token
  THighlightState EndState = THighlightState::Normal;
  int Nesting = 0;  // parentheses opened minus closed on this line
};

THighlightAttribute AttributeOf(THighlightKind kind);
// The attribute's name as the editor settings show it ("Reserved word"...).
const char* AttributeName(THighlightAttribute attribute);

// Sum over the letters of their alphabet position plus one ('a' and 'A'
// count 2, 'z' 27); every other character counts 0.
int KeywordHash(std::string_view word);
bool IsHighlightKeyword(std::string_view word);

// `line` may carry its CR/LF; a NUL ends the line like its true end.
THighlightedLine HighlightLine(std::string_view line, THighlightState state);

// Word characters for the editor's word moves.
inline constexpr const char* kHighlightWordChars =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

}  // namespace nodra::ntl
