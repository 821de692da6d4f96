/*
 * Models a four-terminal MOSFET with terminal resistances, bulk diodes, depletion and overlap
 * capacitances, and temperature-scaled parameters. For DC and transient, Evaluate takes the
 * large-signal path: each pin voltage and current is an unknown carrying slopes, so the node sums
 * come with their Jacobian rows. For the complex kinds it takes the small-signal path, built from
 * the conductances and capacitances stored by BiasPointDone. Derivative maps those slopes to
 * cells_ in Cells order. Accept stores the capacitor currents and previous pin values that the
 * next transient step reads.
 */
#include "partica/mosfet.h"

#include <algorithm>
#include <cmath>

#include "partica/junction.h"

namespace nodra::partica {

namespace {

// Physical constants for the thermal voltage kT/q at the device temperature.
constexpr Extended kBoltzmann = 1.3806226E-23L;
constexpr Extended kElectronCharge = 1.6021918E-19L;

// Below these the drain-source resistor and the junction potential make no
// physical sense; the parameter cells are raised to them.
constexpr Extended kMinRds = 100;
// Pb also divides the capacitance temperature factor, so this floor keeps that division away from
// zero.
constexpr Extended kMinPb = 0.01L;

// Band gap in volts as a function of kelvin. At 300.15 K it is about 1.16 - 0.045 = 1.115.
Extended BandGap(Extended kelvin) { return 1.16L - 7.02E-4L * kelvin * kelvin / (kelvin + 1108); }

// Sums the bottom and sidewall depletion parts, adding values and slopes alike.
TCapacitance operator+(TCapacitance a, TCapacitance b) { return {a.c + b.c, a.slope + b.slope}; }

}  // namespace

void TMOSFETn::Declare() {
  TRootModel::Declare();
  DefinePin("#G", &VG, &VGIm, &IG, &IGIm);
  DefinePin("#D", &VD, &VDIm, &ID, &IDIm);
  DefinePin("#S", &VS, &VSIm, &IS, &ISIm);
  DefinePin("#B", &VB, &VBIm, &IB, &IBIm);
  DefineParameter("Vt0", &Vt0, 0);
  DefineParameter("Kp", &Kp, 2E-5L);
  DefineParameter("Gamma", &Gamma, 0);
  DefineParameter("Phi", &Phi, 0.6L);
  DefineParameter("Lambda", &Lambda, 0);
  DefineParameter("L", &L, 1E-4L);
  DefineParameter("W", &W, 1E-4L);
  DefineParameter("Rd", &Rd, 0);
  DefineParameter("Rs", &Rs, 0);
  DefineParameter("Cbd", &Cbd, 0);
  DefineParameter("Cbs", &Cbs, 0);
  DefineParameter("Is", &Is, 1E-14L);
  DefineParameter("Pb", &Pb, 0);
  DefineParameter("Cgso", &Cgso, 0);
  DefineParameter("Cgdo", &Cgdo, 0);
  DefineParameter("Cgbo", &Cgbo, 0);
  DefineParameter("Cj", &Cj, 0);  // declared for netlists that set it; no effect
  DefineParameter("Mj", &Mj, 0.5L);
  DefineParameter("Cjsw", &Cjsw, 0);
  DefineParameter("Mjsw", &Mjsw, 0.3L);
  DefineParameter("Pd", &Pd, 0);
  DefineParameter("Ps", &Ps, 0);
  DefineParameter("Js", &Js, 0);  // declared for netlists that set it; no effect
  DefineParameter("Fc", &Fc, 0.5L);
  DefineParameter("Rg", &Rg, 0);
  DefineParameter("Rb", &Rb, 0);
  // The default Rds gives a parallel drain-source conductance of 1e-15 S.
  DefineParameter("Rds", &Rds, 1E15L);
  DefineParameter("T", &T, 27);
  DefineParameter("Tnom", &Tnom, 27);
  Polarity = 1;
}

void TMOSFETp::Declare() {
  TMOSFETn::Declare();
  Polarity = -1;
}

// The order fixes the unknown indices. Indices 0-7 are the real pin voltages and currents as
// numbered in EvaluateLarge, and 8-15 are their imaginary parts, matching the k + 8 in
// EvaluateSmall.
std::array<Extended*, 16> TMOSFETn::Cells() const {
  return {VG, VD, VS, VB, IG, ID, IS, IB, VGIm, VDIm, VSIm, VBIm, IGIm, IDIm, ISIm, IBIm};
}

void TMOSFETn::ApplyFloors() {
  // The floors write back into the parameter cells, so the raised value stays in the cell.
  if (*Rds < kMinRds) *Rds = kMinRds;
  if (*Pb < kMinPb) *Pb = kMinPb;
}

void TMOSFETn::UpdateTemperature() {
  // All the pow, exp and log work is skipped while none of the listed parameters has changed.
  if (!temperatureInputs_.Changed(T, Tnom, Kp, W, L, Is, Pb, Cbd, Cbs, Mj, Cjsw, Mjsw, Fc)) return;
  const Extended tk = *T + kZeroCelsius;
  const Extended tn = *Tnom + kZeroCelsius;
  const Extended r = tk / tn;
  // At T = Tnom = 27 the ratio is 1, so the defaults give beta_ = 2e-5*1/2 = 1e-5.
  beta_ = *Kp * std::pow(r, -1.5L) * (*W / *L) / 2;
  vtT_ = tk * kBoltzmann / kElectronCharge;
  const Extended egT = BandGap(tk);
  const Extended egN = BandGap(tn);
  // At T = Tnom the exponent is zero, so isT_ = Is.
  isT_ = *Is * std::exp(egT / vtT_ * (tk - tn) / tn);
  pbT_ = r * *Pb - 3 * vtT_ * std::log(r) - egT + r * egN;
  // At T = Tnom, pbT_ = Pb, so fT = 0 and the junction capacitances keep their nominal values.
  const Extended fT = 4E-4L * (tk - tn) + 1 - pbT_ / *Pb;
  cbdT_ = *Cbd * (1 + *Mj * fT);
  cbsT_ = *Cbs * (1 + *Mj * fT);
  cswT_ = *Cjsw * (1 + *Mjsw * fT);
  // The forward factors depend only on Mj, Mjsw and Fc, so they are cached here beside the
  // temperature values.
  forwardMj_ = DepletionForwardFactor(*Mj, *Fc);
  forwardMjsw_ = DepletionForwardFactor(*Mjsw, *Fc);
}

TMOSFETn::TReal TMOSFETn::Channel(const TReal& vgs, const TReal& vbs, const TReal& w) const {
  // Body effect: threshold and its slope with respect to the bulk voltage.
  const Extended phi = *Phi;
  const Extended depth = phi - vbs.v;
  const Extended root = depth > 0 ? std::sqrt(depth) : 0;
  // The threshold shifts with bulk bias as Vt0 + Gamma*(sqrt(Phi - vbs) - sqrt(Phi)); at vbs = 0
  // it equals Vt0.
  const Extended vth = *Vt0 + *Gamma * (root - std::sqrt(std::max(0.0L, phi)));
  // dVth/dvbs is set to zero once the root is zero, so the slope stays finite when Phi - vbs
  // reaches 0.
  const Extended dVth = root > 0 ? -*Gamma / (2 * root) : 0;
  const Extended vov = vgs.v - vth;
  const Extended vds = w.v;
  const Extended lambda = *Lambda;
  const Extended clm = 1 + lambda * vds;  // channel-length modulation
  // When the device is off, the current and all its slopes are zero.
  if (vov < 0) return Combine(0.0L, 0.0L, vgs, 0.0L, vbs, 0.0L, w);
  if (vov < vds) {  // saturation
    // For example, beta_ 1e-5, vov 1, vds 2 and lambda 0 put the device in saturation with i =
    // 1e-5 A. At vds = vov the triode formula gives the same beta_*vov^2, so the two regions join.
    const Extended i = beta_ * vov * vov * clm;
    const Extended dg = 2 * beta_ * vov * clm;
    const Extended dw = beta_ * vov * vov * lambda;
    // The bulk slope is the gate slope times -dVth, because vbs moves the current only through the
    // threshold.
    return Combine(i, dg, vgs, -dg * dVth, vbs, dw, w);
  }
  const Extended i = beta_ * clm * vds * (2 * vov - vds);
  const Extended dg = 2 * beta_ * clm * vds;
  // Product rule applied to clm*vds*(2*vov - vds).
  const Extended dw = beta_ * lambda * vds * (2 * vov - vds) + beta_ * clm * (2 * vov - 2 * vds);
  return Combine(i, dg, vgs, -dg * dVth, vbs, dw, w);
}

void TMOSFETn::EvaluateLarge(const TTimeStep& step) {
  // The floors come first because UpdateTemperature divides by Pb.
  ApplyFloors();
  UpdateTemperature();
  const int s = Polarity;
  const Extended rg = *Rg;
  const Extended rd = *Rd;
  const Extended rs = *Rs;
  const Extended rb = *Rb;

  // Indices 0-7 make each pin cell an independent unknown whose slope is 1 in its own position.
  const TReal vg = TReal::Unknown(0, *VG);
  const TReal vd = TReal::Unknown(1, *VD);
  const TReal vs = TReal::Unknown(2, *VS);
  const TReal vb = TReal::Unknown(3, *VB);
  const TReal ig = TReal::Unknown(4, *IG);
  const TReal id = TReal::Unknown(5, *ID);
  const TReal is = TReal::Unknown(6, *IS);
  const TReal ib = TReal::Unknown(7, *IB);

  // Internal terminals behind their resistances, then the device voltages.
  const TReal vgI = vg - rg * ig;
  const TReal vdI = vd - rd * id;
  const TReal vsI = vs - rs * is;
  const TReal vbI = vb - rb * ib;
  // Multiplying by s turns the p device's voltages into n-type ones; the channel result is
  // multiplied by s again to become a pin current.
  const TReal vgs = s * (vgI - vsI);
  const TReal vgd = s * (vgI - vdI);
  const TReal vds = s * (vdI - vsI);
  const TReal vbs = s * (vbI - vsI);
  const TReal vbd = s * (vbI - vdI);
  const TReal vgb = s * (vgI - vbI);

  // The channel is symmetric: with vds < 0 drain and source swap roles.
  channel_ = vds.v >= 0 ? s * Channel(vgs, vbs, vds) : -s * Channel(vgd, vbd, -vds);
  // The Rds leak uses the unsigned internal voltage difference, so it needs no polarity factor.
  channel_ += (vdI - vsI) * (1 / *Rds);
  // Only values are copied to the public fields; the slopes stay in the TReal members.
  Ich = channel_.v;

  const Extended vt = vtT_;
  const Extended isPin = s * isT_;  // as a pin current
  // The bulk diodes use the limited exponential, so a large forward vbs/vt cannot overflow.
  const TLexp ebs = LexpWithSlope(vbs.v / vt);
  const TLexp ebd = LexpWithSlope(vbd.v / vt);
  const TReal ibs = vbs.Through(isPin * (ebs.value - 1), isPin * ebs.slope / vt);
  const TReal ibd = vbd.Through(isPin * (ebd.value - 1), isPin * ebd.slope / vt);
  Ibs = ibs.v;
  Ibd = ibd.v;

  const Extended fc = *Fc;
  // Each junction is a bottom part plus a sidewall part. The sidewall's zero-bias value is scaled
  // by the drain perimeter Pd, or by Ps for the source.
  CapBD = Depletion(vbd.v, pbT_, *Mj, cbdT_, fc, forwardMj_) +
          Depletion(vbd.v, pbT_, *Mjsw, cswT_ * *Pd, fc, forwardMjsw_);
  CapBS = Depletion(vbs.v, pbT_, *Mj, cbsT_, fc, forwardMj_) +
          Depletion(vbs.v, pbT_, *Mjsw, cswT_ * *Ps, fc, forwardMjsw_);
  // The overlap capacitances are constant: scaled by width for gate-source and gate-drain, and by
  // length for gate-bulk.
  CapGS = {*Cgso * *W, 0};
  CapGD = {*Cgdo * *W, 0};
  CapGB = {*Cgbo * *L, 0};

  // Device voltages of the newest stored point.
  Extended vgsP = 0, vgdP = 0, vgbP = 0, vbdP = 0, vbsP = 0;
  // Without an active step, the previous device voltages stay zero.
  if (step.active) {
    // The previous internal voltages are rebuilt from the pin values stored by Accept: each pin
    // voltage minus its current times the terminal resistance.
    const Extended vgP = pinsP_[0] - pinsP_[4] * rg;
    const Extended vdP = pinsP_[1] - pinsP_[5] * rd;
    const Extended vsP = pinsP_[2] - pinsP_[6] * rs;
    const Extended vbP = pinsP_[3] - pinsP_[7] * rb;
    vgsP = s * (vgP - vsP);
    vgdP = s * (vgP - vdP);
    vgbP = s * (vgP - vbP);
    vbdP = s * (vbP - vdP);
    vbsP = s * (vbP - vsP);
  }
  // capP_ holds each capacitor's current at the previous point, in the order gs, gd, gb, bd, bs.
  const TReal icgs = CapacitiveCurrent(CapGS, vgs, vgsP, capP_[0], step, s);
  const TReal icgd = CapacitiveCurrent(CapGD, vgd, vgdP, capP_[1], step, s);
  const TReal icgb = CapacitiveCurrent(CapGB, vgb, vgbP, capP_[2], step, s);
  const TReal icbd = CapacitiveCurrent(CapBD, vbd, vbdP, capP_[3], step, s);
  const TReal icbs = CapacitiveCurrent(CapBS, vbs, vbsP, capP_[4], step, s);
  Icgs = icgs.v;
  Icgd = icgd.v;
  Icgb = icgb.v;
  Icbd = icbd.v;
  Icbs = icbs.v;

  // Node sums at the internal drain, source and gate. Each is zero at a solution and, being a
  // TReal, carries its own Jacobian row.
  drain_ = channel_ - ibd - icgd - icbd - id;
  source_ = channel_ + ibs + icgs + icbs + is;
  gate_ = ig - icgs - icgd - icgb;
}

void TMOSFETn::EvaluateSmall() {
  const Extended w = Omega();
  // Real parts take indices 0-7 and imaginary parts 8-15, the layout of Cells.
  auto unknown = [](std::size_t k, const Extended* re, const Extended* im) {
    return TSmall{TQuantity<16>::Unknown(k, *re), TQuantity<16>::Unknown(k + 8, *im)};
  };
  const TSmall vg = unknown(0, VG, VGIm);
  const TSmall vd = unknown(1, VD, VDIm);
  const TSmall vs = unknown(2, VS, VSIm);
  const TSmall vb = unknown(3, VB, VBIm);
  const TSmall ig = unknown(4, IG, IGIm);
  const TSmall id = unknown(5, ID, IDIm);
  const TSmall is = unknown(6, IS, ISIm);
  const TSmall ib = unknown(7, IB, IBIm);

  // Internal voltages as in the large-signal model; the polarity cancels.
  const TSmall vgI = vg - *Rg * ig;
  const TSmall vdI = vd - *Rd * id;
  const TSmall vsI = vs - *Rs * is;
  const TSmall vbI = vb - *Rb * ib;
  const TSmall vgs = vgI - vsI;
  const TSmall vgd = vgI - vdI;
  const TSmall vds = vdI - vsI;
  const TSmall vbs = vbI - vsI;
  const TSmall vbd = vbI - vdI;
  const TSmall vgb = vgI - vbI;

  // The bulk diodes carry no small-signal current.
  const TSmall ich = Gm * vgs + Gds * vds + Gmb * vbs;
  // The capacitor currents scale with omega times the capacitances stored at the operating point.
  const TSmall icgs = vgs.TimesJ(w * OpCgs);
  const TSmall icgd = vgd.TimesJ(w * OpCgd);
  const TSmall icgb = vgb.TimesJ(w * OpCgb);
  const TSmall icbd = vbd.TimesJ(w * OpCbd);
  const TSmall icbs = vbs.TimesJ(w * OpCbs);

  // The three node sums hold real and imaginary parts, which Residual splits into equations 1-3
  // and 5-7.
  drainSmall_ = ich - id - icgd - icbd;
  sourceSmall_ = -is - ich - icgs - icbs;
  gateSmall_ = icgd - ig + icgs + icgb;
}

void TMOSFETn::Evaluate() {
  const int kind = kind_ = AnalysisKind();
  // Refreshed at every Evaluate so that Derivative maps slopes to the present cell pointers.
  cells_ = Cells();
  if (kind == kKindDC || kind == kKindTransient)
    EvaluateLarge(CurrentTimeStep(*this));
  else if (IsComplexKind(kind))
    EvaluateSmall();
}

Extended TMOSFETn::Residual(std::int32_t eq) {
  const int kind = kind_;
  if (kind == kKindDC || kind == kKindTransient) {
    switch (eq) {
      case 1: return drain_.v;
      case 2: return source_.v;
      case 3: return gate_.v;
      // Equation 4: the four pin currents sum to zero.
      case 4: return *ID + *IG + *IS + *IB;
    }
  } else if (IsComplexKind(kind)) {
    switch (eq) {
      case 1: return drainSmall_.re.v;
      case 2: return sourceSmall_.re.v;
      case 3: return gateSmall_.re.v;
      case 4: return *ID + *IG + *IS + *IB;
      case 5: return drainSmall_.im.v;
      case 6: return sourceSmall_.im.v;
      case 7: return gateSmall_.im.v;
      case 8: return *IDIm + *IGIm + *ISIm + *IBIm;
    }
  }
  return 0;
}

Extended TMOSFETn::Derivative(std::int32_t eq, Extended* p) {
  const int kind = kind_;
  const std::array<Extended*, 16>& cells = cells_;
  TDerivativeSum d(p);
  if (kind == kKindDC || kind == kKindTransient) {
    switch (eq) {
      // AddSlopes pairs the node sum's slopes with cells_ by index.
      case 1: AddSlopes(d, drain_, cells.data()); break;
      case 2: AddSlopes(d, source_, cells.data()); break;
      case 3: AddSlopes(d, gate_, cells.data()); break;
      case 4: d.Add(ID, 1).Add(IG, 1).Add(IS, 1).Add(IB, 1); break;
    }
  } else if (IsComplexKind(kind)) {
    switch (eq) {
      case 1: AddSlopes(d, drainSmall_.re, cells.data()); break;
      case 2: AddSlopes(d, sourceSmall_.re, cells.data()); break;
      case 3: AddSlopes(d, gateSmall_.re, cells.data()); break;
      case 4: d.Add(ID, 1).Add(IG, 1).Add(IS, 1).Add(IB, 1); break;
      case 5: AddSlopes(d, drainSmall_.im, cells.data()); break;
      case 6: AddSlopes(d, sourceSmall_.im, cells.data()); break;
      case 7: AddSlopes(d, gateSmall_.im, cells.data()); break;
      case 8: d.Add(IDIm, 1).Add(IGIm, 1).Add(ISIm, 1).Add(IBIm, 1); break;
    }
  }
  return d.Result();
}

void TMOSFETn::Accept() {
  // Stores the capacitor currents of the accepted point as state.
  SaveState(&Icgs);
  SaveState(&Icgd);
  SaveState(&Icgb);
  SaveState(&Icbd);
  SaveState(&Icbs);
  // The previous point's values only change when a point is stored, and
  // every store ends here: read them once instead of at every iteration.
  pinsP_ = {HistoryValue(VG, 1), HistoryValue(VD, 1), HistoryValue(VS, 1), HistoryValue(VB, 1),
            HistoryValue(IG, 1), HistoryValue(ID, 1), HistoryValue(IS, 1), HistoryValue(IB, 1)};
  // What LoadState answers right after SaveState: the cell itself.
  capP_ = {Icgs, Icgd, Icgb, Icbd, Icbs};
}

void TMOSFETn::Predict(Extended w1, Extended w2, Extended w3) {
  // Only the four pin voltages are passed to PredictCells.
  Extended* cells[] = {VG, VD, VS, VB};
  PredictCells(*this, cells, 4, w1, w2, w3);
}

std::int32_t TMOSFETn::BiasPointDone() {
  // Re-evaluates the large-signal model with a default TTimeStep at the final bias voltages, to
  // read its slopes and capacitances.
  EvaluateLarge(TTimeStep{});
  // Slopes with respect to the pin voltages equal those with respect to the
  // internal ones: each pin voltage enters only through its own terminal.
  Gm = channel_.d[0];
  // Index 1 is VD and index 3 is VB, so Gds and Gmb are the drain and bulk slopes of the channel
  // current.
  Gds = channel_.d[1];
  Gmb = channel_.d[3];
  // These operating-point capacitances are used by EvaluateSmall at every frequency.
  OpCgs = CapGS.c;
  OpCgd = CapGD.c;
  OpCgb = CapGB.c;
  OpCbd = CapBD.c;
  OpCbs = CapBS.c;
  return 0;
}

}  // namespace nodra::partica
