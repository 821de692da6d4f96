#include "ntl/messages.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace nodra {
namespace {

struct TMsgEntry {
  int id;
  const char* polish;
  const char* english;  // nullptr: the language module keeps the Polish text
};

#define NODRA_MSG(id, pl, en) {id, pl, en},
#define NODRA_MSG_PL(id, pl) {id, pl, nullptr},
constexpr TMsgEntry kTable[] = {
#include "resources/messages.inc"
};
#undef NODRA_MSG
#undef NODRA_MSG_PL

// Error codes with no text of their own show this one.
constexpr int kUnexpectedError = 45;

std::atomic<TLanguage> gLanguage{TLanguage::Polish};

const TMsgEntry* Find(int id) {
  auto it = std::find_if(std::begin(kTable), std::end(kTable),
                         [id](const TMsgEntry& e) { return e.id == id; });
  return it == std::end(kTable) ? nullptr : &*it;
}

}  // namespace

void SetLanguage(TLanguage language) { gLanguage = language; }
TLanguage CurrentLanguage() { return gLanguage; }

std::string MsgIn(int id, TLanguage language) {
  const TMsgEntry* e = Find(id);
  if (!e) return "";
  if (language == TLanguage::English && e->english) return e->english;
  return e->polish;
}

std::string Msg(int id) { return MsgIn(id, gLanguage); }

bool HasMsg(int id) { return Find(id) != nullptr; }

std::string MsgWith(int id, const std::string& token) {
  std::string text = Msg(id);
  auto pos = text.find("%s");
  if (pos != std::string::npos) text.replace(pos, 2, token);
  return text;
}

// Reader errors added later take numbers of their own part of the table.
constexpr bool IsErrorCode(int code) { return (code > 0 && code < 1000) || (code >= 74000 && code < 74500); }

std::string ErrorMessage(int code, const std::string& token) {
  return MsgWith(IsErrorCode(code) && HasMsg(code) ? code : kUnexpectedError, token);
}

}  // namespace nodra
