#pragma once
// TTextEditorSetup: the "Edytor tekstu..." dialog. Font (fixed-pitch only),
// size, background and the colour and style of the six token classes, with a
// preview editor that shows a short NTL text as the settings would.

#include <QDialog>
#include <array>

#include "app/settings/program_settings.h"

class QCheckBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QsciScintilla;

namespace nodra::app {

// The token classes in dialog order: comments, keywords, identifiers,
// symbols, numbers, strings.
inline constexpr int kEditorClassCount = 6;

class TTextEditorSetup : public QDialog {
  Q_OBJECT

 public:
  // colors: the table the swatches and the preview show; it must outlive the dialog.
  TTextEditorSetup(const results::TColorTable& colors, QWidget* parent = nullptr);

  void SetValues(const TTextEditorSettings& settings);
  // The fields as settings; an unreadable or out-of-range number gives its
  // default (size 10, background 0, the classes 7, 14, 15, 11, 10, 12).
  TTextEditorSettings Values() const;

  QFontComboBox* FontField() const { return font_; }
  QLineEdit* SizeField() const { return size_; }
  QLineEdit* BackgroundField() const { return background_; }
  QLineEdit* ColorField(int cls) const { return rows_[cls].Color; }
  QCheckBox* BoldBox(int cls) const { return rows_[cls].Bold; }
  QCheckBox* ItalicBox(int cls) const { return rows_[cls].Italic; }
  QCheckBox* UnderlineBox(int cls) const { return rows_[cls].Underline; }
  QsciScintilla* Preview() const { return preview_; }
  // The swatch beside a colour field (-1: the background); a click offers the colour table.
  QToolButton* Swatch(int cls) const { return cls < 0 ? backgroundSwatch_ : rows_[cls].Swatch; }

 private:
  struct TRow {
    QLineEdit* Color = nullptr;
    QToolButton* Swatch = nullptr;
    QCheckBox* Bold = nullptr;
    QCheckBox* Italic = nullptr;
    QCheckBox* Underline = nullptr;
  };

  void UpdatePreview();
  // A swatch that shows field's colour and, clicked, lets the user pick one from the table.
  QToolButton* MakeSwatch(QLineEdit* field);

  const results::TColorTable& colors_;
  QFontComboBox* font_;
  QLineEdit* size_;
  QLineEdit* background_;
  QToolButton* backgroundSwatch_;
  std::array<TRow, kEditorClassCount> rows_;
  QsciScintilla* preview_;
  QString missingFont_;  // a stored family that is not installed, kept unless another is chosen
};

}  // namespace nodra::app
