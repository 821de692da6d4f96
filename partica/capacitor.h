#pragma once
// "C": a capacitor, open in DC apart from a tiny conductance, integrated by
// implicit Euler or the trapezoidal rule in a transient.

#include "partica/root_model.h"

namespace nodra::partica {

class TCapacitor : public T2Node {
 public:
  void Declare() override;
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
  // The trapezoidal rule needs a previous current, so the first step is Euler.
  bool Trapezoidal() { return PointCount() > 1 && IntegrationOrder() == 2; }
};

}  // namespace nodra::partica
