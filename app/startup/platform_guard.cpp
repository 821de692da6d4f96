#include "app/startup/platform_guard.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace nodra::app {

namespace {

// Qt's handler is a plain function, so its state lives here; only the thread
// that creates the application uses it, before any other thread exists.
QtMessageHandler previousHandler = nullptr;
TDisplayEnvironment guardedEnvironment;
std::vector<std::pair<QtMsgType, QString>> heldMessages;
QMessageLogContext heldContext;

void HoldMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) {
    heldMessages.emplace_back(type, text);
    return;
  }
  std::fprintf(stderr, "%s\n", PlatformFailedMessage(guardedEnvironment).c_str());
  // Qt's first complaint says why (for instance the display it could not reach).
  if (!heldMessages.empty()) std::fprintf(stderr, "(%s)\n", heldMessages.front().second.toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(kExitNoWindow);
}

}  // namespace

TPlatformStartGuard::TPlatformStartGuard(TDisplayEnvironment env) {
  guardedEnvironment = std::move(env);
  heldMessages.clear();
  previousHandler = qInstallMessageHandler(HoldMessage);
}

TPlatformStartGuard::~TPlatformStartGuard() {
  qInstallMessageHandler(previousHandler);
  for (const auto& [type, text] : heldMessages) qt_message_output(type, heldContext, text);
  heldMessages.clear();
}

}  // namespace nodra::app
