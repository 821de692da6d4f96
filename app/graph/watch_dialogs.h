#pragma once
// The formula editor ("Edytor formuł", one instance for the program, its
// fields kept between uses) and the DC value window, a list of formulas with
// their values at the last operating point.

#include <QDialog>
#include <QMdiSubWindow>
#include <functional>
#include <string>
#include <vector>

#include "engine/watch.h"
#include "results/watch_rules.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace nodra::project {
class TDesktop;
}

namespace nodra::app {

class TAddWatchDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TAddWatchDialog(QWidget* parent = nullptr);

  // Fills the name list from watches (none: the last list given).
  void PrepareVarNames(const engine::TWatchList* watches);
  // Before a modal run: the formula and label to show, and whether the part buttons apply.
  void Prepare(const std::string& formula, const std::string& label, bool partsEnabled);
  std::string FormulaText() const;
  std::string LabelText() const;

  QLineEdit *Formula, *Label;
  QListWidget* VarList;
  QCheckBox* Sorting;
  QPushButton *AppendButton, *OkButton;
  QRadioButton *rbV, *rbI, *rbComplex, *rbAbs, *rbArg, *rbRe, *rbIm;

  // "&Dopisz": the chosen name replaces the formula's selection.
  void AppendName();
  // A kind or part button was clicked.
  void ButtonClicked();

 private:
  results::TWatchKind Kind() const;
  results::TWatchPart Part() const;
  void Rebuild();
  const engine::TWatchList* watches_ = nullptr;
};

// The DC value window of one desktop; it edits the desktop's DC formula list in place.
class TWatchDialog : public QMdiSubWindow {
  Q_OBJECT

 public:
  TWatchDialog(project::TDesktop& desktop, TAddWatchDialog& editor, QWidget* parent = nullptr);

  // Every row again from the last operating point.
  void UpdateList();
  void AddWatch();
  void DelWatch();
  void EditWatch();

  QTreeWidget* List;
  // After a change of the formulas (the desktop's graph windows redraw).
  std::function<void()> FormulasChanged;
  // How the editor runs (tests replace it).
  std::function<bool(QDialog&)> Exec;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  project::TDesktop& desktop_;
  TAddWatchDialog& editor_;
};

}  // namespace nodra::app
