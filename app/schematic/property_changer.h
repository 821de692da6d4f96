#pragma once
// TPropertyChanger: the one-line value dialog ("Edytor właściwości") of the
// property editor and of double-click editing in the drawing: the
// property's full name in a grey read-only box, "=", and the value.

#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace nodra::app {

class TPropertyChanger : public QDialog {
  Q_OBJECT

 public:
  explicit TPropertyChanger(QWidget* parent = nullptr);

  // Shows caption and value modally; on OK value takes the edited text.
  // The value box has the focus, its text selected when selectAll.
  bool Ask(const std::string& caption, std::string& value, bool selectAll = true);

  QLineEdit& PropertyBox() const { return *property_; }
  QLineEdit& ValueBox() const { return *value_; }
  QPushButton& OkButton() const { return *ok_; }

 private:
  QLineEdit* property_;
  QLineEdit* value_;
  QPushButton* ok_;
};

}  // namespace nodra::app
