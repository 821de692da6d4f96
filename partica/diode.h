#pragma once
// Diodes: "D_lev1" (fixed thermal voltage, linear Zener region) and "D"
// (temperature, series resistance inside the equation, breakdown, depletion
// and diffusion capacitance). Pins #A and #K; the branch current flows from
// #A through the diode to #K.

#include "partica/device_support.h"
#include "partica/root_model.h"

namespace nodra::partica {

// "D_lev1"
class TDiode : public T2Node {
 public:
  void Declare() override;
  void Evaluate() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
  std::int32_t BiasPointDone() override;

  Extended* Is = nullptr;
  Extended* Vz = nullptr;
  Extended* Rz = nullptr;

  // Operating point for the small-signal kinds.
  Extended Vop = 0;
  Extended Gop = 0;

 private:
  // Present iteration: current and its slope (large signal), or the
  // small-signal conductance.
  Extended id_ = 0;
  Extended gd_ = 0;
  int kind_ = 0;  // analysis kind, taken in Evaluate
  TJunctionLimit limit_;
};

// "D"
class TDiode2 : public T2Node {
 public:
  void Declare() override;
  void Evaluate() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
  void Accept() override;
  void Predict(Extended w1, Extended w2, Extended w3) override;
  std::int32_t BiasPointDone() override;

  // Junction current and capacitance at junction voltage x, for the
  // temperature of the last Evaluate, Accept or BiasPointDone.
  Extended StaticCurrent(Extended x) const;
  Extended StaticConductance(Extended x) const;
  Extended Capacitance(Extended x) const;

  Extended* Is = nullptr;
  Extended* Rs = nullptr;
  Extended* N = nullptr;
  Extended* Tt = nullptr;
  Extended* Cj = nullptr;
  Extended* Vj = nullptr;
  Extended* M = nullptr;
  Extended* Eg = nullptr;
  Extended* Xti = nullptr;
  Extended* Fc = nullptr;
  Extended* Bv = nullptr;
  Extended* Ibv = nullptr;
  Extended* T = nullptr;
  Extended* Tnom = nullptr;

  // Thermal voltage and the present iteration's junction voltage.
  Extended Vt = 0;
  Extended X = 0;
  // Present iteration: static conductance, capacitance (taken at the mean of
  // X and the previous point) and capacitive conductance.
  Extended G = 0;
  Extended C = 0;
  Extended Gc = 0;
  // Previous point: junction voltage and capacitive current.
  Extended Xp = 0;
  Extended Icp = 0;
  // Operating point for the small-signal kinds.
  Extended Gop = 0;
  Extended Cop = 0;

 private:
  void UpdateTemperature();
  // Junction potential at a temperature in degrees Celsius.
  Extended JunctionPotential(Extended celsius) const;
  // The two exponentials of the static current at x: forward e^(x/(N*Vt))
  // and breakdown e^((-Bv-x)/Vt); current and conductance share them.
  struct TExponentials {
    Extended forward;
    Extended breakdown;
  };
  TExponentials Exponentials(Extended x) const;
  // Middle (exponential and breakdown) part of the static current, and its slope.
  Extended ExponentialCurrent(const TExponentials& e) const;
  Extended ExponentialConductance(const TExponentials& e) const;

  // Set by UpdateTemperature.
  Extended isT_ = 0;
  Extended nVt_ = 0;
  Extended vmax_ = 0;
  Extended vmin_ = 0;
  Extended vjT_ = 0;
  Extended vjNom_ = 0;
  Extended breakdownAtZero_ = 0;  // e^(-Bv/Vt)
  Extended forwardDepletion_ = 0;  // (1 - Fc)^-(M + 1)
  TParameterSnapshot<10> temperatureInputs_;

  // Present iteration: static and capacitive current; the angular frequency.
  Extended istat_ = 0;
  Extended ic_ = 0;
  Extended omega_ = 0;
  int kind_ = 0;  // analysis kind, taken in Evaluate
};

}  // namespace nodra::partica
