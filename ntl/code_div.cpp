#include "ntl/code_div.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "ntl/atomic_file.h"

namespace nodra::ntl {

namespace {

// A token buffer holds this much without reallocating; longer tokens grow it
// once and are kept whole.
constexpr size_t kTokenCapacity = 256;

enum : uint8_t { kWhite = 1, kNumber = 2, kIdent = 4 };

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> t{};
  for (unsigned char c : {'\t', '\n', '\r', ' '}) t[c] |= kWhite;
  for (int c = '0'; c <= '9'; ++c) t[c] |= kNumber | kIdent;
  // Digits, point, exponent letters and every scale letter except 'a'
  // (so "10a" is a number followed by an identifier).
  for (unsigned char c : {'.', 'E', 'G', 'M', 'T', 'e', 'f', 'k', 'm', 'n', 'p', 'u'}) t[c] |= kNumber;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kIdent;
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= kIdent;
  for (unsigned char c : {'#', '$', '%', '&', '.', ':', '@', '_'}) t[c] |= kIdent;
  return t;
}

constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

inline bool Is(char c, uint8_t cls) { return (kClasses[static_cast<unsigned char>(c)] & cls) != 0; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TCodeDiv::TCodeDiv() {
  mainToken_.reserve(kTokenCapacity);
  lookAheadToken_.reserve(kTokenCapacity);
}

void TCodeDiv::ResetScan() {
  Position = 0;
  TokenEnd = 0;
  Unclosed = false;
  mainToken_.clear();
  lookAheadToken_.clear();
  peeking_ = false;
  savedStates_.clear();
}

void TCodeDiv::LoadFromFile(const std::string& fileName) {
  std::FILE* f = std::fopen(fileName.c_str(), "rb");
  if (f == nullptr) throw std::runtime_error(fileName + ": " + std::generic_category().message(errno));
  std::string bytes;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
  // A directory opens but does not read; that must not pass for an empty file.
  int error = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (error != 0) throw std::runtime_error(fileName + ": " + std::generic_category().message(error));
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw std::runtime_error(fileName + ": file too large");
  text_ = std::move(bytes);
  ResetScan();
}

void TCodeDiv::LoadFromText(std::string_view text) {
  if (text.size() > static_cast<size_t>(INT32_MAX)) throw std::length_error("text too large");
  text_.assign(text);
  ResetScan();
}

void TCodeDiv::LoadFromLines(const std::vector<std::string>& lines) {
  std::string all;
  size_t total = 0;
  for (const auto& line : lines) total += line.size();
  all.reserve(total);
  for (const auto& line : lines) all += line;
  LoadFromText(all);
}

void TCodeDiv::SaveToFile(const std::string& fileName) const { WriteFileAtomically(fileName, text_); }

const std::string& TCodeDiv::NextToken() {
  std::string& token = peeking_ ? lookAheadToken_ : mainToken_;
  const char* text = text_.data();
  const int32_t length = Length();
  // Comments restart the scan; a loop rather than recursion keeps a text of
  // a million comments off the stack.
  for (;;) {
    token.clear();
    while (Position < length && Is(text[Position], kWhite)) ++Position;
    if (Position >= length) return token;  // TokenEnd stays after the last real token

    const int32_t start = Position;
    const char c = text[start];
    const char next = start + 1 < length ? text[start + 1] : '\0';
    if (c == '/' && next == '*') {
      int32_t p = start + 2;
      while (p + 1 < length && !(text[p] == '*' && text[p + 1] == '/')) ++p;
      if (p + 1 < length) {
        Position = p + 2;
        continue;
      }
      // Unterminated: the parser reports an error at the opener, so the
      // token's range must be the opener itself, not the end of the text.
      Position = length;
      token.assign("/*");
      TokenEnd = start + 2;
      return token;
    }
    if (c == '/' && next == '/') {
      int32_t p = start + 2;
      // CR or LF ends a line comment: files written on this platform end lines with LF alone.
      while (p < length && text[p] != '\r' && text[p] != '\n') ++p;
      if (p < length) {
        Position = p;
        continue;
      }
      Position = length;
      token.assign("//");
      TokenEnd = start + 2;
      return token;
    }

    const bool number = IsDigit(c) || ((c == '+' || c == '-') && !SignsAreOperators && IsDigit(next));
    int32_t p = start;
    if (number) {
      for (;;) {
        if (p >= length) break;
        const char ch = text[p];
        if (p == start && (ch == '+' || ch == '-')) {
          ++p;
        } else if ((ch == 'e' || ch == 'E') && p + 1 < length && (text[p + 1] == '+' || text[p + 1] == '-')) {
          p += 2;
        } else if (Is(ch, kNumber)) {
          ++p;
        } else {
          break;
        }
      }
    } else {
      while (p < length && Is(text[p], kIdent)) ++p;
    }
    if (p == start) p = start + 1;  // any other character is a token of its own
    token.assign(text + start, static_cast<size_t>(p - start));
    Position = p;
    TokenEnd = p;
    return token;
  }
}

const std::string& TCodeDiv::SkipItem() {
  Unclosed = false;
  const std::string& token = mainToken_;
  if (token == "\"") {
    // The quoted text is raw: it ends at a quote, a line end (CR or LF) or the end of the text.
    const int32_t length = Length();
    while (Position < length && text_[Position] != '"' && text_[Position] != '\r' && text_[Position] != '\n')
      ++Position;
    if (Position < length && text_[Position] == '"') {
      ++Position;
    } else {
      Unclosed = true;
    }
  } else {
    // Only the opening kind of bracket is counted.
    const bool paren = token == "(";
    const std::string_view open = paren ? "(" : "{";
    const std::string_view close = paren ? ")" : "}";
    int depth = 0;
    for (;;) {
      if (token == open) {
        ++depth;
      } else if (token == close) {
        --depth;
      }
      if (depth <= 0) break;
      if (NextToken().empty()) {
        Unclosed = true;
        break;
      }
    }
  }
  return NextToken();
}

const std::string& TCodeDiv::PeekToken(int n) {
  const int32_t savedPosition = Position;
  const int32_t savedTokenEnd = TokenEnd;
  peeking_ = true;
  for (int i = 0; i <= n || i == 0; ++i) NextToken();
  peeking_ = false;
  Position = savedPosition;
  TokenEnd = savedTokenEnd;
  return lookAheadToken_;
}

void TCodeDiv::PushState() { savedStates_.emplace_back(Position, TokenEnd); }

void TCodeDiv::PopState() {
  if (savedStates_.empty()) return;  // an unmatched pop is a caller's fault; keep the state
  Position = savedStates_.back().first;
  TokenEnd = savedStates_.back().second;
  savedStates_.pop_back();
}

void TCodeDiv::BlankRange(int32_t first, int32_t last) {
  if (first < 0) first = 0;
  if (last >= Length()) last = Length() - 1;
  for (int32_t i = first; i <= last; ++i) {
    if (text_[i] != '\0') text_[i] = ' ';
  }
}

}  // namespace nodra::ntl
