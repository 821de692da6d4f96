// The Fourier task: each step transforms one unknown of its source transient
// into the spectrum positions of the frequency-analysis layout, so that the
// same complex formulas show it. Nothing is solved.

#include "engine/circuit.h"
#include "engine/fft.h"

namespace nodra::engine {

namespace {

// The transient run a Fourier buffer transforms: same task, same repeat run.
TDataBuffer* FindFourierSource(TDataBufferList& buffers, const TDataBuffer& task) {
  for (const auto& b : buffers)
    if (b.get() != &task && b->TaskId == task.Data.Int(1) &&
        b->Data.SecParameterIndex == task.Data.SecParameterIndex)
      return b.get();
  return nullptr;
}

}  // namespace

void TCircuit::FourierStep() {
  TDataBuffer* task = CurrentBuffer;
  if (!task) return;
  // A task that cannot progress is stopped, so the runner does not come back
  // to it forever: an unusable record, a count of unknowns from another
  // compilation, no source run, or a source that ended before its stop time.
  auto giveUp = [this, task] {
    task->Stopped = true;
    CurrentBuffer = nullptr;
  };
  switch (FourierPrepare(*task, DCUnknownCount, ACUnknownCount)) {
    case TFourierStep::NeedsSource:
      break;
    case TFourierStep::Done:
      if (!task->IsComplete()) giveUp();
      return;
    default:
      giveUp();
      return;
  }
  TDataBuffer* source = FindFourierSource(*Buffers, *task);
  if (!source || source->Kind != kKindTransient || source->Stopped) {
    giveUp();
    return;
  }
  if (!source->IsComplete()) {
    // Compute the transient first; the runner chooses this task again when it is done.
    StartTask(source);
    if (Status != kStatusOk) {
      source->Stopped = true;
      giveUp();
    }
    return;
  }
  const TFourierMaps maps{FourierMapRe, FourierMapIm};
  FourierTransformUnknown(*task, *source, maps, DCUnknownCount);
}

}  // namespace nodra::engine
