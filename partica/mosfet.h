#pragma once
// "MOSn", "MOSp": the MOSFET with body effect, channel-length modulation,
// terminal resistances folded into the equations (no internal nodes), bulk
// diodes, junction and overlap capacitances and temperature. Pin currents
// IG, ID, IS, IB flow into the device.

#include <array>

#include "partica/device_support.h"
#include "partica/root_model.h"

namespace nodra::partica {

class TMOSFETn : public TRootModel {
 public:
  void Declare() override;
  void Evaluate() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
  void Accept() override;
  void Predict(Extended w1, Extended w2, Extended w3) override;
  std::int32_t BiasPointDone() override;

  Extended* VG = nullptr;
  Extended* VGIm = nullptr;
  Extended* IG = nullptr;
  Extended* IGIm = nullptr;
  Extended* VD = nullptr;
  Extended* VDIm = nullptr;
  Extended* ID = nullptr;
  Extended* IDIm = nullptr;
  Extended* VS = nullptr;
  Extended* VSIm = nullptr;
  Extended* IS = nullptr;
  Extended* ISIm = nullptr;
  Extended* VB = nullptr;
  Extended* VBIm = nullptr;
  Extended* IB = nullptr;
  Extended* IBIm = nullptr;

  Extended* Vt0 = nullptr;
  Extended* Kp = nullptr;
  Extended* Gamma = nullptr;
  Extended* Phi = nullptr;
  Extended* Lambda = nullptr;
  Extended* L = nullptr;
  Extended* W = nullptr;
  Extended* Rd = nullptr;
  Extended* Rs = nullptr;
  Extended* Cbd = nullptr;
  Extended* Cbs = nullptr;
  Extended* Is = nullptr;
  Extended* Pb = nullptr;
  Extended* Cgso = nullptr;
  Extended* Cgdo = nullptr;
  Extended* Cgbo = nullptr;
  Extended* Cj = nullptr;
  Extended* Mj = nullptr;
  Extended* Cjsw = nullptr;
  Extended* Mjsw = nullptr;
  Extended* Pd = nullptr;
  Extended* Ps = nullptr;
  Extended* Js = nullptr;
  Extended* Fc = nullptr;
  Extended* Rg = nullptr;
  Extended* Rb = nullptr;
  Extended* Rds = nullptr;
  Extended* T = nullptr;
  Extended* Tnom = nullptr;

  int Polarity = 1;

  // Present iteration: channel current (the "Rds" resistor included) and
  // bulk-diode currents as pin currents, capacitances with their slopes.
  Extended Ich = 0;
  Extended Ibs = 0;
  Extended Ibd = 0;
  TCapacitance CapGS;
  TCapacitance CapGD;
  TCapacitance CapGB;
  TCapacitance CapBD;
  TCapacitance CapBS;
  // Present capacitive pin currents; Accept saves them as the previous point's.
  Extended Icgs = 0;
  Extended Icgd = 0;
  Extended Icgb = 0;
  Extended Icbd = 0;
  Extended Icbs = 0;

  // Operating point for the small-signal kinds: channel conductances with
  // respect to the internal gate, drain and bulk voltages, and capacitances.
  Extended Gm = 0;
  Extended Gds = 0;
  Extended Gmb = 0;
  Extended OpCgs = 0;
  Extended OpCgd = 0;
  Extended OpCgb = 0;
  Extended OpCbd = 0;
  Extended OpCbs = 0;

 private:
  // Unknowns: pin voltages G, D, S, B then pin currents G, D, S, B; in the
  // small-signal kinds these eight real cells then their eight imaginary cells.
  using TReal = TQuantity<8>;
  using TSmall = TPhasor<16>;
  std::array<Extended*, 16> Cells() const;

  // Raises "Rds" and "Pb" to their floors in the parameter cells themselves.
  void ApplyFloors();
  void UpdateTemperature();
  // Channel current of the normal orientation (w = vds >= 0) at gate, bulk
  // and drain-source voltages, without the polarity.
  TReal Channel(const TReal& vgs, const TReal& vbs, const TReal& w) const;
  void EvaluateLarge(const TTimeStep& step);
  void EvaluateSmall();

  // Taken in Evaluate: the analysis kind and the cells of the unknowns, so
  // Residual and Derivative ask the host nothing.
  int kind_ = 0;
  std::array<Extended*, 16> cells_{};
  // Taken at Accept, what a step reads of the newest stored point: the pin
  // cells' values (G, D, S, B voltages, then currents) and the capacitive
  // currents saved (GS, GD, GB, BD, BS).
  std::array<Extended, 8> pinsP_{};
  std::array<Extended, 5> capP_{};

  // Temperature-adjusted parameters.
  Extended beta_ = 0, vtT_ = 0, isT_ = 0, pbT_ = 0;
  Extended cbdT_ = 0, cbsT_ = 0, cswT_ = 0;
  Extended forwardMj_ = 0, forwardMjsw_ = 0;  // DepletionForwardFactor
  TParameterSnapshot<13> temperatureInputs_;

  // Channel current of the present iteration with its slopes (for the
  // operating point), and the equations: drain, source, gate.
  TReal channel_;
  TReal drain_;
  TReal source_;
  TReal gate_;
  TSmall drainSmall_;
  TSmall sourceSmall_;
  TSmall gateSmall_;
};

class TMOSFETp : public TMOSFETn {
 public:
  void Declare() override;
};

}  // namespace nodra::partica
