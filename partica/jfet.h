#pragma once
// "JFETn", "JFETp": junction field-effect transistor, symmetric between
// source and drain, with gate junctions on the fixed-Vt junction. Pin
// currents IG, IS, ID flow into the device.

#include "partica/junction.h"
#include "partica/root_model.h"

namespace nodra::partica {

class TJFETn : public TRootModel {
 public:
  void Declare() override;
  void Evaluate() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
  std::int32_t BiasPointDone() override;

  // Channel function of a gate voltage and its slope.
  Extended Channel(Extended w) const;
  Extended ChannelSlope(Extended w) const;

  Extended* VG = nullptr;
  Extended* VGIm = nullptr;
  Extended* IG = nullptr;
  Extended* IGIm = nullptr;
  Extended* VS = nullptr;
  Extended* VSIm = nullptr;
  Extended* IS = nullptr;
  Extended* ISIm = nullptr;
  Extended* VD = nullptr;
  Extended* VDIm = nullptr;
  Extended* ID = nullptr;
  Extended* IDIm = nullptr;

  Extended* BETA = nullptr;
  Extended* Vt = nullptr;
  Extended* Vu = nullptr;
  Extended* Is = nullptr;

  int Polarity = 1;
  // Pin voltages at the operating point.
  Extended VGop = 0;
  Extended VSop = 0;
  Extended VDop = 0;

 private:
  int kind_ = 0;  // analysis kind, taken in Evaluate
  TJunctionLimit limit_;
  // Present iteration (large signal): channel function and gate-junction
  // current at s*vgs and s*vgd. Both kinds: their slopes (small signal: at
  // the operating point).
  Extended fs_ = 0;
  Extended fd_ = 0;
  Extended dgs_ = 0;
  Extended dgd_ = 0;
  Extended fsSlope_ = 0;
  Extended fdSlope_ = 0;
  Extended ggs_ = 0;
  Extended ggd_ = 0;
};

class TJFETp : public TJFETn {
 public:
  void Declare() override;
};

}  // namespace nodra::partica
