/*
 * Residuals and slopes for the four linear controlled sources. Each Residual returns the left side
 * of one linear equation in the element's cells, and the matching Derivative adds that equation's
 * constant slopes to p through TDerivativeSum. TIv and TVv number their real and imaginary
 * equations 1 and 2. TVi and TIi use 1 and 3 for the output relation and pass 2 and 4 to the
 * shorted-input pair they share through InputResidual and InputDerivative.
 */
#include "partica/controlled_sources.h"

namespace nodra::partica {

void TIv::Declare() {
  TRootModel::Declare();
  DefinePinPair("#Out1", &VOut1, &VOut1Im, &IOut, &IOutIm, "#Out2", &VOut2, &VOut2Im);
  // The inputs are supply pins with no current cell, so they only sense voltage.
  DefineSupplyPin("#In1", &VIn1, &VIn1Im, 0);
  DefineSupplyPin("#In2", &VIn2, &VIn2Im, 0);
  DefineParameter("GAIN", &GAIN, 1);
}

Extended TIv::Residual(std::int32_t eq) {
  // The residual is zero when IOut = -GAIN*uin: with GAIN = 2 and uin = 1.5 V, IOut = -3 A.
  if (eq == 1) return *GAIN * UIn() + *IOut;
  if (eq == 2) return *GAIN * UInIm() + *IOutIm;
  return 0;
}

Extended TIv::Derivative(std::int32_t eq, Extended* p) {
  TDerivativeSum d(p);
  if (eq == 1) return d.Add(VIn1, *GAIN).Add(VIn2, -*GAIN).Add(IOut, 1).Result();
  if (eq == 2) return d.Add(VIn1Im, *GAIN).Add(VIn2Im, -*GAIN).Add(IOutIm, 1).Result();
  // Equation numbers other than 1 and 2 contribute no matrix entry.
  return kStructuralZero;
}

Extended TVv::Residual(std::int32_t eq) {
  // TVv keeps the pins of TIv, so IOut is still an unknown, but this equation fixes uout instead
  // of the current.
  if (eq == 1) return *GAIN * UIn() - UOut();
  if (eq == 2) return *GAIN * UInIm() - UOutIm();
  return 0;
}

Extended TVv::Derivative(std::int32_t eq, Extended* p) {
  TDerivativeSum d(p);
  if (eq == 1)
    return d.Add(VIn1, *GAIN).Add(VIn2, -*GAIN).Add(VOut1, -1).Add(VOut2, 1).Result();
  if (eq == 2)
    return d.Add(VIn1Im, *GAIN).Add(VIn2Im, -*GAIN).Add(VOut1Im, -1).Add(VOut2Im, 1).Result();
  return kStructuralZero;
}

void TVi::Declare() {
  TRootModel::Declare();
  DefinePinPair("#Out1", &VOut1, &VOut1Im, &IOut, &IOutIm, "#Out2", &VOut2, &VOut2Im);
  // Declaring the input as a pin pair gives it the current cell IIn that the output relation
  // reads.
  DefinePinPair("#In1", &VIn1, &VIn1Im, &IIn, &IInIm, "#In2", &VIn2, &VIn2Im);
  DefineParameter("GAIN", &GAIN, 1);
}

Extended TVi::InputResidual(std::int32_t eq) {
  // Equations 2 and 4 force the input voltage to zero and leave IIn to be set by the circuit.
  if (eq == 2) return UIn();
  if (eq == 4) return UInIm();
  return 0;
}

Extended TVi::InputDerivative(std::int32_t eq, Extended* p) {
  TDerivativeSum d(p);
  if (eq == 2) return d.Add(VIn1, 1).Add(VIn2, -1).Result();
  if (eq == 4) return d.Add(VIn1Im, 1).Add(VIn2Im, -1).Result();
  return kStructuralZero;
}

Extended TVi::Residual(std::int32_t eq) {
  if (eq == 1) return UOut() - *GAIN * *IIn;
  if (eq == 3) return UOutIm() - *GAIN * *IInIm;
  // Equations other than 1 and 3 go to the input pair, which returns 0 for numbers beyond 4.
  return InputResidual(eq);
}

Extended TVi::Derivative(std::int32_t eq, Extended* p) {
  TDerivativeSum d(p);
  if (eq == 1) return d.Add(VOut1, 1).Add(VOut2, -1).Add(IIn, -*GAIN).Result();
  if (eq == 3) return d.Add(VOut1Im, 1).Add(VOut2Im, -1).Add(IInIm, -*GAIN).Result();
  return InputDerivative(eq, p);
}

Extended TIi::Residual(std::int32_t eq) {
  // With GAIN = 10 and IIn = 1 mA the residual vanishes at IOut = -10 mA.
  if (eq == 1) return -*GAIN * *IIn - *IOut;
  if (eq == 3) return -*GAIN * *IInIm - *IOutIm;
  return InputResidual(eq);
}

Extended TIi::Derivative(std::int32_t eq, Extended* p) {
  TDerivativeSum d(p);
  if (eq == 1) return d.Add(IIn, -*GAIN).Add(IOut, -1).Result();
  if (eq == 3) return d.Add(IInIm, -*GAIN).Add(IOutIm, -1).Result();
  return InputDerivative(eq, p);
}

}  // namespace nodra::partica
