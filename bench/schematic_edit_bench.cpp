// Editing a 2,000-element schematic offscreen: hover, one drag step, one
// wire band update and a full repaint of a 900 x 600 window, each timed
// through the window's own event path (editing core, Qt canvas).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/schematic/schematic_view.h"
#include "ntl/class_loader.h"
#include "ntl/compile_hooks.h"
#include "schematic/edit_session.h"
#include "schematic/graph_editor_core.h"
#include "schematic/graphic_factory.h"

namespace {

using namespace nodra;

// A ladder of resistors: each rung a symbol, the wire to the next and a wire down.
std::string Ladder(int rungs) {
  std::ostringstream t;
  // The symbol's pins sit at X = -1 and 1 around ActX, so rung 0 spans -1 to 1. Wire0 then runs
  // from 1 to 3 and meets the left pin of R1 at 4 - 1 = 3.
  t << "graphic R = Symbol { DefModel = \"R\"; DefName = \"R\";\n"
       "  obj L1 = Line { X1 = -1; X2 = 1; }; obj B1 = Line { X1 = -1; Y1 = -0.3; X2 = 1; Y2 = 0.3; };\n"
       "  obj A = Pin { X = -1; }; obj B = Pin { X = 1; }; };\n"
       "graphic Main = {\n";
  for (int i = 0; i < rungs; ++i) {
    const int x = 4 * i;
    t << "obj R" << i << " = R { ActX = " << x << "; };\n";
    t << "obj Wire" << 2 * i << " = Wire { X1 = " << x + 1 << "; X2 = " << x + 3 << "; };\n";
    // Wire numbers interleave: rung i owns Wire 2i across and Wire 2i+1 down at x + 2, from Y -3
    // to -6, which makes three elements per rung.
    t << "obj Wire" << 2 * i + 1 << " = Wire { X1 = " << x + 2 << "; Y1 = -3; X2 = " << x + 2 << "; Y2 = -6; };\n";
  }
  t << "};\n";
  return t.str();
}

// Members are built in declaration order, so the drawing exists before the undo buffer, wire
// manager and session that take it by reference. The view, declared last, is destroyed first.
struct TLadder {
  schematic::TSchematicCompileHooks hooks;
  schematic::TDrawing drawing;
  schematic::TUndoBuffer undo{drawing};
  schematic::TWireManager wires{drawing};
  schematic::TEditSession session{drawing, wires, undo};
  app::TSchematicSettings settings;
  std::unique_ptr<app::TSchematicView> view;

  explicit TLadder(int rungs) {
    // The process id keeps concurrent runs from writing the same temporary file.
    auto file = std::filesystem::temp_directory_path() / ("nodra_ladder_" + std::to_string(::getpid()) + ".ntl");
    // The temporary stream is flushed and closed at the end of this statement, before the file is
    // scanned.
    std::ofstream(file, std::ios::binary) << Ladder(rungs);
    auto root = std::make_unique<ntl::TPropertyList>();
    ntl::SetHooks(*root, &hooks);
    ntl::Prescan(*root, file.string(), true);
    ntl::TStringList stack;
    ntl::LoadClass(*root, "Main", 2, stack);
    ntl::ApplyClass(*root, "Main", 2);
    // The file is only needed while loading, so it is deleted before the drawing takes the loaded
    // tree.
    std::filesystem::remove(file);
    drawing.SetElements(std::move(root));
    drawing.SetUndoSink(&undo);
    drawing.Expand();
    view = std::make_unique<app::TSchematicView>(settings);
    // With both scroll bars off, neither takes part of the 900 x 600 window from the drawing area.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->resize(900, 600);
    view->show();
    view->SetDrawing(&drawing);
    view->SetSession(&session);
    // ZoomToFit runs after the drawing is set, and SX and SY below depend on the zoom it leaves.
    view->ZoomToFit();
  }
  // Converts drawing coordinates to pixels at the view's current zoom, so the benchmarks aim at
  // elements by their drawing position.
  int SX(Extended x) const { return view->ScreenX(x); }
  int SY(Extended y) const { return view->ScreenY(y); }
};

constexpr int kRungs = 667;  // 2,001 elements

// Made on first use, gone before the application object (its window needs it).
std::unique_ptr<TLadder> shared;

TLadder& Shared() {
  // The ladder is built on the first call, outside any timed loop. Each later benchmark reuses the
  // same window and drawing, including whatever earlier benchmarks left in it.
  if (!shared) shared = std::make_unique<TLadder>(kRungs);
  return *shared;
}

void BM_Hover(benchmark::State& state) {
  TLadder& l = Shared();
  int i = 0;
  for (auto _ : state) {
    // 37 and 667 = 23 x 29 share no factor, so the index visits all 667 rungs before repeating: 0,
    // 37, 74, which give x = 0, 148, 296.
    const Extended x = 4 * ((i++ * 37) % kRungs);
    l.view->Editor()->MouseMove(l.SX(x + 0.5L), l.SY(2), {});
  }
  state.counters["elements"] = static_cast<double>(l.drawing.TopLevel().size());
}
BENCHMARK(BM_Hover)->Unit(benchmark::kMillisecond);

void BM_DragStep(benchmark::State& state) {
  TLadder& l = Shared();
  schematic::TGraphEditorCore& core = *l.view->Editor();
  // The middle rung is 667 / 2 = 333, so x = 1,332. The hover and press at height 0 there start
  // the drag that the loop continues.
  const Extended x = 4 * (kRungs / 2);
  core.MouseMove(l.SX(x), l.SY(0), {});
  core.MouseDown(l.SX(x), l.SY(0), {});
  int step = 0;
  for (auto _ : state) {
    // Odd steps move to height 1 and even steps back to 0, so each iteration is one drag step and
    // the drag never drifts.
    const Extended y = (++step % 2) ? 1 : 0;
    core.MouseMove(l.SX(x), l.SY(y), {});
  }
  // Release, then undo the drag, before the shared drawing is used again.
  core.MouseUp(l.SX(x), l.SY(0), {});
  l.session.Undo();
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

void BM_WireBandUpdate(benchmark::State& state) {
  TLadder& l = Shared();
  schematic::TGraphEditorCore& core = *l.view->Editor();
  // Half a unit right of the middle rung's centre, at height 5. The move, press and release there
  // with {true, false, false} begin the band that the loop stretches.
  const Extended x = 4 * (kRungs / 2) + 0.5L;
  core.MouseMove(l.SX(x), l.SY(5), {true, false, false});
  core.MouseDown(l.SX(x), l.SY(5), {true, false, false});
  core.MouseUp(l.SX(x), l.SY(5), {});
  int step = 0;
  for (auto _ : state) {
    // The band's free end alternates between heights 8 and 9, 3 units to the right, so every move
    // changes it.
    const Extended y = (++step % 2) ? 8 : 9;
    core.MouseMove(l.SX(x + 3), l.SY(y), {});
  }
  // Cancel ends the pending band before the next benchmark uses the drawing.
  l.session.Cancel();
}
BENCHMARK(BM_WireBandUpdate)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state) {
  TLadder& l = Shared();
  for (auto _ : state) {
    l.view->ClearAndRedraw();
    // Reading the image bits inside DoNotOptimize keeps the repaint's result in use.
    benchmark::DoNotOptimize(l.view->Image().constBits());
  }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is created, because Qt chooses its platform plugin while constructing
  // it; offscreen needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  shared.reset();
  return 0;
}
