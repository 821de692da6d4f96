#pragma once
// The dialogs that edit the program's list of known libraries: "Biblioteki"
// shows the list and adds, removes and edits entries through "Dodaj nową
// bibliotekę". Closing the list dialog reloads the libraries.

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "ntl/library_list.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace nodra {
class IUserInterface;
}
namespace nodra::modelapi {
class TLibrariesSetup;
}

namespace nodra::app {

// Why an entry typed into the add dialog is refused.
enum class TLibraryEntryCheck { Ok, FileMissing, NameTaken };

// ownIndex: the entry being edited (its own name is no clash), -1 when adding.
TLibraryEntryCheck CheckLibraryEntry(const ntl::TKnownLibraryList& list, const std::string& name,
                                     const std::string& file, int ownIndex);
// The name an entry gets: the trimmed name when it is an identifier (a letter
// or '_', then letters, digits and '_'), otherwise the file's name without
// folder and extension.
std::string CompletedLibraryName(const std::string& name, const std::string& file);

// "Dodaj nową bibliotekę": a name that may stay empty and a file.
class TdlgAddLibrary : public QDialog {
  Q_OBJECT

 public:
  explicit TdlgAddLibrary(QWidget* parent = nullptr);

  void SetFields(const QString& name, const QString& path);
  QString Name() const;
  QString Path() const;

  // Runs the open dialog with the filter given; an empty result is no choice.
  std::function<QString(const QString& filter)> ChooseFile;
  // The browse button: the chosen file and its bare name go into the fields.
  void BrowseClick();

  QLineEdit* edName;
  QLineEdit* edPath;
  QToolButton* btnBrowse;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};

// "Biblioteki": one row per entry of the list, name and file.
class TdlgLibraries : public QDialog {
  Q_OBJECT

 public:
  TdlgLibraries(modelapi::TLibrariesSetup& setup, IUserInterface& ui, QWidget* parent = nullptr);

  // Shows the list: one row per entry.
  void FillLibraryView();
  void AddClick();
  void RemoveClick();
  void PropertiesClick();

  // Shows the add dialog and tells whether it ended with OK; tests replace it.
  std::function<bool(TdlgAddLibrary&)> RunAddDialog;
  TdlgAddLibrary& AddDialog() { return *dlgAdd_; }

  QTreeWidget* lvLibraries;
  QPushButton* btnOk;
  QPushButton* btnAdd;
  QPushButton* btnRemove;
  QPushButton* btnProperties;

 public slots:
  // Every way of closing refreshes the libraries.
  void done(int result) override;

 private:
  // Runs the add dialog from (name, path) until the values pass or it is
  // cancelled; ownIndex as for CheckLibraryEntry. The accepted entry text.
  std::optional<std::string> EditEntry(const QString& name, const QString& path, int ownIndex);
  int SelectedIndex() const;

  modelapi::TLibrariesSetup& setup_;
  IUserInterface& ui_;
  TdlgAddLibrary* dlgAdd_;
};

}  // namespace nodra::app
