// Drawing a graph window offscreen over 10^4, 10^5 and 10^6 stored points
// of two formulas: a full redraw reads each point once and paints at most a
// few strokes per pixel column, so its cost should flatten once the points
// outnumber the columns. "Evaluate" adds the formulas' first evaluation.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "app/graph/graph_painter.h"
#include "engine/data_buffer.h"
#include "results/graph_model.h"

namespace {

using namespace nodra;

// Qt needs one QGuiApplication before any painting. The function-local statics create it on the
// first call only and keep argc and argv alive as long as it, which Qt requires. setenv without
// overwrite makes the offscreen platform the default, while a QT_QPA_PLATFORM the user already set
// still wins.
QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "graph_bench";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(argc, argv);
  return app;
}

// Two watched variables, at indices 0 and 1, are sampled at evenly spread instants with t = 1e-2 *
// i / (points - 1). With 10,000 points, i = 9999 gives exactly 0.01, the window's Stop. At 1 kHz
// that is ten periods of a unit sine and of a 0.8 sine lagging by 0.7 rad. points must be at least
// 2.
struct TFixture {
  engine::TDataBuffer buffer;
  engine::TWatchList watches;
  project::TPlotWindow window;
  explicit TFixture(int points) {
    watches.emplace_back("in:V");
    watches.back().AddTerm<engine::TVariableWatch>(0);
    watches.emplace_back("out:V");
    watches.back().AddTerm<engine::TVariableWatch>(1);
    buffer.SetCapacity(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
      const Extended t = 1e-2L * i / (points - 1);
      const Extended v[2] = {std::sin(2 * M_PIl * 1000 * t), 0.8L * std::sin(2 * M_PIl * 1000 * t - 0.7L)};
      buffer.AppendPoint(t, v);
    }
    window.Kind = engine::kKindTransient;
    window.Start = 0, window.Stop = 1e-2L;
    window.Settings.VarNames = {"in:V", "out:V"};
    window.Settings.VarLabels = window.Settings.VarNames;
  }
};

// Everything before the loop is untimed: the 800 by 500 plot area, the first evaluation and
// ZoomAll fitting the view to the data. With evaluate, each iteration clears the cache and takes
// the series pointers again, so the curves refer to freshly evaluated entries.
void Draw(benchmark::State& state, bool evaluate) {
  App();
  TFixture f(static_cast<int>(state.range(0)));
  results::TGraphModel model(f.window);
  model.W = 800, model.H = 500;
  results::TSeriesCache cache;
  std::vector<const results::TSeries*> series;
  for (const auto& formula : f.window.Settings.VarNames)
    series.push_back(&cache.Get(formula, f.buffer, f.watches, false, 0));
  model.ZoomAll(f.buffer.Count(), series);
  QImage image(800, 500 + app::LegendHeight(), QImage::Format_RGB32);
  app::TGraphLegend legend;
  legend.Labels = f.window.Settings.VarLabels;
  for (auto _ : state) {
    if (evaluate) {
      cache.Clear();
      series.clear();
      for (const auto& formula : f.window.Settings.VarNames)
        series.push_back(&cache.Get(formula, f.buffer, f.watches, false, 0));
    }
    std::vector<app::TCurve> curves;
    for (size_t i = 0; i < series.size(); ++i) curves.push_back({i, true, series[i]});
    // The painter ends before DoNotOptimize, so the frame is complete when the image is read.
    QPainter p(&image);
    app::PaintGraph(p, model, curves, legend, app::TGraphPalette::Screen());
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["points"] = static_cast<double>(state.range(0));
}

void BM_GraphRedraw(benchmark::State& state) { Draw(state, false); }
void BM_GraphEvaluateAndDraw(benchmark::State& state) { Draw(state, true); }

BENCHMARK(BM_GraphRedraw)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphEvaluateAndDraw)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
