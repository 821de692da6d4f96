#pragma once
// "R": a linear resistor whose current is an unknown, so R = 0 is a short.

#include "partica/root_model.h"

namespace nodra::partica {

class TResistor : public T2Node {
 public:
  void Declare() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;

  Extended* R = nullptr;
};

}  // namespace nodra::partica
