#pragma once
// The progress line of the commands that compute: on a terminal, one line on
// standard error rewritten in place with the current task's percent, its
// stored points and points per second, and cleared at the end.

#include <chrono>
#include <cstdint>
#include <ostream>

#include "ntl/extended.h"
#include "ntl/user_interface.h"

namespace nodra::engine {
class TDataBuffer;
}

namespace nodra::cli {

class TProgressLine {
 public:
  // Nothing is written unless enabled.
  TProgressLine(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
  ~TProgressLine() { Clear(); }
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;

  // Whether a command shows the line: not with --quiet, and only when its
  // error stream is the process's standard error and that is a terminal.
  static bool Wanted(bool quiet, const std::ostream& err);

  // Rewrites the line.
  void Show(Extended percent, int32_t points, Extended pointsPerSecond);
  // For a buffer filled on the caller's thread: rewrites the line at most
  // every 100 ms, with the rate since the buffer was first seen.
  void Update(const engine::TDataBuffer& buffer);
  // Blanks the line if one was shown.
  void Clear();

  // Passes messages on after blanking the line, so they start a line of their own.
  class TUserInterface : public IUserInterface {
   public:
    TUserInterface(TProgressLine& line, IUserInterface& inner) : line_(line), inner_(inner) {}
    void ShowMessage(const std::string& text, TMsgKind kind) override {
      line_.Clear();
      inner_.ShowMessage(text, kind);
    }
    TAnswer Ask(const std::string& text, TButtons buttons) override {
      line_.Clear();
      return inner_.Ask(text, buttons);
    }
    void SetStatus(const std::string& text) override { inner_.SetStatus(text); }

   private:
    TProgressLine& line_;
    IUserInterface& inner_;
  };

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& err_;
  bool enabled_;
  bool shown_ = false;
  // The buffer the rate is measured on, and when it was last shown.
  const engine::TDataBuffer* rateBuffer_ = nullptr;
  int32_t rateCount_ = 0;
  Clock::time_point rateStart_{};
  Clock::time_point lastShown_{};
};

}  // namespace nodra::cli
