#include "schematic/geometry.h"

#include <algorithm>
#include <cmath>

namespace nodra::schematic {

TRect TRect::Of(Extended x1, Extended y1, Extended x2, Extended y2) {
  return TRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

void TRect::Include(Extended x, Extended y) {
  X1 = std::min(X1, x);
  Y1 = std::min(Y1, y);
  X2 = std::max(X2, x);
  Y2 = std::max(Y2, y);
}

void TRect::Union(const TRect& other) {
  if (other.IsEmpty()) return;
  Include(other.X1, other.Y1);
  Include(other.X2, other.Y2);
}

TRect TRect::Widened(Extended by) const {
  if (IsEmpty()) return *this;
  return TRect{X1 - by, Y1 - by, X2 + by, Y2 + by};
}

bool TRect::Inside(const TRect& outer) const {
  return !IsEmpty() && X1 >= outer.X1 && X2 <= outer.X2 && Y1 >= outer.Y1 && Y2 <= outer.Y2;
}

bool TRect::Overlaps(const TRect& other, Extended tolerance) const {
  if (IsEmpty() || other.IsEmpty()) return false;
  return X1 - tolerance <= other.X2 && other.X1 <= X2 + tolerance && Y1 - tolerance <= other.Y2 &&
         other.Y1 <= Y2 + tolerance;
}

void TRect::Shift(Extended dx, Extended dy) {
  if (IsEmpty()) return;
  X1 += dx;
  X2 += dx;
  Y1 += dy;
  Y2 += dy;
}

Extended RoundNearest(Extended v) { return std::round(v); }

Extended ReduceTurns(Extended v) {
  if (!std::isfinite(v)) return 0;
  // fmod is exact, so even a huge angle lands in range. A half turn stays as
  // it is (nearest integer, halves to even): 180 and -180 are both reduced
  // already, so reducing twice changes nothing and a saved drawing reads back
  // to the same text.
  Extended r = std::fmod(v, 360.0L);
  if (r > 180)
    r -= 360;
  else if (r < -180)
    r += 360;
  return r;
}

Extended ReduceAngle(Extended v) {
  Extended r = ReduceTurns(v);
  if (r <= -180) r += 360;
  return r;
}

// fmod is exact, so the loops of AngleInArc stay short whatever the input.
Extended DropTurns(Extended v) { return std::isfinite(v) ? std::fmod(v, 360.0L) : 0; }

bool AngleInArc(Extended a, Extended start, Extended stop) {
  if (!std::isfinite(a) || !std::isfinite(start) || !std::isfinite(stop)) return false;
  Extended s = DropTurns(start);
  Extended e = DropTurns(stop);
  while (e - s <= 0) e += 360;
  while (e - s > 360) e -= 360;
  a = DropTurns(a) - 720;  // bounded loop below: a ends in (s, s + 360]
  while (a <= s) a += 360;
  return a <= e;
}

Extended DirectionOf(Extended dx, Extended dy) {
  if (dx == 0) return dy <= 0 ? -90 : 90;
  return std::atan2(dy, dx) * 180 / kPi;
}

TPoint RotatePoint(Extended px, Extended py, Extended angle, Extended cx, Extended cy) {
  // Quarter turns are exact, so points on the grid stay on it and a turn by
  // zero changes nothing; other angles turn the point's direction.
  Extended quarters = angle / 90;
  if (std::isfinite(quarters) && quarters == std::trunc(quarters)) {
    Extended dx = px - cx, dy = py - cy;
    switch (static_cast<int>(std::fmod(quarters, 4.0L) + 4) % 4) {
      case 0: return TPoint{px, py};
      case 1: return TPoint{cx - dy, cy + dx};
      case 2: return TPoint{cx - dx, cy - dy};
      default: return TPoint{cx + dy, cy - dx};
    }
  }
  Extended r = std::hypot(px - cx, py - cy);
  Extended phi = Radians(DirectionOf(px - cx, py - cy) + angle);
  return TPoint{cx + r * std::cos(phi), cy + r * std::sin(phi)};
}

bool SamePoint(Extended x1, Extended y1, Extended x2, Extended y2) {
  return std::fabs(x1 - x2) < kCoincide && std::fabs(y1 - y2) < kCoincide;
}

}  // namespace nodra::schematic
