/*
 * Maps the text editor settings onto a Scintilla editor. Each entry of kClasses ties a lexer
 * attribute to the member pointers of its colour index and style bits in the settings, and
 * ApplyTextEditorSettings walks that table to give each lexer style its colour and font. Colours
 * are indices into the colour table, unpacked by TableColor.
 */
#include "app/text/text_editor_style.h"

#include <Qsci/qsciscintilla.h>

#include "app/text/kwo_nodra2_syn.h"

namespace nodra::app {

namespace {

using A = ntl::THighlightAttribute;

struct TClass {
  A Attribute;
  // Member pointers let one loop read any class's colour index and style bits through
  // settings.*Color and settings.*Style.
  int TTextEditorSettings::*Color;
  int TTextEditorSettings::*Style;
};

// Strings and white space share one attribute, so the string colour and
// style go to both.
const TClass kClasses[] = {
    {A::Comment, &TTextEditorSettings::CommentColor, &TTextEditorSettings::CommentStyle},
    {A::Identifier, &TTextEditorSettings::IdentifierColor, &TTextEditorSettings::IdentifierStyle},
    {A::ReservedWord, &TTextEditorSettings::KeywordColor, &TTextEditorSettings::KeywordStyle},
    {A::Number, &TTextEditorSettings::NumberColor, &TTextEditorSettings::NumberStyle},
    {A::Space, &TTextEditorSettings::StringColor, &TTextEditorSettings::StringStyle},
    {A::Symbol, &TTextEditorSettings::SymbolColor, &TTextEditorSettings::SymbolStyle},
};

}  // namespace

QColor TableColor(const results::TColorTable& colors, int index) {
  const uint32_t c = colors.ColorOf(index);
  // The low byte is red, the next green, the third blue: 0x00FF00 gives green 255, and 0x0000FF
  // gives red 255.
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

QFont EditorFont(const TTextEditorSettings& settings, int styleBits) {
  QFont font(InstalledFixedFont(settings.FontName), settings.FontSize);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setBold(styleBits & kStyleBold);
  font.setItalic(styleBits & kStyleItalic);
  font.setUnderline(styleBits & kStyleUnderline);
  return font;
}

void ApplyTextEditorSettings(QsciScintilla& editor, const TTextEditorSettings& settings,
                             const results::TColorTable& colors) {
  const QColor background = TableColor(colors, settings.BackgroundColor);
  // The identifier colour doubles as the default text colour and the caret colour.
  const QColor text = TableColor(colors, settings.IdentifierColor);
  if (auto* lexer = qobject_cast<TKwoNodra2Syn*>(editor.lexer())) {
    lexer->setDefaultPaper(background);
    lexer->setDefaultColor(text);
    lexer->setDefaultFont(EditorFont(settings, 0));
    // Style -1 sets the paper of every style at once, before the per-class colours and fonts.
    lexer->setPaper(background, -1);
    for (const TClass& c : kClasses) {
      const int style = TKwoNodra2Syn::StyleOf(c.Attribute);
      lexer->setColor(TableColor(colors, settings.*c.Color), style);
      lexer->setFont(EditorFont(settings, settings.*c.Style), style);
    }
  } else {
    editor.setFont(EditorFont(settings, 0));
    editor.setPaper(background);
    editor.setColor(text);
  }
  editor.setCaretForegroundColor(text);
  editor.setMarginWidth(0, 0);
  editor.setMarginWidth(1, 0);
}

}  // namespace nodra::app
