// Messages from another thread reach the inner interface on the windows'
// thread, the caller waiting for the answer; calls on that thread pass straight.

#include "app/main/gui_thread_ui.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

// Wraps the recording interface and counts every call that arrives on a thread other than the
// application object's thread, so a test can prove that forwarded calls reached the windows'
// thread.
class TThreadCheckingUi : public TRecordingUserInterface {
 public:
  using TRecordingUserInterface::TRecordingUserInterface;
  void ShowMessage(const std::string& text, TMsgKind kind) override {
    Check();
    TRecordingUserInterface::ShowMessage(text, kind);
  }
  TAnswer Ask(const std::string& text, TButtons buttons) override {
    Check();
    return TRecordingUserInterface::Ask(text, buttons);
  }
  void SetStatus(const std::string& text) override {
    Check();
    TRecordingUserInterface::SetStatus(text);
  }
  // Count of calls seen off the windows' thread; both tests expect it to stay 0.
  int OffThread = 0;

 private:
  void Check() {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++OffThread;
  }
};

TEST(GuiThreadUserInterface, WorkerCallsRunOnTheWindowsThreadAndGetTheAnswer) {
  test::App();
  QObject owner;
  TThreadCheckingUi inner{TAnswer::No};
  TGuiThreadUserInterface ui(inner, owner);

  // This direct call becomes entries[0], so the worker's three calls are expected at indexes 1 to
  // 3.
  ui.ShowMessage("direct", TMsgKind::Info);  // same thread: no event loop needed
  std::atomic<bool> done{false};
  TAnswer answer = TAnswer::Ok;
  std::thread worker([&] {
    ui.ShowMessage("from the worker", TMsgKind::Error);
    ui.SetStatus("status");
    answer = ui.Ask("question?", TButtons::YesNoCancel);
    done = true;
  });
  // The main thread must pump events while the worker waits, or the queued calls never run and the
  // worker stays blocked; the five-second limit stops a broken forwarder from hanging the test.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done && std::chrono::steady_clock::now() < limit) QCoreApplication::processEvents();
  worker.join();
  EXPECT_TRUE(done);
  // The inner interface was built to answer No, so the worker must get that answer back through
  // the forwarder.
  EXPECT_EQ(answer, TAnswer::No);
  EXPECT_EQ(inner.OffThread, 0);
  ASSERT_EQ(inner.entries.size(), 4u);
  EXPECT_EQ(inner.entries[1].text, "from the worker");
  EXPECT_EQ(inner.entries[2].text, "status");
  EXPECT_EQ(inner.entries[3].text, "question?");
}

TEST(GuiThreadUserInterface, ClosingLetsAWaitingWorkerGo) {
  test::App();
  QObject owner;
  TThreadCheckingUi inner{TAnswer::Yes};
  TGuiThreadUserInterface ui(inner, owner);
  std::atomic<bool> asking{false};
  TAnswer answer = TAnswer::Ok;
  std::thread worker([&] {
    asking = true;
    answer = ui.Ask("never answered", TButtons::YesNoCancel);
  });
  while (!asking) std::this_thread::yield();
  // The short sleep gives the worker time to enter Ask and queue its question before Close runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ui.Close();  // no event loop ran: the question is still queued
  worker.join();
  // Close releases the waiting worker with Cancel, not with the inner interface's Yes.
  EXPECT_EQ(answer, TAnswer::Cancel);
  QCoreApplication::processEvents();  // the queued question is dropped
  EXPECT_TRUE(inner.entries.empty());
  // After Close even a call on the windows' thread no longer reaches the inner interface.
  ui.ShowMessage("after closing", TMsgKind::Info);
  EXPECT_TRUE(inner.entries.empty()) << "closed for good";
}

}  // namespace
}  // namespace nodra::app
