#pragma once
// TdlgExportResults: "Eksportuj wyniki analizy", the destination file, the
// windows to export and the two separators. The choices and their coupling
// live in results::TExportChoices; OK hands them to the caller's export,
// and the dialog stays open when that refuses.

#include <QDialog>
#include <functional>

#include "results/export_job.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace nodra::app {

class TdlgExportResults : public QDialog {
  Q_OBJECT

 public:
  using TExportFn = std::function<results::TExportOutcome(const results::TExportChoices&)>;
  explicit TdlgExportResults(QWidget* parent = nullptr);

  // Opens over the choices of the last use: the destination from the
  // project, the source from the active window.
  void Prepare(const std::string& projectFile, bool activeIsGraphWindow);
  void SetExport(TExportFn fn) { export_ = std::move(fn); }
  const results::TExportChoices& Choices() const { return choices_; }

  QLineEdit* Destination() const { return edDestination_; }
  QPushButton* DestinationButton() const { return btnDestination_; }
  QRadioButton* ActiveWindow() const { return rbActiveWindow_; }
  QRadioButton* AllWindows() const { return rbAllWindows_; }
  QRadioButton* SeparatorButton(results::TColumnSeparator s) const { return separators_[static_cast<int>(s)]; }
  QRadioButton* DecimalButton(results::TDecimalSeparator d) const { return decimals_[static_cast<int>(d)]; }
  QPushButton* OkButton() const { return btnOK_; }

 public slots:
  void accept() override;

 private:
  void Show();  // choices into the controls
  void ChooseFile();

  results::TExportChoices choices_;
  TExportFn export_;
  QLineEdit* edDestination_;
  QPushButton* btnDestination_;
  QRadioButton* rbActiveWindow_;
  QRadioButton* rbAllWindows_;
  QRadioButton* separators_[4];
  QRadioButton* decimals_[2];
  QPushButton* btnOK_;
  QPushButton* btnCancel_;
};

}  // namespace nodra::app
