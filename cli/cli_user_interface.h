#pragma once
// The command line's way of reaching the user: information goes to stdout,
// warnings and errors to stderr, questions are answered without waiting by
// the default given on the command line (yes unless told otherwise).

#include <ostream>
#include <string>

#include "ntl/user_interface.h"

namespace nodra::cli {

class TCliUserInterface : public IUserInterface {
 public:
  TCliUserInterface(std::ostream& out, std::ostream& err, TAnswer defaultAnswer = TAnswer::Yes)
      : out_(out), err_(err), answer_(defaultAnswer) {}

  void ShowMessage(const std::string& text, TMsgKind kind) override;
  // Prints the question and the answer taken, so a log shows what was decided.
  TAnswer Ask(const std::string& text, TButtons buttons) override;
  // Status texts are progress chatter; shown only when verbose.
  void SetStatus(const std::string& text) override;

  bool Verbose = false;
  void SetDefaultAnswer(TAnswer answer) { answer_ = answer; }

 private:
  std::ostream& out_;
  std::ostream& err_;
  TAnswer answer_;
};

}  // namespace nodra::cli
