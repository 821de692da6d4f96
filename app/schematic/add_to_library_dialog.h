#pragma once
// "Zapisz projekt jako model" / "Zapisz projekt jako grafikę": the class
// name, its default partner class (and default element name for a graphic),
// whether the class goes standalone, and the library it goes into.

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "project/save_as_class.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace nodra::project {
class TDesktop;
}

namespace nodra::app {

class TdlgAddToLibrary : public QDialog {
  Q_OBJECT

 public:
  explicit TdlgAddToLibrary(QWidget* parent = nullptr);

  // Prepares the dialog for kind (1 model, 2 graphic) from the texts the
  // project remembers. libraries: name and file of each library offered.
  // The library file typed last stays.
  void Fill(int kind, const project::TDesktop& desktop,
            const std::vector<std::pair<std::string, std::string>>& libraries);
  project::TSaveAsClassRequest Request() const;

  // Runs the file chooser; an empty result is no choice.
  std::function<QString()> ChooseFile;
  void BrowseClick();

  QLineEdit* edClass;
  QLabel* lblPartner;
  QLineEdit* edPartner;
  QLabel* lblDefName;
  QLineEdit* edDefName;
  QCheckBox* chkStandalone;
  QComboBox* cbLibrary;
  QLineEdit* edFile;
  QToolButton* btnBrowse;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateOk();
  void LibraryChosen(int index);

  int kind_ = 1;
  std::vector<std::string> files_;  // per item of cbLibrary
};

}  // namespace nodra::app
