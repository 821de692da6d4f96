#pragma once
// TAboutBox: "O programie", the version label and a few lines about the
// program; a fixed dialog closed with its one button.

#include <QDialog>

class QLabel;
class QPushButton;

namespace nodra::app {

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QLabel* lblVersion;
  QPushButton* btnOk;
};

}  // namespace nodra::app
