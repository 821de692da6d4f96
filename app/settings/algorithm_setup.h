#pragma once
// TAlgorithmSetup: the dialog of the simulation algorithm settings (iteration
// limits, restarts, tolerances, damping, integration method). OK refuses
// values out of their ranges with a message and keeps the dialog open.

#include <QDialog>
#include <QString>
#include <map>
#include <string>

#include "engine/configuration.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace nodra {
class IUserInterface;
}

namespace nodra::app {

class TAlgorithmSetup : public QDialog {
  Q_OBJECT

 public:
  TAlgorithmSetup(IUserInterface& ui, QWidget* parent = nullptr);

  void SetValues(const engine::TConfiguration& config);
  // The accepted values (those given to SetValues until OK succeeds).
  const engine::TConfiguration& Values() const { return config_; }

  // The number field of a setting ("ITL1", "RELTOL"...); null for ATTEN and Discr.
  QLineEdit* Field(const std::string& key) const;
  QCheckBox* Damping() const { return atten_; }
  QRadioButton* Euler() const { return euler_; }
  QRadioButton* Trapezoidal() const { return trapezoidal_; }

 public slots:
  void accept() override;

 private:
  IUserInterface& ui_;
  engine::TConfiguration config_;
  std::map<std::string, QLineEdit*> fields_;
  std::map<std::string, QString> shown_;  // texts as shown, so untouched fields keep their exact value
  QCheckBox* atten_;
  QRadioButton* euler_;
  QRadioButton* trapezoidal_;
};

}  // namespace nodra::app
