// The DC operating point with its fallbacks, the operating point task and
// the preparation of a parameter sweep.

#include <algorithm>

#include "engine/analysis_messages.h"
#include "engine/circuit.h"
#include "engine/element.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"

namespace nodra::engine {

void TCircuit::SolveCounted() {
  Solve();
  NewtonIterations += Iterations;
}

void TCircuit::RandomRestartCounted(Extended spread) {
  RandomRestart(spread);
  NewtonIterations += Iterations;
}

void TCircuit::ReportParameterFault() {
  if (ui_ && Error.Code > 0) ui_->ShowMessage(ErrorMessage(Error.Code, Error.Token), TMsgKind::Error);
}

void TCircuit::OperatingPoint() {
  EvaluateParameters();
  if (Status != kStatusOk) return;
  const TConfiguration& config = Configuration();
  MaxIterations = config.ITL1;
  SolveCounted();
  if (Status == kStatusOk) return;
  SourceStepping();
  if (Status == kStatusOk) return;
  for (int32_t i = 0; i < config.TRL; ++i) {
    RandomRestartCounted(config.SR);
    if (Status == kStatusOk) return;
  }
}

void TCircuit::SourceStepping() {
  const std::vector<Extended*>& unknowns = RegisteredUnknowns();
  // The last values that solved; before any solve, all zero.
  std::vector<Extended> good(unknowns.size(), 0);
  Extended step = 0.25L;
  Extended f = -0.25L;
  do {
    const Extended previous = std::max<Extended>(f, 0);
    f = std::min<Extended>(f + step, 1);
    for (TElement* e : Elements) e->SetSourceFactor(f);
    SolveCounted();
    if (Status != kStatusOk) {
      f = previous;
      step /= 8;
      for (size_t i = 0; i < unknowns.size(); ++i) *unknowns[i] = good[i];
    } else {
      for (size_t i = 0; i < unknowns.size(); ++i) good[i] = *unknowns[i];
      // The solve with every source off only finds the start: the ramp's
      // first step is the initial one (0, 0.25, 0.75, 1 when all succeed).
      if (f > 0) step *= 2;
    }
  } while (f < 1 && step >= 1e-7L);
  for (TElement* e : Elements) e->SetSourceFactor(1);
}

void TCircuit::RunOperatingPointTask() {
  for (TElement* e : Elements) e->Init();
  OperatingPoint();
  StorePoint();
  if (Status == kStatusParameterFault) {
    ReportParameterFault();
    return;
  }
  if (Status != kStatusOk) {
    ShowMessage(Msg(kMsgNoOperatingPoint));
    return;
  }
  EvaluateElements();
  for (TElement* e : Elements) e->BiasPointDone();
}

bool TCircuit::PrepareParameterSweep() {
  TDataBuffer* buffer = CurrentBuffer;
  if (!buffer) return false;
  const TParameterWatch* parameter = FindParameter(buffer->Data.Parameter);
  if (!parameter || !parameter->Cell) {
    std::string text = Msg(kMsgNoSuchParameter);
    if (auto pos = text.find("%s"); pos != std::string::npos) text.replace(pos, 2, buffer->Data.Parameter);
    ShowMessage(text);
    RemoveBuffer(buffer);
    Status = kStatusNoSweepParameter;
    return false;
  }
  SweptVariable = parameter->Cell;
  SavedSweptValue = *SweptVariable;
  // The bias point of the circuit as it is; the models keep what they need in BiasPointDone.
  BuildSystem(kKindDC);
  if (Status != kStatusOk) return false;
  OperatingPoint();
  EvaluateElements();
  for (TElement* e : Elements) e->BiasPointDone();
  BuildSystem(buffer->Kind);
  if (Status != kStatusOk) return false;
  LastKind = kKindParameterSwept;
  Frequency = buffer->Data.Frequency;
  *SweptVariable = buffer->Count() == 0 ? buffer->StartX : buffer->LastX();
  return true;
}

}  // namespace nodra::engine
