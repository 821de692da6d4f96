/*
 * Routes every exception that escapes event delivery to one shared handler, which shows the
 * message and lets the user end the process or carry on. The handler's hooks (interface, suspend,
 * resume, terminate) are filled in elsewhere and read only when a report happens; each one left
 * empty is simply skipped or replaced by a fallback.
 */
#include "app/main/nodra_application.h"

#include <QMessageBox>
#include <cstdlib>

#include "app/settings/settings_messages.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"

namespace nodra::app {

namespace {

// Without an interface the question falls back to a plain critical box with No preselected, so
// pressing Enter keeps the program running.
bool AskToEnd(IUserInterface* ui, const std::string& text) {
  if (ui) return ui->Ask(text, TButtons::YesNo) == TAnswer::Yes;
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Nodra"), QString::fromStdString(text),
                  QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace

TExceptionHandler& ApplicationExceptionHandler() {
  static TExceptionHandler handler;
  return handler;
}

void TExceptionHandler::Report(const std::string& what) {
  if (Suspend) Suspend();
  std::string text = Msg(kMsgUnexpectedException);
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, what);
  if (AskToEnd(Ui, text)) {
    // Unsaved work is given up on purpose; the crash marker stays, so the
    // next start asks about the settings.
    if (Terminate)
      Terminate();
    else
      std::_Exit(EXIT_FAILURE);
    return;
  }
  if (Resume) Resume();
}

bool TNodraApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  Guarded([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace nodra::app
