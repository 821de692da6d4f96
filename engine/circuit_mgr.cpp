/*
 * Keeps the circuits known to the manager and picks which one the worker runs next: the current
 * circuit while it has unfinished tasks, otherwise the first in list order that has them. The
 * pointers are borrowed, and Remove clears the current circuit when it removes that circuit, so
 * current is either nullptr or a listed circuit.
 */
#include "engine/circuit_mgr.h"

#include <algorithm>

namespace nodra::engine {

void TCircuitMgr::Add(TCircuit* circuit, bool makeCurrent) {
  if (!circuit) return;
  // Duplicates are skipped, so Contains and Remove see at most one entry per circuit.
  if (!Contains(circuit)) circuits_.push_back(circuit);
  if (makeCurrent) current_ = circuit;
}

void TCircuitMgr::Remove(const TCircuit* circuit) {
  std::erase(circuits_, circuit);
  if (current_ == circuit) current_ = nullptr;
}

bool TCircuitMgr::Contains(const TCircuit* circuit) const {
  return std::find(circuits_.begin(), circuits_.end(), circuit) != circuits_.end();
}

void TCircuitMgr::SetCurrent(TCircuit* circuit) {
  // nullptr is let through and clears the current circuit.
  if (!circuit || Contains(circuit)) current_ = circuit;
}

TCircuit* TCircuitMgr::FirstWithWork() const {
  for (TCircuit* c : circuits_)
    if (!c->AllTasksDone()) return c;
  return nullptr;
}

TCircuit* TCircuitMgr::NextToRun() {
  if (current_ && !current_->AllTasksDone()) return current_;
  // The switch happens only after the current circuit has run out of work.
  if (TCircuit* c = FirstWithWork()) current_ = c;
  else return nullptr;
  return current_;
}

int32_t ExtendTaskRange(TCircuit& circuit, int32_t taskId, Extended newStop) {
  int32_t changed = 0;
  for (const auto& b : *circuit.Buffers) {
    // The operating point is no range: moving its stop would make it a sweep.
    if (b->TaskId != taskId || (b->Kind == kKindDC && b->StartX == b->StopX)) continue;
    b->StopX = newStop;
    b->Data.XStop = newStop;
    b->IsComplete();  // records the change of completion for the display
    ++changed;
  }
  return changed;
}

}  // namespace nodra::engine
