/*
 * Colours NTL text in a QScintilla editor as a custom lexer. Each line goes to ntl::HighlightLine
 * with the state carried over from the line above, and the returned tokens become style runs.
 * Whether a line ends inside a block comment is stored as Scintilla's per-line state, so restyling
 * can begin at any line and stop once a line's end state no longer changes. Every style defaults
 * to black paper and a 10-point monospace font.
 */
#include "app/text/kwo_nodra2_syn.h"

#include <Qsci/qsciscintilla.h>

#include <QFont>

namespace nodra::app {

namespace {

using ntl::THighlightAttribute;
using ntl::THighlightState;

// These are the stored line states: 0 for a line ending in normal text, 1 for one ending inside a
// block comment.
constexpr long kNormalState = 0;
constexpr long kCommentState = 1;

// Any stored value other than kCommentState reads as normal.
THighlightState StateOf(long lineState) {
  return lineState == kCommentState ? THighlightState::BlockComment : THighlightState::Normal;
}

}  // namespace

TKwoNodra2Syn::TKwoNodra2Syn(QObject* parent) : QsciLexerCustom(parent) {}

QString TKwoNodra2Syn::description(int style) const {
  // Style numbers outside the attribute range get an empty description.
  if (style < 0 || style >= ntl::kHighlightAttributeCount) return {};
  return QString::fromUtf8(ntl::AttributeName(static_cast<THighlightAttribute>(style)));
}

QColor TKwoNodra2Syn::defaultColor(int style) const {
  switch (static_cast<THighlightAttribute>(style)) {
    case THighlightAttribute::Comment: return QColor(0xC0, 0xC0, 0xC0);  // silver
    case THighlightAttribute::Identifier: return Qt::white;
    case THighlightAttribute::ReservedWord: return Qt::yellow;
    case THighlightAttribute::Number: return QColor(0x00, 0xFF, 0x00);  // lime
    case THighlightAttribute::Space: return Qt::red;
    case THighlightAttribute::Symbol: return Qt::cyan;  // aqua
  }
  // A style that matches no listed attribute falls through to white.
  return Qt::white;
}

QColor TKwoNodra2Syn::defaultPaper(int) const { return Qt::black; }

QFont TKwoNodra2Syn::defaultFont(int) const {
  QFont font(QStringLiteral("Courier New"), 10);
  font.setStyleHint(QFont::Monospace);
  return font;
}

void TKwoNodra2Syn::styleText(int start, int end) {
  QsciScintilla* ed = editor();
  if (!ed) return;
  const long length = ed->SendScintilla(QsciScintilla::SCI_GETLENGTH);
  const long lineCount = ed->SendScintilla(QsciScintilla::SCI_GETLINECOUNT);
  long line = ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
  const long lastLine = ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end));
  long state = line > 0 ? ed->SendScintilla(QsciScintilla::SCI_GETLINESTATE, static_cast<unsigned long>(line - 1))
                        : kNormalState;
  const int identifier = StyleOf(THighlightAttribute::Identifier);
  // Past the asked range, go on while a line's end state differs from what
  // it was: a comment opened or closed changes the lines below it.
  for (bool more = true; line < lineCount && more; ++line) {
    const long from = ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long to = line + 1 < lineCount
                        ? ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1))
                        : length;
    const QByteArray bytes = ed->bytes(static_cast<int>(from), static_cast<int>(to));
    // bytes() may carry a closing NUL of its own; the rules stop at a NUL anyway.
    const std::string_view text(bytes.constData(), static_cast<size_t>(to - from));
    const ntl::THighlightedLine styled = ntl::HighlightLine(text, StateOf(state));
    startStyling(static_cast<int>(from));
    // styledUpTo is the end of the last token, counted from the line start.
    int styledUpTo = 0;
    for (const auto& token : styled.Tokens) {
      if (token.Length == 0) continue;
      setStyling(token.Length, StyleOf(ntl::AttributeOf(token.Kind)));
      styledUpTo = token.Start + token.Length;
    }
    // Bytes after the last token, such as the line ending, get the identifier style so that the
    // next line starts styling at its own first position. For an 8-byte line whose tokens end at
    // 6, the last 2 bytes are styled as identifiers.
    if (styledUpTo < to - from) setStyling(static_cast<int>(to - from - styledUpTo), identifier);
    const long newState = styled.EndState == THighlightState::BlockComment ? kCommentState : kNormalState;
    const long oldState = ed->SendScintilla(QsciScintilla::SCI_GETLINESTATE, static_cast<unsigned long>(line));
    ed->SendScintilla(QsciScintilla::SCI_SETLINESTATE, static_cast<unsigned long>(line), newState);
    state = newState;
    // Lines up to the one holding end are always styled. Below it, styling goes on only while a
    // line's end state differs from the stored one, so opening a comment recolours the lines under
    // it until one ends as before.
    more = line < lastLine || newState != oldState;
  }
}

}  // namespace nodra::app
