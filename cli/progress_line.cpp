/*
 * Keeps a one-line progress display on the error stream. Show redraws the line after a carriage
 * return. Update limits how often Show runs and works out a rate from how much a buffer's count
 * has grown. Clear overwrites the line with blanks, and does so only when shown_ says a line was
 * drawn since the last clear.
 */
#include "cli/progress_line.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "engine/data_buffer.h"

namespace nodra::cli {

namespace {

constexpr auto kInterval = std::chrono::milliseconds(100);
constexpr size_t kWidth = 60;  // wider than any line Show writes

}  // namespace

bool TProgressLine::Wanted(bool quiet, const std::ostream& err) {
  return !quiet && &err == &std::cerr && ::isatty(STDERR_FILENO);
}

// "  42.000 %  1234 pts  5678 pts/s", rewritten in place.
void TProgressLine::Show(Extended percent, int32_t points, Extended pointsPerSecond) {
  if (!enabled_) return;
  char line[96];
  std::snprintf(line, sizeof line, "\r%7.3f %%  %d pts  %.0f pts/s   ", static_cast<double>(percent), points,
                static_cast<double>(pointsPerSecond));
  err_ << line << std::flush;
  shown_ = true;
}

void TProgressLine::Update(const engine::TDataBuffer& buffer) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  // A count lower than the one recorded means the same buffer was refilled, so that is taken as a
  // new run as well.
  if (&buffer != rateBuffer_ || buffer.Count() < rateCount_) {
    // A new run: its rate starts here, and its first line waits a full interval.
    rateBuffer_ = &buffer;
    rateCount_ = buffer.Count();
    rateStart_ = lastShown_ = now;
    return;
  }
  if (now - lastShown_ < kInterval) return;
  lastShown_ = now;
  const double seconds = std::chrono::duration<double>(now - rateStart_).count();
  // Example: 500 more points than at the start after 2 s gives 250 pts/s. The rate is 0 only when
  // no time has passed.
  Show(buffer.Progress(), buffer.Count(), seconds > 0 ? (buffer.Count() - rateCount_) / seconds : 0);
}

void TProgressLine::Clear() {
  if (!shown_) return;
  err_ << '\r' << std::string(kWidth, ' ') << '\r' << std::flush;
  shown_ = false;
}

}  // namespace nodra::cli
