/*
 * Extends the find dialog with a replacement field and a prompt check box on rows 1 and 2 of the
 * inherited field grid, and reports options that always replace every occurrence.
 */
#include "app/text/replace_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/main/language_module.h"
#include "app/text/search_messages.h"

namespace nodra::app {

TReplaceDialog::TReplaceDialog(QWidget* parent) : TFindDialog(parent) {
  setWindowTitle(AppText(kMsgReplaceTitle));
  edReplace = new QLineEdit();
  auto* label = new QLabel(AppText(kMsgReplaceWith));
  label->setBuddy(edReplace);
  fields_->addWidget(label, 1, 0);
  fields_->addWidget(edReplace, 1, 1);
  cbPrompt = new QCheckBox(AppText(kMsgReplacePrompt));
  // Prompting starts on, so a first replace asks at each occurrence.
  cbPrompt->setChecked(true);
  fields_->addWidget(cbPrompt, 2, 1);
}

QString TReplaceDialog::Replacement() const { return edReplace->text(); }
void TReplaceDialog::SetReplacement(const QString& text) { edReplace->setText(text); }

TSearchOptions TReplaceDialog::Options() const {
  TSearchOptions o = TFindDialog::Options();
  // ReplaceAll is forced whatever SetOptions was given; SetOptions restores only the prompt box
  // beyond the find options.
  o.ReplaceAll = true;
  o.Prompt = cbPrompt->isChecked();
  return o;
}

void TReplaceDialog::SetOptions(const TSearchOptions& options) {
  TFindDialog::SetOptions(options);
  cbPrompt->setChecked(options.Prompt);
}

}  // namespace nodra::app
