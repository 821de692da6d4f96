/*
 * Builds a modal question with an icon and four answer buttons; each button stores its answer and
 * accepts the dialog, and Ask returns whatever was stored.
 */
#include "app/text/replace_prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/main/language_module.h"
#include "app/text/search_messages.h"

namespace nodra::app {

TReplacePrompt::TReplacePrompt(QWidget* parent) : QDialog(parent) {
  setWindowTitle(AppText(kMsgPromptTitle));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout();
  auto* icon = new QLabel();
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  row->addWidget(icon);
  row->addWidget(new QLabel(AppText(kMsgPromptQuestion)), 1);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout();
  // add runs only within this constructor, while buttons exists; each click handler keeps its own
  // copy of the answer.
  const auto add = [&](int caption, TReplaceAnswer answer) {
    auto* button = new QPushButton(AppText(caption));
    connect(button, &QPushButton::clicked, this, [this, answer] {
      answer_ = answer;
      accept();
    });
    buttons->addWidget(button);
    return button;
  };
  btnYes = add(kMsgPromptYes, TReplaceAnswer::Yes);
  btnNo = add(kMsgPromptNo, TReplaceAnswer::No);
  btnCancel = add(kMsgPromptCancel, TReplaceAnswer::Cancel);
  btnAll = add(kMsgPromptAll, TReplaceAnswer::All);
  btnYes->setDefault(true);
  layout->addLayout(buttons);
}

TReplaceAnswer TReplacePrompt::Ask() {
  // Reset before exec, so a close that presses no button, such as the title bar or Escape, yields
  // Cancel.
  answer_ = TReplaceAnswer::Cancel;
  exec();
  return answer_;
}

}  // namespace nodra::app
