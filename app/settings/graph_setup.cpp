/*
 * Dialog with two line edits for the width and height of a grid division in pixels. SetValues
 * loads both into the fields and the stored values. On a non-number or a value below kMinXDivWidth
 * or kMinYDivWidth, accept shows an error and stays open; otherwise it stores both values and
 * closes.
 */
#include "app/settings/graph_setup.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings/program_settings.h"
#include "app/settings/settings_messages.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"

namespace nodra::app {

namespace {

QString M(int id) { return QString::fromStdString(Msg(id)); }

}  // namespace

TGraphSetup::TGraphSetup(IUserInterface& ui, QWidget* parent)
    : QDialog(parent), ui_(ui), xEdit_(new QLineEdit(this)), yEdit_(new QLineEdit(this)) {
  setWindowTitle(M(kMsgGraphSetup));
  auto* form = new QFormLayout();
  form->addRow(M(kMsgGraphXDiv), xEdit_);
  form->addRow(M(kMsgGraphYDiv), yEdit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(M(kMsgDialogOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(M(kMsgDialogCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &TGraphSetup::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TGraphSetup::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // Shows the member defaults until a caller gives other values.
  SetValues(xDiv_, yDiv_);
}

void TGraphSetup::SetValues(int xDivWidth, int yDivWidth) {
  xDiv_ = xDivWidth;
  yDiv_ = yDivWidth;
  xEdit_->setText(QString::number(xDivWidth));
  yEdit_->setText(QString::number(yDivWidth));
}

void TGraphSetup::accept() {
  bool xOk = false;
  bool yOk = false;
  // toInt fails on empty text or any non-digit and leaves the flag false, so "40px" is refused.
  const int x = xEdit_->text().trimmed().toInt(&xOk);
  const int y = yEdit_->text().trimmed().toInt(&yOk);
  if (!xOk || !yOk || x < kMinXDivWidth || y < kMinYDivWidth) {
    ui_.ShowMessage(Msg(kMsgDataIncorrect), TMsgKind::Error);
    return;  // the dialog stays open
  }
  // Both values are stored only once both pass, so a refused OK leaves XDivWidth and YDivWidth
  // unchanged.
  xDiv_ = x;
  yDiv_ = y;
  QDialog::accept();
}

}  // namespace nodra::app
