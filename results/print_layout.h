#pragma once
// Where a plot goes on a printed page.

namespace nodra::results {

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
