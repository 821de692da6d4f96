#pragma once
// The two measuring cursors of a graph window and the searches along its
// selected curve: maximum, minimum, steepest slope and level crossing.

#include <cstdint>
#include <optional>

#include "ntl/extended.h"
#include "results/plot_curve.h"

namespace nodra::results {

enum class TSearchMode : uint8_t { Maximum = 1, Minimum = 2, Slope = 3, Level = 4 };

struct TSearchResult {
  bool Found = false;
  Extended X = 0, Y = 0;
  Extended Slope = 0;  // of the last segment examined
};

// Walks the curve from the point at x in `direction` (+1 or −1; 0 counts as
// +1; the search may reverse it at an end and the caller keeps it for the
// next search). Level mode looks for `level`; the others ignore it. A null
// curve (the formula does not compile) finds nothing.
TSearchResult ProcessCursor(const ICurve* curve, TSearchMode mode, Extended x, Extended level, int& direction);

// The curve's value at x, linear between the points around it, and the slope
// between them; nullopt when either cannot be evaluated or there are no points.
struct TCurveReading {
  Extended Y = 0;
  Extended Slope = 0;
};
std::optional<TCurveReading> ReadCurve(const ICurve& curve, Extended x);

// Where cursor 1 is being moved: along X (left/right keys, the X1 field),
// along Y (up/down keys, the Y1 field), or freely (both).
struct TMoveMarks {
  bool Horizontal = false;
  bool Vertical = false;
};

// Cursor positions and the state the searches keep between uses.
struct TPlotCursors {
  Extended X1 = 0, Y1 = 0;  // the moving cursor
  Extended X2 = 0, Y2 = 0;  // the reference cursor
  int Direction = 1;
  std::optional<Extended> Slope;  // of the last curve reading; unknown until then

  bool operator==(const TPlotCursors&) const = default;
};

struct TMoveOutcome {
  bool Changed = false;
  bool ClearSelection = false;  // cursor 1 left the curve
};

// MoveCursor's rules. `selected` is the selected formula's curve over the
// chosen run, or null when no formula is selected. X1 is kept within
// [xMin, xMax], the visible range in real X. A vertical move searches the
// curve for Y1 (current direction first); when the curve never reaches it
// cursor 1 stays.
TMoveOutcome MoveCursors(TPlotCursors& cursors, const ICurve* selected, bool formulaSelected, TMoveMarks marks,
                         Extended x1, Extended y1, Extended x2, Extended y2, Extended xMin, Extended xMax);

// Cursor 1 onto the selected curve at its present X1, as a horizontal move
// would put it (the tracing button).
void SnapToCurve(TPlotCursors& cursors, const ICurve* selected);

// The maximum, minimum and slope buttons: search from X1; when nothing is
// found reverse the direction and search once more; when found, cursor 1
// moves there and reads Y1 from the curve. False when nothing was found.
bool FindExtremum(TPlotCursors& cursors, const ICurve* selected, TSearchMode mode);

}  // namespace nodra::results
