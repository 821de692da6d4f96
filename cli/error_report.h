#pragma once
// Turns a reader error (file, code, byte range) into the compiler-style report
// of the command line: "FILE:LINE:COLUMN: error [CODE]: MESSAGE", the line of
// text and a caret mark under the offending range.

#include <string>
#include <string_view>

namespace nodra::cli {

struct TTextPosition {
  int Line = 1;    // 1-based
  int Column = 1;  // 1-based, in bytes
  int LineStart = 0;  // offset of the first byte of the line
  int LineEnd = 0;    // offset of the line break (or the end of the text)
};

// LF, CR LF and a lone CR each end a line. Offsets past the end clamp to it.
TTextPosition PositionOf(std::string_view text, int offset);

// text: the file's text as read for the compilation ("" when unavailable).
// start < 0 reports the file alone, without line, column or excerpt.
std::string FormatErrorReport(const std::string& fileName, std::string_view text, int start,
                              int end, int code, const std::string& message);

}  // namespace nodra::cli
