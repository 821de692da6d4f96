#pragma once
// TKwoNodra2Syn: the NTL highlighter of the text window, a custom lexer of
// the editor control over the editor-free token rules. Styles are the six
// attributes in their fixed order; the state a line leaves (inside a block
// comment or not) is kept as the editor's line state.

#include <Qsci/qscilexercustom.h>

#include "ntl/highlighter_rules.h"

namespace nodra::app {

class TKwoNodra2Syn : public QsciLexerCustom {
  Q_OBJECT

 public:
  explicit TKwoNodra2Syn(QObject* parent = nullptr);

  const char* language() const override { return "Nodra"; }
  QString description(int style) const override;
  void styleText(int start, int end) override;
  const char* wordCharacters() const override { return ntl::kHighlightWordChars; }
  QColor defaultColor(int style) const override;
  QColor defaultPaper(int style) const override;
  QFont defaultFont(int style) const override;

  static int StyleOf(ntl::THighlightAttribute attribute) { return static_cast<int>(attribute); }
};

}  // namespace nodra::app
