#pragma once
// Puts the text window settings (font, size, background and the colours and
// styles of the six token classes) onto an editor with the NTL highlighter.

#include <QColor>
#include <QFont>

#include "app/settings/program_settings.h"

class QsciScintilla;

namespace nodra::app {

// Colour `index` of the table, folded into it as the drawings do.
QColor TableColor(const results::TColorTable& colors, int index);

// The font of one token class: the family (or an installed fixed-pitch
// stand-in), the size and the style bits.
QFont EditorFont(const TTextEditorSettings& settings, int styleBits);

// Applies to the editor's highlighter; an editor without it gets the
// font and the background only.
void ApplyTextEditorSettings(QsciScintilla& editor, const TTextEditorSettings& settings,
                             const results::TColorTable& colors);

}  // namespace nodra::app
