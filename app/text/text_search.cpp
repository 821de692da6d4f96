/*
 * Finds and replaces through Scintilla's target search. Scope picks the whole text or the
 * selection, StartPosition picks the point inside it, and FindOnce searches from there to the
 * scope edge the direction points at. Each hit is selected with the caret on its leading side, so
 * a next call from the caret moves on. ReplaceInEditor repeats this inside one undo action, moving
 * its start past each replacement.
 */
#include "app/text/text_search.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <optional>

namespace nodra::app {

namespace {

using S = QsciScintilla;

struct TRange {
  long Start;
  long End;
};

long Get(QsciScintilla& ed, unsigned int message) { return ed.SendScintilla(message); }

int Flags(const TSearchOptions& o) {
  return (o.MatchCase ? S::SCFIND_MATCHCASE : 0) | (o.WholeWord ? S::SCFIND_WHOLEWORD : 0);
}

// The part of the text searched, and where the search starts inside it.
TRange Scope(QsciScintilla& ed, const TSearchOptions& o) {
  // With SelectedOnly the current selection bounds the search; an empty selection gives an empty
  // scope that finds nothing.
  if (o.SelectedOnly) return {Get(ed, S::SCI_GETSELECTIONSTART), Get(ed, S::SCI_GETSELECTIONEND)};
  return {0, Get(ed, S::SCI_GETLENGTH)};
}

long StartPosition(QsciScintilla& ed, const TSearchOptions& o, const TRange& scope) {
  if (o.EntireScope) return o.Backward ? scope.End : scope.Start;
  // Example: with scope 10..20, a caret at 25 starts the search at 20 and a caret at 3 starts it
  // at 10.
  return std::clamp(Get(ed, S::SCI_GETCURRENTPOS), scope.Start, scope.End);
}

// One occurrence between from and limit (limit < from searches backwards).
std::optional<TRange> FindOnce(QsciScintilla& ed, const QByteArray& text, int flags, long from, long limit) {
  ed.SendScintilla(S::SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
  // Scintilla searches backwards when the target end lies before its start, which is how limit <
  // from works.
  ed.SendScintilla(S::SCI_SETTARGETSTART, static_cast<unsigned long>(from));
  ed.SendScintilla(S::SCI_SETTARGETEND, static_cast<unsigned long>(limit));
  const long pos = ed.SendScintilla(S::SCI_SEARCHINTARGET, static_cast<unsigned long>(text.size()), text.constData());
  if (pos < 0) return std::nullopt;
  // After a match the target spans the occurrence, so its end gives the match end.
  return TRange{pos, Get(ed, S::SCI_GETTARGETEND)};
}

void Select(QsciScintilla& ed, const TRange& r, bool backward) {
  // The caret goes where the next search of the same direction starts.
  if (backward)
    ed.SendScintilla(S::SCI_SETSEL, static_cast<unsigned long>(r.End), r.Start);
  else
    ed.SendScintilla(S::SCI_SETSEL, static_cast<unsigned long>(r.Start), r.End);
  ed.SendScintilla(S::SCI_SCROLLCARET);
}

}  // namespace

bool FindInEditor(QsciScintilla& ed, const QByteArray& text, const TSearchOptions& options) {
  if (text.isEmpty()) return false;
  const TRange scope = Scope(ed, options);
  const long from = StartPosition(ed, options, scope);
  const auto found = FindOnce(ed, text, Flags(options), from, options.Backward ? scope.Start : scope.End);
  if (!found) return false;
  Select(ed, *found, options.Backward);
  return true;
}

TReplaceResult ReplaceInEditor(QsciScintilla& ed, const QByteArray& text, const QByteArray& replacement,
                               const TSearchOptions& options, const std::function<TReplaceAnswer()>& ask) {
  TReplaceResult result;
  if (text.isEmpty()) return result;
  TRange scope = Scope(ed, options);
  long pos = StartPosition(ed, options, scope);
  bool prompt = options.Prompt;
  const int flags = Flags(options);
  // Every exit from the loop is a break, so the undo action opened here is always closed below.
  ed.SendScintilla(S::SCI_BEGINUNDOACTION);
  for (;;) {
    const auto found = FindOnce(ed, text, flags, pos, options.Backward ? scope.Start : scope.End);
    if (!found) break;
    result.Found = true;
    Select(ed, *found, options.Backward);
    if (prompt && ask) {
      const TReplaceAnswer answer = ask();
      if (answer == TReplaceAnswer::Cancel) break;
      if (answer == TReplaceAnswer::No) {
        // Skipping moves past the occurrence, to its start going back or its end going forward, so
        // it is not met again.
        pos = options.Backward ? found->Start : found->End;
        continue;
      }
      if (answer == TReplaceAnswer::All) prompt = false;
    }
    ed.SendScintilla(S::SCI_SETTARGETSTART, static_cast<unsigned long>(found->Start));
    ed.SendScintilla(S::SCI_SETTARGETEND, static_cast<unsigned long>(found->End));
    // SCI_REPLACETARGET returns the replacement's length, so done covers exactly the new text.
    const long written = ed.SendScintilla(S::SCI_REPLACETARGET, static_cast<unsigned long>(replacement.size()),
                                          replacement.constData());
    ++result.Replaced;
    const TRange done{found->Start, found->Start + written};
    Select(ed, done, options.Backward);
    if (options.Backward) {
      pos = done.Start;
    } else {
      pos = done.End;
      // Example: replacing a 2-byte occurrence with 5 bytes shifts later text by 3, so the scope
      // end grows by 3. Going backwards the changed text lies after pos, so the scope start stays
      // valid.
      scope.End += written - (found->End - found->Start);
    }
    if (!options.ReplaceAll) break;
  }
  ed.SendScintilla(S::SCI_ENDUNDOACTION);
  return result;
}

}  // namespace nodra::app
