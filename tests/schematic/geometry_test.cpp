/*
 * Pins down the schematic's angle and point arithmetic: two angle reductions with different
 * ranges, the counterclockwise arc membership test, rotation of a point about a centre, and the
 * empty-box rules of TRect. Cases cover wraparound at half and whole turns, not-a-number input and
 * huge values. Quarter-turn rotations are compared exactly rather than within a tolerance. The
 * empty box's fixed corner values and its behaviour under union, widening and containment are
 * checked directly.
 */
#include "schematic/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nodra::schematic {
namespace {

// Results fall in (-180,180]: -180 becomes 180, 190 becomes -170, and NaN becomes 0. The
// huge-value case only checks the range and that the call returns.
TEST(Geometry, ReduceAngleIntoHalfOpenTurn) {
  struct {
    const char* name;
    Extended in, out;
  } cases[] = {
      {"inside stays", 45, 45},
      {"minus 180 becomes 180", -180, 180},
      {"540 is half a turn", 540, 180},
      {"190 wraps to minus 170", 190, -170},
      {"minus 190 wraps to 170", -190, 170},
      {"several turns", 3 * 360 + 30, 30},
      {"huge values stay in range", 1e300L, ReduceAngle(1e300L)},
      {"not a number turns into 0", NAN, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Extended r = ReduceAngle(c.in);
    EXPECT_NEAR(static_cast<double>(r), static_cast<double>(c.out), 1e-9);
    EXPECT_GT(r, -180);
    EXPECT_LE(r, 180);
  }
}

// A symbol's angle is reduced after every turn and every reload of its
// placement; reducing a reduced angle must give it back, or a drawing saved
// twice would change its text.
TEST(Geometry, ReduceTurnsIsIdempotent) {
  // Unlike ReduceAngle, both 180 and -180 stay as given, and only values beyond them wrap: 181
  // becomes -179. Applying it twice must give the same value.
  struct {
    const char* name;
    Extended in, out;
  } cases[] = {
      {"half turn stays", 180, 180},
      {"minus half turn stays", -180, -180},
      {"just over half a turn wraps", 181, -179},
      {"just under minus half a turn wraps", -181, 179},
      {"full turns go", 720 + 90, 90},
      {"not a number turns into 0", NAN, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Extended r = ReduceTurns(c.in);
    EXPECT_EQ(r, c.out);
    EXPECT_EQ(ReduceTurns(r), r);
  }
}

// The sweep runs counterclockwise from start, excluded, to stop, included. Equal ends mean the
// whole circle. Whole turns drop out, so 405 and -315 both act as 45. NaN is never inside.
TEST(Geometry, AngleInArcRunsCounterClockwise) {
  struct {
    const char* name;
    Extended a, start, stop;
    bool inside;
  } cases[] = {
      {"inside a quarter", 45, 0, 90, true},
      {"stop end included", 90, 0, 90, true},
      {"start end excluded", 0, 0, 90, false},
      {"outside a quarter", 180, 0, 90, false},
      {"through zero", 0, 270, 90, true},
      {"through zero, outside", 180, 270, 90, false},
      {"negative angles", -90, -180, 0, true},
      {"equal ends make a full circle", 123, 30, 30, true},
      {"whole turns in the angles", 405, 0, 90, true},
      {"a below start moved up by turns", -315, 0, 90, true},
      {"not a number never inside", NAN, 0, 90, false},
      {"huge angles answer without looping", 1e300L, 0, 1e300L, AngleInArc(1e300L, 0, 1e300L)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AngleInArc(c.a, c.start, c.stop), c.inside);
  }
}

// Positive angles turn counterclockwise. (2,1) sits at offset (0,-2) from (2,3); turned by 90 the
// offset becomes (2,0), giving (4,3).
TEST(Geometry, RotatePointAboutCentre) {
  struct {
    const char* name;
    Extended px, py, angle, cx, cy, x, y;
  } cases[] = {
      {"quarter turn about origin", 1, 0, 90, 0, 0, 0, 1},
      {"point below centre on its axis", 2, 1, 90, 2, 3, 4, 3},
      {"point above centre on its axis", 2, 5, -90, 2, 3, 4, 3},
      {"half turn about a point", 3, 3, 180, 2, 2, 1, 1},
      {"the centre stays", 2, 2, 77, 2, 2, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPoint p = RotatePoint(c.px, c.py, c.angle, c.cx, c.cy);
    EXPECT_NEAR(static_cast<double>(p.X), static_cast<double>(c.x), 1e-12);
    EXPECT_NEAR(static_cast<double>(p.Y), static_cast<double>(c.y), 1e-12);
  }
}

TEST(Geometry, QuarterTurnsAreExact) {
  // Stored coordinates must not pick up rounding noise from turns the user made in whole quarters.
  TPoint p = RotatePoint(-1, 0, 0, 0, 0);
  EXPECT_EQ(p.X, -1);
  EXPECT_EQ(p.Y, 0);
  p = RotatePoint(0.1L, 0.3L, -270, 0.2L, 0.2L);
  EXPECT_EQ(p.X, 0.2L - (0.3L - 0.2L));
  EXPECT_EQ(p.Y, 0.2L + (0.1L - 0.2L));
  p = RotatePoint(3, 1, 720 + 180, 1, 1);
  EXPECT_EQ(p.X, -1);
  EXPECT_EQ(p.Y, 1);
}

TEST(Geometry, EmptyBoxIsSetByFirstUnion) {
  // The empty box has X1 above X2. Union with another empty box keeps it empty. TRect::Of orders
  // the corners, so (3,4,1,2) becomes {1,2,3,4}. Widening the empty box leaves it empty, and it is
  // not Inside any box.
  TRect box;
  EXPECT_TRUE(box.IsEmpty());
  EXPECT_EQ(box.X1, 2147483647.0L);
  EXPECT_EQ(box.X2, -2147483647.0L);
  box.Union(TRect::Empty());
  EXPECT_TRUE(box.IsEmpty());
  box.Union(TRect::Of(3, 4, 1, 2));
  EXPECT_EQ(box, (TRect{1, 2, 3, 4}));
  EXPECT_TRUE(TRect::Empty().Widened(5).IsEmpty());
  EXPECT_FALSE(TRect::Empty().Inside(box));
}

}  // namespace
}  // namespace nodra::schematic
