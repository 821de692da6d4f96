#pragma once
// The program's application object and its one handler of unexpected
// exceptions: whatever escapes a command or an event is shown with message
// 65223, and the user chooses between ending the program and going on.

#include <QApplication>
#include <exception>
#include <functional>
#include <string>

namespace nodra {
class IUserInterface;
}

namespace nodra::app {

class TExceptionHandler {
 public:
  IUserInterface* Ui = nullptr;        // null: the program's own message box
  std::function<void()> Suspend;       // threads held while the question is up
  std::function<void()> Resume;
  std::function<void()> Terminate;     // null: the process ends at once

  // Shows the message for `what`; ends the program when the user says so,
  // otherwise resumes the threads and returns.
  void Report(const std::string& what);
};

TExceptionHandler& ApplicationExceptionHandler();

// Runs `call`; an exception escaping it goes to the handler instead of
// unwinding through the event loop.
template <class F>
void Guarded(F&& call) noexcept {
  try {
    call();
  } catch (const std::exception& e) {
    ApplicationExceptionHandler().Report(e.what());
  } catch (...) {
    ApplicationExceptionHandler().Report("unknown");
  }
}

class TNodraApplication : public QApplication {
 public:
  TNodraApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace nodra::app
