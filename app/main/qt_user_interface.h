#pragma once
// The desktop's way to the user for the core: message boxes, questions and
// the activity panel of the status line.

#include <QMessageBox>
#include <QString>
#include <memory>

#include "ntl/user_interface.h"

class QWidget;

namespace nodra::app {

class TStatusLine;

// text with a break opportunity (a zero-width space) after every `run`
// characters of a stretch without blanks, so that a long file name or search
// text wraps instead of widening a message box past the screen.
QString BreakLongRuns(const QString& text, int run = 40);

// A message box wide enough for its whole caption, its text wrapping.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                            const QString& text, QMessageBox::StandardButtons buttons);

class TQtUserInterface : public IUserInterface {
 public:
  TQtUserInterface(QWidget* parent, TStatusLine& status) : parent_(parent), status_(status) {}
  void ShowMessage(const std::string& text, TMsgKind kind) override;
  TAnswer Ask(const std::string& text, TButtons buttons) override;
  void SetStatus(const std::string& text) override;

 private:
  QWidget* parent_;
  TStatusLine& status_;
};

}  // namespace nodra::app
