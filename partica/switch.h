#pragma once
// Switches with hysteresis: "SWv" controlled by the voltage between #In1 and
// #In2, "SWi" by the current through its shorted input. The output is a
// resistance between #Out1 and #Out2: "Roff" while the control is above the
// threshold, "Ron" at or below it (with the defaults: closed above, open
// below). The control is not differentiated.

#include "partica/controlled_sources.h"

namespace nodra::partica {

// Hysteresis state shared by both switches: 0 at creation, -1 after the
// control went above the upper threshold, +1 after it went below the lower
// one. It changes only at Accept, never within Newton iterations.
struct THysteresis {
  int S = 0;

  Extended Resistance(Extended x, Extended ron, Extended roff, Extended hist,
                      Extended brk) const {
    return x > S * hist / 2 + brk ? roff : ron;
  }
  void Update(Extended x, Extended hist, Extended brk);
};

// "SWv": equation 1 (V(#Out1) - V(#Out2)) - R*I = 0, equation 2 its
// imaginary part; in the complex kinds the control is its operating-point value.
class TVSwitch : public TRootModel {
 public:
  void Declare() override;
  void Evaluate() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
  void Accept() override;
  std::int32_t BiasPointDone() override;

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
  Extended* Ron = nullptr;
  Extended* Roff = nullptr;
  Extended* Vbreak = nullptr;
  Extended* HIST = nullptr;

  THysteresis Hysteresis;
  Extended ControlAtBias = 0;

 private:
  Extended Control() const { return *VIn1 - *VIn2; }

  int Kind = 0;
  Extended R = 0;
};

// "SWi": the shorted input of "Ii" (equations 2 and 4) drives a switch whose
// output equations are 1 (real) and 3 (imaginary). It has no "GAIN".
class TISwitch : public TIi {
 public:
  void Declare() override;
  void Evaluate() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
  void Accept() override;
  std::int32_t BiasPointDone() override;

  Extended* Ron = nullptr;
  Extended* Roff = nullptr;
  Extended* Ibreak = nullptr;
  Extended* HIST = nullptr;

  THysteresis Hysteresis;
  Extended ControlAtBias = 0;

 private:
  int Kind = 0;
  Extended R = 0;
};

}  // namespace nodra::partica
