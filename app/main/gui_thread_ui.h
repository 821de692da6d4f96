#pragma once
// TGuiThreadUserInterface: hands messages, questions and status texts that
// come from another thread (the simulation thread's analyses) to the thread
// of the windows and waits for them there; calls on that thread pass straight
// through. Widgets may only be touched on their own thread.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "ntl/user_interface.h"

namespace nodra::app {

class TGuiThreadUserInterface : public IUserInterface {
 public:
  // inner: where the calls end up (not owned, outlives this or Close);
  // owner: an object living on the windows' thread (its thread is the target).
  TGuiThreadUserInterface(IUserInterface& inner, QObject& owner);
  // Closes: a caller still waiting is let go.
  ~TGuiThreadUserInterface() override;
  TGuiThreadUserInterface(const TGuiThreadUserInterface&) = delete;
  TGuiThreadUserInterface& operator=(const TGuiThreadUserInterface&) = delete;

  void ShowMessage(const std::string& text, TMsgKind kind) override;
  TAnswer Ask(const std::string& text, TButtons buttons) override;
  void SetStatus(const std::string& text) override;

  // Called on the windows' thread before the other thread is joined: a
  // caller waiting for an answer gets Cancel, later calls from other threads
  // are dropped, so the join never waits on an answer nobody will give.
  void Close();

 private:
  struct TShared;
  TAnswer Call(std::function<TAnswer(IUserInterface&)> call);

  std::shared_ptr<TShared> shared_;
  QPointer<QObject> owner_;
};

}  // namespace nodra::app
