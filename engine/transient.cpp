// The sweep step shared by every swept analysis, and what only the transient
// adds to it: its initial state, truncation-error control with the models'
// quadratic predictor, and the refinement of steps at discontinuities.

#include <algorithm>
#include <cmath>

#include "engine/analysis_messages.h"
#include "engine/circuit.h"
#include "engine/element.h"
#include "ntl/messages.h"

namespace nodra::engine {

namespace {

// Restores the unknowns from a copy when it goes out of scope, so that a
// model failing inside the truncation-error test cannot leave its prediction
// in the cells.
class TUnknownsRestorer {
 public:
  TUnknownsRestorer(const std::vector<Extended*>& unknowns, const std::vector<Extended>& copy)
      : unknowns_(unknowns), copy_(copy) {}
  ~TUnknownsRestorer() {
    for (size_t i = 0; i < unknowns_.size() && i < copy_.size(); ++i) *unknowns_[i] = copy_[i];
  }
  TUnknownsRestorer(const TUnknownsRestorer&) = delete;
  TUnknownsRestorer& operator=(const TUnknownsRestorer&) = delete;

 private:
  const std::vector<Extended*>& unknowns_;
  const std::vector<Extended>& copy_;
};

}  // namespace

void TCircuit::InitTransient() {
  TDataBuffer* task = CurrentBuffer;
  if (!task) return;
  const TDataBuffer* operatingPoint = nullptr;
  const TDataBuffer* earlier = nullptr;
  for (const auto& b : *Buffers) {
    if (b->Kind == kKindDC && b->StartX == b->StopX) {
      operatingPoint = b.get();
    } else if (b.get() != task && b->Kind == kKindTransient && b->Count() > 1 && b->BiasStart == task->BiasStart &&
               b->StartX < task->StartX && task->StartX < b->StopX) {
      earlier = b.get();  // the last such task wins
    }
  }
  const std::vector<Extended*>& unknowns = RegisteredUnknowns();
  if (earlier) {
    // Start from the state of a transient that already passed this start time.
    const TDataPoint& p = earlier->Point(earlier->FindIndex(task->StartX));
    CopyIntoUnknowns(p);
    X = p.X;
  } else {
    if (task->BiasStart && operatingPoint && operatingPoint->Count() > 0)
      CopyIntoUnknowns(operatingPoint->Point(operatingPoint->Count() - 1));
    else
      for (Extended* u : unknowns) *u = 0;
    X = 0;
  }
  StorePoint();
}

void TCircuit::FailTask(int message) {
  ShowMessage(Msg(message));
  if (CurrentBuffer) {
    CurrentBuffer->Stopped = true;
    CurrentBuffer->StopX = *SweptVariable;
  }
}

void TCircuit::SweepStep() {
  TDataBuffer* b = CurrentBuffer;
  if (!b) return;
  const TConfiguration& config = Configuration();
  const uint8_t kind = b->Kind;
  const bool transient = kind == kKindTransient;
  const Extended start = b->StartX;
  const Extended stop = b->StopX;
  const Extended samples = b->Data.MinSampleCount;

  // Step limits.
  const bool logarithmic = b->Data.LogXAxis && !transient && start > 0 && stop > 0;
  Extended hmax;
  Extended hmin;
  if (logarithmic) {
    const Extended decades = std::log10(stop / start);
    hmax = decades / samples;
    hmin = decades / config.MAXSC / 2;
    if (b->Count() > 0) {
      const Extended last = b->LastX();
      hmax = std::pow(10.0L, std::log10(last) + hmax) - last;
      hmin = std::pow(10.0L, std::log10(last) + hmin) - last;
    }
  } else {
    hmax = (stop - start) / samples;
    hmin = (stop - start) / config.MAXSC / 2;
  }
  if (transient && start > 0 && *SweptVariable < start - start / 100) {
    hmax = start / 100;
    hmin = start / 500;
  }
  if (!(hmax > 0 && hmin > 0 && std::isfinite(hmax) && std::isfinite(hmin))) {
    // An empty or reversed interval, or no samples: the task could never end.
    b->Stopped = true;
    return;
  }
  if (transient) {
    const int32_t order = config.Discr == 1 ? 1 : 2;
    for (TElement* e : Elements) e->Order = order;
  } else {
    Step = hmax;
  }

  // Start-up: the first three points at the smallest step, each solved like an operating point.
  if (b->Count() < 3) {
    for (TElement* e : Elements) e->Order = 1;
    Step = logarithmic ? hmax / 10 : hmin;
    const Extended before = *SweptVariable;
    *SweptVariable += Step;
    if (!(*SweptVariable > before)) {
      // The smallest step is below the resolution of the swept value (an extreme MAXSC).
      FailTask(kMsgNoConvergence);
      return;
    }
    Status = kStatusOk;
    EvaluateParameters();
    if (Status != kStatusOk) {
      ReportParameterFault();
      return;
    }
    MaxIterations = config.ITL1;
    SolveCounted();
    if (Status == kStatusParameterFault) return;
    if (Status != kStatusOk) {
      SourceStepping();
      for (int32_t i = 0; i < config.TRL && Status != kStatusOk; ++i) RandomRestartCounted(config.SR);
    }
    if (Status == kStatusOk)
      StorePoint();
    else
      FailTask(kMsgSingularSystem);
    return;
  }

  // Main stepping.
  const int32_t n = b->Count();
  const TDataPoint& p0 = b->Point(n - 3);
  const TDataPoint& p1 = b->Point(n - 2);
  const TDataPoint& p2 = b->Point(n - 1);
  if (Step == 0) Step = p2.X - p1.X;
  Extended h = transient ? Step : hmax;
  const Extended x0 = *SweptVariable;
  // After a refined (tiny) interval the older point gives the better slope.
  const TDataPoint& pa = (transient && p2.X - p1.X < hmin) ? p0 : p1;
  const std::vector<Extended*>& unknowns = RegisteredUnknowns();
  const size_t count = std::min({unknowns.size(), p2.Values.size(), pa.Values.size()});
  slope_.assign(unknowns.size(), 0);
  const Extended dx = p2.X - pa.X;
  if (dx != 0)
    for (size_t i = 0; i < count; ++i) slope_[i] = (p2.Values[i] - pa.Values[i]) / dx;

  bool accepted = false;
  bool failed = false;
  for (int tries = 1; tries <= 50 && !accepted; ++tries) {
    *SweptVariable = x0 + h;
    for (size_t i = 0; i < count; ++i) *unknowns[i] = p2.Values[i] + slope_[i] * h;
    Status = kStatusOk;
    EvaluateParameters();
    if (Status != kStatusOk) {
      ReportParameterFault();
      return;
    }
    MaxIterations = kind == kKindDC ? config.ITL2 : config.ITL4;
    MinIterations = transient ? config.ITL3 : 1;
    SolveCounted();
    if (Status == kStatusParameterFault) return;
    b->IterationTotal += Iterations;
    if (Status == kStatusIterationLimit && h > 2 * hmin && transient) {
      ++RejectedByConvergence;
      h /= 2;
      continue;
    }
    if (Status == kStatusIterationLimit && h <= 2 * hmin) {
      MaxIterations = config.ITL1;
      for (int32_t i = 1; i <= config.TRL; ++i) {
        MaxIterations += 5 * i;
        RandomRestartCounted(config.SR);
        if (Status == kStatusOk) break;
      }
      if (Status != kStatusOk) SourceStepping();
    }
    if (Status != kStatusOk) {
      if (kind == kKindFrequency) {
        FrequencyPointFailed();
        return;
      }
      failed = true;
      break;
    }
    accepted = transient ? StepControl(h) : true;
    h = std::min(h, hmax);
    if (!(h >= hmin)) {
      h = hmin;
      accepted = true;
    }
    if (h <= hmin) {
      h = 2 * hmin;
      accepted = true;
    }
    if (!accepted) ++RejectedByTruncation;
  }
  Step = h;
  if (failed) {
    FailTask(Status == kStatusIterationLimit ? kMsgNoConvergence : kMsgSingularSystem);
    return;
  }
  if (!(*SweptVariable > p2.X)) {
    // No step the swept value can resolve: the task would never end.
    FailTask(kMsgNoConvergence);
    return;
  }
  StorePoint();

  // At the smallest step the solution probably crossed a discontinuity: move
  // the point a little further with implicit Euler, which does not ring.
  if (transient && h <= 2 * hmin && config.Discr >= 1) {
    TDataPoint& stored = b->Point(b->Count() - 1);
    *SweptVariable += hmin;
    for (TElement* e : Elements) e->Order = 1;
    MaxIterations = config.ITL4;
    MinIterations = config.ITL3;
    SolveCounted();
    b->IterationTotal += Iterations;
    if (Status == kStatusOk) {
      stored.X = *SweptVariable;
      for (size_t i = 0; i < unknowns.size() && i < stored.Values.size(); ++i) stored.Values[i] = *unknowns[i];
      for (TElement* e : Elements) e->Accept();
    } else {
      // Keep the stored point as it was; the next step starts from it.
      *SweptVariable = stored.X;
      CopyIntoUnknowns(stored);
      Status = kStatusOk;
    }
  }
}

bool TCircuit::StepControl(Extended& h) {
  TDataBuffer* b = CurrentBuffer;
  if (!b || b->Count() < 3) return true;
  const TConfiguration& config = Configuration();
  const std::vector<Extended*>& unknowns = RegisteredUnknowns();
  corrector_.resize(unknowns.size());
  for (size_t i = 0; i < unknowns.size(); ++i) corrector_[i] = *unknowns[i];
  TUnknownsRestorer restore(unknowns, corrector_);

  const int32_t n = b->Count();
  const Extended t = *SweptVariable;
  const Extended x2 = b->Point(n - 1).X;
  const Extended x1 = b->Point(n - 2).X;
  const Extended x0 = b->Point(n - 3).X;
  const Extended h0 = t - x2;
  const Extended h1 = x2 - x1;
  const Extended h2 = x1 - x0;
  // Share of the corrector-predictor difference that is the corrector's error.
  const Extended f = h0 * h0 / (h0 * h0 + 2 * (h0 + h1) * (h0 + h1 + h2));
  PredictAt(t);

  bool accepted = true;
  Extended worst = 0;
  const Extended scale = config.RELLTE / 4;
  for (size_t i = 0; i < unknowns.size(); ++i) {
    const Extended p = *unknowns[i];
    const Extended e = f * (corrector_[i] - p);
    const Extended r = (std::fabs(e) / (std::fabs(p) + 1e-4000L)) / scale;
    const bool significant = std::fabs(e) > config.ABSLTE;
    if (r > 4 && significant) accepted = false;
    if (r > worst && significant) worst = r;
  }
  // A rejected step is halved when the largest significant ratio exceeds 8:
  // that large an error usually means a corner in the waveform, where the
  // h^3 scaling behind the cube-root rule does not hold. The ratio is the
  // same one the growth rule uses, so the decision does not depend on the
  // order of the unknowns.
  if (!accepted && worst > 8)
    h /= 2;
  else if (worst < 0.015L)
    h *= 4;
  else
    h /= std::pow(worst, 0.333L);
  return accepted;
}

void TCircuit::PredictAt(Extended t) {
  const TDataBuffer* b = CurrentBuffer;
  if (!b || b->Count() < 3) return;
  const int32_t n = b->Count();
  const Extended a = t - b->Point(n - 1).X;
  const Extended bb = t - b->Point(n - 2).X;
  const Extended c = t - b->Point(n - 3).X;
  if (a == bb || a == c || bb == c) return;  // two points at one time: no parabola through them
  const Extended w1 = bb * c / ((bb - a) * (c - a));
  const Extended w2 = a * c / ((a - bb) * (c - bb));
  const Extended w3 = a * bb / ((a - c) * (bb - c));
  for (TElement* e : Elements) e->Predict(w1, w2, w3);
}

}  // namespace nodra::engine
