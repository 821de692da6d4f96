#pragma once
// TStatusLine: the one way to the main window's status bar. Panel 0 shows
// hints and key help, panel 1 the current activity with the progress bar,
// panel 2 the progress as text.

#include <QString>

class QLabel;
class QStatusBar;

namespace nodra::app {

class TStatusLine {
 public:
  explicit TStatusLine(QStatusBar& bar);
  void SetHelp(const QString& text);
  void SetActivity(const QString& text);  // also resets the progress
  void Clear();
  // Panel 2 shows the simulation's progress text; value 0..1000 for the activity panel.
  void SetProgress(const QString& text, int value);
  QString ProgressText() const;
  QString Help() const;
  QString Activity() const;
  int Progress() const { return progress_; }

 private:
  QStatusBar& bar_;
  QLabel* help_;
  QLabel* activity_;
  QLabel* extra_;
  int progress_ = 0;  // 0..1000, advanced by the display refresh; read when panel 1 paints
};

}  // namespace nodra::app
