/*
 * Builds and drives the dialog that gathers what saving a project as a model or graphic class
 * needs: class name, default partner class, default element name (graphics only), the standalone
 * flag and the library file. Fill loads the remembered texts and the offered libraries, and keeps
 * files_ parallel to the combo items. The combo, the browse button and hand typing keep edFile and
 * the combo selection in step. Request reads the trimmed fields back, and OK is enabled only while
 * the trimmed class name is non-empty.
 */
#include "app/schematic/add_to_library_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ntl/messages.h"
#include "project/desktop.h"

namespace nodra::app {

namespace {

inline constexpr int kMsgModelTitle = 72740;
inline constexpr int kMsgGraphicTitle = 72741;
inline constexpr int kMsgClassField = 72742;
inline constexpr int kMsgDefaultGraphicField = 72743;
inline constexpr int kMsgDefaultModelField = 72744;
inline constexpr int kMsgDefaultNameField = 72745;
inline constexpr int kMsgStandalone = 72746;
inline constexpr int kMsgLibraryField = 72747;
inline constexpr int kMsgLibraryFileField = 72748;
inline constexpr int kMsgOk = 72749;
inline constexpr int kMsgCancel = 72750;
inline constexpr int kMsgChooseLibrary = 72751;
inline constexpr int kMsgNtlFilter = 70315;  // "Pliki Nodra (*.ntl)|*.ntl"

// Turns a message id into its text as a QString.
QString M(int id) { return QString::fromStdString(Msg(id)); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TdlgAddToLibrary::TdlgAddToLibrary(QWidget* parent) : QDialog(parent) {
  edClass = new QLineEdit(this);
  lblPartner = new QLabel(this);
  edPartner = new QLineEdit(this);
  lblDefName = new QLabel(M(kMsgDefaultNameField), this);
  edDefName = new QLineEdit(this);
  chkStandalone = new QCheckBox(M(kMsgStandalone), this);
  cbLibrary = new QComboBox(this);
  edFile = new QLineEdit(this);
  edFile->setMinimumWidth(320);
  btnBrowse = new QToolButton(this);
  btnBrowse->setText(QStringLiteral("..."));
  btnOk = new QPushButton(M(kMsgOk), this);
  btnCancel = new QPushButton(M(kMsgCancel), this);
  btnOk->setDefault(true);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(M(kMsgClassField), this), 0, 0);
  grid->addWidget(edClass, 0, 1, 1, 2);
  grid->addWidget(lblPartner, 1, 0);
  grid->addWidget(edPartner, 1, 1, 1, 2);
  grid->addWidget(lblDefName, 2, 0);
  grid->addWidget(edDefName, 2, 1, 1, 2);
  grid->addWidget(chkStandalone, 3, 1, 1, 2);
  grid->addWidget(new QLabel(M(kMsgLibraryField), this), 4, 0);
  grid->addWidget(cbLibrary, 4, 1, 1, 2);
  grid->addWidget(new QLabel(M(kMsgLibraryFileField), this), 5, 0);
  grid->addWidget(edFile, 5, 1);
  grid->addWidget(btnBrowse, 5, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  // The default chooser starts at the current file text. No overwrite question is asked, so
  // picking an existing library file goes through without a prompt.
  ChooseFile = [this] {
    QString filter = M(kMsgNtlFilter);
    // Keeps only the text before the first '|', which is the part Qt uses. With no '|', indexOf
    // gives -1 and left(-1) returns the whole string.
    filter = filter.left(filter.indexOf(QLatin1Char('|')));
    return QFileDialog::getSaveFileName(this, M(kMsgChooseLibrary), edFile->text(), filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
  };
  // Lets eventFilter see focus entering the default-name box.
  edDefName->installEventFilter(this);
  connect(edClass, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  // activated fires only on a user choice, not on setCurrentIndex. Index changes made in Fill or
  // BrowseClick therefore never overwrite edFile.
  connect(cbLibrary, &QComboBox::activated, this, &TdlgAddToLibrary::LibraryChosen);
  // A file typed by hand is no longer the chosen library's.
  connect(edFile, &QLineEdit::textEdited, this, [this] { cbLibrary->setCurrentIndex(-1); });
  connect(btnBrowse, &QToolButton::clicked, this, &TdlgAddToLibrary::BrowseClick);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  setWindowTitle(M(kMsgModelTitle));
  lblPartner->setText(M(kMsgDefaultGraphicField));
  // The dialog starts in model form; the default-name row appears only when Fill is given kind 2.
  lblDefName->setVisible(false);
  edDefName->setVisible(false);
  UpdateOk();
}

void TdlgAddToLibrary::Fill(int kind, const project::TDesktop& desktop,
                            const std::vector<std::pair<std::string, std::string>>& libraries) {
  // Any kind other than 2 counts as a model, e.g. 0 or 3 becomes 1.
  kind_ = kind == 2 ? 2 : 1;
  const bool graphic = kind_ == 2;
  setWindowTitle(M(graphic ? kMsgGraphicTitle : kMsgModelTitle));
  edClass->setText(Q(graphic ? desktop.SaveAsGraphicStr : desktop.SaveAsModelStr));
  lblPartner->setText(M(graphic ? kMsgDefaultModelField : kMsgDefaultGraphicField));
  edPartner->setText(Q(graphic ? desktop.DefModelStr : desktop.DefGraphicStr));
  edDefName->setText(Q(desktop.DefNameStr));
  lblDefName->setVisible(graphic);
  edDefName->setVisible(graphic);
  // Standalone is checked exactly when the project's class definition is not compressed.
  chkStandalone->setChecked(!desktop.ClassDefCompressed);
  // The file is read before the combo is cleared, so a file kept from an earlier Fill is
  // reselected if it is still offered.
  const QString file = edFile->text();
  cbLibrary->clear();
  files_.clear();
  int chosen = -1;
  for (const auto& [name, path] : libraries) {
    // Example: with libraries ("A","a.ntl") and ("B","b.ntl") and edFile holding "b.ntl", chosen
    // becomes 1. With no exact, case-sensitive match it stays -1, leaving the combo blank while
    // edFile keeps its text.
    if (!file.isEmpty() && Q(path) == file) chosen = static_cast<int>(files_.size());
    cbLibrary->addItem(Q(name));
    files_.push_back(path);
  }
  cbLibrary->setCurrentIndex(chosen);
  UpdateOk();
  edClass->setFocus();
}

// All texts are trimmed. DefaultName is filled even for a model, where its row is hidden.
project::TSaveAsClassRequest TdlgAddToLibrary::Request() const {
  project::TSaveAsClassRequest r;
  r.Kind = kind_;
  r.ClassName = edClass->text().trimmed().toStdString();
  r.DefaultPartner = edPartner->text().trimmed().toStdString();
  r.DefaultName = edDefName->text().trimmed().toStdString();
  r.Standalone = chkStandalone->isChecked();
  r.LibraryFile = edFile->text().trimmed().toStdString();
  return r;
}

void TdlgAddToLibrary::BrowseClick() {
  const QString file = ChooseFile();
  if (file.isEmpty()) return;
  edFile->setText(file);
  // The combo is blanked first, then any entry whose file equals the choice exactly is selected.
  // With duplicates, the last match wins.
  cbLibrary->setCurrentIndex(-1);
  for (size_t i = 0; i < files_.size(); ++i)
    if (Q(files_[i]) == file) cbLibrary->setCurrentIndex(static_cast<int>(i));
}

// The base result is returned, so the focus event still reaches the line edit after the offer.
bool TdlgAddToLibrary::eventFilter(QObject* watched, QEvent* event) {
  // Entering the default name while it is empty offers the class name.
  if (watched == edDefName && event->type() == QEvent::FocusIn && edDefName->text().trimmed().isEmpty())
    edDefName->setText(edClass->text().trimmed());
  return QDialog::eventFilter(watched, event);
}

// Runs on every class-name change and at the end of the constructor and Fill.
void TdlgAddToLibrary::UpdateOk() { btnOk->setEnabled(!edClass->text().trimmed().isEmpty()); }

void TdlgAddToLibrary::LibraryChosen(int index) {
  // An index of -1 (blank combo) or one beyond files_ leaves edFile unchanged.
  if (index >= 0 && static_cast<size_t>(index) < files_.size()) edFile->setText(Q(files_[index]));
}

}  // namespace nodra::app
