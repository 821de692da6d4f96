#include "partica/capacitor.h"

namespace nodra::partica {
namespace {

// The DC conductance is C/kDCOpen: leaves node voltages alone but keeps a
// capacitor-only node from floating.
constexpr Extended kDCOpen = 1E20L;

}  // namespace

void TCapacitor::Declare() {
  T2Node::Declare();
  DefineParameter("C", &C, 1E-9L);
  DefineParameter("V0", &V0, 0);
}

void TCapacitor::Evaluate() {
  kind_ = AnalysisKind();
  if (kind_ == kKindTransient) {
    h_ = CurrentX() - Tp;
    // The trapezoidal rule needs a previous current, so the first step is Euler.
    trapezoidal_ = PointCount() > 1 && IntegrationOrder() == 2;
    dI_ = trapezoidal_ ? h_ / 2 : h_;
  } else if (IsComplexKind(kind_)) {
    wc_ = Omega() * *C;
  }
}

Extended TCapacitor::Residual(std::int32_t eq) {
  switch (kind_) {
    case kKindDC:
      return eq == 1 ? kDCOpen * *I - *C * U() : 0;
    case kKindTransient:
      if (eq != 1) return 0;
      if (trapezoidal_) return h_ * (*I + Ip) / 2 - *C * (U() - Up);
      return h_ * *I - *C * (U() - Up);
    case kKindFrequency:
    case kKindACParametric:
      if (eq == 1) return *IIm - wc_ * U();
      if (eq == 2) return -*I - wc_ * UIm();
      return 0;
  }
  return 0;
}

Extended TCapacitor::Derivative(std::int32_t eq, Extended* p) {
  switch (kind_) {
    case kKindDC:
      if (eq != 1) break;
      return TDerivativeSum(p).Add(I, kDCOpen).Add(V1, -*C).Add(V2, *C).Result();
    case kKindTransient:
      if (eq != 1) break;
      return TDerivativeSum(p).Add(I, dI_).Add(V1, -*C).Add(V2, *C).Result();
    case kKindFrequency:
    case kKindACParametric:
      if (eq == 1) return TDerivativeSum(p).Add(IIm, 1).Add(V1, -wc_).Add(V2, wc_).Result();
      if (eq == 2) return TDerivativeSum(p).Add(I, -1).Add(V1Im, -wc_).Add(V2Im, wc_).Result();
      break;
  }
  return kStructuralZero;
}

void TCapacitor::Accept() {
  Tp = HistoryX(1);
  // The initial voltage applies only to a transient that starts at time 0
  // without an operating point.
  if (Tp == 0 && !StartsFromBiasPoint())
    Up = *V0;
  else
    Up = HistoryValue(V1, 1) - HistoryValue(V2, 1);
  Ip = HistoryValue(I, 1);
}

void TCapacitor::Predict(Extended w1, Extended w2, Extended w3) {
  for (Extended* cell : {V1, V2}) {
    Extended x1 = HistoryValue(cell, 1);
    Extended x2 = HistoryValue(cell, 2);
    Extended x3 = HistoryValue(cell, 3);
    // A constant history extrapolates to itself exactly; this also keeps the
    // rounding of the weights out of fixed-voltage (supply) cells.
    *cell = (x1 == x2 && x2 == x3) ? x1 : w1 * x1 + w2 * x2 + w3 * x3;
  }
}

}  // namespace nodra::partica
