// The simulation thread against real transients: hold, wake, pause, extend
// and drop while another thread reads the progress; messages shown from the
// worker; faults inside a slice.

#include "engine/sim_thread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>

#include "tests/engine/analysis_fixture.h"

namespace nodra::engine {
namespace {

using namespace std::chrono_literals;
using testing::AnalysisFixture;

// Polls until done() or a generous limit (sanitizer builds are slow).
template <typename F>
bool WaitFor(F done, std::chrono::milliseconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class SimThreadTest : public AnalysisFixture {
 protected:
  // in -R- out -C- Gnd driven by a 1 V step; tau = 0.1 ms.
  std::unique_ptr<TCircuit> Rc() {
    root_->AddNode("in");
    root_->AddFixedNode("Gnd", 0);
    root_->AddNode("out");
    Add("V", "V1", {{"#1", "in"}, {"#2", "Gnd"}}, {{"DC", 1}});
    Add("R", "R1", {{"#1", "in"}, {"#2", "out"}}, {{"R", 1000}});
    Add("C", "C1", {{"#1", "out"}, {"#2", "Gnd"}}, {{"C", 1e-7L}});
    return Compile();
  }

  static TDataBuffer* Transient(TCircuit& c, Extended stop, float samples) {
    TSimulationData record;
    record.MinSampleCount = samples;
    record.BiasPtStart = false;
    TDataBuffer* b = c.FindOrCreateTask(kKindTransient, 0, stop, 3.0L, false, record, -1, false);
    EXPECT_NE(b, nullptr);
    return b;
  }

  TCircuitMgr manager_;
};

TEST_F(SimThreadTest, LongTransientHeldResumedPausedAndDroppedWhileProgressIsRead) {
  auto c = Rc();
  TSimThread thread(manager_, ui_);
  c->SetUserInterface(&thread.UserInterface());
  TDataBuffer* b = Transient(*c, 10, 1e7f);  // far more points than the test waits for
  const int32_t task = b->TaskId;
  manager_.Add(c.get());

  // A reader that never holds the worker: the snapshot stays consistent.
  std::atomic<bool> stopReader{false};
  std::atomic<int> readerFaults{0};
  std::thread reader([&] {
    int32_t last = 0;
    while (!stopReader) {
      TSimProgress p = thread.Progress();
      if (p.HasTask && p.TaskId == task) {
        if (p.Points < last || p.Percent < 0 || p.Percent > 100) ++readerFaults;
        last = p.Points;
      }
    }
  });

  thread.Run();
  ASSERT_TRUE(WaitFor([&] { return thread.Progress().Points > 50; }));

  struct Step {
    const char* name;
    std::function<bool()> stop;    // parks the worker
    std::function<void()> resume;  // lets it go on
  } steps[] = {
      {"hold and wake", [&] { return thread.Hold(); }, [&] { thread.Wake(); }},
      {"pause and run", [&] { return thread.Pause(); }, [&] { thread.Run(); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(s.stop());
    const int32_t held = b->Count();  // safe: the worker is parked
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(b->Count(), held);
    EXPECT_EQ(thread.Progress().Points, held);
    s.resume();
    ASSERT_TRUE(WaitFor([&] { return thread.Progress().Points > held + 20; }));
  }

  // A wake does not end a pause; only Run does.
  ASSERT_TRUE(thread.Pause());
  EXPECT_TRUE(thread.IsPaused());
  thread.Wake();
  const int32_t paused = thread.Progress().Points;
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(thread.Progress().Points, paused);
  thread.Run();
  EXPECT_FALSE(thread.IsPaused());
  ASSERT_TRUE(WaitFor([&] { return thread.Progress().Points > paused; }));

  // The stored points continue the waveform across every interruption.
  ASSERT_TRUE(thread.Hold());
  for (int32_t i = 1; i < b->Count(); ++i) ASSERT_GT(b->Point(i).X, b->Point(i - 1).X) << i;
  const Extended t = b->LastX();
  EXPECT_NEAR(static_cast<double>(Value(*c, b->Point(b->Count() - 1), "out:V")),
              static_cast<double>(1 - std::exp(-t / 1e-4L)), 2e-3);

  // Dropping the task while held leaves the worker with nothing to do.
  c->DropOrphanBuffers({});
  thread.Wake();
  ASSERT_TRUE(WaitFor([&] { return !thread.Progress().Busy; }));
  EXPECT_EQ(thread.Progress().Buffers.size(), 1u);  // the operating point stays

  stopReader = true;
  reader.join();
  EXPECT_EQ(readerFaults, 0);
  ASSERT_TRUE(thread.Hold());
  manager_.Remove(c.get());
}

TEST_F(SimThreadTest, ExtendedTransientsOfTwoCircuitsContinueInTheSameBuffers) {
  auto first = Rc();
  auto second = Rc();
  TSimThread thread(manager_, ui_);
  TDataBuffer* buffers[2];
  TCircuit* circuits[2] = {first.get(), second.get()};
  for (int i = 0; i < 2; ++i) {
    circuits[i]->SetUserInterface(&thread.UserInterface());
    buffers[i] = Transient(*circuits[i], 1e-4L, 50);
    manager_.Add(circuits[i]);
  }
  thread.Run();
  ASSERT_TRUE(WaitFor([&] { return !thread.Progress().Busy; }));

  ASSERT_TRUE(thread.Hold());
  int32_t before[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(buffers[i]->IsComplete()) << i;
    before[i] = buffers[i]->Count();
    EXPECT_EQ(ExtendTaskRange(*circuits[i], buffers[i]->TaskId, 3e-4L), 1);
    EXPECT_FALSE(buffers[i]->IsComplete());
    EXPECT_EQ(buffers[i]->Data.XStop, 3e-4L);
  }
  thread.Run();
  ASSERT_TRUE(WaitFor([&] { return !thread.Progress().Busy; }));
  ASSERT_TRUE(thread.Hold());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    TDataBuffer& b = *buffers[i];
    EXPECT_GT(b.Count(), before[i]);
    EXPECT_FALSE(b.Stopped);
    EXPECT_GE(b.LastX(), 3e-4L);
    EXPECT_EQ(b.Point(0).X, 0);
    for (int32_t k = 1; k < b.Count(); ++k) ASSERT_GT(b.Point(k).X, b.Point(k - 1).X) << k;
    EXPECT_NEAR(static_cast<double>(Value(*circuits[i], b.Point(b.Count() - 1), "out:V")),
                static_cast<double>(1 - std::exp(-b.LastX() / 1e-4L)), 2e-3);
  }
  manager_.Remove(first.get());
  manager_.Remove(second.get());
}

// The worker blocks inside a message until the test answers it.
class BlockingUserInterface : public IUserInterface {
 public:
  void ShowMessage(const std::string&, TMsgKind) override {
    entered.set_value();
    answer.get_future().wait();
  }
  TAnswer Ask(const std::string&, TButtons) override { return TAnswer::Ok; }
  void SetStatus(const std::string&) override {}
  std::promise<void> entered, answer;
};

TEST_F(SimThreadTest, HoldDoesNotWaitForAWorkerThatWaitsOnTheUser) {
  auto c = Rc();
  BlockingUserInterface blocking;
  TSimThread thread(manager_, blocking);
  c->SetUserInterface(&thread.UserInterface());
  Transient(*c, 1e-4L, 50);
  manager_.Add(c.get());
  std::atomic<int> calls{0};
  thread.SetSliceRunner([&](TCircuit& circuit) {
    if (calls++ == 3) circuit.UserInterface()->ShowMessage("from the worker", TMsgKind::Info);
    circuit.RunSlice();
  });
  thread.Run();
  blocking.entered.get_future().wait();
  EXPECT_FALSE(thread.Hold());  // returns although the worker is inside a slice
  blocking.answer.set_value();
  ASSERT_TRUE(WaitFor([&] { return thread.Hold(); }));  // parked after the round
  thread.Run();
  ASSERT_TRUE(WaitFor([&] { return !thread.Progress().Busy; }));
  ASSERT_TRUE(thread.Hold());
  manager_.Remove(c.get());
}

TEST_F(SimThreadTest, FaultsInsideASlice) {
  struct Case {
    const char* name;
    int faults;  // slices that throw before the task runs normally
    bool stopped;
  } cases[] = {
      {"a passing fault is retried", TSimThread::kFaultLimit - 1, false},
      {"a fault that repeats stops the task", 1000, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto c = Rc();
    TSimThread thread(manager_, ui_);
    c->SetUserInterface(&thread.UserInterface());
    TDataBuffer* b = Transient(*c, 1e-4L, 20);
    manager_.Add(c.get());
    std::atomic<int> thrown{0};
    thread.SetSliceRunner([&](TCircuit& circuit) {
      if (thrown < k.faults) {
        circuit.RunSlice();  // the fault strikes mid-task
        ++thrown;
        throw std::runtime_error("fault");
      }
      circuit.RunSlice();
    });
    thread.Run();
    ASSERT_TRUE(WaitFor([&] { return !thread.Progress().Busy; }));
    ASSERT_TRUE(thread.Hold());
    EXPECT_EQ(b->Stopped, k.stopped);
    EXPECT_EQ(b->IsComplete(), !k.stopped);
    EXPECT_EQ(thread.Progress().FailedRounds, static_cast<uint64_t>(std::min(k.faults, TSimThread::kFaultLimit)));
    manager_.Remove(c.get());
  }
}

}  // namespace
}  // namespace nodra::engine
