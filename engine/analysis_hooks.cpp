// Places where the frequency analysis and the Fourier transform join the
// task runner. Until they exist: a frequency task starts from zero at its
// start frequency, a failing frequency point ends the task like any other
// sweep, and a Fourier task is stopped.

#include "engine/analysis_messages.h"
#include "engine/circuit.h"

namespace nodra::engine {

void TCircuit::PrepareFrequencyTask() {
  if (CurrentBuffer) Frequency = CurrentBuffer->StartX;
}

void TCircuit::FrequencyPointFailed() {
  FailTask(Status == kStatusIterationLimit ? kMsgNoConvergence : kMsgSingularSystem);
}

// Stopped rather than left pending, so that the runner never waits on it.
void TCircuit::FourierStep() {
  if (CurrentBuffer) CurrentBuffer->Stopped = true;
}

}  // namespace nodra::engine
