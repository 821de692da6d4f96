#pragma once
// "BJTn_lev1", "BJTp_lev1": the Ebers-Moll bipolar transistor on the
// fixed-Vt junction. Pin currents IB, IC, IE flow into the device; the
// p-type mirrors every junction voltage and current through the polarity.

#include "partica/junction.h"
#include "partica/root_model.h"

namespace nodra::partica {

class TBJTn : public TRootModel {
 public:
  void Declare() override;
  void Connect() override;
  void Evaluate() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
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

  Extended* Bf = nullptr;
  Extended* Br = nullptr;
  Extended* Isc = nullptr;
  Extended* Ise = nullptr;

  int Polarity = 1;
  // Current gains, from Connect.
  Extended AlphaF = 0;
  Extended AlphaR = 0;
  // Pin voltages at the operating point.
  Extended VBop = 0;
  Extended VCop = 0;
  Extended VEop = 0;

 private:
  int kind_ = 0;  // analysis kind, taken in Evaluate
  TJunctionLimit limitE_;  // emitter and collector junctions
  TJunctionLimit limitC_;
  // Present iteration: junction currents and slopes (large signal) or the
  // operating-point conductances (small signal).
  Extended ide_ = 0;
  Extended idc_ = 0;
  Extended gbe_ = 0;
  Extended gbc_ = 0;
};

class TBJTp : public TBJTn {
 public:
  void Declare() override;
};

}  // namespace nodra::partica
