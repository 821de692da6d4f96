#pragma once
// "C": a capacitor, open in DC apart from a tiny conductance, integrated by
// implicit Euler or the trapezoidal rule in a transient.

#include "partica/root_model.h"

namespace nodra::partica {

class TCapacitor : public T2Node {
 public:
  void Declare() override;
  void Evaluate() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
  void Accept() override;
  void Predict(Extended w1, Extended w2, Extended w3) override;

  Extended* C = nullptr;
  Extended* V0 = nullptr;
  // Previous point, taken at Accept.
  Extended Tp = 0;
  Extended Up = 0;
  Extended Ip = 0;

 private:
  // Taken in Evaluate, so Residual and Derivative ask the host nothing: the
  // kind, the step from the previous point, whether the trapezoidal rule
  // applies and the current's coefficient, omega*C in the complex kinds.
  int kind_ = 0;
  Extended h_ = 0;
  bool trapezoidal_ = false;
  Extended dI_ = 0;
  Extended wc_ = 0;
};

}  // namespace nodra::partica
