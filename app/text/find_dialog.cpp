/*
 * Builds the find dialog: a search line in a grid, case and whole-word boxes, and three radio
 * pairs for direction, scope and origin. It maps these widgets to and from TSearchOptions. The
 * fields_ grid is kept so that a derived dialog can add its own rows under the search line.
 */
#include "app/text/find_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/main/language_module.h"
#include "app/text/search_messages.h"

namespace nodra::app {

namespace {

// Makes a captioned group with two radio buttons and hands them back through the reference
// parameters. The first is checked, so a fresh dialog starts forward, global and from the cursor.
// Both buttons end up with the group box as parent, so Qt's auto-exclusivity keeps exactly one of
// them checked.
QGroupBox* Pair(int caption, QRadioButton*& first, int firstText, QRadioButton*& second, int secondText) {
  auto* box = new QGroupBox(AppText(caption));
  auto* layout = new QVBoxLayout(box);
  first = new QRadioButton(AppText(firstText));
  second = new QRadioButton(AppText(secondText));
  first->setChecked(true);
  layout->addWidget(first);
  layout->addWidget(second);
  return box;
}

}  // namespace

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(AppText(kMsgFindTitle));
  auto* layout = new QVBoxLayout(this);
  fields_ = new QGridLayout();
  edText = new QLineEdit();
  auto* label = new QLabel(AppText(kMsgFindText));
  // The buddy lets a shortcut in the label's text move focus to the search line.
  label->setBuddy(edText);
  fields_->addWidget(label, 0, 0);
  fields_->addWidget(edText, 0, 1);
  layout->addLayout(fields_);

  auto* options = new QGroupBox(AppText(kMsgFindOptions));
  auto* optionsLayout = new QVBoxLayout(options);
  cbMatchCase = new QCheckBox(AppText(kMsgFindMatchCase));
  cbWholeWord = new QCheckBox(AppText(kMsgFindWholeWord));
  optionsLayout->addWidget(cbMatchCase);
  optionsLayout->addWidget(cbWholeWord);

  auto* grid = new QGridLayout();
  // The grid puts the options top left, direction top right, scope bottom left and origin bottom
  // right.
  grid->addWidget(options, 0, 0);
  grid->addWidget(Pair(kMsgFindDirection, rbForward, kMsgFindForward, rbBackward, kMsgFindBackward), 0, 1);
  grid->addWidget(Pair(kMsgFindScope, rbGlobal, kMsgFindGlobal, rbSelected, kMsgFindSelected), 1, 0);
  grid->addWidget(Pair(kMsgFindOrigin, rbFromCursor, kMsgFindFromCursor, rbEntireScope, kMsgFindEntireScope), 1, 1);
  layout->addLayout(grid);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText(AppText(kMsgOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(AppText(kMsgCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

QString TFindDialog::Text() const { return edText->text(); }
void TFindDialog::SetText(const QString& text) { edText->setText(text); }

TSearchOptions TFindDialog::Options() const {
  TSearchOptions o;
  o.MatchCase = cbMatchCase->isChecked();
  o.WholeWord = cbWholeWord->isChecked();
  // Only the second button of each pair is read. Because one button of a pair is always checked,
  // an unchecked second button means the first.
  o.Backward = rbBackward->isChecked();
  o.SelectedOnly = rbSelected->isChecked();
  o.EntireScope = rbEntireScope->isChecked();
  return o;
}

void TFindDialog::SetOptions(const TSearchOptions& o) {
  cbMatchCase->setChecked(o.MatchCase);
  cbWholeWord->setChecked(o.WholeWord);
  (o.Backward ? rbBackward : rbForward)->setChecked(true);
  (o.SelectedOnly ? rbSelected : rbGlobal)->setChecked(true);
  (o.EntireScope ? rbEntireScope : rbFromCursor)->setChecked(true);
}

}  // namespace nodra::app
