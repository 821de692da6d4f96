#pragma once
// The analysis dialogs: the sweep dialogs (DC parametric, transient,
// frequency, AC parametric), the repeat settings, the Fourier transform and
// the range extension. Their rules are results/analysis_dialog_rules; these
// classes move texts in and out. Each dialog is filled, then TryAccept checks
// it (showing the message on a refusal); Run repeats exec until the values
// are accepted or the user cancels.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_buffer.h"
#include "engine/simulation_data.h"
#include "results/analysis_dialog_rules.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QLabel;
class QPushButton;

namespace nodra {
class IUserInterface;
}

namespace nodra::app {

// How the program shows a dialog modally; tests replace it.
using TDialogExec = std::function<bool(QDialog&)>;
bool ExecDialog(QDialog& dialog);

class TRepeatDialog : public QDialog {
  Q_OBJECT

 public:
  TRepeatDialog(IUserInterface& ui, QWidget* parent = nullptr);
  // "On show": the parameter names, the record's parameter and values.
  void Fill(const engine::TSimulationData& record, const std::vector<std::string>& parameterNames);
  // "&OK": false (message shown) when the parameter is not listed.
  bool TryAccept(engine::TSimulationData& record);
  // Show and OK without showing the dialog (an analysis dialog's OK with repetition on).
  bool CommitSilently(engine::TSimulationData& record, const std::vector<std::string>& parameterNames);
  bool Run(engine::TSimulationData& record, const std::vector<std::string>& parameterNames, const TDialogExec& exec);

  QComboBox* Parameter;
  QLineEdit* Value;
  QListWidget* Values;
  QPushButton *AddButton, *RemoveButton, *RemoveAllButton;

  void AddValue();
  void RemoveValue();

 private:
  IUserInterface& ui_;
  std::vector<std::string> names_;
};

// The sweep dialogs; which controls show depends on the kind (1 to 4).
class TSweepSetup : public QDialog {
  Q_OBJECT

 public:
  TSweepSetup(IUserInterface& ui, QWidget* parent = nullptr);

  // activeRecord: the active plot window's record when it shows this kind.
  void Fill(uint8_t kind, const engine::TSimulationData* activeRecord, const engine::TSimulationData& defaults,
            const std::string& rememberedStart, const std::string& rememberedStop,
            const std::vector<std::string>& parameterNames);
  // The OK checks; on success Record holds the dialog's values.
  bool TryAccept();
  bool Run(const TDialogExec& exec);

  uint8_t Kind() const { return kind_; }
  engine::TSimulationData Record;
  QComboBox* Parameter;
  QLineEdit *Frequency, *Start, *Stop, *SampleCount;
  QCheckBox *LogSweep, *BiasStart, *SeparateWindow, *Repeat;
  QPushButton* RepeatSettings;
  TRepeatDialog* RepeatDialog;
  TDialogExec Exec = ExecDialog;  // for the repeat dialog

 private:
  void Layout();
  IUserInterface& ui_;
  uint8_t kind_ = 2;
  std::vector<std::string> names_;
  QLabel *parameterLabel_, *frequencyLabel_, *startUnit_, *stopUnit_;
  QWidget* intervalBox_;
};

class TFourierSetup : public QDialog {
  Q_OBJECT

 public:
  TFourierSetup(IUserInterface& ui, QWidget* parent = nullptr);
  // record: edited in place; source: the transient it transforms (or none).
  // fromTransient: opened from a transient window (the record takes the source's interval).
  void Fill(engine::TSimulationData& record, engine::TDataBuffer* source, bool fromTransient, int32_t dcUnknowns);
  bool TryAccept();
  bool Run(const TDialogExec& exec);

  QLineEdit *Frequency, *Start, *Stop;
  QCheckBox* Lock;
  QComboBox* Samples;

 private:
  void Sync();
  IUserInterface& ui_;
  results::TFourierDialogRules rules_;
  engine::TSimulationData* record_ = nullptr;
  engine::TDataBuffer* source_ = nullptr;
  int32_t dcUnknowns_ = 0;
  bool syncing_ = false;
};

class TExtendRangeDialog : public QDialog {
  Q_OBJECT

 public:
  TExtendRangeDialog(QWidget* parent = nullptr);
  void Fill(Extended currentStop);
  QLabel* Current;
  QLineEdit* NewStop;
};

}  // namespace nodra::app
