/*
 * Implements the full bipolar transistor. Its base and collector equations are built as quantities
 * that carry their own slopes with respect to the pin unknowns, so Residual returns the value and
 * Derivative hands the slopes to the cell asked for. In DC and transient, EvaluateLarge refreshes
 * the temperature-adjusted parameters, places the internal nodes behind the series resistances,
 * computes static currents, transit time and capacitances, and integrates capacitive currents from
 * the history Accept cached. BiasPointDone runs the same evaluation and freezes its slopes and
 * capacitances, which EvaluateSmall turns into phasor equations for the complex kinds.
 */
#include "partica/bjt2.h"

#include <algorithm>
#include <cmath>

#include "partica/junction.h"

namespace nodra::partica {

namespace {

// Thermal voltage of every junction exponential of this model, whatever "T".
constexpr Extended kVt = 0.02586L;

}  // namespace

void TBJTn2::Declare() {
  TRootModel::Declare();
  DefinePin("#B", &VB, &VBIm, &IB, &IBIm);
  DefinePin("#C", &VC, &VCIm, &IC, &ICIm);
  DefinePin("#E", &VE, &VEIm, &IE, &IEIm);
  DefineParameter("Is", &Is, 1E-15L);
  DefineParameter("Bf", &Bf, 100);
  DefineParameter("Nf", &Nf, 1);
  DefineParameter("Vaf", &Vaf, 200);
  DefineParameter("Ikf", &Ikf, 0.01L);
  DefineParameter("Ise", &Ise, 1E-13L);
  DefineParameter("Ne", &Ne, 2);
  DefineParameter("Br", &Br, 0.1L);
  DefineParameter("Nr", &Nr, 1);
  DefineParameter("Var", &Var, 200);
  DefineParameter("Ikr", &Ikr, 0.01L);
  DefineParameter("Isc", &Isc, 1E-13L);
  DefineParameter("Nc", &Nc, 1.5L);
  DefineParameter("Rb", &Rb, 0);
  DefineParameter("Re", &Re, 0);
  DefineParameter("Rc", &Rc, 0);
  DefineParameter("Cje", &Cje, 0);
  DefineParameter("Vje", &Vje, 0.75L);
  DefineParameter("Mje", &Mje, 0.33L);
  DefineParameter("Tf", &Tf, 0);
  DefineParameter("Xtf", &Xtf, 0);
  DefineParameter("Vtf", &Vtf, 1000);
  DefineParameter("Itf", &Itf, 0);
  DefineParameter("Cjc", &Cjc, 0);
  DefineParameter("Vjc", &Vjc, 0.75L);
  DefineParameter("Mjc", &Mjc, 0.33L);
  DefineParameter("Xcjc", &Xcjc, 1);
  DefineParameter("Tr", &Tr, 0);
  DefineParameter("Mjs", &Mjs, 0);  // declared for netlists that set it; no effect
  DefineParameter("Xtb", &Xtb, 0);
  DefineParameter("Eg", &Eg, 1.11L);
  DefineParameter("Xti", &Xti, 3);
  DefineParameter("Fc", &Fc, 0.5L);
  DefineParameter("T", &T, 27);
  DefineParameter("Tnom", &Tnom, 27);
  DefineParameter("Area", &Area, 1);
  Polarity = 1;
}

void TBJTp2::Declare() {
  TBJTn2::Declare();
  Polarity = -1;
}

std::array<Extended*, 12> TBJTn2::Cells() const {
  // The order fixes the slot numbers: slots 0 to 5 match TReal::Unknown in EvaluateLarge, and
  // slots 6 to 11 the imaginary parts that EvaluateSmall seeds at k + 6.
  return {VB, VC, VE, IB, IC, IE, VBIm, VCIm, VEIm, IBIm, ICIm, IEIm};
}

void TBJTn2::UpdateTemperature() {
  // Only these nineteen inputs are compared with their snapshot; Area, Rb, Nf and the other
  // parameters are read directly where they are used and need no recomputation.
  if (!temperatureInputs_.Changed(T, Tnom, Eg, Is, Xti, Ise, Xtb, Ne, Isc, Nc, Bf, Br, Vje, Vjc,
                                  Cje, Mje, Cjc, Mjc, Fc))
    return;
  const Extended tk = *T + kZeroCelsius;
  const Extended tn = *Tnom + kZeroCelsius;
  // With T equal to Tnom, r is 1 and activation is 0, so isT_, iseT_, iscT_, bfT_ and brT_ equal
  // Is, Ise, Isc, Bf and Br.
  const Extended r = tk / tn;
  const Extended k = kBoltzmannOverQ;
  const Extended activation = (tk - tn) * *Eg / (tk * tn * k);
  isT_ = *Is * std::pow(r, *Xti) * std::exp(activation);
  iseT_ = *Ise * std::pow(r, *Xti - *Xtb) * std::exp(activation / *Ne);
  iscT_ = *Isc * std::pow(r, *Xti - *Xtb) * std::exp(activation / *Nc);
  bfT_ = *Bf * std::pow(r, *Xtb);
  brT_ = *Br * std::pow(r, *Xtb);
  // The band-gap terms enter with the opposite sign to the diode's.
  const Extended egT = 1.16L - 7.02E-4L * tk * tk / (tk + 1108);
  const Extended p = 0.07758L * std::log(r) - egT + r * *Eg;
  vjeT_ = r * *Vje - p;
  vjcT_ = r * *Vjc - p;
  const Extended f = 4E-4L * (tk - tn);
  cjeT_ = *Cje * (1 + *Mje * (f + 1 - vjeT_ / *Vje));
  cjcT_ = *Cjc * (1 + *Mjc * (f + 1 - vjcT_ / *Vjc));
  // Computed here because the forward factors depend only on Mje, Mjc and Fc, which are all in the
  // snapshot.
  forwardMje_ = DepletionForwardFactor(*Mje, *Fc);
  forwardMjc_ = DepletionForwardFactor(*Mjc, *Fc);
}

// Transport and base currents at Vbe, Vbc with their four slopes.
void TBJTn2::StaticCurrents() {
  const Extended nfVt = *Nf * kVt;
  const Extended nrVt = *Nr * kVt;
  const Extended neVt = *Ne * kVt;
  const Extended ncVt = *Nc * kVt;
  // LexpWithSlope gives the slope with respect to its scaled argument; dividing by the same n*Vt
  // turns it into a slope per volt of Vbe or Vbc.
  const TLexp be = LexpWithSlope(Vbe / nfVt);
  const TLexp bc = LexpWithSlope(Vbc / nrVt);
  const TLexp le = LexpWithSlope(Vbe / neVt);
  const TLexp lc = LexpWithSlope(Vbc / ncVt);
  const Extended ebe = be.value;
  const Extended debe = be.slope / nfVt;
  const Extended ebc = bc.value;
  const Extended debc = bc.slope / nrVt;
  const Extended ele = le.value;
  const Extended dele = le.slope / neVt;
  const Extended elc = lc.value;
  const Extended delc = lc.slope / ncVt;
  // EvaluateLarge reads ebe_ right after this call for the forward current in the transit time.
  ebe_ = ebe;

  // Base-width modulation (q1) and high injection (q2).
  const Extended invVaf = InverseOrZero(*Vaf);
  const Extended invVar = InverseOrZero(*Var);
  const Extended invIkf = InverseOrZero(*Ikf);
  const Extended invIkr = InverseOrZero(*Ikr);
  // q1 = 1/(1 - Vbc/Vaf - Vbe/Var), whose derivative with respect to Vbe is q1 squared times
  // 1/Var, and with respect to Vbc is q1 squared times 1/Vaf.
  const Extended q1 = 1 / (1 - Vbc * invVaf - Vbe * invVar);
  const Extended dq1be = q1 * q1 * invVar;
  const Extended dq1bc = q1 * q1 * invVaf;
  const Extended q2 = (ebe - 1) * isT_ * invIkf + (ebc - 1) * isT_ * invIkr;
  const Extended dq2be = debe * isT_ * invIkf;
  const Extended dq2bc = debc * isT_ * invIkr;
  // The clamp keeps the root real when 1 + 4*q2 falls below 0; then root and dRoot are 0, and qb
  // is q1/2 with no high-injection slope.
  const Extended root = std::sqrt(std::max(0.0L, 1 + 4 * q2));
  const Extended qb = q1 * (1 + root) / 2;
  const Extended dRoot = root > 0 ? 1 / root : 0;  // d(root)/d(q2) / 2
  const Extended dqbbe = dq1be * (1 + root) / 2 + q1 * dq2be * dRoot;
  const Extended dqbbc = dq1bc * (1 + root) / 2 + q1 * dq2bc * dRoot;

  IBs = (ebe - 1) * isT_ / bfT_ + (ebc - 1) * isT_ / brT_ + (ele - 1) * iseT_ + (elc - 1) * iscT_;
  DIBdVbe = debe * isT_ / bfT_ + dele * iseT_;
  DIBdVbc = debc * isT_ / brT_ + delc * iscT_;

  const Extended transport = (ebe - ebc) * isT_ / qb;
  ICs = transport - (ebc - 1) * isT_ / brT_ - (elc - 1) * iscT_;
  // Both collector slopes apply the quotient rule to transport/qb, then add the slopes of the two
  // subtracted reverse terms.
  DICdVbe = debe * isT_ / qb - transport * dqbbe / qb;
  DICdVbc = -debc * isT_ / qb - transport * dqbbc / qb - debc * isT_ / brT_ - delc * iscT_;
}

void TBJTn2::EvaluateLarge(const TTimeStep& step) {
  UpdateTemperature();
  const int s = Polarity;
  const Extended rb = *Rb;
  const Extended rc = *Rc;
  const Extended re = *Re;
  const Extended fc = *Fc;

  const TReal vb = TReal::Unknown(0, *VB);
  const TReal vc = TReal::Unknown(1, *VC);
  const TReal ve = TReal::Unknown(2, *VE);
  const TReal ib = TReal::Unknown(3, *IB);
  const TReal ic = TReal::Unknown(4, *IC);
  const TReal ie = TReal::Unknown(5, *IE);

  // Internal collector and emitter behind their series resistances.
  const TReal vcI = vc - rc * ic;
  const TReal veI = ve - re * ie;
  // The external part of the base-collector capacitance sits outside Rb.
  const TReal vbx = s * (vb - vcI);
  Vbx = vbx.v;
  // With the default Xcjc of 1, the external share cjcT_*(1 - Xcjc) is 0.
  Cbx = Depletion(Vbx, vjcT_, *Mjc, cjcT_ * (1 - *Xcjc), fc, forwardMjc_);

  // Junction voltages of the newest stored point, the whole base current through Rb.
  Extended vbxp = 0, vbep = 0, vbcp = 0;
  // Only an active step reads the pin values Accept cached; otherwise the three previous junction
  // voltages stay 0.
  if (step.active) {
    const Extended vbP = pinsP_[0];
    const Extended vcP = pinsP_[1] - pinsP_[4] * rc;
    const Extended veP = pinsP_[2] - pinsP_[5] * re;
    const Extended vbIP = vbP - pinsP_[3] * rb;
    vbxp = s * (vbP - vcP);
    vbep = s * (vbIP - veP);
    vbcp = s * (vbIP - vcP);
  }
  const TReal icx = CapacitiveCurrent(Cbx, vbx, vbxp, capP_[2], step, s);
  Icx = icx.v;

  // Internal base: only the current not taken by the external capacitance crosses Rb.
  const TReal vbI = vb - rb * (ib - icx);
  const TReal vbe = s * (vbI - veI);
  const TReal vbc = s * (vbI - vcI);
  Vbe = vbe.v;
  Vbc = vbc.v;
  StaticCurrents();
  const TReal ibs = Combine(IBs, DIBdVbe, vbe, DIBdVbc, vbc);
  const TReal ics = Combine(ICs, DICdVbe, vbe, DICdVbc, vbc);

  // Transit time, held constant within an iteration.
  const Extended iF = (ebe_ - 1) * isT_;
  Extended tauF = *Tf;
  // The modulated transit time applies only once the forward current over bfT_ exceeds 1E-100;
  // with the defaults Xtf 0 and Itf 0 it still reduces to Tf.
  if (iF / bfT_ > 1E-100L) {
    const Extended share = 1 + *Itf / iF;
    tauF = *Tf * (1 + *Xtf * Lexp(Vbc * InverseOrZero(1.44L * *Vtf)) / (share * share));
  }
  const Extended nfVt = *Nf * kVt;
  const Extended nrVt = *Nr * kVt;
  const Extended area = *Area;
  const TCapacitance dbe = Depletion(Vbe, vjeT_, *Mje, cjeT_, fc, forwardMje_);
  // Each capacitance pairs its value with its slope: the diffusion part is the transit time times
  // the derivative of the forward current isT_*e, and the slope part uses the second derivative.
  Cbe = {area * (tauF * isT_ * LexpSlope(Vbe / nfVt) / nfVt + dbe.c),
         area * (tauF * isT_ * LexpCurvature(Vbe / nfVt) / (nfVt * nfVt) + dbe.slope)};
  // The internal part uses the whole Cjc, not Xcjc*Cjc.
  const TCapacitance dbc = Depletion(Vbc, vjcT_, *Mjc, cjcT_, fc, forwardMjc_);
  Cbc = {area * (*Tr * isT_ * LexpSlope(Vbc / nrVt) / nrVt + dbc.c),
         area * (*Tr * isT_ * LexpCurvature(Vbc / nrVt) / (nrVt * nrVt) + dbc.slope)};

  // capP_ holds the saved BE, BC and BX currents in that order, the index already used for Cbx
  // above.
  const TReal icbe = CapacitiveCurrent(Cbe, vbe, vbep, capP_[0], step, s);
  const TReal icbc = CapacitiveCurrent(Cbc, vbc, vbcp, capP_[1], step, s);
  Icbe = icbe.v;
  Icbc = icbc.v;

  // The polarity multiplies only the static currents; CapacitiveCurrent is given s itself.
  base_ = s * ibs + icbe + icbc + icx - ib;
  collector_ = s * ics - icbc - icx - ic;
}

void TBJTn2::EvaluateSmall() {
  const Extended w = Omega();
  const Extended rb = *Rb;
  const Extended rc = *Rc;
  const Extended re = *Re;
  auto unknown = [](std::size_t k, const Extended* re, const Extended* im) {
    return TSmall{TQuantity<12>::Unknown(k, *re), TQuantity<12>::Unknown(k + 6, *im)};
  };
  const TSmall vb = unknown(0, VB, VBIm);
  const TSmall vc = unknown(1, VC, VCIm);
  const TSmall ve = unknown(2, VE, VEIm);
  const TSmall ib = unknown(3, IB, IBIm);
  const TSmall ic = unknown(4, IC, ICIm);
  const TSmall ie = unknown(5, IE, IEIm);

  // Internal voltages as in the large-signal model; the polarity cancels.
  const TSmall vcI = vc - rc * ic;
  const TSmall veI = ve - re * ie;
  const TSmall vbx = vb - vcI;
  // TimesJ multiplies by j times w*C, so each capacitance enters as its admittance; the Op values
  // stay 0 until BiasPointDone has run.
  const TSmall icx = vbx.TimesJ(w * OpCbx);
  const TSmall vbI = vb - rb * (ib - icx);
  const TSmall vbe = vbI - veI;
  const TSmall vbc = vbI - vcI;

  const TSmall ibs = OpDIBdVbe * vbe + OpDIBdVbc * vbc;
  const TSmall ics = OpDICdVbe * vbe + OpDICdVbc * vbc;
  const TSmall icbe = vbe.TimesJ(w * OpCbe);
  const TSmall icbc = vbc.TimesJ(w * OpCbc);

  baseSmall_ = ibs + icbe + icbc + icx - ib;
  collectorSmall_ = ics - icbc - icx - ic;
}

void TBJTn2::Evaluate() {
  const int kind = kind_ = AnalysisKind();
  // Refreshed on every call, so Derivative maps each slot to the cell pointers of this evaluation.
  cells_ = Cells();
  if (kind == kKindDC || kind == kKindTransient)
    EvaluateLarge(CurrentTimeStep(*this));
  else if (IsComplexKind(kind))
    EvaluateSmall();
}

Extended TBJTn2::Residual(std::int32_t eq) {
  const int kind = kind_;
  if (kind == kKindDC || kind == kKindTransient) {
    switch (eq) {
      case 1: return base_.v;
      case 2: return collector_.v;
      case 3: return *IB + *IC + *IE;
    }
  } else if (IsComplexKind(kind)) {
    switch (eq) {
      case 1: return baseSmall_.re.v;
      case 2: return baseSmall_.im.v;
      case 3: return collectorSmall_.re.v;
      case 4: return collectorSmall_.im.v;
      case 5: return *IB + *IC + *IE;
      case 6: return *IBIm + *ICIm + *IEIm;
    }
  }
  return 0;
}

Extended TBJTn2::Derivative(std::int32_t eq, Extended* p) {
  const int kind = kind_;
  const std::array<Extended*, 12>& cells = cells_;
  TDerivativeSum d(p);
  if (kind == kKindDC || kind == kKindTransient) {
    switch (eq) {
      // The large-signal quantities have six slots, so only the first six cells are reached here.
      case 1: AddSlopes(d, base_, cells.data()); break;
      case 2: AddSlopes(d, collector_, cells.data()); break;
      case 3: d.Add(IB, 1).Add(IC, 1).Add(IE, 1); break;
    }
  } else if (IsComplexKind(kind)) {
    switch (eq) {
      case 1: AddSlopes(d, baseSmall_.re, cells.data()); break;
      case 2: AddSlopes(d, baseSmall_.im, cells.data()); break;
      case 3: AddSlopes(d, collectorSmall_.re, cells.data()); break;
      case 4: AddSlopes(d, collectorSmall_.im, cells.data()); break;
      case 5: d.Add(IB, 1).Add(IC, 1).Add(IE, 1); break;
      case 6: d.Add(IBIm, 1).Add(ICIm, 1).Add(IEIm, 1); break;
    }
  }
  return d.Result();
}

void TBJTn2::Accept() {
  SaveState(&Icbe);
  SaveState(&Icbc);
  SaveState(&Icx);
  // The previous point's values only change when a point is stored, and
  // every store ends here: read them once instead of at every iteration.
  pinsP_ = {HistoryValue(VB, 1), HistoryValue(VC, 1), HistoryValue(VE, 1),
            HistoryValue(IB, 1), HistoryValue(IC, 1), HistoryValue(IE, 1)};
  // What LoadState answers right after SaveState: the cell itself.
  capP_ = {Icbe, Icbc, Icx};
}

void TBJTn2::Predict(Extended w1, Extended w2, Extended w3) {
  // Only the three pin voltages are extrapolated; this call does not touch the pin currents.
  Extended* cells[] = {VB, VC, VE};
  PredictCells(*this, cells, 3, w1, w2, w3);
}

std::int32_t TBJTn2::BiasPointDone() {
  // Runs the full large-signal evaluation at the operating point, then freezes the four slopes and
  // the three capacitance values, but not the capacitance slopes, for EvaluateSmall.
  EvaluateLarge(TTimeStep{});
  OpDIBdVbe = DIBdVbe;
  OpDIBdVbc = DIBdVbc;
  OpDICdVbe = DICdVbe;
  OpDICdVbc = DICdVbc;
  OpCbe = Cbe.c;
  OpCbc = Cbc.c;
  OpCbx = Cbx.c;
  return 0;
}

}  // namespace nodra::partica
