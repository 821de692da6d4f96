#pragma once
// "L": an inductor, a short circuit in DC. "LL": two coupled inductors with
// winding resistances, the mutual inductance fixed at Connect.

#include "partica/root_model.h"

namespace nodra::partica {

class TInductor : public T2Node {
 public:
  void Declare() override;
  void Evaluate() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
  void Accept() override;
  void Predict(Extended w1, Extended w2, Extended w3) override;

  Extended* L = nullptr;
  Extended* I0 = nullptr;
  // Previous point, taken at Accept.
  Extended Tp = 0;
  Extended Up = 0;
  Extended Ip = 0;

 private:
  // Taken in Evaluate: the kind, the step, the trapezoidal rule, the
  // voltage's coefficient and omega*L.
  int kind_ = 0;
  Extended h_ = 0;
  bool trapezoidal_ = false;
  Extended du_ = 0;
  Extended wl_ = 0;
};

// Primary winding #In1-#In2 (current I1), secondary #Out1-#Out2 (current
// I2); the secondary is declared first, so I2 is the first unknown.
class TCoupledL : public TRootModel {
 public:
  void Declare() override;
  void Evaluate() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
  void Accept() override;
  void Connect() override;

  Extended* VOut1 = nullptr;
  Extended* VOut1Im = nullptr;
  Extended* VOut2 = nullptr;
  Extended* VOut2Im = nullptr;
  Extended* I2 = nullptr;
  Extended* I2Im = nullptr;
  Extended* VIn1 = nullptr;
  Extended* VIn1Im = nullptr;
  Extended* VIn2 = nullptr;
  Extended* VIn2Im = nullptr;
  Extended* I1 = nullptr;
  Extended* I1Im = nullptr;
  Extended* Lin = nullptr;
  Extended* Lout = nullptr;
  Extended* Rin = nullptr;
  Extended* Rout = nullptr;
  Extended* K = nullptr;
  // Mutual inductance from Connect; previous point from Accept.
  Extended M = 0;
  Extended Tp = 0;
  Extended I1p = 0;
  Extended I2p = 0;
  Extended U1p = 0;
  Extended U2p = 0;

 private:
  // Taken in Evaluate: the kind, the step and omega.
  int kind_ = 0;
  Extended h_ = 0;
  Extended w_ = 0;
};

}  // namespace nodra::partica
