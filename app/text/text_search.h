#pragma once
// Searching and replacing in the text window's editor. The options are the
// flags the find and replace dialogs produce; the editor holds UTF-8 bytes,
// so positions are byte offsets.

#include <QByteArray>
#include <functional>

class QsciScintilla;

namespace nodra::app {

struct TSearchOptions {
  bool MatchCase = false;
  bool WholeWord = false;
  bool Backward = false;
  bool SelectedOnly = false;  // search inside the selection only
  bool EntireScope = false;   // start at the scope's edge instead of the cursor
  bool ReplaceAll = false;    // replace every occurrence, not only the first
  bool Prompt = false;        // ask before each replacement
  bool operator==(const TSearchOptions&) const = default;
};

// The answer of the replace prompt.
enum class TReplaceAnswer { Yes, No, Cancel, All };

// The search a text window remembers for "find next".
struct TSearchState {
  QByteArray Text;
  TSearchOptions Options;
};

// Finds the next occurrence and selects it (the caret on the side the search
// goes on, so the next search continues from there); false when none.
bool FindInEditor(QsciScintilla& ed, const QByteArray& text, const TSearchOptions& options);

struct TReplaceResult {
  bool Found = false;  // at least one occurrence was met
  int Replaced = 0;
};

// Replaces occurrences as the options say, one undo step for all of them.
// ask is called, with the occurrence selected, before each replacement while
// prompting is on.
TReplaceResult ReplaceInEditor(QsciScintilla& ed, const QByteArray& text, const QByteArray& replacement,
                               const TSearchOptions& options, const std::function<TReplaceAnswer()>& ask);

}  // namespace nodra::app
