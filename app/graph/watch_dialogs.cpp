/*
 * Builds the shared formula editor and the DC value window that uses it. The editor keeps its
 * widgets between uses. Prepare loads a formula and sets the kind and part buttons from it, a
 * click on those buttons rewrites the formula's suffix around the selection and refills the name
 * list, and AppendName inserts the chosen name. The DC window reads its rows from the run's
 * buffers only while the simulation thread is held. Its Add, Delete and Edit commands change the
 * desktop's DCVarList in place, then rebuild the list and call FormulasChanged.
 */
#include "app/graph/watch_dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/graph/graph_messages.h"
#include "project/desktop.h"

namespace nodra::app {

namespace {
// Converts through QString::fromStdString, which reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// ---- formula editor ----------------------------------------------------------

TAddWatchDialog::TAddWatchDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(GMsg(kMsgFormulaEditor));
  Formula = new QLineEdit(this);
  Label = new QLineEdit(this);
  VarList = new QListWidget(this);
  Sorting = new QCheckBox(GMsg(kMsgSorting), this);
  Sorting->setChecked(true);
  AppendButton = new QPushButton(GMsg(kMsgAppend), this);
  // Without auto-default, Enter in the formula field goes to the default OK button and not to
  // Append.
  AppendButton->setAutoDefault(false);
  rbV = new QRadioButton(GMsg(kMsgVoltage), this);
  rbI = new QRadioButton(GMsg(kMsgCurrent), this);
  rbV->setChecked(true);
  rbComplex = new QRadioButton(GMsg(kMsgComplex), this);
  rbAbs = new QRadioButton(GMsg(kMsgMagnitude), this);
  rbArg = new QRadioButton(GMsg(kMsgPhase), this);
  rbRe = new QRadioButton(GMsg(kMsgRealPart), this);
  rbIm = new QRadioButton(GMsg(kMsgImagPart), this);
  rbComplex->setChecked(true);

  auto* fields = new QFormLayout;
  fields->addRow(GMsg(kMsgFormulaField), Formula);
  fields->addRow(GMsg(kMsgLabelField), Label);
  auto* nodes = new QGroupBox(GMsg(kMsgAvailableNodes), this);
  auto* n = new QVBoxLayout(nodes);
  n->addWidget(VarList);
  auto* nb = new QHBoxLayout;
  nb->addWidget(Sorting);
  nb->addWidget(AppendButton);
  n->addLayout(nb);
  // Adding the buttons to each group box's layout reparents them, so the kind buttons and the part
  // buttons form two independent exclusive sets.
  auto* kinds = new QGroupBox(this);
  auto* k = new QVBoxLayout(kinds);
  k->addWidget(rbV);
  k->addWidget(rbI);
  auto* parts = new QGroupBox(this);
  auto* p = new QVBoxLayout(parts);
  for (QRadioButton* b : {rbComplex, rbAbs, rbArg, rbRe, rbIm}) p->addWidget(b);
  auto* buttonsColumn = new QVBoxLayout;
  buttonsColumn->addWidget(kinds);
  buttonsColumn->addWidget(parts);
  auto* middle = new QHBoxLayout;
  middle->addWidget(nodes);
  middle->addLayout(buttonsColumn);
  auto* box = new QDialogButtonBox(this);
  OkButton = box->addButton(GMsg(kMsgOk), QDialogButtonBox::AcceptRole);
  OkButton->setDefault(true);
  box->addButton(GMsg(kMsgCancel), QDialogButtonBox::RejectRole);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* all = new QVBoxLayout(this);
  all->addLayout(fields);
  all->addLayout(middle);
  all->addWidget(box);

