#pragma once
// Painting one graph from the Qt-free core: background, dotted grid, scale
// labels, the curves of every formula and run, and the legend strip. The
// window paints into its off-screen image with the screen palette; a
// printout uses the print palette; the benchmark paints offscreen.

#include <QColor>
#include <QPainter>
#include <array>
#include <string>
#include <vector>

#include "results/graph_model.h"

namespace nodra::app {

struct TGraphPalette {
  QColor Background, Text, Grid, Failed;
  std::array<QColor, 7> Bright, Dark;
  int PenWidth = 1;
  bool Print = false;
  static TGraphPalette Screen();
  static TGraphPalette Printer();
  // Curve i of the chosen run (or of a task without repetition), or of another run.
  QColor Curve(size_t i, bool chosenRun) const;
};

// One curve to paint: a formula over one run.
struct TCurve {
  size_t Formula = 0;
  bool ChosenRun = true;
  const results::TSeries* Series = nullptr;
};

struct TGraphLegend {
  std::vector<std::string> Labels;  // shown without a leading "!"
  std::vector<bool> Failed;         // drawn silver
  int Selected = -1;                // drawn inverted
};

// The height of the legend strip below the plot ("Xy" in 8-point Arial plus 5 pixels).
int LegendHeight();
// The scale's and legend's font: Arial on the screen, Courier New on paper
// (any monospaced font where that one is missing).
QFont GraphFont(bool bold = false, bool print = false);

// Paints a whole graph: the model's W x H plot area from (0, 0) and the
// legend strip under it. Curves are painted in the order given.
void PaintGraph(QPainter& painter, const results::TGraphModel& model, const std::vector<TCurve>& curves,
                const TGraphLegend& legend, const TGraphPalette& palette);

// The legend label under x (labels from x = -2, each its width plus 11
// pixels apart); -1 right of the last.
int LegendIndexAt(const TGraphLegend& legend, int x);

}  // namespace nodra::app
