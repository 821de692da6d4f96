/*
 * Implements the level-1 bipolar transistor. Declare binds pins and parameters, Connect turns the
 * betas into alphas, and Evaluate caches the analysis kind plus either junction currents and
 * slopes or operating-point conductances. Residual and Derivative read only those cached values,
 * so Evaluate must run before them in each iteration. The complex kinds rely on BiasPointDone
 * having stored the pin voltages first.
 */
#include "partica/bjt.h"

#include "partica/junction.h"

namespace nodra::partica {

void TBJTn::Declare() {
  TRootModel::Declare();
  DefinePin("#B", &VB, &VBIm, &IB, &IBIm);
  DefinePin("#C", &VC, &VCIm, &IC, &ICIm);
  DefinePin("#E", &VE, &VEIm, &IE, &IEIm);
  DefineParameter("Bf", &Bf, 100);
  DefineParameter("Br", &Br, 1);
  DefineParameter("Isc", &Isc, 1E-12L);
  DefineParameter("Ise", &Ise, 1E-12L);
  // TBJTp::Declare reruns all of this and then overrides the 1 with -1.
  Polarity = 1;
}

void TBJTp::Declare() {
  TBJTn::Declare();
  Polarity = -1;
}

void TBJTn::Connect() {
  // Bf 100 gives AlphaF 100/101, about 0.990; the default Br 1 gives AlphaR 0.5.
  AlphaF = *Bf / (*Bf + 1);
  AlphaR = *Br / (*Br + 1);
}

void TBJTn::Evaluate() {
  const int kind = kind_ = AnalysisKind();
  const int s = Polarity;
  if (kind == kKindDC || kind == kKindTransient) {
    // For the p-type, VB 0 and VE 0.7 give vbe = -1 * (0 - 0.7) = 0.7, a forward-biased junction
    // in the same form as the n-type.
    const Extended vbe = s * (*VB - *VE);
    const Extended vbc = s * (*VB - *VC);
    limitE_.Update(*Ise);
    limitC_.Update(*Isc);
    const TJunctionPoint e = Junction(vbe, limitE_);
    const TJunctionPoint c = Junction(vbc, limitC_);
    ide_ = e.d;
    gbe_ = e.g;
    idc_ = c.d;
    gbc_ = c.g;
  } else if (IsComplexKind(kind)) {
    // Until BiasPointDone runs, VBop, VCop and VEop are 0, so both conductances come from zero
    // bias.
    gbe_ = JunctionG(s * (VBop - VEop), *Ise);
    gbc_ = JunctionG(s * (VBop - VCop), *Isc);
  }
}

// Large signal: IC = s*(aF*IDE - IDC), IE = s*(aR*IDC - IDE). Small signal
// (interleaved real/imaginary): the same pair linearised, the conductances
// entering without the factor (1 - aF*aR).
Extended TBJTn::Residual(std::int32_t eq) {
  const int kind = kind_;
  const int s = Polarity;
  if (kind == kKindDC || kind == kKindTransient) {
    switch (eq) {
      case 1: return *IC - s * (AlphaF * ide_ - idc_);
      case 2: return *IE - s * (AlphaR * idc_ - ide_);
      case 3: return *IB + *IC + *IE;
    }
  } else if (IsComplexKind(kind)) {
    switch (eq) {
      case 1: return *IC + AlphaF * *IE + gbc_ * (*VB - *VC);
      case 2: return *ICIm + AlphaF * *IEIm + gbc_ * (*VBIm - *VCIm);
      case 3: return *IE + AlphaR * *IC + gbe_ * (*VB - *VE);
      case 4: return *IEIm + AlphaR * *ICIm + gbe_ * (*VBIm - *VEIm);
      case 5: return *IB + *IC + *IE;
      case 6: return *IBIm + *ICIm + *IEIm;
    }
  }
  return 0;
}

Extended TBJTn::Derivative(std::int32_t eq, Extended* p) {
  const int kind = kind_;
  const Extended aF = AlphaF;
  const Extended aR = AlphaR;
  const Extended ge = gbe_;
  const Extended gc = gbc_;
  TDerivativeSum d(p);
  if (kind == kKindDC || kind == kKindTransient) {
    // s*s = 1: the polarity cancels in every slope.
    switch (eq) {
      // Slope of eq 1 with respect to VB: in IC - s*(aF*ide - idc), ide rises by ge*s per volt of
      // VB and idc by gc*s, so the slope is -(aF*ge - gc) = gc - aF*ge.
      case 1: d.Add(IC, 1).Add(VB, gc - aF * ge).Add(VE, aF * ge).Add(VC, -gc); break;
      case 2: d.Add(IE, 1).Add(VB, ge - aR * gc).Add(VC, aR * gc).Add(VE, -ge); break;
      case 3: d.Add(IB, 1).Add(IC, 1).Add(IE, 1); break;
    }
  } else if (IsComplexKind(kind)) {
    switch (eq) {
      case 1: d.Add(IC, 1).Add(IE, aF).Add(VB, gc).Add(VC, -gc); break;
      case 2: d.Add(ICIm, 1).Add(IEIm, aF).Add(VBIm, gc).Add(VCIm, -gc); break;
      case 3: d.Add(IE, 1).Add(IC, aR).Add(VB, ge).Add(VE, -ge); break;
      case 4: d.Add(IEIm, 1).Add(ICIm, aR).Add(VBIm, ge).Add(VEIm, -ge); break;
      case 5: d.Add(IB, 1).Add(IC, 1).Add(IE, 1); break;
      case 6: d.Add(IBIm, 1).Add(ICIm, 1).Add(IEIm, 1); break;
    }
  }
  return d.Result();
}

std::int32_t TBJTn::BiasPointDone() {
  VBop = *VB;
  VCop = *VC;
  VEop = *VE;
  return 0;
}

}  // namespace nodra::partica
