/*
 * Runs TStartupTiming from a 10 ms QTimer against a real widget. Each pass asks the timing for the
 * due step and performs it by calling the settings reader or hiding the start-up window. The timer
 * stops once the settings are read and the window is closed or hidden.
 */
#include "app/startup/startup_driver.h"

#include <QElapsedTimer>
#include <QWidget>

namespace nodra::app {

namespace {

// The returned lambda shares the timer, so the timer lives as long as any copy of the clock.
std::function<std::int64_t()> SteadyClock() {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  return [timer] { return static_cast<std::int64_t>(timer->elapsed()); };
}

}  // namespace

TStartupDriver::TStartupDriver(QWidget& startupWindow, std::function<void()> readSettings,
                               std::function<std::int64_t()> clock)
    : window_(startupWindow),
      readSettings_(std::move(readSettings)),
      clock_(clock ? std::move(clock) : SteadyClock()),
      timing_(clock_()) {
  // The timer only starts when Start() is called, so the constructor runs no pass.
  timer_.setInterval(10);
  connect(&timer_, &QTimer::timeout, this, [this] { Pass(); });
}

TStartupTiming::TStep TStartupDriver::Pass() {
  const auto step = timing_.Pass(clock_(), window_.isVisible());
  if (step == TStartupTiming::TStep::ReadSettings) {
    if (readSettings_) readSettings_();
    // The time is taken after readSettings_ returns, so the 1500 ms close delay counts from the
    // end of reading.
    timing_.SettingsRead(clock_());
  } else if (step == TStartupTiming::TStep::CloseStartupWindow) {
    window_.hide();
  }
  // Done alone is true when the window is hidden early; requiring SettingsWereRead keeps the timer
  // going until the settings have been read.
  if (timing_.SettingsWereRead() && timing_.Done(window_.isVisible())) timer_.stop();
  return step;
}

}  // namespace nodra::app
