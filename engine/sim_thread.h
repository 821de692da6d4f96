#pragma once
// The simulation thread: computes the unfinished tasks of the manager's
// circuits in slices of about 100 ms, so the interface stays responsive.
//
// Protocol. Circuits, their databases and buffers belong to one thread at a
// time. The user interface thread calls Hold before it touches any of them
// and Wake (or Run) afterwards. Hold returns true only once the worker is
// parked between slice rounds; a round ends at a stored point, so the wait is
// one point at most. Readers that only need progress and buffer counts use
// Progress(), which never waits for the worker.
//
// Messages. Analyses show messages from the worker through UserInterface(),
// which marks the worker as waiting on the user for the duration. A Hold that
// meets the worker in that state returns false at once instead of waiting for
// an answer the waiting thread would have to give: the caller then must not
// touch any circuit (the usual reaction is to ignore the command) and should
// still call Wake or Run as it would after a successful hold.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/circuit_mgr.h"
#include "ntl/user_interface.h"

namespace nodra::engine {

// What the worker last published, copied out under a short lock.
struct TSimProgress {
  bool HasTask = false;       // the current circuit has a current buffer
  int32_t TaskId = 0;
  uint8_t Kind = 0;
  Extended Percent = 0;       // of the current buffer, 0 to 100
  int32_t Points = 0;         // stored points of the current buffer
  Extended PointsPerSecond = 0;
  bool Busy = false;          // work was requested or some circuit has unfinished tasks
  uint64_t Slices = 0;        // slices run by the worker so far
  uint64_t FailedRounds = 0;  // rounds a fault ended
  struct TBufferCount {
    int32_t TaskId = 0;
    int32_t Ordinal = 0;
    int32_t Count = 0;
    bool Complete = false;
    bool Stopped = false;
  };
  std::vector<TBufferCount> Buffers;  // of the current circuit, in list order
};

class TSimThread {
 public:
  // runs one slice on a circuit; tests replace it to inject faults
  using TSliceRunner = std::function<void(TCircuit&)>;

  // The worker starts parked. ui receives the analyses' messages; it is
  // called from the worker thread.
  TSimThread(TCircuitMgr& manager, IUserInterface& ui,
             std::chrono::milliseconds sliceTime = std::chrono::milliseconds(100));
  // Terminates the worker and waits for it.
  ~TSimThread();
  TSimThread(const TSimThread&) = delete;
  TSimThread& operator=(const TSimThread&) = delete;

  // Ends any hold and lets the worker look for work.
  void Wake();
  // Parks the worker between rounds. False when the worker waits on the user
  // inside a message (see above) or has ended.
  bool Hold();
  // Wake, then unpause.
  void Run();
  // Hold, then pause: the worker stays parked until Run.
  bool Pause();
  bool IsPaused() const;
  // Ends the worker for good (idempotent).
  void Terminate();

  // Messages of the analyses pass through this (give it to every circuit).
  IUserInterface& UserInterface() { return uiGate_; }

  // Snapshot of the progress; never waits for a slice.
  TSimProgress Progress() const;
  // Re-publishes the progress from the current circuit; the caller holds the
  // worker (after running a slice itself, say).
  void PublishProgress();

  // Replace before the first Wake.
  void SetSliceRunner(TSliceRunner runner) { runner_ = std::move(runner); }
  // Consecutive faulty rounds after which the faulting task is stopped.
  static constexpr int kFaultLimit = 3;

 private:
  class TUserGate : public IUserInterface {
   public:
    explicit TUserGate(TSimThread& owner, IUserInterface& inner) : owner_(owner), inner_(inner) {}
    void ShowMessage(const std::string& text, TMsgKind kind) override;
    TAnswer Ask(const std::string& text, TButtons buttons) override;
    void SetStatus(const std::string& text) override { inner_.SetStatus(text); }

   private:
    TSimThread& owner_;
    IUserInterface& inner_;
  };
  friend class TUserGate;

  void Loop();
  // One round: slices of the next circuit until its buffer is done, the time
  // is up or a hold is requested. True when work is left.
  bool Round();
  void Publish(TCircuit* circuit);
  void MarkBusy();  // under mutex_
  void SetUserWait(bool waiting);
  bool OnWorker() const { return std::this_thread::get_id() == workerId_; }

  TCircuitMgr& manager_;
  TUserGate uiGate_;
  std::chrono::milliseconds sliceTime_;
  TSliceRunner runner_;

  mutable std::mutex mutex_;
  std::condition_variable wakeCv_;    // the worker waits here while parked
  std::condition_variable parkedCv_;  // Hold waits here
  bool terminate_ = false;
  bool holdRequested_ = false;
  bool workRequested_ = false;
  bool paused_ = false;
  bool parked_ = false;
  bool userWait_ = false;
  bool ended_ = false;
  std::atomic<bool> holdFlag_{false};  // read between slices without the lock

  // worker-only: consecutive faulty rounds, and where the rate is measured from
  int faultCount_ = 0;
  struct TRateStart {
    int32_t TaskId = -1, Ordinal = -1, Count = 0;
    std::chrono::steady_clock::time_point Time;
  } rateStart_;

  mutable std::mutex progressMutex_;
  TSimProgress progress_;

  std::thread::id workerId_;
  std::thread thread_;
};

}  // namespace nodra::engine