  // OK stays enabled only while the trimmed formula is not empty. Prepare sets the same state
  // directly.
  connect(Formula, &QLineEdit::textChanged, this,
          [this](const QString& t) { OkButton->setEnabled(!t.trimmed().isEmpty()); });
  connect(Sorting, &QCheckBox::clicked, this, [this] { Rebuild(); });
  connect(AppendButton, &QPushButton::clicked, this, &TAddWatchDialog::AppendName);
  connect(VarList, &QListWidget::itemDoubleClicked, this, [this] { AppendName(); });
  // Every kind or part click goes through ButtonClicked, which refills the names and rewrites the
  // formula suffix.
  for (QRadioButton* b : {rbV, rbI, rbComplex, rbAbs, rbArg, rbRe, rbIm})
    connect(b, &QRadioButton::clicked, this, &TAddWatchDialog::ButtonClicked);
}

results::TWatchKind TAddWatchDialog::Kind() const {
  return rbI->isChecked() ? results::TWatchKind::Current : results::TWatchKind::Voltage;
}

results::TWatchPart TAddWatchDialog::Part() const {
  // While the part buttons are disabled, which is how the DC window calls Prepare, the part is
  // Complex whatever button is checked.
  if (!rbComplex->isEnabled()) return results::TWatchPart::Complex;
  if (rbAbs->isChecked()) return results::TWatchPart::Abs;
  if (rbArg->isChecked()) return results::TWatchPart::Arg;
  if (rbRe->isChecked()) return results::TWatchPart::Re;
  if (rbIm->isChecked()) return results::TWatchPart::Im;
  return results::TWatchPart::Complex;
}

void TAddWatchDialog::PrepareVarNames(const engine::TWatchList* watches) {
  // A null pointer keeps the previous list, so a caller without a circuit still sees the last
  // names given.
  if (watches) watches_ = watches;
  Rebuild();
}

void TAddWatchDialog::Rebuild() {
  VarList->clear();
  if (!watches_) return;
  // The names depend on the current kind, part and sorting, so a change to any of them needs a
  // Rebuild.
  for (const auto& name : results::WatchNames(*watches_, Kind(), Part(), Sorting->isChecked())) VarList->addItem(Q(name));
}

void TAddWatchDialog::Prepare(const std::string& formula, const std::string& label, bool partsEnabled) {
  QString f = Q(formula);
  // A leading '!' is cut from the formula, while a label that starts with '!' is dropped entirely.
  if (f.startsWith(QLatin1Char('!'))) f.remove(0, 1);
  QString l = Q(label);
  if (l.startsWith(QLatin1Char('!'))) l.clear();
  for (QRadioButton* b : {rbComplex, rbAbs, rbArg, rbRe, rbIm}) b->setEnabled(partsEnabled);
  // The part is always set from the formula, falling back to Complex. The kind is set only when
  // one is found; otherwise the previous kind stays checked.
  const results::TWatchButtons buttons = results::ButtonsOfFormula(f.toStdString());
  switch (buttons.Part) {
    case results::TWatchPart::Abs: rbAbs->setChecked(true); break;
    case results::TWatchPart::Arg: rbArg->setChecked(true); break;
    case results::TWatchPart::Re: rbRe->setChecked(true); break;
    case results::TWatchPart::Im: rbIm->setChecked(true); break;
    default: rbComplex->setChecked(true); break;
  }
  if (buttons.KindFound) (buttons.Kind == results::TWatchKind::Current ? rbI : rbV)->setChecked(true);
  Formula->setText(f);
  Label->setText(l);
  // The whole formula is selected, so typing replaces it.
  Formula->selectAll();
  Formula->setFocus();
  OkButton->setEnabled(!f.trimmed().isEmpty());
  // Rebuild runs last, after the buttons are set, so the name list matches them.
  Rebuild();
}

std::string TAddWatchDialog::FormulaText() const { return Formula->text().trimmed().toStdString(); }
std::string TAddWatchDialog::LabelText() const { return Label->text().trimmed().toStdString(); }

void TAddWatchDialog::AppendName() {
  QListWidgetItem* item = VarList->currentItem();
  if (!item) return;
  // The name goes in at the selection start, or at the cursor when nothing is selected, replacing
  // the selection. The inserted name is then selected. For example, "V(" with the cursor at 2 and
  // the name "n1" gives "V(n1" with characters 2 to 4 selected, so a following kind click rewrites
  // around it.
  const int at = Formula->hasSelectedText() ? Formula->selectionStart() : Formula->cursorPosition();
  Formula->insert(item->text());
  Formula->setFocus();
  Formula->setSelection(at, static_cast<int>(item->text().size()));
}

void TAddWatchDialog::ButtonClicked() {
  Rebuild();
  const std::string text = Formula->text().toStdString();
  // Byte offsets of the selection: the formula is ASCII in practice, but count as the text does.
  const QString t = Formula->text();
  const int selStartChars = Formula->hasSelectedText() ? Formula->selectionStart() : Formula->cursorPosition();
  const int selEndChars = Formula->hasSelectedText() ? Formula->selectionEnd() : selStartChars;
  // Character offsets are turned into UTF-8 byte offsets by measuring the prefix. For example, a
  // selection starting at character 2 of "ä+x" starts at byte 3, because "ä" takes two bytes.
  const size_t selStart = t.left(selStartChars).toStdString().size();
  const size_t selEnd = t.left(selEndChars).toStdString().size();
  const results::TSuffixEdit e = results::RewriteSuffix(text, selStart, selEnd, results::WatchSuffix(Kind(), Part()));
  const QString result = Q(e.Text);
  Formula->setText(result);
  // RewriteSuffix returns byte offsets, which are turned back into character offsets by measuring
  // the same prefixes as QStrings.
  const int a = static_cast<int>(Q(e.Text.substr(0, e.SelStart)).size());
  const int b = static_cast<int>(Q(e.Text.substr(0, e.SelEnd)).size());
  Formula->setFocus();
  Formula->setSelection(a, b - a);
}

// ---- DC value window -----------------------------------------------------------

TWatchDialog::TWatchDialog(project::TDesktop& desktop, TAddWatchDialog& editor, QWidget* parent)
    : QMdiSubWindow(parent), desktop_(desktop), editor_(editor) {
  // Closing does not delete the window through Qt; closeEvent resets desktop_.WatchWindow instead.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(GMsg(kMsgWatchCaption));
  List = new QTreeWidget(this);
  List->setColumnCount(2);
  List->setHeaderLabels({GMsg(kMsgFormulaColumn), GMsg(kMsgValueColumn)});
  List->setColumnWidth(0, 170);
  List->setColumnWidth(1, 110);
  List->setRootIsDecorated(false);
  List->setToolTip(GMsg(kMsgWatchHint));
  // NoContextMenu passes right-clicks on the tree up to this window's contextMenuEvent.
  List->setContextMenuPolicy(Qt::NoContextMenu);
  setWidget(List);
  // By default the editor runs modally, and only an accepted dialog counts as true.
  Exec = [](QDialog& d) { return d.exec() == QDialog::Accepted; };
  connect(List, &QTreeWidget::itemDoubleClicked, this, [this] { EditWatch(); });
  auto* add = new QAction(this);
  add->setShortcut(QKeySequence(Qt::Key_Insert));
  // With this context, Insert and Delete act only while the focus is in this window or its
  // children, so other windows keep these keys.
  add->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(add, &QAction::triggered, this, &TWatchDialog::AddWatch);
  addAction(add);
  auto* del = new QAction(this);
  del->setShortcut(QKeySequence(Qt::Key_Delete));
  del->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(del, &QAction::triggered, this, &TWatchDialog::DelWatch);
  addAction(del);
}

void TWatchDialog::UpdateList() {
  engine::TCircuit* c = desktop_.Run.Circuit.get();
  std::vector<results::TWatchRow> rows;
  // Values are read only when Hold succeeds, and Wake is called only in that case. Otherwise the
  // formulas are listed against empty buffers and no watches.
  if (c && c->Buffers && desktop_.Run.Hold()) {
    rows = results::DcWatchRows(*c->Buffers, c->DCWatches, desktop_.DCVarList);
    desktop_.Run.Wake();
  } else {
    engine::TDataBufferList none;
    rows = results::DcWatchRows(none, {}, desktop_.DCVarList);
  }
  // The selected row is remembered by index and restored only if it still exists after the
  // rebuild.
  const int selected = List->currentIndex().row();
  List->clear();
  for (const auto& [formula, value] : rows) {
    auto* item = new QTreeWidgetItem(List, {Q(formula), Q(value)});
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
  if (selected >= 0 && selected < List->topLevelItemCount()) List->setCurrentItem(List->topLevelItem(selected));
}

void TWatchDialog::AddWatch() {
  engine::TCircuit* c = desktop_.Run.Circuit.get();
  editor_.PrepareVarNames(c ? &c->DCWatches : nullptr);
  // The editor opens with its own last formula text, an empty label and the part buttons disabled.
  editor_.Prepare(editor_.Formula->text().toStdString(), "", false);
  // A cancelled dialog or a formula that trims to empty leaves everything unchanged.
  if (!Exec(editor_) || editor_.FormulaText().empty()) return;
  auto& list = desktop_.DCVarList;
  // The new formula goes before the selected row; with no selection, or a row past the formula
  // list, it is appended. For example, with three formulas and row 1 selected, the new one becomes
  // index 1 and the old one moves to 2.
  const int row = List->currentItem() ? List->indexOfTopLevelItem(List->currentItem()) : -1;
  if (row >= 0 && row < static_cast<int>(list.size()))
    list.insert(list.begin() + row, editor_.FormulaText());
  else
    list.push_back(editor_.FormulaText());
  desktop_.Modified = true;
  UpdateList();
  if (FormulasChanged) FormulasChanged();
}

void TWatchDialog::DelWatch() {
  auto& list = desktop_.DCVarList;
  const int row = List->currentItem() ? List->indexOfTopLevelItem(List->currentItem()) : -1;
  // The tree row is used directly as an index into DCVarList; no selection or an out-of-range row
  // does nothing.
  if (row < 0 || row >= static_cast<int>(list.size())) return;
  list.erase(list.begin() + row);
  UpdateList();
  if (FormulasChanged) FormulasChanged();
}

void TWatchDialog::EditWatch() {
  auto& list = desktop_.DCVarList;
  const int row = List->currentItem() ? List->indexOfTopLevelItem(List->currentItem()) : -1;
  if (row < 0 || row >= static_cast<int>(list.size())) return;
  engine::TCircuit* c = desktop_.Run.Circuit.get();
  editor_.PrepareVarNames(c ? &c->DCWatches : nullptr);
  editor_.Prepare(list[static_cast<size_t>(row)], "", false);
  if (!Exec(editor_) || editor_.FormulaText().empty()) return;
  list[static_cast<size_t>(row)] = editor_.FormulaText();
  UpdateList();
  if (FormulasChanged) FormulasChanged();
}

void TWatchDialog::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  // Delete and Edit are enabled only when the current row indexes a formula, while Add is always
  // offered.
  const bool row = List->currentItem() != nullptr &&
                   List->indexOfTopLevelItem(List->currentItem()) < static_cast<int>(desktop_.DCVarList.size());
  QAction* add = menu.addAction(GMsg(kMsgWatchAdd), this, &TWatchDialog::AddWatch);
  // The shortcuts are shown in the menu; the keys themselves work through the actions created in
  // the constructor.
  add->setShortcut(QKeySequence(Qt::Key_Insert));
  QAction* del = menu.addAction(GMsg(kMsgWatchDelete), this, &TWatchDialog::DelWatch);
  del->setShortcut(QKeySequence(Qt::Key_Delete));
  del->setEnabled(row);
  QAction* edit = menu.addAction(GMsg(kMsgWatchEdit), this, &TWatchDialog::EditWatch);
  edit->setEnabled(row);
  menu.setDefaultAction(edit);
  // exec blocks until the menu closes, and the menu is destroyed when this handler returns.
  menu.exec(event->globalPos());
}

void TWatchDialog::closeEvent(QCloseEvent* event) {
  // The desktop forgets the window; its place is kept for the next one.
  const QRect g = geometry();
  desktop_.WatchWindow.reset();
  (void)g;
  QMdiSubWindow::closeEvent(event);
}

}  // namespace nodra::app
