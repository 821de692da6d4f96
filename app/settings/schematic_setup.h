#pragma once
// TSchematicSetup: "Ustawienia edytora schematów", the grid, wiring,
// selection and view settings of the schematic windows. Colour fields are
// indexes of the colour table with a swatch that follows the typing; OK is
// refused (message, dialog stays) unless the values pass the setup check.

#include <QDialog>

#include "app/settings/schematic_setup_values.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace nodra {
class IUserInterface;
}

namespace nodra::app {

class TSchematicSetup : public QDialog {
  Q_OBJECT

 public:
  explicit TSchematicSetup(IUserInterface& ui, QWidget* parent = nullptr);

  void SetValues(const TSchematicSetupValues& values);
  const TSchematicSetupValues& Values() const { return values_; }

  // The fields, for tests and screenshots.
  QLineEdit* GridDivField() const { return gridDiv_; }
  QLineEdit* GridColorField() const { return gridColor_; }
  QLineEdit* PinSnapRadiusField() const { return pinRadius_; }
  QLineEdit* BackgroundField() const { return background_; }
  QLabel* GridSwatch() const { return gridSwatch_; }
  QCheckBox* OrthoBox() const { return ortho_; }

 public slots:
  void accept() override;

 private:
  QLineEdit* ColorRow(QLayout* layout, int caption, QLabel*& swatch);

  IUserInterface& ui_;
  TSchematicSetupValues values_;
  QCheckBox *gridVisible_, *gridActive_, *ortho_, *pinSnap_, *stretch_, *autoRefresh_;
  QLineEdit *gridDiv_, *gridColor_, *pinRadius_, *selRadius_, *selColor_, *move_, *zoom_, *background_;
  QLabel *gridSwatch_ = nullptr, *selSwatch_ = nullptr, *backSwatch_ = nullptr;
};

}  // namespace nodra::app
