#pragma once
// Drives the delayed part of start-up from a timer that fires every 10 ms
// until the start-up window is gone, so it runs without any user input:
// reads the settings when due, then closes the start-up window.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "app/startup/startup_timing.h"

class QWidget;

namespace nodra::app {

class TStartupDriver : public QObject {
  Q_OBJECT

 public:
  // clock: milliseconds (a steady clock unless a test gives its own); the
  // main window counts as made at the driver's creation.
  TStartupDriver(QWidget& startupWindow, std::function<void()> readSettings,
                 std::function<std::int64_t()> clock = {});

  void Start() { timer_.start(); }
  bool Running() const { return timer_.isActive(); }
  // One pass: the step that was due.
  TStartupTiming::TStep Pass();
  const TStartupTiming& Timing() const { return timing_; }

 private:
  QWidget& window_;
  std::function<void()> readSettings_;
  std::function<std::int64_t()> clock_;
  TStartupTiming timing_;
  QTimer timer_;
};

}  // namespace nodra::app
