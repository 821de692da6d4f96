/*
 * Runs the manager's circuits on a single worker thread and lets other threads park it between
 * slice rounds. Loop waits on wakeCv_ until work is requested and no hold or pause is set, then
 * calls Round with mutex_ released. Round runs slices of one circuit, checks holdFlag_ between
 * them and publishes a snapshot into progress_ under progressMutex_. Hold and Pause wait on
 * parkedCv_ until the worker parks, sits in a message or ends, while Wake and Run clear the hold
 * and request a round. MarkBusy takes progressMutex_ inside mutex_, the only place the two locks
 * nest.
 */
#include "engine/sim_thread.h"

namespace nodra::engine {

using Clock = std::chrono::steady_clock;

TSimThread::TSimThread(TCircuitMgr& manager, IUserInterface& ui, std::chrono::milliseconds sliceTime)
    : manager_(manager), uiGate_(*this, ui), sliceTime_(sliceTime), runner_([](TCircuit& c) { c.RunSlice(); }) {
  std::lock_guard lock(mutex_);  // publishes workerId_ to the worker's first lock
  thread_ = std::thread([this] { Loop(); });
  workerId_ = thread_.get_id();
}

TSimThread::~TSimThread() { Terminate(); }

void TSimThread::Terminate() {
  {
    std::lock_guard lock(mutex_);
    terminate_ = true;
    holdFlag_ = true;  // ends a running round early
  }
  wakeCv_.notify_all();
  // A thread cannot join itself, so a Terminate called on the worker only sets the flags; a later
  // call from another thread joins.
  if (thread_.joinable() && !OnWorker()) thread_.join();
}

void TSimThread::Wake() {
  {
    std::lock_guard lock(mutex_);
    holdRequested_ = false;
    holdFlag_ = false;
    workRequested_ = true;
    MarkBusy();
  }
  wakeCv_.notify_all();
}

bool TSimThread::Hold() {
  if (OnWorker()) return false;  // the worker cannot wait for itself
  std::unique_lock lock(mutex_);
  holdRequested_ = true;
  holdFlag_ = true;
  // Wakes once the worker parks, sits in a message through TUserGate, or has ended; holdFlag_
  // makes a running Round stop after its current slice.
  parkedCv_.wait(lock, [this] { return parked_ || userWait_ || ended_; });
  return parked_;
}

void TSimThread::Run() {
  {
    std::lock_guard lock(mutex_);
    holdRequested_ = false;
    holdFlag_ = false;
    workRequested_ = true;
    paused_ = false;
    MarkBusy();
  }
  wakeCv_.notify_all();
}

bool TSimThread::Pause() {
  // The pause is set even when Hold returned false, so the worker parks at its next loop check and
  // stays parked until Run.
  bool held = Hold();
  std::lock_guard lock(mutex_);
  paused_ = true;
  return held;
}

bool TSimThread::IsPaused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

TSimProgress TSimThread::Progress() const {
  std::lock_guard lock(progressMutex_);
  return progress_;
}

void TSimThread::MarkBusy() {
  // Until the worker's round answers, a reader must not take the old "idle"
  // for the end of the work just requested.
  if (paused_) return;
  std::lock_guard lock(progressMutex_);
  progress_.Busy = true;
}

void TSimThread::PublishProgress() { Publish(manager_.Current()); }

void TSimThread::SetUserWait(bool waiting) {
  {
    std::lock_guard lock(mutex_);
    userWait_ = waiting;
  }
  if (waiting) parkedCv_.notify_all();
}

void TSimThread::TUserGate::ShowMessage(const std::string& text, TMsgKind kind) {
  if (!owner_.OnWorker()) return inner_.ShowMessage(text, kind);
  // With the flag set, a Hold on another thread gives up rather than wait for a worker that is
  // itself waiting for that thread's answer; both the normal and the throwing exit clear it.
  owner_.SetUserWait(true);
  try {
    inner_.ShowMessage(text, kind);
  } catch (...) {
    owner_.SetUserWait(false);
    throw;
  }
  owner_.SetUserWait(false);
}

TAnswer TSimThread::TUserGate::Ask(const std::string& text, TButtons buttons) {
  if (!owner_.OnWorker()) return inner_.Ask(text, buttons);
  owner_.SetUserWait(true);
  TAnswer answer;
  try {
    answer = inner_.Ask(text, buttons);
  } catch (...) {
    owner_.SetUserWait(false);
    throw;
  }
  owner_.SetUserWait(false);
  return answer;
}

void TSimThread::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // terminate_ overrides hold, pause and a missing request; notifying on each pass wakes any
    // Hold that began waiting during the last round.
    while (!terminate_ && (holdRequested_ || paused_ || !workRequested_)) {
      parked_ = true;
      parkedCv_.notify_all();
      wakeCv_.wait(lock);
    }
    parked_ = false;
    if (terminate_) break;
    workRequested_ = false;
    lock.unlock();
    bool more = Round();
    lock.lock();
    // Unfinished work requests the next round itself, so circuits keep running without another
    // Wake.
    if (more) workRequested_ = true;
  }
  parked_ = false;
  ended_ = true;
  parkedCv_.notify_all();
}

