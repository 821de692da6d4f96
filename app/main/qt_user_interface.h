#pragma once
// The desktop's way to the user for the core: message boxes, questions and
// the activity panel of the status line.

#include "ntl/user_interface.h"

class QWidget;

namespace nodra::app {

class TStatusLine;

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
