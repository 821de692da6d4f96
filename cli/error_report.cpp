/*
 * Locates a byte offset as a line and column and builds the report with the line's text and a
 * caret mark; FormatErrorReport positions the range by its start.
 */
#include "cli/error_report.h"

#include <algorithm>

namespace nodra::cli {

TTextPosition PositionOf(std::string_view text, int offset) {
  TTextPosition p;
  int n = static_cast<int>(text.size());
  offset = std::clamp(offset, 0, n);
  for (int i = 0; i < offset; ++i) {
    char c = text[i];
    // A CR followed by LF does not end the line; the LF after it does, so CR LF counts once.
    bool lineBreak = c == '\n' || (c == '\r' && (i + 1 >= n || text[i + 1] != '\n'));
    if (lineBreak) {
      ++p.Line;
      p.LineStart = i + 1;
    }
  }
  p.Column = offset - p.LineStart + 1;
  p.LineEnd = p.LineStart;
  while (p.LineEnd < n && text[p.LineEnd] != '\n' && text[p.LineEnd] != '\r') ++p.LineEnd;
  return p;
}

std::string FormatErrorReport(const std::string& fileName, std::string_view text, int start,
                              int end, int code, const std::string& message) {
  std::string head = fileName;
  if (start < 0 || text.empty()) {
    return head + ": error [" + std::to_string(code) + "]: " + message + "\n";
  }
  TTextPosition p = PositionOf(text, start);
  std::string out = head + ":" + std::to_string(p.Line) + ":" + std::to_string(p.Column) +
                    ": error [" + std::to_string(code) + "]: " + message + "\n";
  std::string_view line = text.substr(p.LineStart, p.LineEnd - p.LineStart);
  out.append(line);
  out += '\n';
  // The mark copies tabs from the line so that it stays aligned in a terminal.
  int from = std::clamp(start, p.LineStart, p.LineEnd);
  // The mark covers at least one byte and stops at the line end. Example: start 4, end 4 on a line
  // from 0 to 10 gives from 4, to 5, one caret and no tildes.
  int to = std::clamp(std::max(end, start + 1), from + 1, std::max(p.LineEnd, from + 1));
  for (int i = p.LineStart; i < from; ++i) out += text[i] == '\t' ? '\t' : ' ';
  out += '^';
  out.append(static_cast<size_t>(to - from - 1), '~');
  out += '\n';
  return out;
}

}  // namespace nodra::cli
