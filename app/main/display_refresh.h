#pragma once
// TDisplayRefresh: ten times a second, on the interface thread, shows the
// progress of the simulation's current buffer in the status bar and asks the
// plot windows to catch up with their buffers. It reads only the simulation
// thread's published progress snapshot, never a circuit, so it never waits
// for a slice.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "engine/sim_thread.h"
#include "ntl/extended.h"

namespace nodra::app {

class TStatusLine;

class TDisplayRefresh : public QObject {
  Q_OBJECT

 public:
  static constexpr int kIntervalMs = 100;
  static constexpr int kLongTick = 30;  // rounds between unconditional plot refreshes (3 s)
  static constexpr int kNothingShown = 1000;

  explicit TDisplayRefresh(TStatusLine& status, QObject* parent = nullptr);

  void Start();
  void Stop();
  bool IsActive() const { return timer_.isActive(); }

  // One round: what the timer runs.
  void Round();

  // "12.345 % ": the progress as the status bar shows it.
  static QString ProgressText(Extended percent);

  // The simulation's progress, or nullopt while there is no simulation thread.
  std::function<std::optional<engine::TSimProgress>()> ProgressSource;
  // Plot windows refresh from their buffers; longTick: also those whose
  // buffers are still growing (every kLongTick rounds).
  std::function<void(const engine::TSimProgress& progress, bool longTick)> RefreshPlots;

  int Ticks() const { return ticks_; }
  int LastShown() const { return lastShown_; }

 private:
  TStatusLine& status_;
  QTimer timer_;
  int ticks_ = 0;
  int lastShown_ = kNothingShown;  // progress x 10, rounded
};

}  // namespace nodra::app
