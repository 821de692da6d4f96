/*
 * Fits a plot of the given paint-box size onto a printed page and returns its offset and size in
 * printable-area pixels.
 */
#include "results/print_layout.h"

#include <algorithm>

namespace nodra::results {

TPrintPlacement PlacePrintedPlot(const TPrintPage& page, int paintWidth, int paintHeight) {
  TPrintPlacement p;
  const double mx = kPrintMarginMm / 25.4 * page.DpiX, my = kPrintMarginMm / 25.4 * page.DpiY;
  // The margin counts from the paper edge, so the unprintable strip is subtracted from it; a strip
  // wider than the margin leaves 0.
  const double left = std::max(0.0, mx - page.UnprintableLeft), right = std::max(0.0, mx - page.UnprintableRight);
  const double top = std::max(0.0, my - page.UnprintableTop), bottom = std::max(0.0, my - page.UnprintableBottom);
  const double w = page.PrintableWidth - left - right, h = page.PrintableHeight - top - bottom;
  if (paintWidth <= 0 || paintHeight <= 0 || w <= 0 || h <= 0) return p;
  p.Scale = std::min(h / paintHeight, w / paintWidth);
  p.Left = left;
  p.Top = top;
  p.Width = paintWidth * p.Scale;
  p.Height = paintHeight * p.Scale;
  return p;
}

}  // namespace nodra::results
