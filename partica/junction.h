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

// Limited exponential: 1/(1 - y) below 0, e^y up to 55, the tangent at 55 above.
Extended Lexp(Extended y);
// First and second derivatives of Lexp.
Extended LexpSlope(Extended y);
Extended LexpCurvature(Extended y);

// A capacitance and its slope with respect to the junction voltage.
struct TCapacitance {
  Extended c = 0;
  Extended slope = 0;
};

// Depletion capacitance of a junction with potential vj, grading m and zero-bias
// value c0 at voltage v; linear beyond fc*vj.
TCapacitance Depletion(Extended v, Extended vj, Extended m, Extended c0, Extended fc);

}  // namespace nodra::partica
