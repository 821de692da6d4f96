/*
 * Routes messages by kind to the two streams and answers questions from a fixed default, echoing
 * each question and its answer to stderr.
 */
#include "cli/cli_user_interface.h"

namespace nodra::cli {

void TCliUserInterface::ShowMessage(const std::string& text, TMsgKind kind) {
  std::ostream& s = kind == TMsgKind::Info ? out_ : err_;
  s << text << '\n';
  s.flush();
}

TAnswer TCliUserInterface::Ask(const std::string& text, TButtons buttons) {
  // A "no" default on an OK/Cancel question means cancel; a yes means OK.
  TAnswer answer = answer_;
  bool okButtons = buttons == TButtons::Ok || buttons == TButtons::OkCancel;
  // Example: a No default gives Cancel on OkCancel and Yes gives Ok; plain Ok always gives Ok, and
  // on YesNo a Cancel default becomes No.
  if (okButtons) answer = (answer_ == TAnswer::No || answer_ == TAnswer::Cancel) ? TAnswer::Cancel : TAnswer::Ok;
  if (buttons == TButtons::Ok) answer = TAnswer::Ok;
  if (buttons == TButtons::YesNo && answer == TAnswer::Cancel) answer = TAnswer::No;
  const char* word = answer == TAnswer::Yes ? "yes" : answer == TAnswer::No ? "no"
                   : answer == TAnswer::Ok ? "ok" : "cancel";
  err_ << text << " [" << word << "]\n";
  err_.flush();
  return answer;
}

void TCliUserInterface::SetStatus(const std::string& text) {
  if (Verbose && !text.empty()) err_ << text << '\n';
}

}  // namespace nodra::cli
