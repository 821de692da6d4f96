/*
 * Builds the About dialog in its constructor: a 64-pixel program icon beside a bold version line
 * and two word-wrapped info lines, with a centred OK button below that accepts the dialog. All
 * texts come from AppText by message number, so they follow the language chosen at start-up.
 */
#include "app/main/about_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/main/app_icon.h"
#include "app/main/language_module.h"
#include "app/startup/startup_messages.h"

namespace nodra::app {

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setWindowTitle(AppText(kMsgAboutTitle));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  auto* icon = new QLabel();
  icon->setPixmap(NodraIcon().pixmap(64, 64));
  top->addWidget(icon);
  auto* text = new QVBoxLayout();
  lblVersion = new QLabel(AppText(kMsgAboutVersion));
  QFont bold = lblVersion->font();
  bold.setBold(true);
  lblVersion->setFont(bold);
  text->addWidget(lblVersion);
  for (int id : {kMsgAboutInfo1, kMsgAboutInfo2}) {
    auto* line = new QLabel(AppText(id));
    line->setWordWrap(true);
    text->addWidget(line);
  }
  top->addLayout(text, 1);
  layout->addLayout(top);
  btnOk = new QPushButton(AppText(kMsgAboutOk));
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addStretch();
  layout->addLayout(buttons);
  // Fixed at the layout's hint, widened to at least 420 pixels so the wrapped lines do not make a
  // narrow, tall box.
  setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

}  // namespace nodra::app
