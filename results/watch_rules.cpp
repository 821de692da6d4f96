/*
 * Implements the formula editor's text rules and the DC value window's rows on plain strings.
 * Case-insensitive checks go through upper-cased copies. DcWatchRows finds the operating-point
 * buffer and evaluates each formula through an engine formula cache, turning every outcome into a
 * display text.
 */
#include "results/watch_rules.h"

#include <algorithm>
#include <cctype>

#include "engine/result_adapters.h"
#include "ntl/messages.h"
#include "ntl/scaled.h"

namespace nodra::results {

namespace {

constexpr int kMsgDcFailed = 71097;
constexpr int kMsgFormulaError = 71098;
constexpr int kMsgValueUnavailable = 71099;

bool IsNameChar(char c) {
  return c == '#' || c == '$' || c == '&' || c == '_' || c == '~' || std::isalnum(static_cast<unsigned char>(c));
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

std::string WatchSuffix(TWatchKind kind, TWatchPart part) {
  std::string s = kind == TWatchKind::Voltage ? ":V" : ":I";
  switch (part) {
    case TWatchPart::Abs: return s + "abs";
    case TWatchPart::Arg: return s + "arg";
    case TWatchPart::Re: return s + "re";
    case TWatchPart::Im: return s + "im";
    default: return s;
  }
}

std::vector<std::string> WatchNames(const engine::TWatchList& watches, TWatchKind kind, TWatchPart part, bool sorted) {
  std::vector<std::string> names;
  const std::string suffix = WatchSuffix(kind, part);
  // Stepping by two reads entries 0, 2, 4 and so on. A name without ':' is kept whole, because
  // find returns npos.
  for (size_t i = 0; i < watches.size(); i += 2) {
    std::string name = watches[i].Name.substr(0, watches[i].Name.find(':'));
    if (name.find('&') != std::string::npos) continue;
    names.push_back(name + suffix);
  }
  // Comparing upper-cased copies makes the order case-insensitive; since std::sort is not stable,
  // names differing only in case keep no fixed order.
  if (sorted) std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return Upper(a) < Upper(b);
  });
  return names;
}

TWatchButtons ButtonsOfFormula(const std::string& formula) {
  TWatchButtons b;
  const std::string upper = Upper(formula);
  const size_t colon = upper.find(':');
  // Takes up to five characters from the first ':', or from the start when there is none. Example:
  // "v(out):vabs+1" gives ":VABS", whose tail sets Abs and whose second character sets Voltage.
  const std::string piece = upper.substr(colon == std::string::npos ? 0 : colon, 5);
  if (EndsWith(piece, "ARG"))
    b.Part = TWatchPart::Arg;
  else if (EndsWith(piece, "ABS"))
    b.Part = TWatchPart::Abs;
  else if (EndsWith(piece, "RE"))
    b.Part = TWatchPart::Re;
  else if (EndsWith(piece, "IM"))
    b.Part = TWatchPart::Im;
  if (piece.size() > 1 && (piece[1] == 'V' || piece[1] == 'I')) {
    b.KindFound = true;
    b.Kind = piece[1] == 'V' ? TWatchKind::Voltage : TWatchKind::Current;
  }
  return b;
}

TSuffixEdit RewriteSuffix(const std::string& text, size_t selStart, size_t selEnd, const std::string& suffix) {
  selStart = std::min(selStart, text.size());
  selEnd = std::clamp(selEnd, selStart, text.size());
  std::string t = text;
  // The last ':' in the selection followed only by name characters to its end.
  size_t at = selEnd;
  bool found = false;
  // Only the selection is scanned, so an empty selection (a caret) never finds an old suffix. A
  // non-name character stops the scan.
  for (size_t i = selEnd; i-- > selStart;) {
    if (t[i] == ':') {
      found = true;
      at = i;
      break;
    }
    if (!IsNameChar(t[i])) break;
  }
  // A found ':' means the old suffix up to the selection end is replaced. With a caret, the suffix
  // goes after the rest of the name under it, e.g. "R1" with the caret at 1 becomes "R1:V". A
  // selection without ':' gets the suffix at its end.
  if (found) {
    t.erase(at, selEnd - at);
  } else if (selStart == selEnd) {
    while (at < t.size() && IsNameChar(t[at])) ++at;
  }
  t.insert(at, suffix);
  // Example: "R1:Vre" selected 0..6 with ":Iabs" finds ':' at 2, erases ":Vre" and returns
  // "R1:Iabs" selected 0..7.
  return {t, selStart, at + suffix.size()};
}

std::vector<TWatchRow> DcWatchRows(const engine::TDataBufferList& buffers, const engine::TWatchList& dcWatches,
                                   const std::vector<std::string>& formulas) {
  const engine::TDataBuffer* op = nullptr;
  for (const auto& b : buffers)
    if (b->Kind == engine::kKindDC && b->StartX == b->StopX) {
      op = b.get();
      break;
    }
  // A missing or empty operating point gives the single failure row instead of one row per
  // formula.
  if (!op || op->Count() == 0) return {{Msg(kMsgDcFailed), ""}};
  std::vector<TWatchRow> rows;
  engine::TFormulaCache cache(formulas, dcWatches);
  for (size_t k = 0; k < formulas.size(); ++k) {
    TWatchRow row{formulas[k], ""};
    // A formula the cache cannot prepare shows the formula-error text. One that prepares but has
    // no value at point 0 shows the unavailable text, with the formula in place of its first "%s".
    if (!cache.Get(k, *op)) {
      row.second = Msg(kMsgFormulaError);
    } else if (auto v = cache.Evaluate(k, *op, 0)) {
      row.second = Trim(ntl::FormatScaled(*v, 7));
    } else {
      std::string text = Msg(kMsgValueUnavailable);
      const size_t p = text.find("%s");
      if (p != std::string::npos) text.replace(p, 2, formulas[k]);
      row.second = text;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace nodra::results
