// The small-signal analyses: the bias point a frequency task is linearised
// at, and what happens when a frequency point cannot be solved. The complex
// system itself is the real solver's: every complex unknown is a real and an
// imaginary cell, and the models write both parts of their equations.

#include "engine/analysis_messages.h"
#include "engine/circuit.h"
#include "engine/element.h"
#include "ntl/messages.h"

namespace nodra::engine {

void TCircuit::PrepareFrequencyTask() {
  TDataBuffer* task = CurrentBuffer;
  if (!task) return;
  BuildSystem(kKindDC);
  if (Status != kStatusOk) return;
  // The operating point task, always first in the list, gives the start values.
  if (!Buffers->empty()) {
    const TDataBuffer& first = *Buffers->front();
    if (first.Count() > 0 && first.Point(first.Count() - 1).N() == N())
      CopyIntoUnknowns(first.Point(first.Count() - 1));
  }
  // Whatever the last attempt left is the bias point: a circuit whose
  // operating point does not converge still gets a response, unannounced.
  OperatingPoint();
  EvaluateElements();
  // The complex system overwrites the node cells; the models keep the bias
  // point and their small-signal parameters from here on.
  for (TElement* e : Elements) e->BiasPointDone();
  BuildSystem(kKindFrequency);
  if (Status != kStatusOk) return;
  Frequency = task->StartX;
}

// A frequency point after the third that cannot be solved means an element
// with no (or a broken) complex model: more frequencies will not help, and a
// response with a hole in it would mislead, so the whole task goes.
void TCircuit::FrequencyPointFailed() {
  ShowMessage(Msg(kMsgNoFrequencyModel));
  RemoveBuffer(CurrentBuffer);
  CurrentBuffer = nullptr;
}

}  // namespace nodra::engine
