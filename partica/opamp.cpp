#include "partica/opamp.h"

#include <cmath>

namespace nodra::partica {

void TOpAmp::Declare() {
  TRootModel::Declare();
  DefineSupplyPin("#In1", &VIn1, &VIn1Im, 0);
  DefineSupplyPin("#In2", &VIn2, &VIn2Im, 0);
  DefinePin("#OUT", &VOut, &VOutIm, &IOut, &IOutIm);
  DefineParameter("GAIN", &GAIN, 1E9L);
}

Extended TOpAmp::LinearResidual(std::int32_t eq) const {
  if (eq == 1) return *GAIN * (*VIn1 - *VIn2) - *VOut;
  if (eq == 2) return *GAIN * (*VIn1Im - *VIn2Im) - *VOutIm;
  return 0;
}

// Contributions are summed per unknown, so an input wired to the output
// gives -GAIN - 1 for that node.
Extended TOpAmp::LinearDerivative(std::int32_t eq, Extended* p) const {
  TDerivativeSum d(p);
  if (eq == 1) return d.Add(VIn1, *GAIN).Add(VIn2, -*GAIN).Add(VOut, -1).Result();
  if (eq == 2) return d.Add(VIn1Im, *GAIN).Add(VIn2Im, -*GAIN).Add(VOutIm, -1).Result();
  return kStructuralZero;
}

Extended TOpAmp::Residual(std::int32_t eq) { return LinearResidual(eq); }
Extended TOpAmp::Derivative(std::int32_t eq, Extended* p) { return LinearDerivative(eq, p); }

void TLimitedOpAmp::Declare() {
  TOpAmp::Declare();
  DefineParameter("Vee", &Vee, -15);
  DefineParameter("Vcc", &Vcc, 15);
}

void TLimitedOpAmp::Connect() { NominalGain = *GAIN; }

// The gain is 1E7 times smaller at f = 0 and nominal at f = 1; the
// parameter cell itself is overwritten.
void TLimitedOpAmp::SetSourceFactor(Extended f) {
  *GAIN = NominalGain / std::exp(std::log(1E7L) * (1 - f));
}

std::int32_t TLimitedOpAmp::BiasPointDone() {
  OutputAtBias = *VOut;
  return 0;
}

void TLimitedOpAmp::Evaluate() {
  Kind = AnalysisKind();
  if (IsComplexKind(Kind)) {
    SaturatedAtBias = !(*Vee < OutputAtBias && OutputAtBias < *Vcc);
    return;
  }
  // The target is clamped only while the present output is at or beyond a
  // rail, so an output inside the rails always sees the full gain.
  Target = *GAIN * (*VIn1 - *VIn2) + (*Vcc + *Vee) / 2;
  InputSlope = *GAIN;
  if (*VOut >= *Vcc || *VOut <= *Vee) {
    if (Target > *Vcc) {
      Target = *Vcc;
      InputSlope = 0;
    }
    if (Target < *Vee) {
      Target = *Vee;
      InputSlope = 0;
    }
  }
}

Extended TLimitedOpAmp::Residual(std::int32_t eq) {
  switch (Kind) {
    case kKindDC:
    case kKindTransient:
      return eq == 1 ? Target - *VOut : 0;
    case kKindFrequency:
    case kKindACParametric:
      if (!SaturatedAtBias) return LinearResidual(eq);
      if (eq == 1) return *VOut;
      if (eq == 2) return *VOutIm;
      return 0;
  }
  return 0;
}

// A clamped target keeps its input entries, with value 0, so the structure
// does not depend on the operating region.
Extended TLimitedOpAmp::Derivative(std::int32_t eq, Extended* p) {
  TDerivativeSum d(p);
  switch (Kind) {
    case kKindDC:
    case kKindTransient:
      if (eq != 1) break;
      return d.Add(VIn1, InputSlope).Add(VIn2, -InputSlope).Add(VOut, -1).Result();
    case kKindFrequency:
    case kKindACParametric:
      if (!SaturatedAtBias) return LinearDerivative(eq, p);
      if (eq == 1) return d.Add(VIn1, 0).Add(VIn2, 0).Add(VOut, 1).Result();
      if (eq == 2) return d.Add(VIn1Im, 0).Add(VIn2Im, 0).Add(VOutIm, 1).Result();
      break;
  }
  return kStructuralZero;
}

}  // namespace nodra::partica
