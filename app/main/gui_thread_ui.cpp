/*
 * Hands IUserInterface calls from other threads to the owner object's thread and blocks the caller
 * until the answer comes. The shared block (inner interface, mutex, condition variable, Closed
 * flag) is held by shared_ptr both here and in each queued lambda, so a lambda that runs after its
 * caller gave up still touches live memory. Close sets Closed and wakes every waiter, which then
 * returns Cancel; later calls from other threads return Cancel without queuing anything.
 */
#include "app/main/gui_thread_ui.h"

#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace nodra::app {

// Lives as long as the last queued call: a call that runs after its caller
// gave up touches only this.
struct TGuiThreadUserInterface::TShared {
  explicit TShared(IUserInterface& inner) : Inner(inner) {}
  IUserInterface& Inner;
  std::mutex Mutex;
  std::condition_variable Done;
  bool Closed = false;
};

namespace {

// One call's result, shared by the waiting caller and its queued lambda; Done and Answer are
// written under the shared mutex.
struct TPending {
  bool Done = false;
  TAnswer Answer = TAnswer::Cancel;
};

}  // namespace

TGuiThreadUserInterface::TGuiThreadUserInterface(IUserInterface& inner, QObject& owner)
    : shared_(std::make_shared<TShared>(inner)), owner_(&owner) {}

TGuiThreadUserInterface::~TGuiThreadUserInterface() { Close(); }

void TGuiThreadUserInterface::Close() {
  {
    std::lock_guard lock(shared_->Mutex);
    shared_->Closed = true;
  }
  shared_->Done.notify_all();
}

TAnswer TGuiThreadUserInterface::Call(std::function<TAnswer(IUserInterface&)> call) {
  QObject* owner = owner_.data();
  // With the owner gone, or already on its thread, the call runs directly; a closed wrapper
  // answers Cancel.
  if (!owner || QThread::currentThread() == owner->thread()) {
    if (shared_->Closed) return TAnswer::Cancel;
    return call(shared_->Inner);
  }
  auto shared = shared_;
  auto pending = std::make_shared<TPending>();
  // The lock is held from the Closed check until wait releases it, so a Close cannot fall between
  // the check and the wait unseen.
  std::unique_lock lock(shared->Mutex);
  if (shared->Closed) return TAnswer::Cancel;
  QMetaObject::invokeMethod(
      owner,
      [shared, pending, call = std::move(call)] {
        // Closing happens on this same thread, so it cannot come between the check and the call.
        if (shared->Closed) return;
        const TAnswer answer = call(shared->Inner);
        {
          std::lock_guard guard(shared->Mutex);
          pending->Answer = answer;
          pending->Done = true;
        }
        shared->Done.notify_all();
      },
      Qt::QueuedConnection);
  // Wakes on the answer or on Close; Cancel is returned only when no answer was set.
  shared->Done.wait(lock, [&] { return pending->Done || shared->Closed; });
  return pending->Done ? pending->Answer : TAnswer::Cancel;
}

void TGuiThreadUserInterface::ShowMessage(const std::string& text, TMsgKind kind) {
  // ShowMessage and SetStatus wait like Ask; their Ok answer is dropped.
  Call([text, kind](IUserInterface& ui) {
    ui.ShowMessage(text, kind);
    return TAnswer::Ok;
  });
}

TAnswer TGuiThreadUserInterface::Ask(const std::string& text, TButtons buttons) {
  return Call([text, buttons](IUserInterface& ui) { return ui.Ask(text, buttons); });
}

void TGuiThreadUserInterface::SetStatus(const std::string& text) {
  Call([text](IUserInterface& ui) {
    ui.SetStatus(text);
    return TAnswer::Ok;
  });
}

}  // namespace nodra::app
