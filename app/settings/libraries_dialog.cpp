/*
 * Two dialogs over the known library list of a TLibrariesSetup. TdlgLibraries shows one row per
 * list entry, and both Add and Properties go through one TdlgAddLibrary that it owns. EditEntry
 * repeats that dialog until CheckLibraryEntry passes, then returns the entry as file, '*', name.
 * Every change rewrites the list and refills the view. Closing in any way calls RefreshLibraries,
 * which also reaches the view through a callback registered in RefreshViews.
 */
#include "app/settings/libraries_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "app/settings/library_messages.h"
#include "modelapi/dll.h"
#include "modelapi/library_setup.h"
#include "ntl/include.h"
#include "ntl/messages.h"
#include "ntl/text_utils.h"
#include "ntl/user_interface.h"

namespace nodra::app {

namespace {

using ntl::TKnownLibraryList;

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString M(int id) { return Q(Msg(id)); }

// Only space, tab, CR and LF count as blanks for Trim.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Strips blanks from both ends; an all-blank string gives an empty one.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// ASCII only: a letter or '_' first, then letters, digits or '_'; "_lib2" passes, while "2lib" and
// "" do not.
bool IsIdentifier(const std::string& name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// "Description (*.x)|*.x" to the file dialog's "Description (*.x)".
QString FilterName(int id) { return M(id).section(QLatin1Char('|'), 0, 0); }

}  // namespace

TLibraryEntryCheck CheckLibraryEntry(const TKnownLibraryList& list, const std::string& name,
                                     const std::string& file, int ownIndex) {
  // The error_code overload keeps is_regular_file from throwing; an error then counts as a missing
  // file.
  std::error_code ec;
  // Model library names are first resolved to the file actually loaded; other names are checked as
  // typed.
  const std::string path = ntl::IsModelLibraryFile(file) ? modelapi::ResolveLibraryPath(file) : file;
  if (file.empty() || !std::filesystem::is_regular_file(path, ec)) return TLibraryEntryCheck::FileMissing;
  // Names are compared in upper case, so "Amp" clashes with "AMP".
  const std::string upper = ntl::UpperText(name);
  for (int i = 0; i < static_cast<int>(list.Entries.size()); ++i) {
    // Skipping its own index lets an edited entry keep its name.
    if (i == ownIndex) continue;
    if (ntl::UpperText(TKnownLibraryList::NameOf(list.Entries[i])) == upper) return TLibraryEntryCheck::NameTaken;
  }
  return TLibraryEntryCheck::Ok;
}

std::string CompletedLibraryName(const std::string& name, const std::string& file) {
  const std::string trimmed = Trim(name);
  // A name that is not an identifier is replaced, not repaired: " my lib" with file "/x/amp.so"
  // gives "amp". The stem itself is not checked.
  if (IsIdentifier(trimmed)) return trimmed;
  return std::filesystem::path(file).stem().string();
}

// ---- "Dodaj nową bibliotekę" ----------------------------------------------

TdlgAddLibrary::TdlgAddLibrary(QWidget* parent) : QDialog(parent) {
  setWindowTitle(M(kMsgAddLibraryTitle));
  edName = new QLineEdit(this);
  edPath = new QLineEdit(this);
  edPath->setMinimumWidth(360);
  btnBrowse = new QToolButton(this);
  btnBrowse->setText(QStringLiteral("..."));
  btnOk = new QPushButton(M(kMsgLibOk), this);
  btnCancel = new QPushButton(M(kMsgLibCancel), this);
  btnOk->setDefault(true);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(M(kMsgLibIdentifierField), this), 0, 0);
  grid->addWidget(edName, 0, 1);
  grid->addWidget(new QLabel(M(kMsgLibMayStayEmpty), this), 0, 2, 1, 2);
  grid->addWidget(new QLabel(M(kMsgLibPathField), this), 1, 0);
  grid->addWidget(edPath, 1, 1, 1, 2);
  grid->addWidget(btnBrowse, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  // Replaceable hook; cancelling the open dialog returns an empty string.
  ChooseFile = [this](const QString& filter) { return QFileDialog::getOpenFileName(this, QString(), QString(), filter); };
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnBrowse, &QToolButton::clicked, this, &TdlgAddLibrary::BrowseClick);
}

void TdlgAddLibrary::SetFields(const QString& name, const QString& path) {
  edName->setText(name);
  edPath->setText(path);
}

QString TdlgAddLibrary::Name() const { return edName->text(); }
QString TdlgAddLibrary::Path() const { return edPath->text(); }

void TdlgAddLibrary::BrowseClick() {
  // Model libraries are shared objects here; a ".dll" name still finds its ".so".
  QString models = FilterName(kMsgLibModelFilter);
  // Widens only a filter whose text contains "*.dll)"; any other text is left as it is.
  models.replace(QStringLiteral("*.dll)"), QStringLiteral("*.dll *.so)"));
  const QString file = ChooseFile(FilterName(kMsgLibNtlFilter) + QStringLiteral(";;") + models);
  if (file.isEmpty()) return;
  edPath->setText(file);
  // completeBaseName drops only the last suffix, so "amp.v2.so" gives "amp.v2".
  edName->setText(QFileInfo(file).completeBaseName());
}

// ---- "Biblioteki" ----------------------------------------------------------

TdlgLibraries::TdlgLibraries(modelapi::TLibrariesSetup& setup, IUserInterface& ui, QWidget* parent)
    : QDialog(parent), setup_(setup), ui_(ui), dlgAdd_(new TdlgAddLibrary(this)) {
  setWindowTitle(M(kMsgLibrariesTitle));
  lvLibraries = new QTreeWidget(this);
  lvLibraries->setColumnCount(2);
  lvLibraries->setHeaderLabels({M(kMsgLibIdentifierColumn), M(kMsgLibPathColumn)});
  lvLibraries->setColumnWidth(0, 90);
  lvLibraries->setColumnWidth(1, 450);
  lvLibraries->setRootIsDecorated(false);
  lvLibraries->setMinimumSize(560, 220);
  btnOk = new QPushButton(M(kMsgLibOk), this);
  btnAdd = new QPushButton(M(kMsgLibAdd), this);
  btnRemove = new QPushButton(M(kMsgLibRemove), this);
  btnProperties = new QPushButton(M(kMsgLibProperties), this);
  btnOk->setDefault(true);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btnOk);
  buttons->addSpacing(12);
  buttons->addWidget(btnAdd);
  buttons->addWidget(btnRemove);
  buttons->addWidget(btnProperties);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(lvLibraries, 1);
  layout->addLayout(buttons);

