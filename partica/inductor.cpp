/*
 * Stamps two inductive elements into the Newton system: a single inductor, and a pair of coupled
 * windings with series resistances. Evaluate runs first for each iteration and caches the analysis
 * kind together with the step or omega. Residual and Derivative then read only those caches and
 * the unknown cells, so they rely on Evaluate having run for the present kind. After each stored
 * point, Accept copies the previous x, currents and voltages that the transient equations
 * integrate from. TCoupledL also needs Connect to have set M before any of its equations is
 * formed.
 */
#include "partica/inductor.h"

#include <cmath>

namespace nodra::partica {

void TInductor::Declare() {
  T2Node::Declare();
  DefineParameter("L", &L, 1E-3L);
  DefineParameter("I0", &I0, 0);
}

void TInductor::Evaluate() {
  kind_ = AnalysisKind();
  if (kind_ == kKindTransient) {
    // The step runs from the last accepted point Tp to the present x. For example, Tp = 1 ms and
    // CurrentX() = 1.1 ms give h_ = 0.1 ms.
    h_ = CurrentX() - Tp;
    // Unlike the capacitor the rule applies from the first step: the
    // previous voltage is always known.
    trapezoidal_ = IntegrationOrder() == 2;
    // du_ is the residual's slope with respect to the branch voltage. It is h/2 under the
    // trapezoidal rule, whose residual averages U and Up, and h under backward Euler.
    du_ = trapezoidal_ ? h_ / 2 : h_;
  } else if (IsComplexKind(kind_)) {
    wl_ = Omega() * *L;
  }
}

Extended TInductor::Residual(std::int32_t eq) {
  switch (kind_) {
    case kKindDC:
      // In DC, equation 1 forces the branch voltage to zero, making a short circuit; the current
      // is left to the rest of the circuit.
      return eq == 1 ? U() : 0;
    case kKindTransient:
      if (eq != 1) return 0;
      // Trapezoidal integration of L dI/dt = U over one step: h*(U + Up)/2 = L*(I - Ip).
      if (trapezoidal_) return h_ * (U() + Up) / 2 - *L * (*I - Ip);
      // Backward Euler form of the same law: h*U = L*(I - Ip).
      return h_ * U() - *L * (*I - Ip);
    case kKindFrequency:
    case kKindACParametric:
      if (eq == 1) return -wl_ * *IIm - U();
      if (eq == 2) return wl_ * *I - UIm();
      return 0;
  }
  return 0;
}

Extended TInductor::Derivative(std::int32_t eq, Extended* p) {
  switch (kind_) {
    case kKindDC:
      if (eq != 1) break;
      return TDerivativeSum(p).Add(V1, 1).Add(V2, -1).Result();
    case kKindTransient:
      if (eq != 1) break;
      // The current's slope is -L, and the two node voltages get +du_ and -du_. This is why du_
      // has to switch together with the integration rule.
      return TDerivativeSum(p).Add(I, -*L).Add(V1, du_).Add(V2, -du_).Result();
    case kKindFrequency:
    case kKindACParametric:
      if (eq == 1) return TDerivativeSum(p).Add(IIm, -wl_).Add(V1, -1).Add(V2, 1).Result();
      if (eq == 2) return TDerivativeSum(p).Add(I, wl_).Add(V1Im, -1).Add(V2Im, 1).Result();
      break;
  }
  // Equations that this element does not stamp report a structural zero rather than a numeric 0.
  return kStructuralZero;
}

void TInductor::Accept() {
  // Tp is the x of the last stored point; the next step's h_ is measured from it.
  Tp = HistoryX(1);
  // I0 flows from #2 to #1, against the branch current's direction.
  if (Tp == 0 && !StartsFromBiasPoint())
    Ip = -*I0;
  else
    Ip = HistoryValue(I, 1);
  // Up is the previous branch voltage that the trapezoidal residual averages with the present one.
  Up = HistoryValue(V1, 1) - HistoryValue(V2, 1);
}

void TInductor::Predict(Extended w1, Extended w2, Extended w3) {
  Extended x1 = HistoryValue(I, 1);
  Extended x2 = HistoryValue(I, 2);
  // When the last three currents agree, the value is kept unchanged. A constant current then stays
  // exact instead of passing through the rounding of the weighted sum.
  Extended x3 = HistoryValue(I, 3);
  *I = (x1 == x2 && x2 == x3) ? x1 : w1 * x1 + w2 * x2 + w3 * x3;
}

void TCoupledL::Declare() {
  TRootModel::Declare();
  DefinePinPair("#Out1", &VOut1, &VOut1Im, &I2, &I2Im, "#Out2", &VOut2, &VOut2Im);
  DefinePinPair("#In1", &VIn1, &VIn1Im, &I1, &I1Im, "#In2", &VIn2, &VIn2Im);
  DefineParameter("Lin", &Lin, 0.1L);
  DefineParameter("Lout", &Lout, 0.1L);
  DefineParameter("Rin", &Rin, 0);
  DefineParameter("Rout", &Rout, 0);
  DefineParameter("K", &K, 1);
}

// M = K*sqrt(Lin*Lout) is computed only here, so the equations see new K, Lin or Lout values only
// after another Connect. For example, K = 1 with both inductances at 0.1 H gives M = 0.1 H.
void TCoupledL::Connect() { M = *K * std::sqrt(*Lin * *Lout); }

void TCoupledL::Evaluate() {
  kind_ = AnalysisKind();
  if (kind_ == kKindTransient)
    h_ = CurrentX() - Tp;
  else if (IsComplexKind(kind_))
    w_ = Omega();
}

// Equations 1 and 3 (2 and 4 in the complex kinds) are the primary and the
// secondary winding.
Extended TCoupledL::Residual(std::int32_t eq) {
  Extended u1 = *VIn1 - *VIn2;
  Extended u2 = *VOut1 - *VOut2;
  switch (kind_) {
    case kKindDC:
      if (eq == 1) return u1 - *Rin * *I1;
      if (eq == 2) return u2 - *Rout * *I2;
      return 0;
    case kKindTransient: {
      // Always the trapezoidal rule.
      const Extended h = h_;
      // Each winding's residual is h times the averaged resistive drop minus the averaged voltage,
      // plus the flux change from its own inductance and the mutual one.
      if (eq == 1)
        return h * (*Rin * (*I1 + I1p) / 2 - (u1 + U1p) / 2) + *Lin * (*I1 - I1p) +
               M * (*I2 - I2p);
      if (eq == 2)
        return h * (*Rout * (*I2 + I2p) / 2 - (u2 + U2p) / 2) + *Lout * (*I2 - I2p) +
               M * (*I1 - I1p);
      return 0;
    }
    case kKindFrequency:
    case kKindACParametric: {
      const Extended w = w_;
      Extended u1im = *VIn1Im - *VIn2Im;
      Extended u2im = *VOut1Im - *VOut2Im;
      switch (eq) {
        // Cases 1 and 2 are the real and imaginary parts of u1 = (Rin + j*w*Lin)*I1 + j*w*M*I2.
        // Cases 3 and 4 are the same for the secondary.
        case 1: return *Rin * *I1 - w * *Lin * *I1Im - w * M * *I2Im - u1;
        case 2: return w * *Lin * *I1 + *Rin * *I1Im + w * M * *I2 - u1im;
        case 3: return *Rout * *I2 - w * *Lout * *I2Im - w * M * *I1Im - u2;
        case 4: return w * *Lout * *I2 + *Rout * *I2Im + w * M * *I1 - u2im;
      }
      return 0;
    }
  }
  return 0;
}

Extended TCoupledL::Derivative(std::int32_t eq, Extended* p) {
  TDerivativeSum d(p);
  switch (kind_) {
    case kKindDC:
      if (eq == 1) return d.Add(VIn1, 1).Add(VIn2, -1).Add(I1, -*Rin).Result();
      if (eq == 2) return d.Add(VOut1, 1).Add(VOut2, -1).Add(I2, -*Rout).Result();
      break;
    case kKindTransient: {
      const Extended h = h_;
      // The slope with respect to I1 is h*Rin/2 from the averaged drop plus Lin. The winding
      // voltages enter with -h/2 and +h/2.
      if (eq == 1)
        return d.Add(I1, h * *Rin / 2 + *Lin).Add(I2, M).Add(VIn1, -h / 2).Add(VIn2, h / 2).Result();
      if (eq == 2)
        return d.Add(I2, h * *Rout / 2 + *Lout).Add(I1, M).Add(VOut1, -h / 2).Add(VOut2, h / 2)
            .Result();
      break;
    }
    case kKindFrequency:
    case kKindACParametric: {
      const Extended w = w_;
      switch (eq) {
        case 1:
          return d.Add(I1, *Rin).Add(I1Im, -w * *Lin).Add(I2Im, -w * M).Add(VIn1, -1).Add(VIn2, 1)
              .Result();
        case 2:
          return d.Add(I1, w * *Lin).Add(I1Im, *Rin).Add(I2, w * M).Add(VIn1Im, -1).Add(VIn2Im, 1)
              .Result();
        case 3:
          return d.Add(I2, *Rout).Add(I2Im, -w * *Lout).Add(I1Im, -w * M).Add(VOut1, -1)
              .Add(VOut2, 1).Result();
        case 4:
          return d.Add(I2, w * *Lout).Add(I2Im, *Rout).Add(I1, w * M).Add(VOut1Im, -1)
              .Add(VOut2Im, 1).Result();
      }
      break;
    }
  }
  return kStructuralZero;
}

void TCoupledL::Accept() {
  Tp = HistoryX(1);
  // Previous currents and winding voltages, used by the trapezoidal averages in the next step.
  I1p = HistoryValue(I1, 1);
  I2p = HistoryValue(I2, 1);
  U1p = HistoryValue(VIn1, 1) - HistoryValue(VIn2, 1);
  U2p = HistoryValue(VOut1, 1) - HistoryValue(VOut2, 1);
}

}  // namespace nodra::partica
