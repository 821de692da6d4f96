#pragma once
// The message table: every user-visible text by number. Polish is built in;
// English replaces it once the language module is selected at start-up.

#include <string>

namespace nodra {

enum class TLanguage { Polish, English };

// Chosen once at start-up, before any text is loaded.
void SetLanguage(TLanguage language);
TLanguage CurrentLanguage();

// Text of message `id` in the current language. English falls back to the
// Polish text where it has no translation; an unknown id gives "".
std::string Msg(int id);
std::string MsgIn(int id, TLanguage language);
bool HasMsg(int id);
// Text of message `id` with its first %s replaced by token.
std::string MsgWith(int id, const std::string& token);

// Text of an NTL/engine error code with its %s replaced by token. Codes
// without a text of their own show the "unexpected error" text.
std::string ErrorMessage(int code, const std::string& token);

}  // namespace nodra
