#pragma once
// Junction functions shared by the semiconductor models: the fixed-Vt junction
// (linearised above Vmax and below 0), the limited exponential and the
// depletion-capacitance shape.

#include "ntl/extended.h"

namespace nodra::partica {

// Thermal voltage of the simple junction used by "D_lev1", the Ebers-Moll
// transistor and the JFET.
inline constexpr Extended kJunctionVt = 0.026L;

// Boltzmann constant over the electron charge, in V/K.
inline constexpr Extended kBoltzmannOverQ = 8.6166E-5L;

inline constexpr Extended kZeroCelsius = 273.15L;

// Voltage at which the simple junction reaches 0.26 - Is amperes; above it the
// current follows the tangent so Newton never meets a runaway exponential.
Extended JunctionVmax(Extended is);

// Current D(v, Is) of the simple junction and its slope G(v, Is) = dD/dv.
Extended JunctionD(Extended v, Extended is);
Extended JunctionG(Extended v, Extended is);

// JunctionVmax of one saturation current and e^(Vmax/Vt), kept while the
// current's cell holds the same bits, so a Newton iteration takes no log or
// exp of parameters.
class TJunctionLimit {
 public:
  void Update(Extended is);
  Extended Is() const { return is_; }
  Extended Vmax() const { return vmax_; }
  Extended ExpVmax() const { return expVmax_; }

 private:
  Extended is_ = 0;
  Extended vmax_ = 0;
  Extended expVmax_ = 0;
  bool valid_ = false;
};

// D and G at v together, one exponential for both; the same values as
// JunctionD and JunctionG of limit's saturation current.
struct TJunctionPoint {
  Extended d = 0;
  Extended g = 0;
};
TJunctionPoint Junction(Extended v, const TJunctionLimit& limit);

// Limited exponential: 1/(1 - y) below 0, e^y up to 55, the tangent at 55 above.
Extended Lexp(Extended y);
// First and second derivatives of Lexp.
Extended LexpSlope(Extended y);
Extended LexpCurvature(Extended y);
// Lexp and LexpSlope at one y with one exponential, the same values.
struct TLexp {
  Extended value = 0;
  Extended slope = 0;
};
TLexp LexpWithSlope(Extended y);

// A capacitance and its slope with respect to the junction voltage.
struct TCapacitance {
  Extended c = 0;
  Extended slope = 0;
};

// Depletion capacitance of a junction with potential vj, grading m and zero-bias
// value c0 at voltage v; linear beyond fc*vj, where forwardFactor is
// DepletionForwardFactor(m, fc) (a power of parameters, taken when they change).
TCapacitance Depletion(Extended v, Extended vj, Extended m, Extended c0, Extended fc,
                       Extended forwardFactor);
// (1 - fc)^-(m + 1)
Extended DepletionForwardFactor(Extended m, Extended fc);

}  // namespace nodra::partica
