#pragma once
// TGraphSetup: the "Wykresy..." dialog, the size of a graph grid division in
// pixels. OK insists on a division wider than 34 and higher than 14 pixels.

#include <QDialog>

class QLineEdit;

namespace nodra {
class IUserInterface;
}

namespace nodra::app {

class TGraphSetup : public QDialog {
  Q_OBJECT

 public:
  TGraphSetup(IUserInterface& ui, QWidget* parent = nullptr);

  void SetValues(int xDivWidth, int yDivWidth);
  int XDivWidth() const { return xDiv_; }
  int YDivWidth() const { return yDiv_; }
  QLineEdit* XField() const { return xEdit_; }
  QLineEdit* YField() const { return yEdit_; }

 public slots:
  void accept() override;

 private:
  IUserInterface& ui_;
  QLineEdit* xEdit_;
  QLineEdit* yEdit_;
  int xDiv_ = 50;
  int yDiv_ = 30;
};

}  // namespace nodra::app
