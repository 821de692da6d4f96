/*
 * Searches and moves the measuring cursors along a curve read through ICurve. ProcessCursor walks
 * segment by segment from cursor 1 in the kept direction and stops at the first segment that meets
 * the mode's test. MoveCursors and FindExtremum call it, reversing Direction and trying once more
 * when it finds nothing. ReadCurve interpolates value and slope between neighbouring points for
 * horizontal moves, SnapToCurve and the final Y1 of a search. Direction in TPlotCursors carries
 * state between calls.
 */
#include "results/cursor_search.h"

#include <algorithm>
#include <cmath>

namespace nodra::results {

TSearchResult ProcessCursor(const ICurve* curve, TSearchMode mode, Extended x, Extended level, int& direction) {
  TSearchResult result;
  int d = direction < 0 ? -1 : 1;
  const int32_t count = curve ? curve->Count() : 0;
  // One point has no segment to walk (and no neighbour to read).
  if (count < 2) return result;

  int32_t a = std::clamp(curve->FindIndex(x), 0, count - 1);
  // When the first step would leave the point range, the walk starts the other way.
  if (a + d < 0) d = 1;
  if (a + d >= count) d = -1;
  // Level mode starts one point behind so the cursor's own segment is tested. The other modes
  // start one point ahead so the point under the cursor is not reported again.
  if (mode == TSearchMode::Level) {
    // A crossing inside the segment the cursor stands on must be found too.
    if (a - d >= 0 && a - d < count) a -= d;
  } else {
    a += d;
  }
  // When walking backwards, the start moves one point up unless it is already the last point.
  if (d == -1 && a != count - 1) ++a;

  bool rose = false, fell = false, steepening = false;
  Extended slope = 0;
  Extended prevXa = 0, prevXb = 0, prevYa = 0, prevYb = 0;
  for (;;) {
    if (a + d < 0 || a + d > count - 1) d = -d;
    const Extended xa = curve->X(a), xb = curve->X(a + d);
    const std::optional<Extended> ya = curve->Y(a), yb = curve->Y(a + d);
    if (!ya || !yb) break;
    // p is the size of the previous segment's slope, or 0 before the first segment. A segment with
    // equal X counts as slope 0.
    const Extended p = std::fabs(slope);
    slope = xb != xa ? (*yb - *ya) / (xb - xa) : 0;
    if (*yb > *ya) rose = true;
    if (*yb < *ya) fell = true;

    bool found = false;
    switch (mode) {
      // rose and fell latch over the whole walk, so a maximum is the first falling segment after
      // any rise, reported at its start xa.
      case TSearchMode::Maximum: found = *yb < *ya && rose; break;
      case TSearchMode::Minimum: found = *yb > *ya && fell; break;
      // Steepest slope is the first segment flatter than the one before it, once the slope has
      // grown. The result is the midpoint of the previous, steeper segment.
      case TSearchMode::Slope: found = p > std::fabs(slope) && steepening; break;
      case TSearchMode::Level:
        // The test is inclusive in both orders. For example, xa 0, xb 2, ya 1, yb 3 and level 2
        // give slope 1 and X = 0 + (2 - 1) / 1 = 1.
        found = *yb <= *ya ? (*ya >= level && level >= *yb) : (*ya <= level && level <= *yb);
        break;
    }
    if (found) {
      result.Found = true;
      switch (mode) {
        case TSearchMode::Maximum:
        case TSearchMode::Minimum:
          result.X = xa;
          result.Y = *ya;
          break;
        case TSearchMode::Slope:
          result.X = (prevXa + prevXb) / 2;
          result.Y = (prevYa + prevYb) / 2;
          break;
        case TSearchMode::Level:
          // A flat segment lying on the level: its first point.
          result.X = slope != 0 ? xa + (level - *ya) / slope : xa;
          result.Y = level;
          break;
      }
      break;
    }
    // The p != 0 test keeps the first segment, which is compared with the initial 0, from counting
    // as steepening.
    if (p < std::fabs(slope) && p != 0) steepening = true;
    prevXa = xa, prevXb = xb, prevYa = *ya, prevYb = *yb;
    a += d;
    // The walk ends on reaching point 0 or the last point, reporting the last segment's slope.
    if (!(0 < a && a < count - 1)) break;
  }
  result.Slope = slope;
  direction = d;
  return result;
}

std::optional<TCurveReading> ReadCurve(const ICurve& curve, Extended x) {
  const int32_t count = curve.Count();
  if (count == 0) return std::nullopt;
  if (count == 1) {
    std::optional<Extended> y = curve.Y(0);
    if (!y) return std::nullopt;
    return TCurveReading{*y, 0};
  }
  // The index is clamped to count - 2 so that a + 1 exists. For example, points (0, 1) and (2, 5)
  // with x = 3 give t = 1, Y = 5 and slope 2.
  const int32_t a = std::clamp(curve.FindIndex(x), 0, count - 2);
  const std::optional<Extended> ya = curve.Y(a), yb = curve.Y(a + 1);
  if (!ya || !yb) return std::nullopt;
  const Extended xa = curve.X(a), xb = curve.X(a + 1);
  if (xa == xb) return TCurveReading{*ya, 0};
  const Extended slope = (*yb - *ya) / (xb - xa);
  // Beyond the stored points the curve's end value holds.
  const Extended t = std::clamp((x - xa) / (xb - xa), Extended(0), Extended(1));
  return TCurveReading{*ya + t * (*yb - *ya), slope};
}

TMoveOutcome MoveCursors(TPlotCursors& cursors, const ICurve* selected, bool formulaSelected, TMoveMarks marks,
                         Extended x1, Extended y1, Extended x2, Extended y2, Extended xMin, Extended xMax) {
  TMoveOutcome outcome;
  // Positions equal to the current ones change nothing, not even the clamp or the direction.
  if (x1 == cursors.X1 && y1 == cursors.Y1 && x2 == cursors.X2 && y2 == cursors.Y2) return outcome;
  const TPlotCursors before = cursors;
  if (xMin <= xMax) x1 = std::clamp(x1, xMin, xMax);

  // A free move takes cursor 1 off the curve, so a selected formula has to be deselected.
  if (!formulaSelected || (marks.Horizontal && marks.Vertical)) {
    cursors.X1 = x1;
    cursors.Y1 = y1;
    outcome.ClearSelection = formulaSelected;
  } else if (marks.Vertical && !marks.Horizontal) {
    if (y1 != cursors.Y1) {
      TSearchResult r = ProcessCursor(selected, TSearchMode::Level, cursors.X1, y1, cursors.Direction);
      if (!r.Found) {
        // The reversed direction stays for later searches whether or not the second try succeeds.
        cursors.Direction = -cursors.Direction;
        r = ProcessCursor(selected, TSearchMode::Level, cursors.X1, y1, cursors.Direction);
      }
      if (r.Found) {
        cursors.X1 = r.X;
        cursors.Y1 = y1;
        cursors.Slope = r.Slope;
      }
    }
  } else {
    // This branch covers a horizontal move, and also a move with no mark while a formula is
    // selected. Direction follows the move, and Y1 comes from the curve, falling back to the typed
    // y1 only when the curve cannot be read.
    if (x1 < cursors.X1) cursors.Direction = -1;
    if (x1 > cursors.X1) cursors.Direction = 1;
    cursors.X1 = x1;
    std::optional<TCurveReading> reading = selected ? ReadCurve(*selected, x1) : std::nullopt;
    if (reading) {
      cursors.Y1 = reading->Y;
      cursors.Slope = reading->Slope;
    } else {
      cursors.Y1 = y1;
    }
  }
  cursors.X2 = x2;
  cursors.Y2 = y2;
  // The comparison includes Direction and Slope, so a reversed direction alone counts as a change.
  outcome.Changed = !(cursors == before) || outcome.ClearSelection;
  return outcome;
}

void SnapToCurve(TPlotCursors& cursors, const ICurve* selected) {
  std::optional<TCurveReading> reading = selected ? ReadCurve(*selected, cursors.X1) : std::nullopt;
  if (!reading) return;
  cursors.Y1 = reading->Y;
  cursors.Slope = reading->Slope;
}

bool FindExtremum(TPlotCursors& cursors, const ICurve* selected, TSearchMode mode) {
  TSearchResult r = ProcessCursor(selected, mode, cursors.X1, 0, cursors.Direction);
  if (!r.Found) {
    cursors.Direction = cursors.Direction < 0 ? 1 : -1;
    r = ProcessCursor(selected, mode, cursors.X1, 0, cursors.Direction);
  }
  if (!r.Found) return false;
  cursors.X1 = r.X;
  // This is reached only after a find, which needs a non-null curve. In slope mode r.X is a
  // midpoint, so Y1 is interpolated.
  std::optional<TCurveReading> reading = ReadCurve(*selected, r.X);
  cursors.Y1 = reading ? reading->Y : r.Y;
  if (reading) cursors.Slope = reading->Slope;
  return true;
}

}  // namespace nodra::results
