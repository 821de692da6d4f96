#pragma once
// Behavioural op-amps: "OpAmp", an ideal voltage amplifier whose output
// takes whatever current its equation needs, and "OpAmpLim", which
// saturates at its supply rails "Vee" and "Vcc". The inputs draw no current.

#include "partica/root_model.h"

namespace nodra::partica {

// "OpAmp": GAIN*(V(#In1) - V(#In2)) - V(#OUT) = 0 in every kind, and the
// same with the imaginary cells as equation 2.
class TOpAmp : public TRootModel {
 public:
  void Declare() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;

  Extended* VIn1 = nullptr;
  Extended* VIn1Im = nullptr;
  Extended* VIn2 = nullptr;
  Extended* VIn2Im = nullptr;
  Extended* VOut = nullptr;
  Extended* VOutIm = nullptr;
  Extended* IOut = nullptr;
  Extended* IOutIm = nullptr;
  Extended* GAIN = nullptr;

 protected:
  // The unlimited amplifier's equations, also the small-signal model of an
  // unsaturated "OpAmpLim".
  Extended LinearResidual(std::int32_t eq) const;
  Extended LinearDerivative(std::int32_t eq, Extended* p) const;
};

// "OpAmpLim": the target GAIN*vd + (Vcc + Vee)/2 is clamped to the rails
// once the present output has reached one; a saturated amplifier passes no
// small signal. Source stepping ramps the gain up from nominal/1E7.
class TLimitedOpAmp : public TOpAmp {
 public:
  void Declare() override;
  void Connect() override;
  void Evaluate() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
  std::int32_t BiasPointDone() override;
  void SetSourceFactor(Extended f) override;

  Extended* Vee = nullptr;
  Extended* Vcc = nullptr;
  // Value of "GAIN" at Connect; output voltage at the operating point.
  Extended NominalGain = 0;
  Extended OutputAtBias = 0;

 private:
  int Kind = 0;
  // Kinds 1 and 2: output target after clamping and its slope against vd
  // (0 when clamped). Kinds 3 and 4: whether the bias point was saturated.
  Extended Target = 0;
  Extended InputSlope = 0;
  bool SaturatedAtBias = false;
};

}  // namespace nodra::partica
