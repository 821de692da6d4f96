/*
 * Builds the algorithm settings dialog from a fixed table of setting keys, with one line edit per
 * key, plus a damping check box and a choice between two methods. SetValues copies a configuration
 * in and remembers each field's text as shown. accept parses only the fields whose text changed
 * and checks each one with engine::Accepts, then checks the whole record with FirstInvalidSetting.
 * Only when both checks pass does it replace the stored configuration and close.
 */
#include "app/settings/algorithm_setup.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/settings/settings_messages.h"
#include "ntl/messages.h"
#include "ntl/scaled.h"
#include "ntl/user_interface.h"

namespace nodra::app {

namespace {

QString M(int id) { return QString::fromStdString(Msg(id)); }

// A group box caption and the setting keys it holds, in display order; each key becomes both the
// object name of its line edit and its key in fields_.
struct TGroup {
  int CaptionMsg;
  std::initializer_list<const char*> Keys;
};

const TGroup kGroups[] = {
    {kMsgAlgorithmIterations, {"ITL1", "ITL2", "ITL3", "ITL4"}},
    {kMsgAlgorithmRestarts, {"SR", "TRL"}},
    {kMsgAlgorithmTolerances, {"RELTOL", "ABSTOL", "RELLTE", "ABSLTE", "MAXSC"}},
};

// ITL keys get a translated label by offset from kMsgAlgorithmItl1, so "ITL3" gives
// kMsgAlgorithmItl1 + 2; any other key is shown as itself with a colon, e.g. "RELTOL:".
QString LabelOf(const std::string& key) {
  if (key.size() == 4 && key.starts_with("ITL")) return M(kMsgAlgorithmItl1 + (key[3] - '1'));
  return QString::fromStdString(key) + QLatin1Char(':');
}

}  // namespace

TAlgorithmSetup::TAlgorithmSetup(IUserInterface& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
  setWindowTitle(M(kMsgAlgorithmSetup));
  auto* grid = new QGridLayout();
  int column = 0;
  // The three groups sit side by side in row 0; damping and method share row 1 below them.
  for (const TGroup& group : kGroups) {
    auto* box = new QGroupBox(M(group.CaptionMsg), this);
    auto* form = new QFormLayout(box);
    for (const char* key : group.Keys) {
      auto* edit = new QLineEdit(box);
      edit->setObjectName(QLatin1String(key));
      form->addRow(LabelOf(key), edit);
      fields_[key] = edit;
    }
    grid->addWidget(box, 0, column++);
  }
  auto* damping = new QGroupBox(M(kMsgAlgorithmDamping), this);
  auto* dampingForm = new QFormLayout(damping);
  atten_ = new QCheckBox(M(kMsgAlgorithmDampingOn), damping);
  dampingForm->addRow(atten_);
  // The damping edits go into fields_ like the groups' edits, so SetValues and accept handle them
  // through SimulationSettings in the same way.
  for (auto [key, label] : {std::pair("ATTEN_F", kMsgAlgorithmSame), std::pair("ATTEN_R", kMsgAlgorithmReversed)}) {
    auto* edit = new QLineEdit(damping);
    edit->setObjectName(QLatin1String(key));
    dampingForm->addRow(M(label), edit);
    fields_[key] = edit;
  }
  grid->addWidget(damping, 1, 0);
  auto* method = new QGroupBox(M(kMsgAlgorithmMethod), this);
  auto* methodLayout = new QVBoxLayout(method);
  euler_ = new QRadioButton(M(kMsgAlgorithmEuler), method);
  trapezoidal_ = new QRadioButton(M(kMsgAlgorithmTrapezoidal), method);
  methodLayout->addWidget(euler_);
  methodLayout->addWidget(trapezoidal_);
  grid->addWidget(method, 1, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(M(kMsgDialogOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(M(kMsgDialogCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &TAlgorithmSetup::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TAlgorithmSetup::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  // Fills the fields from the default-constructed configuration, so shown_ has a text for every
  // field before any caller's SetValues.
  SetValues(config_);
}

QLineEdit* TAlgorithmSetup::Field(const std::string& key) const {
  auto it = fields_.find(key);
  return it == fields_.end() ? nullptr : it->second;
}

void TAlgorithmSetup::SetValues(const engine::TConfiguration& config) {
  config_ = config;
  for (const engine::TSettingInfo& info : engine::SimulationSettings()) {
    QLineEdit* edit = Field(info.Key);
    // Settings with no line edit here are skipped; their values stay as given and reach accept
    // through config_.
    if (!edit) continue;
    // Floats are shown through FormatScaled with 6 as its second argument, so the text may be
    // rounded; shown_ keeps that text so accept can tell an untouched field from an edited one.
    const QString text = info.Type == engine::TSettingType::Float
                             ? QString::fromStdString(ntl::FormatScaled(config.*info.FloatField, 6))
                             : QString::number(config.*info.IntField);
    edit->setText(text);
    shown_[info.Key] = text;
  }
  atten_->setChecked(config.ATTEN);
  (config.Discr == 1 ? euler_ : trapezoidal_)->setChecked(true);
}

void TAlgorithmSetup::accept() {
  // Starts from the accepted record, so settings without a field and untouched fields keep their
  // exact values.
  engine::TConfiguration next = config_;
  bool valid = true;
  for (const engine::TSettingInfo& info : engine::SimulationSettings()) {
    QLineEdit* edit = Field(info.Key);
    if (!edit) continue;
    const QString text = edit->text().trimmed();
    if (text == shown_[info.Key].trimmed()) continue;  // shown rounded; the stored value stays exact
    // The first text that fails to parse or breaks its setting's rule stops the loop, and then
    // nothing is written to config_.
    const auto value = ntl::ParseScaledField(text.toStdString());
    if (!value || !engine::Accepts(info.Key, *value)) {
      valid = false;
      break;
    }
    if (info.Type == engine::TSettingType::Float)
      next.*info.FloatField = *value;
    else
      next.*info.IntField = static_cast<int32_t>(*value);
  }
  next.ATTEN = atten_->isChecked();
  next.Discr = euler_->isChecked() ? 1 : 2;
  // An untouched field may still hold a value that breaks its rule (the
  // record came from elsewhere); it is refused like a typed one.
  if (!valid || engine::FirstInvalidSetting(next)) {
    ui_.ShowMessage(Msg(engine::kMsgSettingsInvalid), TMsgKind::Error);
    return;  // the dialog stays open
  }
  config_ = next;
  QDialog::accept();
}

}  // namespace nodra::app
