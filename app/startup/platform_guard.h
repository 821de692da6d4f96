#pragma once
// Holds Qt's messages while the application object connects to the display.
// If Qt cannot start its display platform it ends the process with advice to
// reinstall; the guard prints one plain sentence instead and exits with
// kExitNoWindow. When the start succeeds the held messages are shown.

#include "app/startup/window_check.h"

namespace nodra::app {

class TPlatformStartGuard {
 public:
  explicit TPlatformStartGuard(TDisplayEnvironment env);
  ~TPlatformStartGuard();
  TPlatformStartGuard(const TPlatformStartGuard&) = delete;
  TPlatformStartGuard& operator=(const TPlatformStartGuard&) = delete;
};

}  // namespace nodra::app
