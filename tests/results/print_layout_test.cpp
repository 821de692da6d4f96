// The placement of a printed plot on the page.

#include "results/print_layout.h"

#include <gtest/gtest.h>

namespace nodra::results {
namespace {

TEST(PrintLayout, PrintedPlotPlacement) {
  // A4 at 300 dpi, printable area inset by 50 pixels on every side.
  TPrintPage a4{2480 - 100, 3508 - 100, 300, 300, 50, 50, 50, 50};
  const double margin = 20 / 25.4 * 300 - 50;  // 186.2 px inside the printable area
  struct Case {
    const char* name;
    TPrintPage page;
    int w, h;
    double left, top, scale;
  } cases[] = {
      {"wide plot: the width limits", a4, 800, 400, margin, margin, (2380 - 2 * margin) / 800},
      {"tall plot: the height limits", a4, 200, 800, margin, margin, (3408 - 2 * margin) / 800},
      {"a printer that reaches the edge", {2480, 3508, 300, 300, 0, 0, 0, 0}, 800, 400, 236.22, 236.22,
       (2480 - 2 * 236.2204724) / 800},
      {"unprintable band wider than the margin", {2000, 3000, 300, 300, 300, 300, 300, 300}, 500, 500, 0, 0, 4},
      {"nothing to print", a4, 0, 400, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TPrintPlacement p = PlacePrintedPlot(c.page, c.w, c.h);
    EXPECT_NEAR(p.Left, c.left, 0.01) << c.name;
    EXPECT_NEAR(p.Top, c.top, 0.01) << c.name;
    EXPECT_NEAR(p.Scale, c.scale, 1e-6) << c.name;
    EXPECT_NEAR(p.Width, c.w * c.scale, 1e-6) << c.name;
  }
}

}  // namespace
}  // namespace nodra::results
