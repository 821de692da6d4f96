// Curve searches and cursor moves over plain curves and over result buffers.

#include "results/cursor_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace nodra::results {
namespace {

constexpr Extended kPi = std::numbers::pi_v<long double>;

// Spaces points evenly from `from` to `to` inclusive, with step (to - from) / (points - 1), so
// points must be at least 2: 0…10 with 101 points steps by 0.1. When f returns no value, that
// point is left as a gap.
TSeriesCurve Sampled(Extended from, Extended to, int points, const std::function<std::optional<Extended>(Extended)>& f) {
  std::vector<Extended> xs;
  std::vector<std::optional<Extended>> ys;
  for (int i = 0; i < points; ++i) {
    const Extended x = from + (to - from) * i / (points - 1);
    xs.push_back(x);
    ys.push_back(f(x));
  }
  return TSeriesCurve(xs, ys);
}

// Each curve is a function-local static, built once and shared by reference by every test here;
// here the step is 4π/400 = π/100.
const TSeriesCurve& Sine() {  // two periods, 401 points
  static const TSeriesCurve c = Sampled(0, 4 * kPi, 401, [](Extended x) { return std::sin(x); });
  return c;
}
const TSeriesCurve& Step() {  // a smooth step at x = 5.03: the segment 5 … 5.1 is the steepest
  // The steepest segment's midpoint is 5.05, where tanh(3 × 0.02) ≈ 0.06 is the Y the slope search
  // expects.
  static const TSeriesCurve c = Sampled(0, 10, 101, [](Extended x) { return std::tanh(3 * (x - 5.03L)); });
  return c;
}
const TSeriesCurve& Flat() {
  static const TSeriesCurve c = Sampled(0, 1, 11, [](Extended) { return Extended(2); });
  return c;
}
// With a step of 0.1, x = 1 is a sample point whose value is exactly 0.
const TSeriesCurve& Hill() {  // one maximum at x = 1
  static const TSeriesCurve c = Sampled(0, 3, 31, [](Extended x) { return -(x - 1) * (x - 1); });
  return c;
}
// The first peak, at π/2 ≈ 1.57, lies before the gap; the first minimum, at 3π/2 ≈ 4.71, lies
// after it.
const TSeriesCurve& BrokenSine() {  // no value between 2 and 2.5
  static const TSeriesCurve c = Sampled(0, 4 * kPi, 401, [](Extended x) -> std::optional<Extended> {
    if (x > 2 && x < 2.5L) return std::nullopt;
    return std::sin(x);
  });
  return c;
}
const TSeriesCurve& OnePoint() {
  static const TSeriesCurve c({1}, {Extended(3)});
  return c;
}
// The slopes are 10, 1 and 1.
const TSeriesCurve& SteepStart() {  // the first segment is the steepest
  static const TSeriesCurve c({0, 1, 2, 3}, {Extended(0), Extended(10), Extended(11), Extended(12)});
  return c;
}

// A forward maximum search from 2, where the sine falls, passes the minimum and finds 5π/2. From
// 4π going forward it turns back, sets direction -1 and finds 7π/2. Level 0.5 is crossed rising at
// π/6 and falling at 5π/6. The steepest segment is never the first one, so SteepStart finds
// nothing. On the flat curve lying on the level, the search from 0.5 returns the sample just
// before it, 0.4. The hill falling ahead gives nothing and leaves direction at 1.
TEST(ProcessCursor, SearchesTable) {
  struct Case {
    const char* name;
    const ICurve* curve;
    TSearchMode mode;
    Extended from, level;
    int direction;
    bool found;
    Extended x, y;  // expected when found
    Extended tolerance;
    int directionAfter;
  } cases[] = {
      {"sine maximum ahead", &Sine(), TSearchMode::Maximum, 0, 0, 1, true, kPi / 2, 1, 0.02, 1},
      {"sine minimum ahead", &Sine(), TSearchMode::Minimum, 0, 0, 1, true, 3 * kPi / 2, -1, 0.02, 1},
      {"sine maximum behind", &Sine(), TSearchMode::Maximum, 4, 0, -1, true, kPi / 2, 1, 0.02, -1},
      {"falling first: the next maximum after a rise", &Sine(), TSearchMode::Maximum, 2, 0, 1, true, 5 * kPi / 2, 1,
       0.02, 1},
      {"direction 0 counts as forward", &Sine(), TSearchMode::Maximum, 0, 0, 0, true, kPi / 2, 1, 0.02, 1},
      {"at the right end the search turns back", &Sine(), TSearchMode::Minimum, 4 * kPi, 0, 1, true, 7 * kPi / 2,
       -1, 0.02, -1},
      {"rising level crossing", &Sine(), TSearchMode::Level, 0.1L, 0.5L, 1, true, kPi / 6, 0.5L, 0.002, 1},
      {"falling level crossing", &Sine(), TSearchMode::Level, 1.6L, 0.5L, 1, true, 5 * kPi / 6, 0.5L, 0.002, 1},
      {"level crossing behind", &Sine(), TSearchMode::Level, 2, 0.5L, -1, true, kPi / 6, 0.5L, 0.002, -1},
      {"level inside the segment under the cursor", &Sine(), TSearchMode::Level, kPi / 6, 0.5L, 1, true, kPi / 6,
       0.5L, 0.002, 1},
      {"level never reached", &Sine(), TSearchMode::Level, 0, 2, 1, false, 0, 0, 0, 1},
      {"steepest slope: middle of the steepest segment", &Step(), TSearchMode::Slope, 0, 0, 1, true, 5.05L, 0.06L,
       1e-9, 1},
      {"steepest slope never the first segment", &SteepStart(), TSearchMode::Slope, 0, 0, 1, false, 0, 0, 0, 1},
      {"step has no maximum ahead", &Step(), TSearchMode::Maximum, 0, 0, 1, false, 0, 0, 0, 1},
      {"flat: no maximum", &Flat(), TSearchMode::Maximum, 0, 0, 1, false, 0, 0, 0, 1},
      {"flat: no minimum", &Flat(), TSearchMode::Minimum, 0, 0, 1, false, 0, 0, 0, 1},
      {"flat: no steepest slope", &Flat(), TSearchMode::Slope, 0, 0, 1, false, 0, 0, 0, 1},
      {"flat lying on the level: its first point", &Flat(), TSearchMode::Level, 0.5L, 2, 1, true, 0.4L, 2, 1e-12, 1},
      {"hill falls ahead: nothing", &Hill(), TSearchMode::Maximum, 2, 0, 1, false, 0, 0, 0, 1},
      {"hill behind", &Hill(), TSearchMode::Maximum, 2, 0, -1, true, 1, 0, 1e-12, -1},
      {"break before the peak stops the search", &BrokenSine(), TSearchMode::Minimum, 0, 0, 1, false, 0, 0, 0, 1},
      {"peak before the break is found", &BrokenSine(), TSearchMode::Maximum, 0, 0, 1, true, kPi / 2, 1, 0.02, 1},
      {"one point", &OnePoint(), TSearchMode::Maximum, 1, 0, 1, false, 0, 0, 0, 1},
      {"one point, level", &OnePoint(), TSearchMode::Level, 1, 3, 1, false, 0, 0, 0, 1},
      {"no curve (formula does not compile)", nullptr, TSearchMode::Maximum, 0, 0, 1, false, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // ProcessCursor takes the direction by reference and may change it: a 0 becomes 1, and a turn
    // at an end becomes -1.
    int d = c.direction;
    TSearchResult r = ProcessCursor(c.curve, c.mode, c.from, c.level, d);
    ASSERT_EQ(r.Found, c.found) << c.name;
    if (c.found) {
      EXPECT_NEAR(static_cast<double>(r.X), static_cast<double>(c.x), static_cast<double>(c.tolerance)) << c.name;
      // Every found Y is checked within 0.01, whatever the case's X tolerance.
      EXPECT_NEAR(static_cast<double>(r.Y), static_cast<double>(c.y), 0.01) << c.name;
    }
    EXPECT_EQ(d, c.directionAfter) << c.name;
  }
}

TEST(ProcessCursor, LevelSearchReportsTheSegmentSlope) {
  int d = 1;
  TSeriesCurve line({0, 1, 2}, {Extended(0), Extended(2), Extended(4)});
  // Level 3 on a line through (1, 2) and (2, 4) is crossed at x = 1.5, and the slope reported is
  // that segment's 2.
  TSearchResult r = ProcessCursor(&line, TSearchMode::Level, 0, 3, d);
  ASSERT_TRUE(r.Found);
  EXPECT_EQ(r.X, 1.5L);
  EXPECT_EQ(r.Slope, 2);
  int d2 = 1;
  // With no curve the reported slope is 0.
  EXPECT_EQ(ProcessCursor(nullptr, TSearchMode::Slope, 0, 0, d2).Slope, 0);
}

// On a sample point the interval starting there is used: at x = 1 the slope is (3 - 2) / 1 = 1.
// Outside the curve Y takes the nearest end value and the slope of the nearest interval: x = -1
// gives 0 with slope 2, and x = 5 gives 3 with slope 1.
TEST(ReadCurve, InterpolatesAndClamps) {
  TSeriesCurve line({0, 1, 2}, {Extended(0), Extended(2), Extended(3)});
  struct Case {
    const char* name;
    Extended x, y, slope;
  } cases[] = {
      {"on a point", 1, 2, 1},  // the interval that starts at x = 1
      {"between", 0.25L, 0.5L, 2},
      {"before the first point", -1, 0, 2},
      {"after the last point", 5, 3, 1},
  };
  for (const Case& c : cases) {
    auto r = ReadCurve(line, c.x);
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->Y, c.y) << c.name;
    EXPECT_EQ(r->Slope, c.slope) << c.name;
  }
  // A one-point curve gives its single value anywhere; an empty curve, or x inside a gap, gives no
  // result.
  EXPECT_EQ(ReadCurve(OnePoint(), 7)->Y, 3);
  EXPECT_FALSE(ReadCurve(TSeriesCurve({}, {}), 0));
  EXPECT_FALSE(ReadCurve(BrokenSine(), 2.2L));
}

// Cursor 1 starts at (0.5, 1) and the line is y = 2x. A horizontal mark reads Y at the new X, so
// 1.5 gives 3. A vertical mark searches for the typed Y from the current place, so 5 gives X 2.5.
// A level of 50 is never reached, and cursor 1 stays where it was. X1 of 7 is held at the upper
// bound 2.8, which reads 5.6. Cursor 2 always takes the given values.
TEST(MoveCursors, MarksDecideHowCursorOneMoves) {
  TSeriesCurve line({0, 1, 2, 3}, {Extended(0), Extended(2), Extended(4), Extended(6)});
  struct Case {
    const char* name;
    bool selected;
    TMoveMarks marks;
    Extended x1, y1;
    Extended expectX1, expectY1;
    bool clearSelection;
  } cases[] = {
      {"no selection: free position", false, {}, 1.5L, 9, 1.5L, 9, false},
      {"both marks: free position, selection cleared", true, {true, true}, 1.5L, 9, 1.5L, 9, true},
      {"horizontal: Y read from the curve", true, {true, false}, 1.5L, 9, 1.5L, 3, false},
      {"neither mark counts as horizontal", true, {}, 2.5L, 0, 2.5L, 5, false},
      {"vertical: the curve searched for Y", true, {false, true}, 0.5L, 5, 2.5L, 5, false},
      {"vertical: a level never reached leaves cursor 1", true, {false, true}, 0.5L, 50, 0.5L, 1, false},
      {"X1 kept within the visible range", true, {true, false}, 7, 0, 2.8L, 5.6L, false},
  };
  for (const Case& c : cases) {
    TPlotCursors cursors;
    cursors.X1 = 0.5L;
    cursors.Y1 = 1;
    TMoveOutcome out = MoveCursors(cursors, &line, c.selected, c.marks, c.x1, c.y1, 0.25L, 0.5L, -1, 2.8L);
    EXPECT_TRUE(out.Changed) << c.name;
    EXPECT_EQ(out.ClearSelection, c.clearSelection) << c.name;
    EXPECT_NEAR(static_cast<double>(cursors.X1), static_cast<double>(c.expectX1), 1e-15) << c.name;
    EXPECT_NEAR(static_cast<double>(cursors.Y1), static_cast<double>(c.expectY1), 1e-15) << c.name;
    EXPECT_EQ(cursors.X2, 0.25L) << c.name;
    EXPECT_EQ(cursors.Y2, 0.5L) << c.name;
  }
  // The same place again is no move.
  TPlotCursors same;
  // Default cursors moved to all zeros change nothing, so Changed is false.
  EXPECT_FALSE(MoveCursors(same, &line, true, {}, 0, 0, 0, 0, -1, 5).Changed);
}

// The search from X1 = 2 finds no maximum ahead, reverses once and stops at the top x = 1,
// replacing Y1 = 7 with 0 and leaving Direction at -1. When neither direction finds anything, both
// X1 and Y1 are left as they were. A search that starts on a found maximum moves on to the next
// one instead of staying put.
TEST(FindExtremum, ReversesOnceAndLeavesCursorsWhenNothingIsFound) {
  // Falls ahead of the cursor: reverses and finds the hill top behind it.
  TPlotCursors c;
  c.X1 = 2;
  c.Y1 = 7;
  c.X2 = 0.5L;
  ASSERT_TRUE(FindExtremum(c, &Hill(), TSearchMode::Maximum));
  EXPECT_NEAR(static_cast<double>(c.X1), 1, 1e-12);
  EXPECT_NEAR(static_cast<double>(c.Y1), 0, 1e-12);
  EXPECT_EQ(c.Direction, -1);
  EXPECT_EQ(c.X2, 0.5L);  // cursor 2 stays

  // A line has no maximum either way.
  TSeriesCurve line({0, 1, 2}, {Extended(0), Extended(1), Extended(2)});
  TPlotCursors d;
  d.X1 = 1;
  d.Y1 = 42;
  EXPECT_FALSE(FindExtremum(d, &line, TSearchMode::Maximum));
  EXPECT_EQ(d.X1, 1);
  EXPECT_EQ(d.Y1, 42);

  // A repeated search from the found maximum goes on to the next one.
  TPlotCursors s;
  ASSERT_TRUE(FindExtremum(s, &Sine(), TSearchMode::Maximum));
  EXPECT_NEAR(static_cast<double>(s.X1), static_cast<double>(kPi / 2), 0.02);
  ASSERT_TRUE(FindExtremum(s, &Sine(), TSearchMode::Maximum));
  EXPECT_NEAR(static_cast<double>(s.X1), static_cast<double>(5 * kPi / 2), 0.02);
}

TEST(FindExtremum, TimeBetweenTwoLevelCrossings) {
  // Cursor 2 on the rising crossing, cursor 1 on the falling one: ΔX is half a
  // period minus twice the offset of the level.
  TPlotCursors c;
  // A vertical move with level 0.5 from x = 0 snaps cursor 1 to the rising crossing π/6.
  MoveCursors(c, &Sine(), true, {false, true}, 0, 0.5L, 0, 0, 0, 4 * kPi);
  const Extended rising = c.X1;
  c.X2 = c.X1;
  c.Y2 = c.Y1;
  // Nudging X1 past the crossing before snapping keeps the next search from finding the same
  // crossing again, because a crossing inside the segment under the cursor counts as found.
  c.X1 += 0.1L;
  SnapToCurve(c, &Sine());
  MoveCursors(c, &Sine(), true, {false, true}, c.X1, 0.5L, c.X2, c.Y2, 0, 4 * kPi);
  EXPECT_NEAR(static_cast<double>(rising), static_cast<double>(kPi / 6), 0.002);
  // 5π/6 - π/6 = 2π/3 ≈ 2.094.
  EXPECT_NEAR(static_cast<double>(c.X1 - c.X2), static_cast<double>(2 * kPi / 3), 0.004);
}

// The selected formula over the chosen run of a repeated task: each run is
// searched on its own values.
TEST(BufferCurve, SearchesTheChosenRun) {
  // Term 0 reads the first value of each point, and each run samples its amplitude times sin(πx)
  // at 101 points on 0…1, peaking at point 50, x = 0.5. The formula doubles the watch, so the peak
  // searched is 2 for one run and 6 for the other.
  engine::TWatchList watches;
  watches.emplace_back("out:V").AddTerm<engine::TVariableWatch>(0);
  auto makeRun = [](Extended amplitude) {
    auto b = std::make_unique<engine::TDataBuffer>();
    b->Kind = engine::kKindDC;
    for (int i = 0; i <= 100; ++i) {
      const Extended x = i / 100.0L;
      b->AppendPoint(x, std::vector<Extended>{amplitude * std::sin(kPi * x)});
    }
    return b;
  };
  auto small = makeRun(1), large = makeRun(3);
  for (auto* run : {small.get(), large.get()}) {
    TBufferCurve curve(*run, "out:V*2", watches);
    ASSERT_TRUE(curve.Compiles());
    TPlotCursors c;
    ASSERT_TRUE(FindExtremum(c, &curve, TSearchMode::Maximum));
    EXPECT_NEAR(static_cast<double>(c.X1), 0.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(c.Y1), static_cast<double>(2 * run->Point(50).Values[0]), 1e-12);
  }
  // A name the watches don't hold doesn't compile, and FindExtremum on that curve finds nothing.
  TBufferCurve bad(*small, "nowhere:V", watches);
  EXPECT_FALSE(bad.Compiles());
  TPlotCursors c;
  EXPECT_FALSE(FindExtremum(c, &bad, TSearchMode::Maximum));
}

}  // namespace
}  // namespace nodra::results
