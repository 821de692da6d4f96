/*
 * Two diode models evaluated in two stages. Evaluate computes the present iteration's values and
 * caches them with the analysis kind, and Residual and Derivative then read them, so Evaluate must
 * run first in each iteration. BiasPointDone keeps the conductance, and for "D" the capacitance,
 * at the converged bias for the complex kinds. For "D", UpdateTemperature recomputes the
 * temperature-dependent values only when a parameter changes. Accept stores the previous point's
 * junction voltage and capacitive current for the next step's integration.
 */
#include "partica/diode.h"

#include <algorithm>
#include <cmath>

#include "partica/device_support.h"
#include "partica/junction.h"

namespace nodra::partica {

namespace {

bool IsLargeSignal(int kind) { return kind == kKindDC || kind == kKindTransient; }

}  // namespace

// ---------------------------------------------------------------- "D_lev1"

void TDiode::Declare() {
  T2Node::Declare();
  RenameProperty("#1", "#A");
  RenameProperty("#2", "#K");
  DefineParameter("Is", &Is, 1E-12L);
  DefineParameter("Vz", &Vz, 40);
  DefineParameter("Rz", &Rz, 0.01L);
}

void TDiode::Evaluate() {
  // Residual and Derivative use this cached kind, so all three work in the same kind.
  const int kind = kind_ = AnalysisKind();
  if (IsLargeSignal(kind)) {
    const Extended v = U();
    limit_.Update(*Is);
    // Above -Vz the junction law applies; at or below -Vz the Zener branch does.
    if (v > -*Vz) {
      const TJunctionPoint j = Junction(v, limit_);
      id_ = j.d;
      gd_ = j.g;
    } else {
      // Zener region: a resistor Rz continuing from the junction at -Vz.
      id_ = Junction(-*Vz, limit_).d + (v + *Vz) / *Rz;
      gd_ = 1 / *Rz;
    }
  } else if (IsComplexKind(kind)) {
    // Only the complex kinds set gd_ here, from the stored operating point; other kinds leave it
    // unchanged.
    gd_ = -*Vz < Vop ? Gop : 1 / *Rz;
  }
}

Extended TDiode::Residual(std::int32_t eq) {
  const int kind = kind_;
  if (IsLargeSignal(kind)) return eq == 1 ? id_ - *I : 0;
  if (IsComplexKind(kind)) {
    if (eq == 1) return gd_ * U() - *I;
    if (eq == 2) return gd_ * UIm() - *IIm;
    return 0;
  }
  // Kinds that are neither large-signal nor complex report no derivative.
  return kNoDerivative;
}

Extended TDiode::Derivative(std::int32_t eq, Extended* p) {
  const int kind = kind_;
  TDerivativeSum d(p);
  // The slopes are the same for the large-signal and complex equation 1, with gd_ as the junction
  // slope or as the small-signal conductance.
  if ((IsLargeSignal(kind) || IsComplexKind(kind)) && eq == 1)
    d.Add(V1, gd_).Add(V2, -gd_).Add(I, -1);
  else if (IsComplexKind(kind) && eq == 2)
    d.Add(V1Im, gd_).Add(V2Im, -gd_).Add(IIm, -1);
  return d.Result();
}

std::int32_t TDiode::BiasPointDone() {
  Vop = U();
  Gop = JunctionG(Vop, *Is);
  return 0;
}

// ---------------------------------------------------------------- "D"

void TDiode2::Declare() {
  T2Node::Declare();
  RenameProperty("#1", "#A");
  RenameProperty("#2", "#K");
  DefineParameter("Is", &Is, 1E-12L);
  DefineParameter("Rs", &Rs, 10);
  DefineParameter("N", &N, 1);
  DefineParameter("Tt", &Tt, 1E-10L);
  DefineParameter("Cj", &Cj, 2E-12L);
  DefineParameter("Vj", &Vj, 0.6L);
  DefineParameter("M", &M, 0.5L);
  DefineParameter("Eg", &Eg, 1.11L);
  DefineParameter("Xti", &Xti, 3);
  DefineParameter("Fc", &Fc, 0.5L);
  DefineParameter("Bv", &Bv, 100);
  DefineParameter("Ibv", &Ibv, 1E-3L);
  DefineParameter("T", &T, 27);
  DefineParameter("Tnom", &Tnom, 27);
}

void TDiode2::UpdateTemperature() {
  // Returns early unless one of the ten parameters changed; the first call always computes,
  // because the snapshot starts invalid.
  if (!temperatureInputs_.Changed(T, Tnom, N, Is, Xti, Eg, Bv, Vj, Fc, M)) return;
  const Extended tk = *T + kZeroCelsius;
  const Extended tn = *Tnom + kZeroCelsius;
  Vt = tk * kBoltzmannOverQ;
  nVt_ = *N * Vt;
  // The base of the power is (T/Tnom)*N, not T/Tnom.
  isT_ = *Is * std::pow(tk / tn * *N, *Xti / *N) *
         std::exp((tk - tn) * *Eg / (tk * tn * *N * kBoltzmannOverQ));
  // Linear continuation where the forward conductance reaches 100 S (from
  // the nominal Is) and a little beyond the breakdown voltage.
  vmax_ = nVt_ * std::log(100 * nVt_ / *Is);
  vmin_ = -*Bv - 5 * Vt;
  vjT_ = JunctionPotential(*T);
  vjNom_ = JunctionPotential(*Tnom);
  // Subtracting this term makes the breakdown part zero at x = 0, so the static current is exactly
  // 0 at 0 V.
  breakdownAtZero_ = std::exp(-*Bv / Vt);
  forwardDepletion_ = std::pow(1 - *Fc, -(*M + 1));
}

Extended TDiode2::JunctionPotential(Extended celsius) const {
  const Extended theta = celsius + kZeroCelsius;
  const Extended r = theta / (*Tnom + kZeroCelsius);
  const Extended egT = 1.16L - 7.02E-4L * theta * theta / (theta + 1108);
  const Extended vj = r * *Vj - 3 * kBoltzmannOverQ * theta * std::log(r) - egT + r * *Eg;
  // The floor keeps vjT_ and vjNom_ positive, because Capacitance divides by them.
  return std::max(vj, 0.001L);
}

TDiode2::TExponentials TDiode2::Exponentials(Extended x) const {
  return {std::exp(x / nVt_), std::exp((-*Bv - x) / Vt)};
}

Extended TDiode2::ExponentialCurrent(const TExponentials& e) const {
  // The current is isT*(e^(x/nVt) - 1) - Ibv*(e^((-Bv-x)/Vt) - e^(-Bv/Vt)).
  return isT_ * (e.forward - 1) - *Ibv * (e.breakdown - breakdownAtZero_);
}

Extended TDiode2::ExponentialConductance(const TExponentials& e) const {
  // This is the slope of ExponentialCurrent with respect to x; the breakdown term enters with a
  // plus sign.
  return isT_ * e.forward / nVt_ + *Ibv * e.breakdown / Vt;
}

Extended TDiode2::StaticConductance(Extended x) const {
  // Clamping x makes the conductance beyond either limit the constant value at that limit.
  if (x > vmax_) x = vmax_;
  if (x < vmin_) x = vmin_;
  return ExponentialConductance(Exponentials(x));
}

Extended TDiode2::StaticCurrent(Extended x) const {
  // Beyond a limit the current is the value at the limit plus the limit's slope times the
  // overshoot, so both value and slope stay continuous.
  if (x > vmax_) return ExponentialCurrent(Exponentials(vmax_)) + StaticConductance(vmax_) * (x - vmax_);
  if (x < vmin_) return ExponentialCurrent(Exponentials(vmin_)) + StaticConductance(vmin_) * (x - vmin_);
  return ExponentialCurrent(Exponentials(x));
}

Extended TDiode2::Capacitance(Extended x) const {
  const Extended m = *M;
  const Extended fc = *Fc;
  if (x > fc * *Vj) {
    Extended depletion =
        *Cj * forwardDepletion_ * (m * x / vjT_ + (1 - fc) * (m + 1) - m);
    // The linear forward-bias depletion term is clamped so it never goes negative.
    if (depletion < 0) depletion = 0;
    return depletion + Lexp(x / nVt_) * isT_ * *Tt / nVt_;
  }
  const Extended tempFactor = 1 + m * (1 - vjT_ / vjNom_ + 4E-4L * (*T - *Tnom));
  // The base is floored at 0.01 so the power stays finite at or above vjT_; with M = 0.5 the
  // factor is then at most 10.
  const Extended depletion = *Cj * tempFactor * std::pow(std::max(0.01L, 1 - x / vjT_), -m);
  return depletion + std::exp(x / nVt_) * isT_ * *Tt / nVt_;
}

void TDiode2::Evaluate() {
  UpdateTemperature();
  // The junction voltage is the pin voltage minus the drop across Rs from the branch current.
  X = U() - *I * *Rs;
  const int kind = kind_ = AnalysisKind();
  if (IsComplexKind(kind)) {
    omega_ = Omega();
    // The complex kinds only need omega_, because Residual uses Gop and Cop from BiasPointDone.
    return;
  }
  // Other kinds leave G, C and the currents as they were.
  if (!IsLargeSignal(kind)) return;
  C = Capacitance((X + Xp) / 2);
  if (vmin_ <= vmax_) {
    // StaticCurrent and StaticConductance at X with one pair of exponentials:
    // beyond either limit both continue from the limit's values.
    const Extended xc = X > vmax_ ? vmax_ : X < vmin_ ? vmin_ : X;
    const TExponentials e = Exponentials(xc);
    G = ExponentialConductance(e);
    istat_ = xc == X ? ExponentialCurrent(e) : ExponentialCurrent(e) + G * (X - xc);
  } else {
    // When the limits cross, the separate functions are used and keep their own order of checks.
    istat_ = StaticCurrent(X);
    G = StaticConductance(X);
  }
  // Both are reset, so DC and the first transient point carry no capacitive current.
  ic_ = 0;
  Gc = 0;
  const Extended h = CurrentX() - HistoryX(1);
  // The first point has no history; a repeated time has no step.
  if (kind == kKindTransient && PointCount() > 1 && h != 0) {
    // Example: C = 2 pF, X - Xp = 0.1 V, h = 1 ns gives ic_ = 0.2 mA and Gc = 2 mS first order;
    // the trapezoidal rule doubles both and subtracts Icp. Gc holds C fixed.
    if (IntegrationOrder() == 2) {
      ic_ = 2 * C * (X - Xp) / h - Icp;
      Gc = 2 * C / h;
    } else {
      ic_ = C * (X - Xp) / h;
      Gc = C / h;
    }
  }
}

Extended TDiode2::Residual(std::int32_t eq) {
  const int kind = kind_;
  if (IsLargeSignal(kind)) return eq == 1 ? *I - (istat_ + ic_) : 0;
  if (IsComplexKind(kind)) {
    // The complex kinds take the junction phasor after the Rs drop and apply (Gop + j*omega*Cop)
    // to it, real and imaginary parts separately.
    const Extended xr = U() - *I * *Rs;
    const Extended xi = UIm() - *IIm * *Rs;
    const Extended b = omega_ * Cop;
    if (eq == 1) return *I - (Gop * xr - b * xi);
    if (eq == 2) return *IIm - (Gop * xi + b * xr);
  }
  return 0;
}

Extended TDiode2::Derivative(std::int32_t eq, Extended* p) {
  const int kind = kind_;
  TDerivativeSum d(p);
  if (IsLargeSignal(kind) && eq == 1) {
    const Extended g = G + Gc;
    d.Add(I, g * *Rs + 1).Add(V1, -g).Add(V2, g);
  } else if (IsComplexKind(kind) && (eq == 1 || eq == 2)) {
    const Extended g = Gop;
    const Extended b = omega_ * Cop;
    if (eq == 1) {
      d.Add(I, 1 + g * *Rs).Add(V1, -g).Add(V2, g);
      // The cross terms come from -b*xi in the real part, and xi depends on IIm through -IIm*Rs.
      d.Add(IIm, -b * *Rs).Add(V1Im, b).Add(V2Im, -b);
    } else {
      d.Add(IIm, 1 + g * *Rs).Add(V1Im, -g).Add(V2Im, g);
      d.Add(I, b * *Rs).Add(V1, -b).Add(V2, b);
    }
  }
  return d.Result();
}

void TDiode2::Accept() {
  UpdateTemperature();
  // The temperature is updated first so StaticCurrent uses the present values; Icp is the stored
  // branch current minus its static part.
  const Extended ip = HistoryValue(I, 1);
  Xp = HistoryValue(V1, 1) - HistoryValue(V2, 1) - ip * *Rs;
  Icp = ip - StaticCurrent(Xp);
}

void TDiode2::Predict(Extended w1, Extended w2, Extended w3) {
  // Only the pin voltages are extrapolated; the branch current is not.
  Extended* cells[] = {V1, V2};
  PredictCells(*this, cells, 2, w1, w2, w3);
}

std::int32_t TDiode2::BiasPointDone() {
  UpdateTemperature();
  const Extended x = U() - *I * *Rs;
  Gop = StaticConductance(x);
  Cop = Capacitance(x);
  return 0;
}

}  // namespace nodra::partica