  // By default the add dialog runs modally; tests swap in their own runner.
  RunAddDialog = [](TdlgAddLibrary& dialog) { return dialog.exec() == QDialog::Accepted; };
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnAdd, &QPushButton::clicked, this, &TdlgLibraries::AddClick);
  connect(btnRemove, &QPushButton::clicked, this, &TdlgLibraries::RemoveClick);
  connect(btnProperties, &QPushButton::clicked, this, &TdlgLibraries::PropertiesClick);
  connect(lvLibraries, &QTreeWidget::itemDoubleClicked, this, &TdlgLibraries::PropertiesClick);

  // The holder outlives the dialog or not: the view is shown only while both exist.
  setup_.RefreshViews.push_back([dialog = QPointer<TdlgLibraries>(this)] {
    if (dialog) dialog->FillLibraryView();
  });
  // Fills the rows at once; later refreshes come through the callback.
  FillLibraryView();
}

void TdlgLibraries::FillLibraryView() {
  lvLibraries->clear();
  for (const std::string& entry : setup_.LibraryList.Entries) {
    auto* row = new QTreeWidgetItem(lvLibraries);
    row->setText(0, Q(TKnownLibraryList::NameOf(entry)));
    row->setText(1, Q(TKnownLibraryList::FileOf(entry)));
  }
}

int TdlgLibraries::SelectedIndex() const {
  QTreeWidgetItem* row = lvLibraries->currentItem();
  // -1 when nothing is selected or the row has no list entry, so callers only need to test for a
  // negative index.
  if (!row || !row->isSelected()) return -1;
  const int index = lvLibraries->indexOfTopLevelItem(row);
  return index < static_cast<int>(setup_.LibraryList.Entries.size()) ? index : -1;
}

std::optional<std::string> TdlgLibraries::EditEntry(const QString& name, const QString& path, int ownIndex) {
  // One dialog for both: adding a library, or the properties of one in the list.
  dlgAdd_->setWindowTitle(M(ownIndex < 0 ? kMsgAddLibraryTitle : kMsgLibraryPropertiesTitle));
  for (;;) {
    // Each round starts again from the given name and path, so text typed before a refused OK is
    // not kept.
    dlgAdd_->SetFields(name, path);
    if (!RunAddDialog(*dlgAdd_)) return std::nullopt;
    // The path is trimmed here, but the name goes in raw because CompletedLibraryName trims it.
    const std::string file = Trim(dlgAdd_->Path().toStdString());
    // The name the entry will carry is the one checked, so a completed name
    // cannot clash with an existing entry either.
    const std::string completed = CompletedLibraryName(dlgAdd_->Name().toStdString(), file);
    switch (CheckLibraryEntry(setup_.LibraryList, completed, file, ownIndex)) {
      case TLibraryEntryCheck::FileMissing:
        ui_.ShowMessage(Msg(kMsgLibFileNotFound) + "\"" + file + "\"", TMsgKind::Error);
        continue;
      case TLibraryEntryCheck::NameTaken:
        ui_.ShowMessage(Msg(kMsgLibNameTaken), TMsgKind::Error);
        continue;
      case TLibraryEntryCheck::Ok:
        // An entry is stored as the file, '*', then the name, for example "/x/amp.so*amp".
        return file + "*" + completed;
    }
  }
}

void TdlgLibraries::AddClick() {
  // -1 as ownIndex means every existing name counts as a clash.
  if (auto entry = EditEntry(QString(), QString(), -1)) {
    setup_.LibraryList.Entries.push_back(*entry);
    FillLibraryView();
  }
}

void TdlgLibraries::RemoveClick() {
  // The row's own entry: disabled entries all carry the same name.
  const int index = SelectedIndex();
  if (index < 0) return;
  // Erasing shifts the later entries up; the view is refilled so that rows match indexes again.
  setup_.LibraryList.Entries.erase(setup_.LibraryList.Entries.begin() + index);
  FillLibraryView();
}

void TdlgLibraries::PropertiesClick() {
  const int index = SelectedIndex();
  if (index < 0) return;
  const std::string old = setup_.LibraryList.Entries[index];
  auto entry = EditEntry(Q(TKnownLibraryList::NameOf(old)), Q(TKnownLibraryList::FileOf(old)), index);
  if (!entry) return;
  auto& entries = setup_.LibraryList.Entries;
  // The edited entry is removed and appended, so it moves to the end of the list and its row to
  // the bottom.
  entries.erase(entries.begin() + index);
  entries.push_back(*entry);
  FillLibraryView();
}

void TdlgLibraries::done(int result) {
  // Closes first, then refreshes; the RefreshViews callback refills this view while the dialog
  // object still exists.
  QDialog::done(result);
  setup_.RefreshLibraries();
}

}  // namespace nodra::app
