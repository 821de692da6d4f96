/*
 * Holds the two fixed palettes, picks a run's curve colour from them and fits a screen plot onto a
 * printed page. Each palette is a function-local static, built on the first call and returned by
 * reference.
 */
#include "results/plot_style.h"

#include <algorithm>

namespace nodra::results {

const TPlotPalette& ScreenPalette() {
  static const TPlotPalette palette{
      0x000000, 0xFFFFFF, 0x808080, 0xC0C0C0,
      {0xFFFF00, 0xFF0000, 0x00FF00, 0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x0000FF},
      1};
  return palette;
}

const TPlotPalette& PrintPalette() {
  static const TPlotPalette palette{
      0xFFFFFF, 0x000000, 0x808080, 0xC0C0C0,
      {0xB0B000, 0xB00000, 0x00B000, 0xB000B0, 0x00B0B0, 0xB0B0B0, 0x0000B0},
      2};
  return palette;
}

uint32_t RunCurveColor(bool printMode, bool chosenRun, std::size_t formula) {
  // The two flags are XORed. On screen the chosen run takes the bright screen colours and the
  // other runs take the dark print ones. On paper it is the reverse, so the chosen run always
  // differs from the rest.
  const bool bright = printMode != chosenRun;
  return (bright ? ScreenPalette() : PrintPalette()).Curve(formula);
}

TPrintPlacement PlacePrintedPlot(const TPrintPage& page, int paintWidth, int paintHeight) {
  TPrintPlacement p;
  const double mx = kPrintMarginMm / 25.4 * page.DpiX, my = kPrintMarginMm / 25.4 * page.DpiY;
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
