/*
 * An export dialog that gathers the destination file, the source windows, the column separator and
 * the decimal separator into choices_. PrepareExport sets the choices up. Each click updates
 * choices_, and Show copies the whole state back into the widgets. OK trims the destination and
 * calls the export_ callback, and the dialog closes only when that callback reports Written.
 */
#include "app/graph/export_dialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ntl/messages.h"
#include "results/measure_messages.h"

namespace nodra::app {

namespace {

QString M(int id) { return QString::fromStdString(Msg(id)); }

// "Opis (*.txt)|*.txt" as a Qt filter.
QString QtFilter(int id) {
  // Keeps the part before the first '|', so a text like "Opis (*.txt)|*.txt" becomes "Opis
  // (*.txt)". A text without '|' is kept whole.
  const QStringList parts = M(id).split(u'|');
  return parts.isEmpty() ? QString() : parts.front();
}

}  // namespace

using results::TColumnSeparator;
using results::TDecimalSeparator;

TdlgExportResults::TdlgExportResults(QWidget* parent)
    : QDialog(parent),
      edDestination_(new QLineEdit(this)),
      btnDestination_(new QPushButton(QStringLiteral("..."), this)),
      rbActiveWindow_(new QRadioButton(M(results::kMsgExportActiveWindow), this)),
      rbAllWindows_(new QRadioButton(M(results::kMsgExportAllWindows), this)),
      btnOK_(new QPushButton(M(results::kMsgExportOk), this)),
      btnCancel_(new QPushButton(M(results::kMsgExportCancel), this)) {
  setObjectName(QStringLiteral("dlgExportResults"));
  setWindowTitle(M(results::kMsgExportCaption));
  edDestination_->setObjectName(QStringLiteral("edDestination"));
  btnDestination_->setObjectName(QStringLiteral("btnDestination"));
  rbActiveWindow_->setObjectName(QStringLiteral("rbActiveWindow"));
  rbAllWindows_->setObjectName(QStringLiteral("rbAllWindows"));
  edDestination_->setMinimumWidth(320);

  auto* destination = new QHBoxLayout();
  destination->addWidget(edDestination_, 1);
  destination->addWidget(btnDestination_);

  auto* source = new QGroupBox(M(results::kMsgExportSource), this);
  auto* sourceLayout = new QVBoxLayout(source);
  sourceLayout->addWidget(rbActiveWindow_);
  sourceLayout->addWidget(rbAllWindows_);

  auto* separator = new QGroupBox(M(results::kMsgExportSeparator), this);
  auto* separatorLayout = new QVBoxLayout(separator);
  const std::pair<TColumnSeparator, int> separatorButtons[] = {
      {TColumnSeparator::Space, results::kMsgExportSpace},
      {TColumnSeparator::Tab, results::kMsgExportTab},
      {TColumnSeparator::Comma, results::kMsgExportComma},
      {TColumnSeparator::Semicolon, results::kMsgExportSemicolon}};
  for (auto [s, msg] : separatorButtons) {
    auto* b = new QRadioButton(M(msg), separator);
    // Buttons are stored by enum value. The object names set below assume Space, Tab, Comma and
    // Semicolon are 0 to 3.
    separators_[static_cast<int>(s)] = b;
    separatorLayout->addWidget(b);
    // Show runs after each choice, so whatever choices_ now holds, including which comma buttons
    // are enabled, reaches the widgets.
    connect(b, &QRadioButton::clicked, this, [this, s] {
      choices_.ChooseSeparator(s);
      Show();
    });
  }
  separators_[0]->setObjectName(QStringLiteral("rbSpace"));
  separators_[1]->setObjectName(QStringLiteral("rbTab"));
  separators_[2]->setObjectName(QStringLiteral("rbComma"));
  separators_[3]->setObjectName(QStringLiteral("rbSemicolon"));

  auto* decimal = new QGroupBox(M(results::kMsgExportDecimal), this);
  auto* decimalLayout = new QVBoxLayout(decimal);
  const std::pair<TDecimalSeparator, int> decimalButtons[] = {{TDecimalSeparator::Dot, results::kMsgExportDot},
                                                              {TDecimalSeparator::Comma, results::kMsgExportComma}};
  for (auto [d, msg] : decimalButtons) {
    auto* b = new QRadioButton(M(msg), decimal);
    decimals_[static_cast<int>(d)] = b;
    decimalLayout->addWidget(b);
    connect(b, &QRadioButton::clicked, this, [this, d] {
      choices_.ChooseDecimal(d);
      Show();
    });
  }
  decimals_[0]->setObjectName(QStringLiteral("rbDecDot"));
  decimals_[1]->setObjectName(QStringLiteral("rbDecComma"));

  // Changing the source touches only AllWindows, so no Show is needed.
  connect(rbActiveWindow_, &QRadioButton::clicked, this, [this] { choices_.AllWindows = false; });
  connect(rbAllWindows_, &QRadioButton::clicked, this, [this] { choices_.AllWindows = true; });
  // textEdited fires only on typing, so the setText in Show does not write back here.
  connect(edDestination_, &QLineEdit::textEdited, this,
          [this](const QString& text) { choices_.Destination = text.toStdString(); });
  connect(btnDestination_, &QPushButton::clicked, this, &TdlgExportResults::ChooseFile);

  btnOK_->setDefault(true);
  connect(btnOK_, &QPushButton::clicked, this, &TdlgExportResults::accept);
  connect(btnCancel_, &QPushButton::clicked, this, &TdlgExportResults::reject);

  auto* groups = new QHBoxLayout();
  groups->addWidget(source);
  groups->addWidget(separator);
  groups->addWidget(decimal);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(btnOK_);
  buttons->addWidget(btnCancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(M(results::kMsgExportDestination), this));
  layout->addLayout(destination);
  layout->addLayout(groups);
  layout->addLayout(buttons);
  // Mirrors the default choices_ once at construction. Prepare refills them before use.
  Show();
}

void TdlgExportResults::Prepare(const std::string& projectFile, bool activeIsGraphWindow) {
  // PrepareExport sets the destination and the enabled options from the project file and whether a
  // graph window is active.
  results::PrepareExport(choices_, projectFile, activeIsGraphWindow);
  Show();
}

void TdlgExportResults::Show() {
  // Radio buttons in one group box are exclusive; setting each keeps them so.
  edDestination_->setText(QString::fromStdString(choices_.Destination));
  rbActiveWindow_->setEnabled(choices_.ActiveWindowEnabled);
  (choices_.AllWindows ? rbAllWindows_ : rbActiveWindow_)->setChecked(true);
  separators_[static_cast<int>(choices_.Separator)]->setChecked(true);
  decimals_[static_cast<int>(choices_.Decimal)]->setChecked(true);
  separators_[static_cast<int>(TColumnSeparator::Comma)]->setEnabled(choices_.SeparatorCommaEnabled);
  decimals_[static_cast<int>(TDecimalSeparator::Comma)]->setEnabled(choices_.DecimalCommaEnabled);
}

void TdlgExportResults::ChooseFile() {
  // Starts from the current edit text and leaves overwrite confirmation off. A cancelled file
  // dialog returns an empty name and changes nothing.
  const QString file = QFileDialog::getSaveFileName(this, M(results::kMsgExportFileTitle), edDestination_->text(),
                                                    QtFilter(results::kMsgExportFilter), nullptr,
                                                    QFileDialog::DontConfirmOverwrite);
  if (file.isEmpty()) return;
  choices_.Destination = file.toStdString();
  Show();
}

void TdlgExportResults::accept() {
  // This overrides QDialog::accept, so OK lands here. The destination is taken from the edit,
  // trimmed, even when it was never edited. Without an export_ callback, or for any outcome other
  // than Written, the dialog stays open.
  choices_.Destination = edDestination_->text().trimmed().toStdString();
  if (!export_) return;
  if (export_(choices_) == results::TExportOutcome::Written) QDialog::accept();
}

}  // namespace nodra::app
