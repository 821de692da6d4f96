/*
 * Models an n- or p-channel JFET as two channel halves and two gate junctions, each driven by a
 * gate-to-terminal voltage multiplied by Polarity. Evaluate caches the channel function, its slope
 * and the junction current and conductance for the present kind; Residual and Derivative only read
 * those caches. In the complex kinds every value is taken at the pin voltages stored by
 * BiasPointDone, so that call must precede a small-signal Evaluate. The p version only flips
 * Polarity after the n declaration.
 */
#include "partica/jfet.h"

#include "partica/junction.h"

namespace nodra::partica {

void TJFETn::Declare() {
  TRootModel::Declare();
  DefinePin("#G", &VG, &VGIm, &IG, &IGIm);
  DefinePin("#S", &VS, &VSIm, &IS, &ISIm);
  DefinePin("#D", &VD, &VDIm, &ID, &IDIm);
  DefineParameter("BETA", &BETA, 0.005L);
  DefineParameter("Vt", &Vt, -2);
  DefineParameter("Vu", &Vu, 0);
  DefineParameter("Is", &Is, 1E-12L);
  Polarity = 1;
}

void TJFETp::Declare() {
  TJFETn::Declare();
  Polarity = -1;
}

// Off below Vt, square law up to Vu, then continued along its tangent.
Extended TJFETn::Channel(Extended w) const {
  const Extended beta = *BETA;
  const Extended vt = *Vt;
  const Extended vu = *Vu;
  if (w <= vt) return 0;
  // Square-law region. With BETA 0.005, Vt -2 and Vu 0, w = -1 gives -0.005 A and w = 0 gives
  // -0.02 A.
  if (w <= vu) return -beta * (w - vt) * (w - vt);
  // Beyond Vu the curve continues along the tangent at Vu, keeping value and slope continuous. In
  // the same example, w = 1 gives -0.02 - 0.02 = -0.04 A.
  return -beta * (vu - vt) * (vu - vt) - 2 * beta * (vu - vt) * (w - vu);
}

Extended TJFETn::ChannelSlope(Extended w) const {
  if (w <= *Vt) return 0;
  if (w <= *Vu) return -2 * *BETA * (w - *Vt);
  // Constant slope beyond Vu, matching the tangent used by Channel.
  return -2 * *BETA * (*Vu - *Vt);
}

void TJFETn::Evaluate() {
  const int kind = kind_ = AnalysisKind();
  const int s = Polarity;
  if (kind == kKindDC || kind == kKindTransient) {
    const Extended vgs = s * (*VG - *VS);
    const Extended vgd = s * (*VG - *VD);
    fs_ = Channel(vgs);
    fsSlope_ = ChannelSlope(vgs);
    fd_ = Channel(vgd);
    fdSlope_ = ChannelSlope(vgd);
    // The log and exp of Is are recomputed only when the Is cell changes.
    limit_.Update(*Is);
    const TJunctionPoint gs = Junction(vgs, limit_);
    const TJunctionPoint gd = Junction(vgd, limit_);
    dgs_ = gs.d;
    ggs_ = gs.g;
    dgd_ = gd.d;
    ggd_ = gd.g;
  } else if (IsComplexKind(kind)) {
    // Small-signal slopes and conductances come from the stored operating point, not from the
    // present cells.
    const Extended vgs = s * (VGop - VSop);
    const Extended vgd = s * (VGop - VDop);
    fsSlope_ = ChannelSlope(vgs);
    fdSlope_ = ChannelSlope(vgd);
    ggs_ = JunctionG(vgs, *Is);
    ggd_ = JunctionG(vgd, *Is);
  }
}

Extended TJFETn::Residual(std::int32_t eq) {
  const int kind = kind_;
  const int s = Polarity;
  if (kind == kKindDC || kind == kKindTransient) {
    switch (eq) {
      // The source pin current balances the channel difference and the gate-source junction
      // current, with s turning it into a pin current. For example, s = 1 gives IS = fs - fd -
      // dgs.
      case 1: return fd_ - fs_ + dgs_ + s * *IS;
      case 2: return fs_ - fd_ + dgd_ + s * *ID;
      // The three pin currents sum to zero.
      case 3: return *IG + *IS + *ID;
    }
  } else if (IsComplexKind(kind)) {
    // Linearised at the operating point; the polarity cancels.
    const Extended fs = fsSlope_;
    const Extended fd = fdSlope_;
    switch (eq) {
      case 1: return (*VG - *VD) * fd - (*VG - *VS) * (fs - ggs_) + *IS;
      case 2: return (*VGIm - *VDIm) * fd - (*VGIm - *VSIm) * (fs - ggs_) + *ISIm;
      case 3: return (*VG - *VS) * fs - (*VG - *VD) * (fd - ggd_) + *ID;
      case 4: return (*VGIm - *VSIm) * fs - (*VGIm - *VDIm) * (fd - ggd_) + *IDIm;
      case 5: return *IG + *IS + *ID;
      case 6: return *IGIm + *ISIm + *IDIm;
    }
  }
  return 0;
}

Extended TJFETn::Derivative(std::int32_t eq, Extended* p) {
  const int kind = kind_;
  const Extended fs = fsSlope_;
  const Extended fd = fdSlope_;
  TDerivativeSum d(p);
  if (kind == kKindDC || kind == kKindTransient) {
    // Each voltage slope carries the s of its junction voltage.
    const Extended s = Polarity;
    switch (eq) {
      case 1:
        // Chain rule through vgs = s*(VG - VS) and vgd = s*(VG - VD): VG collects the slopes of
        // both, while VS and VD each collect one.
        d.Add(VG, s * (fd - fs + ggs_)).Add(VD, -s * fd).Add(VS, s * (fs - ggs_)).Add(IS, s);
        break;
      case 2:
        d.Add(VG, s * (fs - fd + ggd_)).Add(VS, -s * fs).Add(VD, s * (fd - ggd_)).Add(ID, s);
        break;
      case 3: d.Add(IG, 1).Add(IS, 1).Add(ID, 1); break;
    }
  } else if (IsComplexKind(kind)) {
    switch (eq) {
      case 1: d.Add(VG, fd - fs + ggs_).Add(VD, -fd).Add(VS, fs - ggs_).Add(IS, 1); break;
      case 2: d.Add(VGIm, fd - fs + ggs_).Add(VDIm, -fd).Add(VSIm, fs - ggs_).Add(ISIm, 1); break;
      case 3: d.Add(VG, fs - fd + ggd_).Add(VS, -fs).Add(VD, fd - ggd_).Add(ID, 1); break;
      case 4: d.Add(VGIm, fs - fd + ggd_).Add(VSIm, -fs).Add(VDIm, fd - ggd_).Add(IDIm, 1); break;
      case 5: d.Add(IG, 1).Add(IS, 1).Add(ID, 1); break;
      case 6: d.Add(IGIm, 1).Add(ISIm, 1).Add(IDIm, 1); break;
    }
  }
  return d.Result();
}

// Called once the bias point is found; it stores the pin voltages that the small-signal Evaluate
// linearises around.
std::int32_t TJFETn::BiasPointDone() {
  VGop = *VG;
  VSop = *VS;
  VDop = *VD;
  return 0;
}

}  // namespace nodra::partica
