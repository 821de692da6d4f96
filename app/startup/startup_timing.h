#pragma once
// When start-up does its two delayed steps: the settings are read (and the
// last projects reopened) once 200 ms have passed since the main window was
// made, so the window is painted first; the start-up window closes 1500 ms
// after that. Pure timing, driven by a clock in milliseconds, so the rules
// are tested without waiting.

#include <cstdint>

namespace nodra::app {

class TStartupTiming {
 public:
  enum class TStep { None, ReadSettings, CloseStartupWindow };

  static constexpr std::int64_t kSettingsDelay = 200;
  static constexpr std::int64_t kStartupWindowTime = 1500;

  explicit TStartupTiming(std::int64_t createdAt) : createdAt_(createdAt) {}

  // One pass at time now: the step due, if any. startupWindowVisible says
  // whether the start-up window is still shown.
  TStep Pass(std::int64_t now, bool startupWindowVisible);
  // After ReadSettings: the time the reading ended.
  void SettingsRead(std::int64_t now);
  // True when no more passes are needed: the start-up window was just
  // closed or is not visible.
  bool Done(bool startupWindowVisible) const { return closed_ || !startupWindowVisible; }

  bool SettingsWereRead() const { return settingsRead_; }
  bool StartupWindowClosed() const { return closed_; }

 private:
  std::int64_t createdAt_;
  std::int64_t settingsReadAt_ = 0;
  bool settingsRead_ = false;
  bool closed_ = false;
};

}  // namespace nodra::app
