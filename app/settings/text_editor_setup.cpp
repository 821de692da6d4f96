/*
 * Text editor setup dialog with a monospaced-only font box, a size field, a background colour
 * index, and one row per token class holding a colour index, a swatch and bold, italic and
 * underline boxes. Below them is a read-only QsciScintilla preview with the program's lexer. Every
 * edit calls UpdatePreview, which builds settings through Values() and applies them to the
 * preview. Each swatch opens a menu grid of the colour table, and picking a cell writes its index
 * into the field. A stored font family that is not installed is kept in missingFont_ and returned
 * unchanged until another font is picked.
 */
#include "app/settings/text_editor_setup.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QWidgetAction>
#include <QVBoxLayout>

#include "app/text/kwo_nodra2_syn.h"
#include "app/settings/settings_messages.h"
#include "app/text/text_editor_style.h"
#include "ntl/messages.h"

namespace nodra::app {

namespace {

QString M(int id) { return QString::fromStdString(Msg(id)); }

// Binds a row's label number to the settings members it edits, so SetValues and Values walk one
// list.
struct TClassFields {
  int LabelMsg;
  int TTextEditorSettings::*Color;
  int TTextEditorSettings::*Style;
};

const TClassFields kClasses[kEditorClassCount] = {
    {kMsgEditorComments, &TTextEditorSettings::CommentColor, &TTextEditorSettings::CommentStyle},
    {kMsgEditorComments + 1, &TTextEditorSettings::KeywordColor, &TTextEditorSettings::KeywordStyle},
    {kMsgEditorComments + 2, &TTextEditorSettings::IdentifierColor, &TTextEditorSettings::IdentifierStyle},
    {kMsgEditorComments + 3, &TTextEditorSettings::SymbolColor, &TTextEditorSettings::SymbolStyle},
    {kMsgEditorComments + 4, &TTextEditorSettings::NumberColor, &TTextEditorSettings::NumberStyle},
    {kMsgEditorComments + 5, &TTextEditorSettings::StringColor, &TTextEditorSettings::StringStyle},
};


// The number in the field when it lies in [min, max], otherwise `fallback`.
int NumberOr(const QLineEdit* edit, int min, int max, int fallback) {
  bool ok = false;
  // With size bounds 6 to 18, "25" gives the fallback 10, as do "" and "x".
  const int value = edit->text().trimmed().toInt(&ok);
  return ok && value >= min && value <= max ? value : fallback;
}

void Paint(QToolButton* swatch, const QColor& color) {
  swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(color.name()));
}

}  // namespace

