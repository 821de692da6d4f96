/*
 * Dialog with one line edit for the working folder, a browse button and a note. It keeps no value
 * of its own, so callers set the field with SetWorkDir before showing the dialog and read WorkDir
 * after it closes. OK and Cancel use QDialog's own accept and reject, with no check of the folder.
 */
#include "app/settings/paths_setup.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/settings/settings_messages.h"
#include "ntl/messages.h"

namespace nodra::app {

namespace {

QString M(int id) { return QString::fromStdString(Msg(id)); }

}  // namespace

TPathsSetup::TPathsSetup(QWidget* parent) : QDialog(parent), workDir_(new QLineEdit(this)) {
  setWindowTitle(M(kMsgPathsSetup));
  auto* browse = new QPushButton(M(kMsgPathsBrowse), this);
  connect(browse, &QPushButton::clicked, this, &TPathsSetup::Browse);
  auto* row = new QHBoxLayout();
  row->addWidget(workDir_, 1);
  row->addWidget(browse);
  auto* note = new QLabel(M(kMsgPathsNextStart), this);
  note->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(M(kMsgDialogOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(M(kMsgDialogCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &TPathsSetup::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TPathsSetup::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(M(kMsgPathsWorkDir), this));
  layout->addLayout(row);
  layout->addWidget(note);
  layout->addWidget(buttons);
  // Starting width of 460 pixels, with the height taken from the layout's hint.
  resize(460, sizeHint().height());
}

void TPathsSetup::SetWorkDir(const QString& folder) { workDir_->setText(folder); }

QString TPathsSetup::WorkDir() const { return workDir_->text().trimmed(); }

void TPathsSetup::Browse() {
  // Opens at the trimmed field text; cancelling returns an empty string, which leaves the field as
  // it was.
  const QString folder = QFileDialog::getExistingDirectory(this, M(kMsgPathsWorkDir), WorkDir());
  if (!folder.isEmpty()) workDir_->setText(folder);
}

}  // namespace nodra::app
