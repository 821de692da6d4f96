#pragma once
// Independent sources: "V" and "I" (DC), "Vsin", "Vrect" and "Isin". Only
// the DC part is scaled during source stepping: SetSourceFactor overwrites
// the "DC" cell with a fraction of its nominal value taken at Connect.

#include "partica/root_model.h"

namespace nodra::partica {

// "V": DC - u = 0; a short circuit for small signals.
class TVSrc : public T2Node {
 public:
  void Declare() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
  void Connect() override;
  void SetSourceFactor(Extended f) override;

  Extended* DC = nullptr;
  Extended Nominal = 0;
};

// "I": DC + I = 0, so DC amperes leave the source at #1; open for small signals.
class TISrc : public TVSrc {
 public:
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
};

// "Vsin": DC + AC*sin(2*pi*(FREQ*t - PHASE/360)) in a transient; the small
// signal phasor is AC at +PHASE degrees.
class TVSin : public T2Node {
 public:
  void Declare() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
  void Connect() override;
  void SetSourceFactor(Extended f) override;

  Extended* DC = nullptr;
  Extended* AC = nullptr;
  Extended* FREQ = nullptr;
  Extended* PHASE = nullptr;
  Extended Nominal = 0;

 protected:
  // Source value of the kind (real part) or its imaginary part in the
  // complex kinds.
  Extended Wave();
  Extended Phasor(bool imaginary);
  Extended SineOfTime();
};

// "Vrect": a square wave between DC + AC (while the sine is positive) and DC - AC.
class TVRect : public TVSin {
 public:
  Extended Residual(std::int32_t eq) override;
};

// "Isin": the current twin of "Vsin".
class TISin : public TVSin {
 public:
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
};

}  // namespace nodra::partica
