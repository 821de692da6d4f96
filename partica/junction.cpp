/*
 * Supplies the nonlinear junction pieces that the device models build on. The fixed-Vt diode
 * current and conductance are exponential between 0 and a limit voltage, and linear outside that
 * range. TJunctionLimit caches the limit and its exponential for one saturation current, so
 * Junction can skip the log. Lexp bounds an exponential the same way, and Depletion gives a
 * junction capacitance that turns linear in forward bias.
 */
#include "partica/junction.h"

#include "modelapi/model_api.h"

#include <cmath>
#include <limits>

namespace nodra::partica {

namespace {

constexpr Extended kLexpLimit = 55;

}  // namespace

Extended JunctionVmax(Extended is) {
  // A junction without saturation current never reaches the linear part.
  if (!(is > 0)) return std::numeric_limits<Extended>::infinity();
  // For Is = 1e-12 this is 0.026*ln(2.6e11), about 0.683 V. At that voltage the current is
  // Is*(0.26/Is - 1) = 0.26 - Is.
  return kJunctionVt * std::log(0.26L / is);
}

Extended JunctionD(Extended v, Extended is) {
  const Extended vmax = JunctionVmax(is);
  if (v > vmax) {
    const Extended e = std::exp(vmax / kJunctionVt);
    return is * (e - 1) + (v - vmax) * is * e / kJunctionVt;
  }
  if (v >= 0) return is * (std::exp(v / kJunctionVt) - 1);
  // Below 0 the current follows the line through the origin with the slope at 0, Is/Vt.
  return v * is / kJunctionVt;
}

Extended JunctionG(Extended v, Extended is) {
  const Extended vmax = JunctionVmax(is);
  if (v > vmax) return is * std::exp(vmax / kJunctionVt) / kJunctionVt;
  if (v >= 0) return is * std::exp(v / kJunctionVt) / kJunctionVt;
  return is / kJunctionVt;
}

void TJunctionLimit::Update(Extended is) {
  // Nothing is recomputed while the cache holds a value for the same saturation current.
  if (valid_ && SameCellValue(is, is_)) return;
  is_ = is;
  vmax_ = JunctionVmax(is);
  expVmax_ = std::exp(vmax_ / kJunctionVt);
  valid_ = true;
}

TJunctionPoint Junction(Extended v, const TJunctionLimit& limit) {
  const Extended is = limit.Is();
  const Extended vmax = limit.Vmax();
  if (v > vmax) {
    const Extended e = limit.ExpVmax();
    return {is * (e - 1) + (v - vmax) * is * e / kJunctionVt, is * e / kJunctionVt};
  }
  if (v >= 0) {
    const Extended e = std::exp(v / kJunctionVt);
    return {is * (e - 1), is * e / kJunctionVt};
  }
  return {v * is / kJunctionVt, is / kJunctionVt};
}

Extended Lexp(Extended y) {
  // Below 0, 1/(1 - y) meets e^y at y = 0 with value 1 and slope 1.
  if (y < 0) return 1 / (1 - y);
  if (y < kLexpLimit) return std::exp(y);
  // Past 55 the function follows the tangent at 55, e^55*(y - 54), which has value and slope e^55
  // at y = 55.
  return std::exp(kLexpLimit) * (y - (kLexpLimit - 1));
}

Extended LexpSlope(Extended y) {
  if (y < 0) return 1 / ((1 - y) * (1 - y));
  if (y < kLexpLimit) return std::exp(y);
  return std::exp(kLexpLimit);
}

TLexp LexpWithSlope(Extended y) {
  if (y < 0) return {1 / (1 - y), 1 / ((1 - y) * (1 - y))};
  if (y < kLexpLimit) {
    const Extended e = std::exp(y);
    return {e, e};
  }
  return {std::exp(kLexpLimit) * (y - (kLexpLimit - 1)), std::exp(kLexpLimit)};
}

Extended LexpCurvature(Extended y) {
  if (y < 0) return 2 / ((1 - y) * (1 - y) * (1 - y));
  if (y < kLexpLimit) return std::exp(y);
  return 0;
}

TCapacitance Depletion(Extended v, Extended vj, Extended m, Extended c0, Extended fc,
                       Extended forwardFactor) {
  // No junction capacitance: spares the powers (every term below is 0 then).
  if (c0 == 0) return {0, 0};
  if (v <= fc * vj) {
    const Extended base = 1 - v / vj;
    const Extended c = c0 * std::pow(base, -m);
    return {c, c * m / (vj * base)};
  }
  const Extended f = c0 * forwardFactor;
  // At v = fc*vj this gives c0*(1 - fc)^-(m+1)*(1 - fc) = c0*(1 - fc)^-m, equal to the power law
  // there, so the capacitance is continuous.
  return {f * (1 - (m + 1) * fc + m * v / vj), f * m / vj};
}

Extended DepletionForwardFactor(Extended m, Extended fc) { return std::pow(1 - fc, -(m + 1)); }

}  // namespace nodra::partica
