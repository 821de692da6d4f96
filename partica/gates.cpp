#include "partica/gates.h"

namespace nodra::partica {

void TGate::DeclareOutput() {
  DefinePin("#Out", &VOut, &VOutIm, &IOut, &IOutIm);
  DefineParameter("Rout", &Rout, 0);
  DefineParameter("DELAY", &DELAY, 5E-8L);
  DefineParameter("Vlo", &Vlo, 0);
  DefineParameter("Vhi", &Vhi, 5);
  DefineParameter("Vbreak", &Vbreak, 2.5L);
}

// The smallest k with DELAY <= t - HistoryX(k), never beyond the second
// oldest stored point; 0 (the present) for a zero delay or a short history.
// Times are sums of rounded steps: a point that lies DELAY back to within a
// billionth of DELAY counts as DELAY back, so 50 ns over 10 ns steps is
// always five points and never six.
std::int32_t TGate::DelaySteps() {
  std::int32_t n = PointCount();
  Extended t = CurrentX();
  Extended slack = *DELAY * 1E-9L;
  std::int32_t k = 0;
  while (k < n - 1 && *DELAY - (t - HistoryX(k)) > slack) ++k;
  return k;
}

// Vhi < Vlo inverts the logic: high then means below Vbreak. A single
// input counts exactly Vbreak as high, two inputs count it as low.
bool TGate::InputHigh(Extended v) const {
  Extended s = (v - *Vbreak) * (*Vhi - *Vlo);
  return InputCount == 1 ? s >= 0 : s > 0;
}

void TGate::Evaluate() {
  Kind = AnalysisKind();
  if (Kind != kKindDC && Kind != kKindTransient) return;
  std::int32_t k = Kind == kKindTransient ? DelaySteps() : 0;
  bool high[kMaxInputs] = {};
  for (int i = 0; i < InputCount; ++i)
    high[i] = InputHigh(k == 0 ? *VIn[i] : HistoryValue(VIn[i], k));
  Level = LogicFunction(high[0], high[1]) ? *Vhi : *Vlo;
}

Extended TGate::Residual(std::int32_t eq) {
  switch (Kind) {
    case kKindDC:
    case kKindTransient:
      // IOut flows from the node into the gate: a gate sourcing current
      // (IOut < 0) sags below its level, as behind a real resistance.
      return eq == 1 ? Level + *Rout * *IOut - *VOut : 0;
    case kKindFrequency:
    case kKindACParametric:
      if (eq == 1) return *VOut;
      if (eq == 2) return *VOutIm;
      return 0;
  }
  return 0;
}

// The inputs carry no derivative. The output current's entry is the
// structural zero plus Rout: for Rout = 0 it stays out of the matrix.
Extended TGate::Derivative(std::int32_t eq, Extended* p) {
  TDerivativeSum d(p);
  switch (Kind) {
    case kKindDC:
    case kKindTransient:
      if (eq != 1) break;
      return d.Add(VOut, -1).Add(IOut, kStructuralZero + *Rout).Result();
    case kKindFrequency:
    case kKindACParametric:
      if (eq == 1) return d.Add(VOut, 1).Result();
      if (eq == 2) return d.Add(VOutIm, 1).Result();
      break;
  }
  return kStructuralZero;
}

void TNOT::Declare() {
  TRootModel::Declare();
  DefineSupplyPin("#In", &VIn[0], &VInIm[0], 0);
  DeclareOutput();
}

bool TNOT::LogicFunction(bool a, bool) { return !a; }

void TAND::Declare() {
  TRootModel::Declare();
  DefineSupplyPin("#In1", &VIn[0], &VInIm[0], 0);
  DefineSupplyPin("#In2", &VIn[1], &VInIm[1], 0);
  DeclareOutput();
}

bool TAND::LogicFunction(bool a, bool b) { return a && b; }
bool TNAND::LogicFunction(bool a, bool b) { return !(a && b); }
bool TOR::LogicFunction(bool a, bool b) { return a || b; }
bool TNOR::LogicFunction(bool a, bool b) { return !(a || b); }
bool TXOR::LogicFunction(bool a, bool b) { return a != b; }
bool TNXOR::LogicFunction(bool a, bool b) { return a == b; }

}  // namespace nodra::partica
