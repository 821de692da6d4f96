#pragma once
// How a plot looks on screen and on paper: the colours, the curve palettes
// and pen width, and where the plot goes on a printed page.

#include <array>
#include <cstdint>

namespace nodra::results {

// Colours as 0xRRGGBB.
struct TPlotPalette {
  uint32_t Background, Text, Grid, FailedLabel;
  std::array<uint32_t, 7> Curves;  // curve i takes entry i mod 7
  int PenWidth;                    // pixels
  uint32_t Curve(std::size_t i) const { return Curves[i % Curves.size()]; }
};

// Bright curves on black.
const TPlotPalette& ScreenPalette();
// Dark curves on white with 2-pixel pens.
const TPlotPalette& PrintPalette();

// The palette for one run: in a repeated task the run chosen in the window's
// run list stands out with the medium's own palette, the others take the
// other one's curve colours.
uint32_t RunCurveColor(bool printMode, bool chosenRun, std::size_t formula);

// A printer page in device pixels: the printable area and how far it lies
// inside the paper on each side.
struct TPrintPage {
  double PrintableWidth = 0, PrintableHeight = 0;
  double DpiX = 0, DpiY = 0;
  double UnprintableLeft = 0, UnprintableTop = 0, UnprintableRight = 0, UnprintableBottom = 0;
};

// Where the plot lands in printable-area coordinates, and the factor that
// scales the on-screen plot (paint box size) onto the page.
struct TPrintPlacement {
  double Left = 0, Top = 0;
  double Scale = 0;
  double Width = 0, Height = 0;  // the scaled plot
};

inline constexpr double kPrintMarginMm = 20;

// 20 mm on every side of the paper, less what the printer cannot reach
// anyway; the plot keeps its proportions. Scale 0 when nothing fits.
TPrintPlacement PlacePrintedPlot(const TPrintPage& page, int paintWidth, int paintHeight);

}  // namespace nodra::results