// Signals fire only on edits. The first edits come from SetValues at the end, when every row and
// swatch exists.
TTextEditorSetup::TTextEditorSetup(const results::TColorTable& colors, QWidget* parent)
    : QDialog(parent),
      colors_(colors),
      font_(new QFontComboBox(this)),
      size_(new QLineEdit(this)),
      background_(new QLineEdit(this)),
      backgroundSwatch_(nullptr),
      preview_(new QsciScintilla(this)) {
  setWindowTitle(M(kMsgTextEditorSetup));
  font_->setFontFilters(QFontComboBox::MonospacedFonts);
  // The user can only choose a listed family.
  font_->setEditable(false);
  auto* grid = new QGridLayout();
  grid->addWidget(new QLabel(M(kMsgEditorFont), this), 0, 0);
  grid->addWidget(font_, 0, 1, 1, 4);
  grid->addWidget(new QLabel(M(kMsgEditorSize), this), 1, 0);
  grid->addWidget(size_, 1, 1);
  grid->addWidget(new QLabel(M(kMsgEditorBackground), this), 2, 0);
  grid->addWidget(background_, 2, 1);
  backgroundSwatch_ = MakeSwatch(background_);
  grid->addWidget(backgroundSwatch_, 2, 2);
  for (int i = 0; i < kEditorClassCount; ++i) {
    TRow& row = rows_[i];
    const int line = 3 + i;
    row.Color = new QLineEdit(this);
    row.Swatch = MakeSwatch(row.Color);
    row.Bold = new QCheckBox(M(kMsgEditorBold), this);
    row.Italic = new QCheckBox(M(kMsgEditorItalic), this);
    row.Underline = new QCheckBox(M(kMsgEditorUnderline), this);
    grid->addWidget(new QLabel(M(kClasses[i].LabelMsg), this), line, 0);
    grid->addWidget(row.Color, line, 1);
    grid->addWidget(row.Swatch, line, 2);
    grid->addWidget(row.Bold, line, 3);
    grid->addWidget(row.Italic, line, 4);
    grid->addWidget(row.Underline, line, 5);
    connect(row.Color, &QLineEdit::textChanged, this, &TTextEditorSetup::UpdatePreview);
    for (QCheckBox* box : {row.Bold, row.Italic, row.Underline})
      connect(box, &QCheckBox::toggled, this, &TTextEditorSetup::UpdatePreview);
  }
  connect(font_, &QFontComboBox::currentFontChanged, this, [this] {
    // Choosing a font drops the remembered missing family, so Values returns the chosen one.
    missingFont_.clear();
    UpdatePreview();
  });
  connect(size_, &QLineEdit::textChanged, this, &TTextEditorSetup::UpdatePreview);
  connect(background_, &QLineEdit::textChanged, this, &TTextEditorSetup::UpdatePreview);

  // The lexer is parented to the preview.
  preview_->setLexer(new TKwoNodra2Syn(preview_));
  preview_->setUtf8(true);
  preview_->setText(M(kMsgEditorSample));
  preview_->setReadOnly(true);
  preview_->setMinimumHeight(140);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(M(kMsgDialogOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(M(kMsgDialogCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &TTextEditorSetup::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TTextEditorSetup::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(new QLabel(M(kMsgEditorPreview), this));
  layout->addWidget(preview_, 1);
  layout->addWidget(buttons);
  SetValues(TTextEditorSettings());
}

void TTextEditorSetup::SetValues(const TTextEditorSettings& s) {
  // Without the blocker, the font box lambda would repaint the preview using the old fields.
  const QSignalBlocker block(font_);
  const QString installed = InstalledFixedFont(s.FontName);
  font_->setCurrentFont(QFont(installed));
  // A family missing here (the stored "Courier New") is written back as it
  // was unless the user picks another one.
  missingFont_ = installed == s.FontName ? QString() : s.FontName;
  // Each changed text already triggers UpdatePreview; the closing call covers texts that did not
  // change.
  size_->setText(QString::number(s.FontSize));
  background_->setText(QString::number(s.BackgroundColor));
  for (int i = 0; i < kEditorClassCount; ++i) {
    const int style = s.*kClasses[i].Style;
    rows_[i].Color->setText(QString::number(s.*kClasses[i].Color));
    // Style 5 checks Bold and Underline.
    rows_[i].Bold->setChecked(style & kStyleBold);
    rows_[i].Italic->setChecked(style & kStyleItalic);
    rows_[i].Underline->setChecked(style & kStyleUnderline);
  }
  UpdatePreview();
}

// Out-of-range numbers fall back per field: a colour of "300" gives that class's default index.
TTextEditorSettings TTextEditorSetup::Values() const {
  const TTextEditorSettings defaults;
  TTextEditorSettings s;
  s.FontName = missingFont_.isEmpty() ? font_->currentFont().family() : missingFont_;
  s.FontSize = NumberOr(size_, kMinFontSize, kMaxFontSize, defaults.FontSize);
  s.BackgroundColor = NumberOr(background_, 0, 255, defaults.BackgroundColor);
  for (int i = 0; i < kEditorClassCount; ++i) {
    const TRow& row = rows_[i];
    s.*kClasses[i].Color = NumberOr(row.Color, 0, 255, defaults.*kClasses[i].Color);
    // Bold and Italic give 3.
    s.*kClasses[i].Style = (row.Bold->isChecked() ? kStyleBold : 0) | (row.Italic->isChecked() ? kStyleItalic : 0) |
                           (row.Underline->isChecked() ? kStyleUnderline : 0);
  }
  return s;
}

// Each swatch owns its own menu; the grid has 16 columns, so index 37 sits at row 2, column 5.
QToolButton* TTextEditorSetup::MakeSwatch(QLineEdit* field) {
  auto* swatch = new QToolButton(this);
  swatch->setFixedSize(28, 18);
  swatch->setToolTip(M(kMsgPickColour));
  swatch->setPopupMode(QToolButton::InstantPopup);
  // The table as a grid of 16 x 16 cells; a click writes the cell's index into the field.
  auto* menu = new QMenu(swatch);
  auto* cells = new QWidget(menu);
  auto* grid = new QGridLayout(cells);
  grid->setSpacing(1);
  grid->setContentsMargins(2, 2, 2, 2);
  for (int index = 0; index < results::TColorTable::kSize; ++index) {
    auto* cell = new QToolButton(cells);
    cell->setFixedSize(14, 14);
    cell->setObjectName(QStringLiteral("colour%1").arg(index));
    cell->setToolTip(QString::number(index));
    Paint(cell, TableColor(colors_, index));
    connect(cell, &QToolButton::clicked, this, [field, menu, index] {
      // Setting the text fires textChanged, which repaints the swatch and the preview.
      field->setText(QString::number(index));
      menu->close();
    });
    grid->addWidget(cell, index / 16, index % 16);
  }
  auto* action = new QWidgetAction(menu);
  action->setDefaultWidget(cells);
  menu->addAction(action);
  // The cells show the table as it is when the menu opens.
  connect(menu, &QMenu::aboutToShow, this, [this, cells] {
    for (auto* cell : cells->findChildren<QToolButton*>()) {
      bool ok = false;
      // The index is read back from the tooltip set above, so tooltip and index must stay in step.
      const int index = cell->toolTip().toInt(&ok);
      if (ok) Paint(cell, TableColor(colors_, index));
    }
  });
  swatch->setMenu(menu);
  return swatch;
}

void TTextEditorSetup::UpdatePreview() {
  // Reads through Values, so the swatches and preview show the fallback for text that is out of
  // range.
  const TTextEditorSettings s = Values();
  Paint(backgroundSwatch_, TableColor(colors_, s.BackgroundColor));
  for (int i = 0; i < kEditorClassCount; ++i) Paint(rows_[i].Swatch, TableColor(colors_, s.*kClasses[i].Color));
  ApplyTextEditorSettings(*preview_, s, colors_);
}

}  // namespace nodra::app
