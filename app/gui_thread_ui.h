#pragma once
// TGuiThreadUserInterface: hands messages, questions and status texts that
// come from another thread (the simulation thread's analyses) to the thread
// of the windows and waits for them there; calls on that thread pass straight
// through. Widgets may only be touched on their own thread.

#include <QObject>
#include <QPointer>

#include "ntl/user_interface.h"

namespace nodra::app {

class TGuiThreadUserInterface : public IUserInterface {
 public:
  // inner: where the calls end up (not owned); owner: an object living on
  // the windows' thread (its thread is the target).
  TGuiThreadUserInterface(IUserInterface& inner, QObject& owner) : inner_(inner), owner_(&owner) {}

  void ShowMessage(const std::string& text, TMsgKind kind) override;
  TAnswer Ask(const std::string& text, TButtons buttons) override;
  void SetStatus(const std::string& text) override;

 private:
  template <class F>
  void OnGuiThread(F&& call);

  IUserInterface& inner_;
  QPointer<QObject> owner_;
};

}  // namespace nodra::app
