/*
 * Builds a modal one-line editor: a read-only name box styled like a label, a bold "=", an
 * editable value box, and OK/Cancel buttons below. Ask fills both boxes, runs the dialog, and
 * writes the typed text back into the caller's string only when the dialog is accepted.
 */
#include "app/schematic/property_changer.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ntl/messages.h"
#include "project/property_editor_messages.h"

namespace nodra::app {

using namespace nodra::project;

namespace {
// Turns a message number into the Qt string that is shown.
QString M(int id) { return QString::fromStdString(Msg(id)); }
}  // namespace

TPropertyChanger::TPropertyChanger(QWidget* parent) : QDialog(parent) {
  setWindowTitle(M(kMsgChangerCaption));
  auto* grid = new QGridLayout(this);
  property_ = new QLineEdit(this);
  property_->setReadOnly(true);
  // Grey like a label: the name is shown, not edited.
  QPalette grey = property_->palette();
  // The box's base colour becomes the dialog's window colour, so the name reads as a label rather
  // than as an input.
  grey.setColor(QPalette::Base, palette().color(QPalette::Window));
  property_->setPalette(grey);
  // Tab and clicks never give the name box the focus, so the focus stays in the value box.
  property_->setFocusPolicy(Qt::NoFocus);
  property_->setMinimumWidth(180);
  value_ = new QLineEdit(this);
  value_->setMinimumWidth(220);
  auto* equals = new QLabel(QStringLiteral("="), this);
  QFont bold = equals->font();
  bold.setBold(true);
  equals->setFont(bold);
  grid->addWidget(new QLabel(M(kMsgPropertyLabel), this), 0, 0);
  grid->addWidget(new QLabel(M(kMsgValueLabel), this), 0, 2);
  grid->addWidget(property_, 1, 0);
  grid->addWidget(equals, 1, 1);
  grid->addWidget(value_, 1, 2);
  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(M(kMsgChangerOk), QDialogButtonBox::AcceptRole);
  buttons->addButton(M(kMsgChangerCancel), QDialogButtonBox::RejectRole);
  // As the default button, OK is pressed by Enter in the value box.
  ok_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  grid->addWidget(buttons, 2, 0, 1, 3);
}

bool TPropertyChanger::Ask(const std::string& caption, std::string& value, bool selectAll) {
  property_->setText(QString::fromStdString(caption));
  // Puts the cursor at the start, so a name longer than the box shows its beginning.
  property_->setCursorPosition(0);
  value_->setText(QString::fromStdString(value));
  value_->setFocus();
  // With selectAll, typing replaces the whole value. Otherwise the cursor goes to the end without
  // selecting anything, so typing appends.
  if (selectAll)
    value_->selectAll();
  else
    value_->end(false);
  // On Cancel or close, value keeps what the caller passed in.
  if (exec() != QDialog::Accepted) return false;
  value = value_->text().toStdString();
  return true;
}

}  // namespace nodra::app
