/*
 * Maps world coordinates to window pixels using the view's centre, units per pixel and size.
 * Results are clamped to half the int range, and a zero scale or a non-finite result gives 0.
 */
#include "schematic/canvas.h"

#include <cmath>
#include <limits>

namespace nodra::schematic {

namespace {
// Far-off points clamp to the int range instead of overflowing the conversion.
int ToPixel(long double v) {
  if (!std::isfinite(v)) return 0;
  constexpr long double lo = std::numeric_limits<int>::min() / 2;
  constexpr long double hi = std::numeric_limits<int>::max() / 2;
  v = std::round(v);
  if (v < lo) return static_cast<int>(lo);
  if (v > hi) return static_cast<int>(hi);
  return static_cast<int>(v);
}
}  // namespace

int IEditorView::ScreenX(long double x) const {
  if (XDiv() == 0) return 0;
  // Example: XPos 10, XDiv 0.5 and Width 100 put world x 10 at pixel 50 and x 0 at pixel 30.
  return ToPixel((x - (XPos() - Width() / 2.0L * XDiv())) / XDiv());
}

int IEditorView::ScreenY(long double y) const {
  if (YDiv() == 0) return 0;
  // World y grows upwards and screen y grows downwards, so y is subtracted.
  return ToPixel((Height() / 2.0L * YDiv() + YPos() - y) / YDiv());
}

}  // namespace nodra::schematic
