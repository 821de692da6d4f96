/*
 * Each Evaluate picks the output resistance R from the control and the hysteresis state. The
 * output equation stays linear in the branch current, with R as a fixed coefficient, so Newton
 * sees no slope against the control. The state moves only in Accept, and BiasPointDone stores the
 * control so the complex kinds keep the operating point's resistance. "SWi" passes its equations 2
 * and 4 to the inherited input equations. Kinds outside kKindDC to kKindACParametric give a zero
 * residual and no entries.
 */
#include "partica/switch.h"

#include <cmath>

namespace nodra::partica {

// The upper and lower thresholds use |HIST|; the state s only picks which
// one applies. A control that is not a number reads as below.
void THysteresis::Update(Extended x, Extended hist, Extended brk) {
  // With brk = 0 and hist = 2 the thresholds are 1 and -1: x = 1.5 sets -1, x = -1.5 sets +1, and
  // any x between them keeps the state.
  Extended half = std::fabs(hist) / 2;
  if (x > brk + half) S = -1;
  if (!(x >= brk - half)) S = +1;
}

void TVSwitch::Declare() {
  TRootModel::Declare();
  DefinePinPair("#Out1", &VOut1, &VOut1Im, &IOut, &IOutIm, "#Out2", &VOut2, &VOut2Im);
  DefineSupplyPin("#In1", &VIn1, &VIn1Im, 0);
  DefineSupplyPin("#In2", &VIn2, &VIn2Im, 0);
  DefineParameter("Ron", &Ron, 1E18L);
  DefineParameter("Roff", &Roff, 0);
  DefineParameter("Vbreak", &Vbreak, 0);
  DefineParameter("HIST", &HIST, 0);
}

void TVSwitch::Evaluate() {
  Kind = AnalysisKind();
  Extended x = IsComplexKind(Kind) ? ControlAtBias : Control();
  // In Resistance the state shifts the threshold. With brk = 0 and hist = 2, state -1 compares
  // against -1, so a control of 0.5 still gives Roff until it falls below -1. State 0 compares
  // against brk itself.
  R = Hysteresis.Resistance(x, *Ron, *Roff, *HIST, *Vbreak);
}

Extended TVSwitch::Residual(std::int32_t eq) {
  if (Kind < kKindDC || Kind > kKindACParametric) return 0;
  if (eq == 1) return (*VOut1 - *VOut2) - R * *IOut;
  if (eq == 2 && IsComplexKind(Kind)) return (*VOut1Im - *VOut2Im) - R * *IOutIm;
  return 0;
}

Extended TVSwitch::Derivative(std::int32_t eq, Extended* p) {
  if (Kind < kKindDC || Kind > kKindACParametric) return kStructuralZero;
  TDerivativeSum d(p);
  // The IOut term is named even when R = 0, so a zero-resistance switch keeps its entry and the
  // structure does not change with the state.
  if (eq == 1) return d.Add(VOut1, 1).Add(VOut2, -1).Add(IOut, -R).Result();
  if (eq == 2 && IsComplexKind(Kind))
    return d.Add(VOut1Im, 1).Add(VOut2Im, -1).Add(IOutIm, -R).Result();
  return kStructuralZero;
}

// The present control in every kind.
void TVSwitch::Accept() { Hysteresis.Update(Control(), *HIST, *Vbreak); }

std::int32_t TVSwitch::BiasPointDone() {
  ControlAtBias = Control();
  return 0;
}

void TISwitch::Declare() {
  TVi::Declare();
  // Names compare case-insensitively, so this removes the inherited "GAIN";
  // its cell is no longer ours to read.
  if (RemoveParameter("Gain")) GAIN = nullptr;
  DefineParameter("Ron", &Ron, 1E18L);
  DefineParameter("Roff", &Roff, 0);
  DefineParameter("Ibreak", &Ibreak, 0);
  DefineParameter("HIST", &HIST, 0);
}

void TISwitch::Evaluate() {
  Kind = AnalysisKind();
  Extended x = IsComplexKind(Kind) ? ControlAtBias : *IIn;
  R = Hysteresis.Resistance(x, *Ron, *Roff, *HIST, *Ibreak);
}

Extended TISwitch::Residual(std::int32_t eq) {
  if (Kind < kKindDC || Kind > kKindACParametric) return 0;
  if (eq == 1) return UOut() - R * *IOut;
  // Outside the complex kinds equation 3 is empty: residual 0 here and structural zero in
  // Derivative.
  if (eq == 3) return IsComplexKind(Kind) ? UOutIm() - R * *IOutIm : 0;
  return InputResidual(eq);
}

Extended TISwitch::Derivative(std::int32_t eq, Extended* p) {
  if (Kind < kKindDC || Kind > kKindACParametric) return kStructuralZero;
  TDerivativeSum d(p);
  if (eq == 1) return d.Add(VOut1, 1).Add(VOut2, -1).Add(IOut, -R).Result();
  if (eq == 3) {
    if (!IsComplexKind(Kind)) return kStructuralZero;
    return d.Add(VOut1Im, 1).Add(VOut2Im, -1).Add(IOutIm, -R).Result();
  }
  return InputDerivative(eq, p);
}

void TISwitch::Accept() { Hysteresis.Update(*IIn, *HIST, *Ibreak); }

std::int32_t TISwitch::BiasPointDone() {
  ControlAtBias = *IIn;
  return 0;
}

}  // namespace nodra::partica
