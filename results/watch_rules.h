#pragma once
// The rules of the formula editor and the DC value window over plain texts:
// the names offered for a watch list, the kind and part buttons a formula
// implies, the suffix rewrite when a button is clicked, and the rows the DC
// value window shows for the last operating point.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/data_buffer.h"
#include "engine/watch.h"

namespace nodra::results {

enum class TWatchKind { Voltage, Current };
enum class TWatchPart { Complex, Abs, Arg, Re, Im };

// ":V" or ":I" followed by "abs", "arg", "re", "im" or nothing.
std::string WatchSuffix(TWatchKind kind, TWatchPart part);

// The names of the list's even entries (up to their first ':', without
// those holding '&') with the suffix; sorted when asked.
std::vector<std::string> WatchNames(const engine::TWatchList& watches, TWatchKind kind, TWatchPart part, bool sorted);

// The buttons a formula shown in the editor sets.
struct TWatchButtons {
  TWatchKind Kind = TWatchKind::Voltage;
  bool KindFound = false;  // the formula names a kind; else the buttons stay
  TWatchPart Part = TWatchPart::Complex;
};
TWatchButtons ButtonsOfFormula(const std::string& formula);

// A kind or part button clicked: the suffix within the selection [selStart,
// selEnd) is rewritten. The new text and the new selection.
struct TSuffixEdit {
  std::string Text;
  size_t SelStart = 0, SelEnd = 0;
};
TSuffixEdit RewriteSuffix(const std::string& text, size_t selStart, size_t selEnd, const std::string& suffix);

// One row of the DC value window: the formula and its value text.
using TWatchRow = std::pair<std::string, std::string>;
// The rows for the formulas at the operating point (the first kind-1
// buffer whose start equals its stop); the one failure row without it.
std::vector<TWatchRow> DcWatchRows(const engine::TDataBufferList& buffers, const engine::TWatchList& dcWatches,
                                   const std::vector<std::string>& formulas);

}  // namespace nodra::results
