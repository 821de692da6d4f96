#pragma once
// TStartupForm: the window shown while the program starts: a banner, the
// program's line, the version and an information line. It takes no input
// and goes by itself (TStartupTiming says when).

#include <QWidget>

class QLabel;

namespace nodra::app {

class TStartupForm : public QWidget {
  Q_OBJECT

 public:
  explicit TStartupForm(QWidget* parent = nullptr);

  QLabel* lblTitle;
  QLabel* lblVersion;
  QLabel* lblInfo;
};

}  // namespace nodra::app
