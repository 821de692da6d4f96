/*
 * Builds the Qt dialogs that set up sweep analyses, the repeat value list, the Fourier transform
 * and the range extension. Each dialog class copies texts from a simulation record into its
 * widgets, then hands the widget texts to the results functions to check and apply. Fill has to
 * run before TryAccept. Run repeats exec and TryAccept, so a refused value reopens the dialog with
 * the user's edits still in place. TSweepSetup owns a TRepeatDialog, shares its Record and names
 * with it, and commits the repeat settings silently before applying its own values. TFourierSetup
 * keeps a rules object that Sync mirrors into the edits.
 */
#include "app/graph/analysis_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/graph/graph_messages.h"
#include "engine/engine_messages.h"
#include "ntl/scaled.h"
#include "ntl/user_interface.h"

namespace nodra::app {

namespace {

// Q and S convert between std::string and QString through Qt's UTF-8 conversions, so texts pass
// unchanged between the widgets and the results functions.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Looks up the message id with Msg and shows it as an error. The TryAccept methods call this only
// with a nonzero refusal code.
void ShowError(IUserInterface& ui, int message) { ui.ShowMessage(Msg(message), TMsgKind::Error); }

// The box is parented to the dialog, so the dialog owns it. OK is the default button, so Enter
// accepts. The accepted and rejected signals are tied to accept and reject, so exec returns
// Accepted or Rejected.
QDialogButtonBox* OkCancel(QDialog& dialog) {
  auto* box = new QDialogButtonBox(&dialog);
  box->addButton(GMsg(kMsgOk), QDialogButtonBox::AcceptRole)->setDefault(true);
  box->addButton(GMsg(kMsgCancel), QDialogButtonBox::RejectRole);
  QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return box;
}

// Puts an edit and its unit label side by side with no margins, so the pair fills one form row
// like a single field. The form layout that receives the widget adopts it.
QWidget* WithUnit(QLineEdit* edit, QLabel* unit) {
  auto* w = new QWidget;
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(edit);
  h->addWidget(unit);
  return w;
}

}  // namespace

// The default TDialogExec. It is true only when exec returned Accepted, so Cancel or closing the
// window ends every Run loop with false.
bool ExecDialog(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

// ---- repeat ------------------------------------------------------------------

TRepeatDialog::TRepeatDialog(IUserInterface& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
  setWindowTitle(GMsg(kMsgRepeatCaption));
  // Editable, so a parameter name that is not in the list can be typed. CommitRepeatDialog later
  // checks it against names_.
  Parameter = new QComboBox(this);
  Parameter->setEditable(true);
  Value = new QLineEdit(this);
  Values = new QListWidget(this);
  AddButton = new QPushButton(GMsg(kMsgRepeatAdd), this);
  RemoveButton = new QPushButton(GMsg(kMsgRepeatRemove), this);
  RemoveAllButton = new QPushButton(GMsg(kMsgRepeatRemoveAll), this);
  // Turning autoDefault off keeps these buttons from becoming the default when they have focus, so
  // Enter does not press them by accident.
  for (QPushButton* b : {AddButton, RemoveButton, RemoveAllButton}) b->setAutoDefault(false);
  auto* left = new QFormLayout;
  left->addRow(GMsg(kMsgParameter), Parameter);
  left->addRow(GMsg(kMsgRepeatValue), Value);
  auto* buttons = new QVBoxLayout;
  buttons->addLayout(left);
  buttons->addWidget(AddButton);
  buttons->addWidget(RemoveButton);
  buttons->addWidget(RemoveAllButton);
  buttons->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(GMsg(kMsgRepeatFor), this));
  right->addWidget(Values);
  auto* top = new QHBoxLayout;
  top->addLayout(buttons);
  top->addLayout(right);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(OkCancel(*this));
  // The Add button and Enter in the value edit both run AddValue. Remove All clears the list
  // directly and leaves the value edit untouched.
  connect(AddButton, &QPushButton::clicked, this, &TRepeatDialog::AddValue);
  connect(Value, &QLineEdit::returnPressed, this, &TRepeatDialog::AddValue);
  connect(RemoveButton, &QPushButton::clicked, this, &TRepeatDialog::RemoveValue);
  connect(RemoveAllButton, &QPushButton::clicked, Values, &QListWidget::clear);
}

// names_ is kept for TryAccept. The edit text is set after the items are added, so the combo shows
// the record's parameter even when that name is not listed.
void TRepeatDialog::Fill(const engine::TSimulationData& record, const std::vector<std::string>& parameterNames) {
  names_ = parameterNames;
  Parameter->clear();
  for (const auto& n : parameterNames) Parameter->addItem(Q(n));
  Value->clear();
  Parameter->setEditText(Q(record.SecParameter));
  Values->clear();
  // Values are listed only when a parameter is named. The count is clamped to 0..kMaxRepeatValues,
  // so a negative or oversized count cannot index past SecParameterValue. Each value is formatted
  // with FormatScaled at 6 digits.
  if (!record.SecParameter.empty())
    for (int32_t i = 0; i < std::clamp<int32_t>(record.SecParameterCount, 0, engine::kMaxRepeatValues); ++i)
      Values->addItem(Q(ntl::FormatScaled(record.SecParameterValue[static_cast<size_t>(i)], 6)));
}

// Copies the list into strings, and InsertRepeatValue decides whether and where the typed text
// goes. An empty result leaves the list unchanged. The row inserted is items[*at] as
// InsertRepeatValue left it, not the raw edit text.
void TRepeatDialog::AddValue() {
  std::vector<std::string> items;
  for (int i = 0; i < Values->count(); ++i) items.push_back(S(Values->item(i)->text()));
  if (auto at = results::InsertRepeatValue(items, S(Value->text())))
    Values->insertItem(static_cast<int>(*at), Q(items[*at]));
  // Focus returns to the edit with its text selected, so the next value overwrites the last one.
  Value->setFocus();
  Value->selectAll();
}

// Does nothing when no row is selected. The removed text goes back into the edit so it can be
// changed and added again.
void TRepeatDialog::RemoveValue() {
  const int row = Values->currentRow();
  if (row < 0) return;
  Value->setText(Values->item(row)->text());
  // takeItem hands ownership back to the caller, so the item is deleted here.
  delete Values->takeItem(row);
  // Keeps a row selected at the same position, or at the new last row. For example, with 3 items,
  // removing row 2 leaves 2 items and selects row min(2, 1) = 1.
  if (Values->count() > 0) Values->setCurrentRow(std::min(row, Values->count() - 1));
  Values->setFocus();
}

// CommitRepeatDialog validates the parameter and the listed values and writes them into record. A
// return of 0 means success. Any other value is a message id that is shown, and under Run the
// dialog stays open.
bool TRepeatDialog::TryAccept(engine::TSimulationData& record) {
  std::vector<std::string> items;
  for (int i = 0; i < Values->count(); ++i) items.push_back(S(Values->item(i)->text()));
  const int message = results::CommitRepeatDialog(record, S(Parameter->currentText()), names_, items);
  if (message != 0) {
    ShowError(ui_, message);
    return false;
  }
  return true;
}

// Fill refills the widgets from record first, so this checks and writes back the settings already
// stored in record, not any unsaved edits.
bool TRepeatDialog::CommitSilently(engine::TSimulationData& record, const std::vector<std::string>& parameterNames) {
  Fill(record, parameterNames);
  return TryAccept(record);
}

bool TRepeatDialog::Run(engine::TSimulationData& record, const std::vector<std::string>& parameterNames,
                        const TDialogExec& exec) {
  // Fill runs once, before the loop, so after a refusal the next exec shows the user's own edits
  // rather than the record again.
  Fill(record, parameterNames);
  while (exec(*this))
    if (TryAccept(record)) return true;
  return false;
}

// ---- sweeps ------------------------------------------------------------------

TSweepSetup::TSweepSetup(IUserInterface& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
  Parameter = new QComboBox(this);
  Parameter->setEditable(true);
  // The start, stop and count texts below are only initial. Fill replaces them with the texts
  // FillSweepDialog computes.
  Frequency = new QLineEdit(this);
  Start = new QLineEdit(QStringLiteral("0"), this);
  Stop = new QLineEdit(QStringLiteral("1"), this);
  SampleCount = new QLineEdit(QStringLiteral("100"), this);
  LogSweep = new QCheckBox(GMsg(kMsgLogSweep), this);
  BiasStart = new QCheckBox(GMsg(kMsgBiasStart), this);
  SeparateWindow = new QCheckBox(GMsg(kMsgSeparateWindow), this);
  Repeat = new QCheckBox(GMsg(kMsgRepeatCaption), this);
  RepeatSettings = new QPushButton(GMsg(kMsgRepeatSettings), this);
  RepeatSettings->setAutoDefault(false);
  // The repeat dialog is a child of this one and works on this dialog's Record and names_, so its
  // settings end up in the record TryAccept applies.
  RepeatDialog = new TRepeatDialog(ui, this);
  parameterLabel_ = new QLabel(GMsg(kMsgParameter), this);
  frequencyLabel_ = new QLabel(GMsg(kMsgFrequency), this);
  startUnit_ = new QLabel(this);
  stopUnit_ = new QLabel(this);
  Layout();
  // Runs the repeat dialog on Record and ticks Repeat only when it is accepted.
  connect(RepeatSettings, &QPushButton::clicked, this, [this] {
    if (RepeatDialog->Run(Record, names_, Exec)) Repeat->setChecked(true);
  });
  // clicked fires only on user clicks, not on setChecked from Fill or from these lambdas, so
  // unticking after a cancelled dialog does not trigger this again.
  connect(Repeat, &QCheckBox::clicked, this, [this](bool on) {
    // Turning repetition on without settings asks for them.
    if (on && Record.SecParameter.empty() && !RepeatDialog->Run(Record, names_, Exec)) Repeat->setChecked(false);
  });
}

void TSweepSetup::Layout() {
  auto* all = new QVBoxLayout(this);
  auto* head = new QFormLayout;
  head->addRow(parameterLabel_, Parameter);
  head->addRow(frequencyLabel_, Frequency);
  all->addLayout(head);
  auto* interval = new QGroupBox(this);
  // Kept so Fill can retitle the interval group for each kind. The unit labels stay empty until
  // Fill sets them.
  intervalBox_ = interval;
  auto* f = new QFormLayout(interval);
  f->addRow(GMsg(kMsgStart), WithUnit(Start, startUnit_));
  f->addRow(GMsg(kMsgStop), WithUnit(Stop, stopUnit_));
  all->addWidget(interval);
  auto* sampling = new QGroupBox(GMsg(kMsgSampling), this);
  auto* s = new QFormLayout(sampling);
  s->addRow(GMsg(kMsgMinSampleCount), SampleCount);
  s->addRow(LogSweep);
  all->addWidget(sampling);
  auto* options = new QGroupBox(GMsg(kMsgOptions), this);
  auto* o = new QVBoxLayout(options);
  o->addWidget(BiasStart);
  o->addWidget(SeparateWindow);
  auto* r = new QHBoxLayout;
  r->addWidget(Repeat);
  r->addWidget(RepeatSettings);
  o->addLayout(r);
  all->addWidget(options);
  all->addWidget(OkCancel(*this));
}

void TSweepSetup::Fill(uint8_t kind, const engine::TSimulationData* activeRecord,
                       const engine::TSimulationData& defaults, const std::string& rememberedStart,
                       const std::string& rememberedStop, const std::vector<std::string>& parameterNames) {
  // kind_ picks the check and apply functions in TryAccept. FillSweepDialog derives the record and
  // every text from the kind, the active record, the defaults and the remembered start and stop.
  kind_ = kind;
  names_ = parameterNames;
  const results::TSweepDialogFill fill =
      results::FillSweepDialog(kind, activeRecord, defaults, rememberedStart, rememberedStop);
  Record = fill.Record;
  const bool parametric = kind == engine::kKindDC || kind == engine::kKindAcParametric;
  // The transient caption, time group and seconds unit are the defaults. The switch overrides them
  // for DC, frequency and AC parametric, and clears the unit for the two parametric kinds.
  int caption = kMsgTransientCaption, group = kMsgTimeInterval;
  QString unit = QStringLiteral("s");
  switch (kind) {
    case engine::kKindDC: caption = kMsgDcParamCaption, group = kMsgInterval, unit.clear(); break;
    case engine::kKindFrequency: caption = kMsgFrequencyCaption, group = kMsgFrequencyInterval, unit = "Hz"; break;
    case engine::kKindAcParametric: caption = kMsgAcParamCaption, group = kMsgInterval, unit.clear(); break;
    default: break;
  }
  setWindowTitle(GMsg(caption));
  static_cast<QGroupBox*>(intervalBox_)->setTitle(GMsg(group));
  startUnit_->setText(unit);
  stopUnit_->setText(unit);
  parameterLabel_->setVisible(parametric);
  Parameter->setVisible(parametric);
  frequencyLabel_->setVisible(kind == engine::kKindAcParametric);
  Frequency->setVisible(kind == engine::kKindAcParametric);
  LogSweep->setVisible(kind == engine::kKindFrequency);
  BiasStart->setVisible(kind == engine::kKindTransient);
  if (parametric) {
    // clear() also empties the editable text, so the current parameter is saved first and restored
    // when fill.KeepParameter is set.
    const QString keep = Parameter->currentText();
    Parameter->clear();
    // Names holding '&' are the program's own nodes, not parameters to sweep.
    for (const auto& n : parameterNames)
      if (n.find('&') == std::string::npos) Parameter->addItem(Q(n));
    Parameter->setEditText(fill.KeepParameter ? keep : Q(fill.Texts.Parameter));
  }
  Frequency->setText(Q(fill.Texts.Frequency));
  Start->setText(Q(fill.Texts.Start));
  Stop->setText(Q(fill.Texts.Stop));
  SampleCount->setText(Q(fill.Texts.SampleCount));
  LogSweep->setChecked(fill.LogSweep);
  BiasStart->setChecked(fill.BiasStart);
  SeparateWindow->setChecked(fill.SeparateWindow);
  // SeparateWindow is both ticked and enabled as FillSweepDialog decides.
  SeparateWindow->setEnabled(fill.SeparateEnabled);
  Repeat->setChecked(fill.Repeat);
}

bool TSweepSetup::TryAccept() {
  // The five texts are passed in the order start, stop, sample count, frequency, parameter, which
  // the check functions receive as one struct.
  results::TSweepDialogTexts texts{S(Start->text()), S(Stop->text()), S(SampleCount->text()), S(Frequency->text()),
                                   S(Parameter->currentText())};
  results::TSweepDialogCheck check;
  // DC, frequency and AC parametric have their own checks. Any other kind is checked as transient,
  // and every check is limited by Record.MaxSampleCount.
  switch (kind_) {
    case engine::kKindDC: check = results::CheckDcParametricDialog(texts, Record.MaxSampleCount, names_); break;
    case engine::kKindFrequency: check = results::CheckFrequencyDialog(texts, Record.MaxSampleCount); break;
    case engine::kKindAcParametric:
      check = results::CheckAcParametricDialog(texts, Record.MaxSampleCount, names_);
      break;
    default: check = results::CheckTransientDialog(texts, Record.MaxSampleCount); break;
  }
  if (!check.Ok()) {
    ShowError(ui_, check.Message);
    return false;
  }
  // Works on a copy, so a refusal from the repeat commit leaves Record exactly as it was.
  engine::TSimulationData record = Record;
  const bool repeat = Repeat->isChecked();
  // The repeat settings are checked and committed first; a failure keeps the dialog.
  if (repeat && !RepeatDialog->CommitSilently(record, names_)) return false;
  // Writes the checked values, and the repeat flag, into the copy. The kinds split the same way as
  // in the check switch above.
  switch (kind_) {
    case engine::kKindDC: results::ApplyDcParametricDialog(record, check.Values, texts.Parameter, repeat); break;
    case engine::kKindFrequency:
      results::ApplyFrequencyDialog(record, check.Values, LogSweep->isChecked(), repeat);
      break;
    case engine::kKindAcParametric:
      results::ApplyAcParametricDialog(record, check.Values, texts.Parameter, repeat);
      break;
    default: results::ApplyTransientDialog(record, check.Values, BiasStart->isChecked(), repeat); break;
  }
  // Record changes only here, after every check has passed.
  Record = record;
  return true;
}

bool TSweepSetup::Run(const TDialogExec& exec) {
  // Each accepted exec is checked. A refusal has already shown its message and loops back to exec.
  while (exec(*this))
    if (TryAccept()) return true;
  return false;
}

// ---- Fourier -----------------------------------------------------------------

TFourierSetup::TFourierSetup(IUserInterface& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
  setWindowTitle(GMsg(kMsgFourierCaption));
  Frequency = new QLineEdit(this);
  Start = new QLineEdit(this);
  Stop = new QLineEdit(this);
  Lock = new QCheckBox(this);
  Samples = new QComboBox(this);
  // The sample count choices come from FourierSampleItems. Fill selects among them by index.
  for (const auto& item : results::FourierSampleItems()) Samples->addItem(Q(item));
  auto* all = new QVBoxLayout(this);
  auto* interval = new QGroupBox(GMsg(kMsgIntegration), this);
  auto* f = new QFormLayout(interval);
  // The frequency row puts the edit, a fixed "Hz" label and the Lock checkbox side by side.
  auto* freq = new QWidget;
  auto* h = new QHBoxLayout(freq);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(Frequency);
  h->addWidget(new QLabel(QStringLiteral("Hz")));
  h->addWidget(Lock);
  f->addRow(GMsg(kMsgFundamental), freq);
  f->addRow(GMsg(kMsgFourierStart), WithUnit(Start, new QLabel(QStringLiteral("s"))));
  f->addRow(GMsg(kMsgFourierStop), WithUnit(Stop, new QLabel(QStringLiteral("s"))));
  all->addWidget(interval);
  auto* sampling = new QGroupBox(GMsg(kMsgSampling), this);
  auto* s = new QFormLayout(sampling);
  s->addRow(GMsg(kMsgSampleCount), Samples);
  all->addWidget(sampling);
  all->addWidget(OkCancel(*this));
  // textEdited fires only on typing, not on setText, so the texts Sync writes back do not re-enter
  // rules_. Each edit updates rules_, which may rewrite the other texts, and Sync then shows the
  // result.
  connect(Frequency, &QLineEdit::textEdited, this, [this](const QString& t) {
    rules_.SetFrequencyText(S(t));
    Sync();
  });
  connect(Start, &QLineEdit::textEdited, this, [this](const QString& t) {
    rules_.SetStartText(S(t));
    Sync();
  });
  connect(Stop, &QLineEdit::textEdited, this, [this](const QString& t) {
    rules_.SetStopText(S(t));
    Sync();
  });
  // toggled also fires on the setChecked call in Sync. syncing_ keeps that programmatic change
  // from being stored as the user's choice.
  connect(Lock, &QCheckBox::toggled, this, [this](bool on) {
    if (!syncing_) rules_.Lock = on;
  });
}

void TFourierSetup::Sync() {
  // syncing_ is raised around the writes so the Lock handler ignores them.
  syncing_ = true;
  // Only the edits the rules rewrote change, so the caret stays where the user types.
  if (Frequency->text() != Q(rules_.Frequency)) Frequency->setText(Q(rules_.Frequency));
  if (Start->text() != Q(rules_.Start)) Start->setText(Q(rules_.Start));
  if (Stop->text() != Q(rules_.Stop)) Stop->setText(Q(rules_.Stop));
  Lock->setChecked(rules_.Lock);
  syncing_ = false;
}

void TFourierSetup::Fill(engine::TSimulationData& record, engine::TDataBuffer* source, bool fromTransient,
                         int32_t dcUnknowns) {
  // Only a pointer to the caller's record is kept. TryAccept dereferences it, so the record must
  // outlive the dialog's use.
  record_ = &record;
  source_ = source;
  dcUnknowns_ = dcUnknowns;
  // The record takes the transient's interval only when the dialog was opened from a transient
  // window and a source exists.
  if (fromTransient && source) results::FourierShowFromTransient(record, *source);
  // rules_ is reset so no lock or text from an earlier opening carries over. SourceStopX is set
  // only when there is a source.
  rules_ = results::TFourierDialogRules{};
  if (source) rules_.SourceStopX = source->Data.XStop;
  rules_.Show(record);
  Sync();
  const int index = results::FourierSampleItemIndex(record.Int(2));
  // When the record's value is not among the listed items, the index is negative and the 1024 item
  // is selected instead.
  Samples->setCurrentIndex(index >= 0 ? index : results::FourierSampleItemIndex(1024));
}

bool TFourierSetup::TryAccept() {
  // Refuses until Fill has supplied a record.
  if (!record_) return false;
  // rules_ reloads the texts from the edits, so even a value not typed through textEdited is
  // checked as shown.
  rules_.Frequency = S(Frequency->text());
  rules_.Start = S(Start->text());
  rules_.Stop = S(Stop->text());
  // The sample count is read from the chosen item's text; text that is not a number gives 0.
  const int32_t n = Samples->currentText().toInt();
  const results::TDialogCheck check = results::FourierDialogOk(rules_, n, source_, *record_, dcUnknowns_);
  if (check.Ok()) return true;
  ShowError(ui_, check.Message);
  // Focus goes to the field the check blames. Any field other than Frequency or Start goes to
  // Stop.
  QLineEdit* field = check.Field == results::TFourierField::Frequency ? Frequency
                     : check.Field == results::TFourierField::Start   ? Start
                                                                       : Stop;
  field->setFocus();
  field->selectAll();
  return false;
}

bool TFourierSetup::Run(const TDialogExec& exec) {
  while (exec(*this))
    if (TryAccept()) return true;
  return false;
}

// ---- extend range --------------------------------------------------------------

TExtendRangeDialog::TExtendRangeDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(GMsg(kMsgExtendCaption));
  Current = new QLabel(this);
  NewStop = new QLineEdit(this);
  auto* f = new QFormLayout;
  f->addRow(GMsg(kMsgCurrentUpper), Current);
  f->addRow(GMsg(kMsgNewUpper), NewStop);
  auto* all = new QVBoxLayout(this);
  all->addLayout(f);
  all->addWidget(OkCancel(*this));
}

void TExtendRangeDialog::Fill(Extended currentStop) {
  // The current stop is formatted at 6 digits and trimmed. It is shown both as the current value
  // and as the starting new value, selected so that typing replaces it.
  const QString text = Q(ntl::FormatScaled(currentStop, 6)).trimmed();
  Current->setText(text);
  NewStop->setText(text);
  NewStop->selectAll();
}

}  // namespace nodra::app
