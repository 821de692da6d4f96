#pragma once
// World geometry of drawings: boxes, angles and the point rotation shared by
// every drawable. X grows to the right, Y upwards, angles are degrees
// counter-clockwise.

#include "ntl/extended.h"

namespace nodra::schematic {

// Two points coincide when both coordinates differ by less than this.
inline constexpr Extended kCoincide = 1e-4L;

// A box stored as minimum and maximum; the empty box is inverted so that the
// first union sets it.
struct TRect {
  static constexpr Extended kEmptyMin = 2147483647.0L;
  static constexpr Extended kEmptyMax = -2147483647.0L;
  Extended X1 = kEmptyMin, Y1 = kEmptyMin, X2 = kEmptyMax, Y2 = kEmptyMax;

  static TRect Empty() { return TRect{}; }
  static TRect Of(Extended x1, Extended y1, Extended x2, Extended y2);  // corners in any order
  bool IsEmpty() const { return X1 > X2 || Y1 > Y2; }
  void Include(Extended x, Extended y);
  void Union(const TRect& other);  // an empty other changes nothing
  TRect Widened(Extended by) const;
  bool Contains(Extended x, Extended y) const { return x >= X1 && x <= X2 && y >= Y1 && y <= Y2; }
  bool Inside(const TRect& outer) const;  // wholly inside outer
  bool Overlaps(const TRect& other, Extended tolerance) const;
  void Shift(Extended dx, Extended dy);
  Extended CentreX() const { return (X1 + X2) / 2; }
  Extended CentreY() const { return (Y1 + Y2) / 2; }
  bool operator==(const TRect&) const = default;
};

struct TPoint {
  Extended X = 0, Y = 0;
};

// Nearest integer, halves away from zero.
Extended RoundNearest(Extended v);
// v less 360 times the nearest integer to v/360, into [-180, 180]; a half
// turn keeps its sign, so the reduction is idempotent.
Extended ReduceTurns(Extended v);
// The same, into (-180, 180].
Extended ReduceAngle(Extended v);
// v less whole turns (the integer part of v/360).
Extended DropTurns(Extended v);
// True when angle a lies on the arc running counter-clockwise from start to stop.
bool AngleInArc(Extended a, Extended start, Extended stop);
// Direction of (dx, dy) in degrees; +-90 when dx is 0 (-90 when dy <= 0).
Extended DirectionOf(Extended dx, Extended dy);
// (px, py) rotated by angle about (cx, cy).
TPoint RotatePoint(Extended px, Extended py, Extended angle, Extended cx, Extended cy);
bool SamePoint(Extended x1, Extended y1, Extended x2, Extended y2);

inline constexpr Extended kPi = 3.141592653589793238462643383279502884L;
inline Extended Radians(Extended degrees) { return degrees * kPi / 180; }

}  // namespace nodra::schematic
