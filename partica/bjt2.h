#pragma once
// "BJTn", "BJTp": the charge-storage bipolar transistor with base-width
// modulation, high injection, series resistances folded into the equations
// (no internal nodes), junction and diffusion capacitances and temperature.
// Pin currents IB, IC, IE flow into the device.

#include <array>

#include "partica/device_support.h"
#include "partica/root_model.h"

namespace nodra::partica {

class TBJTn2 : public TRootModel {
 public:
  void Declare() override;
  void Evaluate() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
  void Accept() override;
  void Predict(Extended w1, Extended w2, Extended w3) override;
  std::int32_t BiasPointDone() override;

  Extended* VB = nullptr;
  Extended* VBIm = nullptr;
  Extended* IB = nullptr;
  Extended* IBIm = nullptr;
  Extended* VC = nullptr;
  Extended* VCIm = nullptr;
  Extended* IC = nullptr;
  Extended* ICIm = nullptr;
  Extended* VE = nullptr;
  Extended* VEIm = nullptr;
  Extended* IE = nullptr;
  Extended* IEIm = nullptr;

  Extended* Is = nullptr;
  Extended* Bf = nullptr;
  Extended* Nf = nullptr;
  Extended* Vaf = nullptr;
  Extended* Ikf = nullptr;
  Extended* Ise = nullptr;
  Extended* Ne = nullptr;
  Extended* Br = nullptr;
  Extended* Nr = nullptr;
  Extended* Var = nullptr;
  Extended* Ikr = nullptr;
  Extended* Isc = nullptr;
  Extended* Nc = nullptr;
  Extended* Rb = nullptr;
  Extended* Re = nullptr;
  Extended* Rc = nullptr;
  Extended* Cje = nullptr;
  Extended* Vje = nullptr;
  Extended* Mje = nullptr;
  Extended* Tf = nullptr;
  Extended* Xtf = nullptr;
  Extended* Vtf = nullptr;
  Extended* Itf = nullptr;
  Extended* Cjc = nullptr;
  Extended* Vjc = nullptr;
  Extended* Mjc = nullptr;
  Extended* Xcjc = nullptr;
  Extended* Tr = nullptr;
  Extended* Mjs = nullptr;
  Extended* Xtb = nullptr;
  Extended* Eg = nullptr;
  Extended* Xti = nullptr;
  Extended* Fc = nullptr;
  Extended* T = nullptr;
  Extended* Tnom = nullptr;
  Extended* Area = nullptr;

  int Polarity = 1;

  // Present iteration: junction voltages (device polarity), static currents
  // and their slopes, capacitances with their slopes.
  Extended Vbe = 0;
  Extended Vbc = 0;
  Extended Vbx = 0;
  Extended IBs = 0;
  Extended ICs = 0;
  Extended DIBdVbe = 0;
  Extended DIBdVbc = 0;
  Extended DICdVbe = 0;
  Extended DICdVbc = 0;
  TCapacitance Cbe;
  TCapacitance Cbc;
  TCapacitance Cbx;
  // Present capacitive pin currents; Accept saves them as the previous point's.
  Extended Icbe = 0;
  Extended Icbc = 0;
  Extended Icx = 0;

  // Operating point for the small-signal kinds.
  Extended OpDIBdVbe = 0;
  Extended OpDIBdVbc = 0;
  Extended OpDICdVbe = 0;
  Extended OpDICdVbc = 0;
  Extended OpCbe = 0;
  Extended OpCbc = 0;
  Extended OpCbx = 0;

 private:
  // Unknowns: pin voltages B, C, E then pin currents B, C, E; in the
  // small-signal kinds these six real cells then their six imaginary cells.
  using TReal = TQuantity<6>;
  using TSmall = TPhasor<12>;
  std::array<Extended*, 12> Cells() const;

  void UpdateTemperature();
  void StaticCurrents();
  void EvaluateLarge(const TTimeStep& step);
  void EvaluateSmall();

  // Taken in Evaluate: the analysis kind and the cells of the unknowns.
  int kind_ = 0;
  std::array<Extended*, 12> cells_{};
  // Taken at Accept, what a step reads of the newest stored point: the pin
  // cells' values (B, C, E voltages, then currents) and the capacitive
  // currents saved (BE, BC, BX).
  std::array<Extended, 6> pinsP_{};
  std::array<Extended, 3> capP_{};

  // Temperature-adjusted parameters.
  Extended isT_ = 0, iseT_ = 0, iscT_ = 0, bfT_ = 0, brT_ = 0;
  Extended vjeT_ = 0, vjcT_ = 0, cjeT_ = 0, cjcT_ = 0;
  Extended forwardMje_ = 0, forwardMjc_ = 0;  // DepletionForwardFactor
  TParameterSnapshot<19> temperatureInputs_;
  // e^(vbe/(Nf*Vt)) - limited - of the present iteration, for the transit time.
  Extended ebe_ = 0;

  // Equations of the present iteration: base and collector.
  TReal base_;
  TReal collector_;
  TSmall baseSmall_;
  TSmall collectorSmall_;
};

class TBJTp2 : public TBJTn2 {
 public:
  void Declare() override;
};

}  // namespace nodra::partica
