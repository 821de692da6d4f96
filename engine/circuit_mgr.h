#pragma once
// The compiled circuits of every open project and the one the simulation
// thread worked on last. The manager does not own the circuits: each belongs
// to its project, which removes it here before freeing it. Only the user
// interface thread changes the list, and only while the simulation thread is
// held; the worker reads it between those times.

#include <cstdint>
#include <vector>

#include "engine/circuit.h"

namespace nodra::engine {

class TCircuitMgr {
 public:
  // Adds circuit (once) and, when makeCurrent is set, makes it current.
  void Add(TCircuit* circuit, bool makeCurrent = true);
  // Removes circuit; the current circuit becomes none when it was this one.
  void Remove(const TCircuit* circuit);
  bool Contains(const TCircuit* circuit) const;
  int32_t Count() const { return static_cast<int32_t>(circuits_.size()); }
  TCircuit* Item(int32_t i) const { return circuits_.at(static_cast<std::size_t>(i)); }

  TCircuit* Current() const { return current_; }
  // Circuits not in the list cannot become current.
  void SetCurrent(TCircuit* circuit);

  // The first circuit with unfinished tasks, or nullptr.
  TCircuit* FirstWithWork() const;
  // The current circuit if it has unfinished tasks, else the first that has
  // (which becomes current); nullptr when nothing is left to compute.
  TCircuit* NextToRun();

 private:
  std::vector<TCircuit*> circuits_;
  TCircuit* current_ = nullptr;
};

// Moves the stop X of every buffer of a task (and of its record) to newStop,
// so a finished task becomes incomplete again and continues from its last
// point. Stopped buffers stay stopped. Returns the number of buffers changed.
// The caller holds the simulation thread.
int32_t ExtendTaskRange(TCircuit& circuit, int32_t taskId, Extended newStop);

}  // namespace nodra::engine
