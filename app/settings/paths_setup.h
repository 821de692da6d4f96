#pragma once
// TPathsSetup: the "Ścieżki dostępu..." dialog, the working folder. The
// folder becomes current at the next start of the program.

#include <QDialog>
#include <QString>

class QLineEdit;

namespace nodra::app {

class TPathsSetup : public QDialog {
  Q_OBJECT

 public:
  explicit TPathsSetup(QWidget* parent = nullptr);

  void SetWorkDir(const QString& folder);
  QString WorkDir() const;  // the field, trimmed
  QLineEdit* WorkDirField() const { return workDir_; }

 private:
  void Browse();

  QLineEdit* workDir_;
};

}  // namespace nodra::app