bool TSimThread::Round() {
  TCircuit* circuit = manager_.NextToRun();
  if (!circuit) {
    Publish(manager_.Current());
    return false;
  }
  const Clock::time_point start = Clock::now();
  try {
    for (;;) {
      runner_(*circuit);
      faultCount_ = 0;
      {
        std::lock_guard lock(progressMutex_);
        ++progress_.Slices;
      }
      Publish(circuit);
      TDataBuffer* b = circuit->CurrentBuffer;
      // The time test runs only after a slice, so a round can run past sliceTime_ by up to one
      // slice.
      if (!b || b->Stopped || b->IsComplete() || holdFlag_ || Clock::now() - start > sliceTime_) break;
    }
  } catch (...) {
    // The task stays where it was and is tried again next round; one that
    // faults every time is stopped, so it cannot keep the thread busy forever.
    {
      std::lock_guard lock(progressMutex_);
      ++progress_.FailedRounds;
    }
    // Each successful slice resets the count, so only kFaultLimit faulty rounds in a row stop the
    // task: with 3, the third one stops it.
    if (++faultCount_ >= kFaultLimit) {
      faultCount_ = 0;
      if (circuit->CurrentBuffer) circuit->CurrentBuffer->Stopped = true;
      circuit->CurrentBuffer = nullptr;
    }
    Publish(circuit);
  }
  if (circuit->AllTasksDone())
    if (TCircuit* next = manager_.FirstWithWork()) manager_.SetCurrent(next);
  TCircuit* current = manager_.Current();
  return current && !current->AllTasksDone();
}

void TSimThread::Publish(TCircuit* circuit) {
  TSimProgress p;
  p.Busy = manager_.FirstWithWork() != nullptr;
  if (circuit) {
    for (const auto& b : *circuit->Buffers)
      p.Buffers.push_back({b->TaskId, b->Ordinal, b->Count(), b->IsComplete(), b->Stopped});
    if (TDataBuffer* b = circuit->CurrentBuffer) {
      const Clock::time_point now = Clock::now();
      // The rate restarts when the buffer changes or its count drops; e.g. 1000 points at the
      // start and 1500 half a second later give 1000 points per second.
      if (rateStart_.TaskId != b->TaskId || rateStart_.Ordinal != b->Ordinal || b->Count() < rateStart_.Count)
        rateStart_ = {b->TaskId, b->Ordinal, b->Count(), now};
      const double seconds = std::chrono::duration<double>(now - rateStart_.Time).count();
      p.HasTask = true;
      p.TaskId = b->TaskId;
      p.Kind = b->Kind;
      p.Percent = b->Progress();
      p.Points = b->Count();
      p.PointsPerSecond = seconds > 0 ? (b->Count() - rateStart_.Count) / seconds : 0;
    }
  }
  std::lock_guard lock(progressMutex_);
  p.Slices = progress_.Slices;
  p.FailedRounds = progress_.FailedRounds;
  progress_ = std::move(p);
}

}  // namespace nodra::engine
