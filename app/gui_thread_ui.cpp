#include "app/gui_thread_ui.h"

#include <QMetaObject>
#include <QThread>

namespace nodra::app {

template <class F>
void TGuiThreadUserInterface::OnGuiThread(F&& call) {
  QObject* owner = owner_.data();
  if (!owner || QThread::currentThread() == owner->thread()) {
    call();
    return;
  }
  // The caller waits; its thread (the simulation worker) has marked itself as
  // waiting on the user, so the windows' thread never waits for it meanwhile.
  QMetaObject::invokeMethod(owner, std::forward<F>(call), Qt::BlockingQueuedConnection);
}

void TGuiThreadUserInterface::ShowMessage(const std::string& text, TMsgKind kind) {
  OnGuiThread([&] { inner_.ShowMessage(text, kind); });
}

TAnswer TGuiThreadUserInterface::Ask(const std::string& text, TButtons buttons) {
  TAnswer answer = TAnswer::Cancel;
  OnGuiThread([&] { answer = inner_.Ask(text, buttons); });
  return answer;
}

void TGuiThreadUserInterface::SetStatus(const std::string& text) {
  OnGuiThread([&] { inner_.SetStatus(text); });
}

}  // namespace nodra::app
