#pragma once
// How the core reaches the user: messages, questions and status texts. The
// command line and the desktop program each implement it; the core never
// shows anything itself.

#include <string>
#include <vector>

namespace nodra {

enum class TMsgKind { Info, Warning, Error };
enum class TButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class TAnswer { Ok, Cancel, Yes, No };

class IUserInterface {
 public:
  virtual ~IUserInterface() = default;
  virtual void ShowMessage(const std::string& text, TMsgKind kind) = 0;
  virtual TAnswer Ask(const std::string& text, TButtons buttons) = 0;
  virtual void SetStatus(const std::string& text) = 0;
};

// Remembers everything and answers questions with a preset answer; used by
// tests and by batch runs that must not block.
class TRecordingUserInterface : public IUserInterface {
 public:
  struct Entry {
    enum Type { Message, Question, Status } type;
    std::string text;
    TMsgKind kind = TMsgKind::Info;
  };
  explicit TRecordingUserInterface(TAnswer answer = TAnswer::Yes) : answer_(answer) {}
  void ShowMessage(const std::string& text, TMsgKind kind) override {
    entries.push_back({Entry::Message, text, kind});
  }
  TAnswer Ask(const std::string& text, TButtons) override {
    entries.push_back({Entry::Question, text, TMsgKind::Info});
    return answer_;
  }
  void SetStatus(const std::string& text) override {
    entries.push_back({Entry::Status, text, TMsgKind::Info});
  }
  std::vector<Entry> entries;

 private:
  TAnswer answer_;
};

}  // namespace nodra
