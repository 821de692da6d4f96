#pragma once
// The four linear controlled sources. "Iv" and "Vv" sense the input voltage
// through two sensing pins; "Vi" and "Ii" short their input and are driven
// by its current. The output pair is declared first, so the output current
// is the element's first unknown. The equations are the same in every kind;
// the imaginary ones are asked only in the complex kinds.

#include "partica/root_model.h"

namespace nodra::partica {

class TControlledSource : public TRootModel {
 public:
  Extended* VOut1 = nullptr;
  Extended* VOut1Im = nullptr;
  Extended* VOut2 = nullptr;
  Extended* VOut2Im = nullptr;
  Extended* IOut = nullptr;
  Extended* IOutIm = nullptr;
  Extended* VIn1 = nullptr;
  Extended* VIn1Im = nullptr;
  Extended* VIn2 = nullptr;
  Extended* VIn2Im = nullptr;
  Extended* GAIN = nullptr;

 protected:
  Extended UOut() const { return *VOut1 - *VOut2; }
  Extended UOutIm() const { return *VOut1Im - *VOut2Im; }
  Extended UIn() const { return *VIn1 - *VIn2; }
  Extended UInIm() const { return *VIn1Im - *VIn2Im; }
};

// "Iv": GAIN*uin + Iout = 0, GAIN*uin amperes out of #Out1.
class TIv : public TControlledSource {
 public:
  void Declare() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
};

// "Vv": GAIN*uin - uout = 0.
class TVv : public TIv {
 public:
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
};

// "Vi": uout - GAIN*Iin = 0 (equations 1, 3) and the shorted input uin = 0
// (equations 2, 4).
class TVi : public TControlledSource {
 public:
  void Declare() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;

  Extended* IIn = nullptr;
  Extended* IInIm = nullptr;

 protected:
  // Shorted input: equations 2 and 4.
  Extended InputResidual(std::int32_t eq);
  Extended InputDerivative(std::int32_t eq, Extended* p);
};

// "Ii": -GAIN*Iin - Iout = 0, GAIN*Iin amperes out of #Out1.
class TIi : public TVi {
 public:
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
};

}  // namespace nodra::partica
