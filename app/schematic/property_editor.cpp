/*
 * Shows the state of TPropertyEditorCore and passes each user action to it. Page switches, row
 * activation, the name box, the class drop-down and the browse button all call core_, then Show
 * rebuilds every widget from core_.View(). Changed is called only when the core reports that the
 * drawing was altered. The filling_ flag is set while Show (or a rename) changes widgets itself,
 * so the signals those changes raise are not taken as user actions. Visibility is split three
 * ways: what the user wants (wanted_), a temporary hide, and calls made by the editor itself
 * (internal_).
 */
#include "app/schematic/property_editor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/schematic/property_changer.h"
#include "ntl/messages.h"
#include "project/desktop.h"
#include "project/property_editor_messages.h"

namespace nodra::app {

using namespace nodra::project;

namespace {
// M turns a message number into display text; Q converts a std::string.
QString M(int id) { return QString::fromStdString(Msg(id)); }
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TPropertyEditor::TPropertyEditor(IUserInterface& ui, TPropertyChanger& changer, QWidget* parent)
    : QDockWidget(M(kMsgPropertiesCaption), parent), core_(ui), changer_(changer) {
  setObjectName(QStringLiteral("PropertyEditor"));
  setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  auto* body = new QWidget(this);
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(4, 4, 4, 4);
  name_ = new QLineEdit(body);
  class_ = new QComboBox(body);
  class_->setMaxVisibleItems(16);
  class_->setMinimumContentsLength(12);
  browse_ = new QToolButton(body);
  browse_->setText(QStringLiteral("..."));
  browse_->setToolTip(M(kMsgBrowseClassHint));
  grid->addWidget(new QLabel(M(kMsgNameLabel), body), 0, 0);
  grid->addWidget(name_, 0, 1, 1, 2);
  grid->addWidget(new QLabel(M(kMsgClassLabel), body), 1, 0);
  grid->addWidget(class_, 1, 1);
  grid->addWidget(browse_, 1, 2);
  pages_ = new QTabWidget(body);
  // The tabs are added in this order, so tab index 0 and 1 are the TPropertyPage values that Show,
  // List and Status cast to and from.
  const int captions[2] = {kMsgElectricPage, kMsgGraphicPage};
  for (int i = 0; i < 2; ++i) {
    auto* page = new QWidget(pages_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(2, 2, 2, 2);
    // lists_ and status_ are indexed by page, the same way as the tabs.
    lists_[i] = new QListWidget(page);
    lists_[i]->setFont(QFont(QStringLiteral("Monospace")));
    status_[i] = new QLabel(QStringLiteral("*"), page);
    column->addWidget(lists_[i]);
    column->addWidget(status_[i]);
    pages_->addTab(page, M(captions[i]));
    // Double click, or Enter in the list, opens the row.
    connect(lists_[i], &QListWidget::activated, this, [this](const QModelIndex& index) { OpenRow(index.row()); });
  }
  grid->addWidget(pages_, 2, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  setWidget(body);
  setMinimumWidth(240);

  // Show sets the current tab while filling_ is true and is ignored here. A tab the user picks
  // becomes the core's page, and that page's rows are rebuilt.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
    if (filling_) return;
    core_.SetPage(static_cast<TPropertyPage>(page));
    Show();
  });
  // Leaving the name box, or Enter in it, applies the name.
  connect(name_, &QLineEdit::editingFinished, this, &TPropertyEditor::ApplyName);
  // activated fires only for a choice made by the user, not for the clear and add calls in Show.
  connect(class_, &QComboBox::activated, this, [this](int index) { ClassChosen(class_->itemText(index)); });
  connect(browse_, &QToolButton::clicked, this, &TPropertyEditor::Browse);
  // Fills the widgets from the core before any project is set.
  Show();
}

void TPropertyEditor::SetProject(TDesktop* desktop) {
  core_.SetProject(desktop);
  Show();
}

void TPropertyEditor::Follow(TDesktop* desktop) {
  // A call with the desktop already shown does nothing, so the loaded selection and page stay as
  // they are.
  if (desktop != core_.Project()) SetProject(desktop);
}

void TPropertyEditor::LoadSelection() {
  core_.LoadSelection();
  Show();
}

void TPropertyEditor::Refill() {
  core_.Refill();
  Show();
}

// A call from outside records the user's wish in wanted_. A request to show while temporarily
// hidden is recorded but not carried out. Calls made with internal_ set go straight to the dock
// widget and leave wanted_ alone.
void TPropertyEditor::setVisible(bool visible) {
  if (!internal_) {
    wanted_ = visible;
    if (visible && temporarilyHidden_) return;
  }
  QDockWidget::setVisible(visible);
}

void TPropertyEditor::HideTemporarily() {
  temporarilyHidden_ = true;
  // internal_ makes the hide below leave wanted_ unchanged.
  internal_ = true;
  if (!isHidden()) hide();
  internal_ = false;
}

void TPropertyEditor::ShowAgain() {
  temporarilyHidden_ = false;
  // Shows the window again only if the user wants it and it is actually hidden.
  if (!wanted_ || !isHidden()) return;
  internal_ = true;
  // The window reappears without taking activation from the window the user is working in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  show();
  internal_ = false;
}

void TPropertyEditor::SetWanted(bool wanted) {
  wanted_ = wanted;
  internal_ = true;
  // Hiding takes effect at once. Showing waits while a temporary hide is in force, and ShowAgain
  // does it later.
  if (!wanted)
    hide();
  else if (!temporarilyHidden_)
    show();
  internal_ = false;
}

void TPropertyEditor::RevealForSaving() {
  internal_ = true;
  // Applies wanted_ even during a temporary hide, so the stored layout records the user's choice
  // rather than the temporary state.
  QDockWidget::setVisible(wanted_);
  internal_ = false;
}

void TPropertyEditor::Show() {
  // Every widget change below happens with filling_ set, so the tab, name and class handlers
  // ignore it.
  filling_ = true;
  const TPropertyView& v = core_.View();
  const int page = static_cast<int>(core_.Page());
  pages_->setCurrentIndex(page);
  QListWidget& list = *lists_[page];
  // Only the current page's list is rebuilt. The other page's list keeps its old rows until that
  // page is shown.
  list.clear();
  for (const std::string& row : v.Rows) list.addItem(Q(row));
  // A negative SelectedRow leaves the list with no current row.
  if (v.SelectedRow >= 0) list.setCurrentRow(v.SelectedRow);
  // Greyed: nothing of the element on this page, or elements being placed.
  list.setEnabled(v.ListEnabled);
  status_[page]->setText(Q(v.Status));
  // While the user is in the name box and it already shows the core's name, the text is left alone
  // so the cursor and selection are not reset.
  if (!name_->hasFocus() || name_->text() != Q(v.Name)) name_->setText(Q(v.Name));
  name_->setEnabled(v.NameEnabled);
  class_->clear();
  for (const std::string& c : v.Classes) class_->addItem(Q(c));
  // MatchFixedString compares without case. A class that is not in the list gives -1, which leaves
  // the drop-down with no current item.
  class_->setCurrentIndex(class_->findText(Q(v.Class), Qt::MatchFixedString));
  class_->setEnabled(v.ClassEnabled);
  browse_->setEnabled(v.ClassEnabled);
  // The browse button appears only when a ChooseClass callback is installed.
  browse_->setVisible(static_cast<bool>(ChooseClass));
  filling_ = false;
}

void TPropertyEditor::OpenRow(int row) {
  // nullopt means the row has no value to type. The core has handled the row itself, so the view
  // is refreshed and Changed is called. With an edit, Changed follows only when the user presses
  // OK and the core accepts the value.
  std::optional<TValueEdit> edit = core_.OpenRow(row);
  if (edit) {
    // The dialog edits a copy, so the edit still holds the original value when it is passed to
    // ApplyValue.
    std::string value = edit->Value;
    if (changer_.Ask(edit->Caption, value, true) && core_.ApplyValue(*edit, value)) {
      Show();
      AfterChange();
      return;
    }
  }
  Show();
  if (!edit) AfterChange();  // the selection marks moved
}

void TPropertyEditor::ApplyName() {
  // Ignored while Show sets the text and while the box is disabled.
  if (filling_ || !name_->isEnabled()) return;
  const std::string typed = name_->text().toStdString();
  // editingFinished also fires when the focus merely leaves the box. Unchanged text causes no
  // rename.
  if (typed == core_.View().Name) return;
  // The flag is set for the duration of Rename.
  filling_ = true;  // a message box taking the focus must not apply the name again
  bool renamed = core_.Rename(typed);
  filling_ = false;
  Show();
  // Runs after Show has put back the core's name, accepted or not, so the whole name is selected
  // for retyping.
  name_->selectAll();
  if (renamed) AfterChange();
}

void TPropertyEditor::ClassChosen(const QString& className) {
  // Picking the class that is already set does nothing.
  if (filling_ || className.toStdString() == core_.View().Class) return;
  // Show also runs when the change fails, so the drop-down returns to the core's class.
  if (core_.ChangeClass(className.toStdString())) AfterChange();
  Show();
}

void TPropertyEditor::Browse() {
  if (!ChooseClass || !core_.View().ClassEnabled) return;
  // The graphic flag is true while the Graphic page is shown.
  std::optional<std::string> chosen = ChooseClass(core_.View().Class, core_.Page() == TPropertyPage::Graphic);
  if (chosen) ClassChosen(Q(*chosen));
}

// Changed is optional; without it a change goes unreported.
void TPropertyEditor::AfterChange() {
  if (Changed) Changed();
}

}  // namespace nodra::app
