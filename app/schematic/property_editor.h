#pragma once
// TPropertyEditor: the tool window "Właściwości" beside the schematic
// windows. It mirrors TPropertyEditorCore (the rows of the selected elements
// on the pages "Elektryczne" and "Graficzne", the name and the class) and
// hands the user's actions to it; values are typed in TPropertyChanger.

#include <QDockWidget>
#include <functional>
#include <optional>
#include <string>

#include "project/property_editor_core.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolButton;

namespace nodra {
class IUserInterface;
}

namespace nodra::app {

class TPropertyChanger;

class TPropertyEditor : public QDockWidget {
  Q_OBJECT

 public:
  // changer: the dialog values are typed in (not owned, outlives the editor).
  TPropertyEditor(IUserInterface& ui, TPropertyChanger& changer, QWidget* parent = nullptr);

  // Shows another project (nullptr: none), then LoadSelection.
  void SetProject(project::TDesktop* desktop);
  // SetProject only when desktop is not the one shown.
  void Follow(project::TDesktop* desktop);
  void LoadSelection();
  void Refill();
  // Hidden while no project is in graphics mode, without forgetting that
  // the user wants the window; ShowAgain shows it without activating it.
  void HideTemporarily();
  void ShowAgain();
  // "E&dytor właściwości": whether the user wants the window.
  bool Wanted() const { return wanted_; }
  void SetWanted(bool wanted);
  // Shown as the user wants it, for the main window to store its place.
  void RevealForSaving();
  // Showing or hiding from outside (the close button, a restored layout)
  // is what the user wants; a temporary hide stays until ShowAgain.
  void setVisible(bool visible) override;

  project::TPropertyEditorCore& Core() { return core_; }
  QLineEdit& NameBox() const { return *name_; }
  QComboBox& ClassBox() const { return *class_; }
  QToolButton& BrowseButton() const { return *browse_; }
  QTabWidget& Pages() const { return *pages_; }
  QListWidget& List(project::TPropertyPage page) const { return *lists_[static_cast<int>(page)]; }
  QLabel& Status(project::TPropertyPage page) const { return *status_[static_cast<int>(page)]; }

  // The browse button: the class chosen in the insert dialog's class-change
  // mode (current preselected), nullopt when cancelled. Without it the
  // button is hidden and the drop-down alone changes the class.
  std::function<std::optional<std::string>(const std::string& current, bool graphic)> ChooseClass;
  // After every change of the drawing made here (windows repaint, menus follow).
  std::function<void()> Changed;

 private:
  void Show();
  void OpenRow(int row);
  void ApplyName();
  void ClassChosen(const QString& className);
  void Browse();
  void AfterChange();

  project::TPropertyEditorCore core_;
  TPropertyChanger& changer_;
  QLineEdit* name_;
  QComboBox* class_;
  QToolButton* browse_;
  QTabWidget* pages_;
  QListWidget* lists_[2];
  QLabel* status_[2];
  bool filling_ = false;
  bool wanted_ = true;
  bool temporarilyHidden_ = false;
  bool internal_ = false;  // showing or hiding on the editor's own account
};

}  // namespace nodra::app
