#pragma once
// TCodeDiv holds one NTL source text in memory and cuts it into tokens on
// demand; every NTL reader works through it. Offsets are 0-based byte offsets
// into the text as stored, so they are also the positions error reports carry.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nodra::ntl {

class TCodeDiv {
 public:
  TCodeDiv();

  std::string FileName;
  int32_t Position = 0;          // next character to examine
  int32_t TokenEnd = 0;          // just after the last token NextToken produced
  bool Unclosed = false;         // set by SkipItem when its string or group was not closed
  bool SignsAreOperators = false;  // '+'/'-' never begin a number token

  // Throws std::runtime_error naming the file when it cannot be read.
  // Loading resets the scan state.
  void LoadFromFile(const std::string& fileName);
  void LoadFromText(std::string_view text);
  // Concatenates the lines with nothing between them.
  void LoadFromLines(const std::vector<std::string>& lines);
  // Writes exactly Length() bytes via a temporary file and a rename; throws on failure.
  void SaveToFile(const std::string& fileName) const;

  const std::string& Text() const { return text_; }  // c_str() gives the terminator
  int32_t Length() const { return static_cast<int32_t>(text_.size()); }

  const std::string& NextToken();  // returns Token(); empty at the end of the text
  const std::string& SkipItem();   // skips the string/group the current token opens
  const std::string& PeekToken(int n);  // the (n+1)-th token ahead; valid until the next PeekToken
  const std::string& Token() const { return peeking_ ? lookAheadToken_ : mainToken_; }
  int32_t TokenStart() const { return TokenEnd - static_cast<int32_t>(Token().size()); }

  void PushState();
  void PopState();  // ignored when nothing was pushed
  // Spaces over first..last inclusive (clamped to the text), NULs kept.
  void BlankRange(int32_t first, int32_t last);

 private:
  void ResetScan();

  std::string text_;
  std::string mainToken_;
  std::string lookAheadToken_;
  bool peeking_ = false;  // NextToken fills lookAheadToken_ while PeekToken runs
  std::vector<std::pair<int32_t, int32_t>> savedStates_;
};

// Where a class definition begins inside a divider's text.
struct TBookmark {
  std::string Name;
  uint8_t Kind = 0;            // 1 model class, 2 graphic class
  TCodeDiv* Source = nullptr;  // not owned
  int32_t Position = 0;        // offset of the defining keyword
  bool External = false;       // began with "external model"
};

}  // namespace nodra::ntl
