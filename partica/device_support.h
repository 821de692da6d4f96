#pragma once
// Building blocks of the large semiconductor models: a quantity carried
// together with its slopes over the element's own unknowns, its phasor
// counterpart for the small-signal kinds, one integration step of a
// charge-storage capacitance, and the predictor of pin voltages.

#include <array>
#include <bitset>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "partica/junction.h"
#include "partica/root_model.h"

namespace nodra::partica {

// A value, its partial derivatives with respect to the N unknowns of one
// element, and the set of unknowns its formula involves. The set follows the
// formula, not the present values (a slope that is 0 now is still involved),
// so the matrix structure it gives depends only on the analysis kind.
template <std::size_t N>
struct TQuantity {
  Extended v;
  std::array<Extended, N> d;
  std::bitset<N> uses;

  TQuantity() : v(0), d{} {}
  // A result every element of which its maker writes before anyone reads it
  // (spares zeroing what is overwritten at once).
  static TQuantity Unset() { return TQuantity(kUnset); }

  // Unknown number k of the element, holding value.
  static TQuantity Unknown(std::size_t k, Extended value) {
    TQuantity q;
    q.v = value;
    q.d[k] = 1;
    q.uses.set(k);
    return q;
  }

  // f(q) for a function with value f and slope df at q.v.
  TQuantity Through(Extended f, Extended df) const {
    TQuantity r = Unset();
    r.v = f;
    for (std::size_t k = 0; k < N; ++k) r.d[k] = df * d[k];
    r.uses = uses;
    return r;
  }

  TQuantity& operator+=(const TQuantity& o) {
    v += o.v;
    for (std::size_t k = 0; k < N; ++k) d[k] += o.d[k];
    uses |= o.uses;
    return *this;
  }
  TQuantity& operator-=(const TQuantity& o) {
    v -= o.v;
    for (std::size_t k = 0; k < N; ++k) d[k] -= o.d[k];
    uses |= o.uses;
    return *this;
  }
  TQuantity& operator*=(Extended f) {
    v *= f;
    for (Extended& x : d) x *= f;
    return *this;
  }

  // The binary forms write their result in place (no copy of an operand);
  // each element is computed exactly as the compound forms above compute it.
  friend TQuantity operator+(const TQuantity& a, const TQuantity& b) {
    TQuantity r = Unset();
    r.v = a.v + b.v;
    for (std::size_t k = 0; k < N; ++k) r.d[k] = a.d[k] + b.d[k];
    r.uses = a.uses | b.uses;
    return r;
  }
  friend TQuantity operator-(const TQuantity& a, const TQuantity& b) {
    TQuantity r = Unset();
    r.v = a.v - b.v;
    for (std::size_t k = 0; k < N; ++k) r.d[k] = a.d[k] - b.d[k];
    r.uses = a.uses | b.uses;
    return r;
  }
  friend TQuantity operator-(const TQuantity& a) { return a * -1; }
  friend TQuantity operator*(const TQuantity& a, Extended f) {
    TQuantity r = Unset();
    r.v = a.v * f;
    for (std::size_t k = 0; k < N; ++k) r.d[k] = a.d[k] * f;
    r.uses = a.uses;
    return r;
  }
  friend TQuantity operator*(Extended f, const TQuantity& a) { return a * f; }

 private:
  enum TUnset { kUnset };
  explicit TQuantity(TUnset) {}
};

// f(a, b) for a function of two quantities with value f and partial slopes fa, fb.
template <std::size_t N>
TQuantity<N> Combine(Extended f, Extended fa, const TQuantity<N>& a, Extended fb,
                     const TQuantity<N>& b) {
  TQuantity<N> r = TQuantity<N>::Unset();
  r.v = f;
  for (std::size_t k = 0; k < N; ++k) r.d[k] = fa * a.d[k] + fb * b.d[k];
  r.uses = a.uses | b.uses;
  return r;
}

// f(a, b, c) likewise.
template <std::size_t N>
TQuantity<N> Combine(Extended f, Extended fa, const TQuantity<N>& a, Extended fb,
                     const TQuantity<N>& b, Extended fc, const TQuantity<N>& c) {
  TQuantity<N> r = Combine(f, fa, a, fb, b);
  for (std::size_t k = 0; k < N; ++k) r.d[k] += fc * c.d[k];
  r.uses |= c.uses;
  return r;
}

// Adds the slopes of q to a derivative: cells[k] is the cell of unknown k.
template <std::size_t N>
void AddSlopes(TDerivativeSum& sum, const TQuantity<N>& q, Extended* const* cells) {
  for (std::size_t k = 0; k < N; ++k)
    if (q.uses[k]) sum.Add(cells[k], q.d[k]);
}

// A small-signal phasor as its real and imaginary parts, each a quantity over
// the element's real and imaginary cells alike.
template <std::size_t N>
struct TPhasor {
  TQuantity<N> re;
  TQuantity<N> im;

