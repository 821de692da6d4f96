#include "partica/resistor.h"

namespace nodra::partica {

void TResistor::Declare() {
  T2Node::Declare();
  DefineParameter("R", &R, 1000);
}

// R*I - u = 0, and the same on the imaginary cells in the complex kinds.
Extended TResistor::Residual(std::int32_t eq) {
  if (eq == 1) return *R * *I - U();
  if (eq == 2 && IsComplexKind(AnalysisKind())) return *R * *IIm - UIm();
  return 0;
}

Extended TResistor::Derivative(std::int32_t eq, Extended* p) {
  if (eq == 1) return TDerivativeSum(p).Add(I, *R).Add(V1, -1).Add(V2, 1).Result();
  if (eq == 2 && IsComplexKind(AnalysisKind()))
    return TDerivativeSum(p).Add(IIm, *R).Add(V1Im, -1).Add(V2Im, 1).Result();
  return kStructuralZero;
}

}  // namespace nodra::partica
