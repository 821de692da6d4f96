/*
 * Decides from timestamps alone which delayed start-up step is due. After ReadSettings the caller
 * must call SettingsRead, or every later pass past the delay returns ReadSettings again.
 */
#include "app/startup/startup_timing.h"

namespace nodra::app {

TStartupTiming::TStep TStartupTiming::Pass(std::int64_t now, bool startupWindowVisible) {
  if (!settingsRead_) {
    // The comparison is strict: created at 0, a pass at 200 gives None and one at 201 gives
    // ReadSettings.
    if (now - createdAt_ > kSettingsDelay) return TStep::ReadSettings;
    return TStep::None;
  }
  if (!closed_ && startupWindowVisible && now - settingsReadAt_ > kStartupWindowTime) {
    // closed_ lets the close step fire only once.
    closed_ = true;
    return TStep::CloseStartupWindow;
  }
  return TStep::None;
}

void TStartupTiming::SettingsRead(std::int64_t now) {
  settingsRead_ = true;
  settingsReadAt_ = now;
}

}  // namespace nodra::app