  // j*b*z: the current of a susceptance b at phasor voltage z.
  TPhasor TimesJ(Extended b) const { return {-(b * im), b * re}; }

  TPhasor& operator+=(const TPhasor& o) { re += o.re; im += o.im; return *this; }
  TPhasor& operator-=(const TPhasor& o) { re -= o.re; im -= o.im; return *this; }
  friend TPhasor operator+(TPhasor a, const TPhasor& b) { return a += b; }
  friend TPhasor operator-(TPhasor a, const TPhasor& b) { return a -= b; }
  friend TPhasor operator-(const TPhasor& a) { return {-a.re, -a.im}; }
  friend TPhasor operator*(Extended f, TPhasor a) { return {f * a.re, f * a.im}; }
  friend TPhasor operator*(TPhasor a, Extended f) { return {f * a.re, f * a.im}; }
};

// The parameter values a model's temperature-adjusted values were last
// computed from: they are recomputed only when one of them changes (a
// sweep, a new circuit), never per Newton iteration. Cells are compared by
// the bytes that carry their value: the same bits give the same results,
// and no floating-point compare (the sign test is slow in 80 bits) runs per
// iteration.
template <std::size_t N>
class TParameterSnapshot {
 public:
  // True (and the snapshot taken) when a cell differs from the last snapshot.
  template <typename... TCell>
  bool Changed(const TCell*... cell) {
    static_assert(sizeof...(TCell) == N, "one cell per value of the snapshot");
    const std::array<const Extended*, N> cells{cell...};
    bool same = valid_;
    for (std::size_t k = 0; same && k < N; ++k) same = SameCellValue(*cells[k], values_[k]);
    if (same) return false;
    for (std::size_t k = 0; k < N; ++k) std::memcpy(&values_[k], cells[k], sizeof(Extended));
    valid_ = true;
    return true;
  }

 private:
  std::array<Extended, N> values_{};
  bool valid_ = false;
};

// Time step shared by every capacitance of a model in one Newton iteration.
struct TTimeStep {
  bool transient = false;  // kind 2: the capacitive currents are part of the equations
  bool active = false;     // and the time has moved since the newest stored point
  Extended h = 0;
  int order = 1;
};

// Current through capacitance c(v) over one step from vp, where v is the
// device's own junction voltage (the result is multiplied by the polarity s
// to give the pin current), with its slope: the capacitance's own variation
// included. icPrev is the previous point's current for the trapezoidal rule.
template <std::size_t N>
TQuantity<N> CapacitiveCurrent(const TCapacitance& c, const TQuantity<N>& v, Extended vp,
                               Extended icPrev, const TTimeStep& step, int s) {
  if (!step.transient) return TQuantity<N>{};
  if (!step.active) return v.Through(0, 0);
  const Extended k = step.order == 2 ? 2 : 1;
  const Extended dv = v.v - vp;
  Extended ic = k * c.c * dv / step.h * s;
  if (step.order == 2) ic -= icPrev;
  const Extended gc = k * (c.c + c.slope * dv) / step.h;
  return v.Through(ic, s * gc);
}

// The step from the newest stored point to the present time, as the model sees it.
TTimeStep CurrentTimeStep(TAbstractElement& model);

// 1/x, with 0 standing for an infinite Early voltage, knee current and the like.
inline Extended InverseOrZero(Extended x) { return x == 0 ? 0 : 1 / x; }

// Extrapolates pin voltage cells to the next time step from their three
// newest stored values; a constant history stays exact (supply cells).
void PredictCells(TAbstractElement& model, Extended* const* cells, std::size_t count,
                  Extended w1, Extended w2, Extended w3);

}  // namespace nodra::partica
