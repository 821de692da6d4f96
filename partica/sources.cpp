/*
 * Independent sources on T2Node's branch: voltage sources fix U and current sources fix the branch
 * current I. In the DC and transient kinds equation 1 carries the source value. In the complex
 * kinds equations 1 and 2 hold the real and imaginary small-signal value: zero for "V" and "I", a
 * phasor for the sine-based sources. Each Derivative names the same cells whatever the source
 * value, so the matrix structure depends only on the kind. Connect must run before
 * SetSourceFactor, which scales from the value Connect saved.
 */
#include "partica/sources.h"

#include <cmath>

namespace nodra::partica {

void TVSrc::Declare() {
  T2Node::Declare();
  DefineParameter("DC", &DC, 10);
}

void TVSrc::Connect() { Nominal = *DC; }

// Scales from Nominal, never from the present cell, so steps do not compound: DC = 10 gives 5 at f
// = 0.5 and 10 again at f = 1.
void TVSrc::SetSourceFactor(Extended f) { *DC = f * Nominal; }

Extended TVSrc::Residual(std::int32_t eq) {
  if (IsComplexKind(AnalysisKind())) {
    if (eq == 1) return -U();
    if (eq == 2) return -UIm();
    return 0;
  }
  return eq == 1 ? *DC - U() : 0;
}

// The same voltage terms in every kind.
Extended TVSrc::Derivative(std::int32_t eq, Extended* p) {
  // With both pins on one node the two terms sum to 0, yet the entry stays structural because a
  // term matched.
  if (eq == 1) return TDerivativeSum(p).Add(V1, -1).Add(V2, 1).Result();
  if (eq == 2 && IsComplexKind(AnalysisKind()))
    return TDerivativeSum(p).Add(V1Im, -1).Add(V2Im, 1).Result();
  return kStructuralZero;
}

Extended TISrc::Residual(std::int32_t eq) {
  if (IsComplexKind(AnalysisKind())) {
    if (eq == 1) return *I;
    if (eq == 2) return *IIm;
    return 0;
  }
  return eq == 1 ? *DC + *I : 0;
}

Extended TISrc::Derivative(std::int32_t eq, Extended* p) {
  if (eq == 1) return TDerivativeSum(p).Add(I, 1).Result();
  if (eq == 2 && IsComplexKind(AnalysisKind())) return TDerivativeSum(p).Add(IIm, 1).Result();
  return kStructuralZero;
}

void TVSin::Declare() {
  T2Node::Declare();
  DefineParameter("DC", &DC, 0);
  DefineParameter("AC", &AC, 1);
  DefineParameter("FREQ", &FREQ, 1000);
  DefineParameter("PHASE", &PHASE, 0);
}

void TVSin::Connect() { Nominal = *DC; }

void TVSin::SetSourceFactor(Extended f) { *DC = f * Nominal; }

// The time waveform is delayed by PHASE.
Extended TVSin::SineOfTime() {
  // PHASE in degrees becomes a fraction of a cycle: FREQ = 1000 and PHASE = 90 at t = 0 give
  // sin(-pi/2) = -1.
  return std::sin(kTwoPi * (*FREQ * CurrentX() - *PHASE / 360));
}

Extended TVSin::Wave() {
  switch (AnalysisKind()) {
    case kKindDC:
      return *DC;
    case kKindTransient:
      return *DC + *AC * SineOfTime();
  }
  return 0;
}

Extended TVSin::Phasor(bool imaginary) {
  Extended phi = *PHASE * kPi / 180;
  return imaginary ? *AC * std::sin(phi) : *AC * std::cos(phi);
}

Extended TVSin::Residual(std::int32_t eq) {
  if (IsComplexKind(AnalysisKind())) {
    if (eq == 1) return Phasor(false) - U();
    if (eq == 2) return Phasor(true) - UIm();
    return 0;
  }
  return eq == 1 ? Wave() - U() : 0;
}

Extended TVSin::Derivative(std::int32_t eq, Extended* p) {
  if (eq == 1) return TDerivativeSum(p).Add(V1, -1).Add(V2, 1).Result();
  if (eq == 2 && IsComplexKind(AnalysisKind()))
    return TDerivativeSum(p).Add(V1Im, -1).Add(V2Im, 1).Result();
  return kStructuralZero;
}

// Only equation 1 in a transient differs. The DC kind, the complex kinds and the inherited
// derivative are those of "Vsin", so the operating point uses DC alone.
Extended TVRect::Residual(std::int32_t eq) {
  if (eq == 1 && AnalysisKind() == kKindTransient) {
    // Exactly at a zero of the sine the lower level applies.
    Extended level = SineOfTime() > 0 ? *DC + *AC : *DC - *AC;
    return level - U();
  }
  return TVSin::Residual(eq);
}

Extended TISin::Residual(std::int32_t eq) {
  if (IsComplexKind(AnalysisKind())) {
    if (eq == 1) return Phasor(false) + *I;
    if (eq == 2) return Phasor(true) + *IIm;
    return 0;
  }
  return eq == 1 ? Wave() + *I : 0;
}

Extended TISin::Derivative(std::int32_t eq, Extended* p) {
  if (eq == 1) return TDerivativeSum(p).Add(I, 1).Result();
  if (eq == 2 && IsComplexKind(AnalysisKind())) return TDerivativeSum(p).Add(IIm, 1).Result();
  return kStructuralZero;
}

}  // namespace nodra::partica
