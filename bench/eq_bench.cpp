// The equation system on node equations of scaled-up networks: resistor
// ladders and grids (linear), and the same with a diode from every node to
// ground (nonlinear). Prepare (structure, ordering) and Solve are timed
// apart; counters give Newton iterations, time per iteration and fill-ins.
// With ngspice installed and no filter given, the grids' operating point is
// also run there once and the ratio printed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/eq.h"
#include "modelapi/model_api.h"

namespace {

using nodra::Extended;
using nodra::engine::TEq;

constexpr Extended kIs = 1e-14L;
constexpr Extended kVt = 0.025852L;

// Node equations: sum of branch currents leaving each node.
class TNetwork : public TEq {
 public:
  explicit TNetwork(int n) : v_(n, 0), links_(n), ground_(n, 0), source_(n, 0), id_(n, 0), gd_(n, 0) {
    for (Extended& cell : v_) AddUnknown(&cell);
  }
  void Link(int a, int b, Extended g) {
    links_[a].push_back({b, g});
    links_[b].push_back({a, g});
  }
  void Ground(int a, Extended g) { ground_[a] += g; }
  void Source(int a, Extended i) { source_[a] += i; }
  void WithDiodes() { diodes_ = true; }
  void Reset() { std::fill(v_.begin(), v_.end(), 0); }
  Extended Voltage(int a) const { return v_[a]; }

  void EvaluateElements() override {
    if (!diodes_) return;
    for (size_t a = 0; a < v_.size(); ++a) {
      const Extended e = std::exp(v_[a] / kVt);
      id_[a] = kIs * (e - 1);
      gd_[a] = kIs * e / kVt;
    }
  }
  Extended Residual(int32_t i) override {
    const int a = i - 1;
    Extended r = ground_[a] * v_[a] - source_[a] + id_[a];
    for (const auto& [b, g] : links_[a]) r += g * (v_[a] - v_[b]);
    return r;
  }
  // As a circuit does: only a node's own cell and its neighbours' are asked.
  bool CandidateCells(int32_t i, std::vector<Extended*>& cells) override {
    const int a = i - 1;
    cells.push_back(&v_[a]);
    for (const auto& link : links_[a]) cells.push_back(&v_[link.first]);
    return true;
  }
  Extended Derivative(int32_t i, Extended* cell) override {
    const int a = i - 1;
    const int b = static_cast<int>(cell - v_.data());
    if (a == b) {
      Extended d = ground_[a] + gd_[a];
      for (const auto& link : links_[a]) d += link.second;
      return d;
    }
    for (const auto& [c, g] : links_[a])
      if (c == b) return -g;
    return nodra::kStructuralZero;
  }

 private:
  std::vector<Extended> v_;
  std::vector<std::vector<std::pair<int, Extended>>> links_;
  std::vector<Extended> ground_, source_, id_, gd_;
  bool diodes_ = false;
};

// Ladder: 100 Ω in series, 10 kΩ to ground at every node, 1 mA into node 0.
void BuildLadder(TNetwork& net, int n) {
  for (int a = 0; a + 1 < n; ++a) net.Link(a, a + 1, 1e-2L);
  for (int a = 0; a < n; ++a) net.Ground(a, 1e-4L);
  net.Source(0, 1e-3L);
}

// Square grid of 1 kΩ with 1 MΩ to ground everywhere, 0.2 mA into a corner.
void BuildGrid(TNetwork& net, int side) {
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      const int a = r * side + c;
      if (c + 1 < side) net.Link(a, a + 1, 1e-3L);
      if (r + 1 < side) net.Link(a, a + side, 1e-3L);
      net.Ground(a, 1e-6L);
    }
  net.Source(0, 2e-4L);
}

int Side(int n) { return static_cast<int>(std::lround(std::sqrt(n))); }

std::unique_ptr<TNetwork> Make(bool grid, bool diodes, int n) {
  auto net = std::make_unique<TNetwork>(grid ? Side(n) * Side(n) : n);
  if (grid)
    BuildGrid(*net, Side(n));
  else
    BuildLadder(*net, n);
  if (diodes) net->WithDiodes();
  net->MaxIterations = 500;
  return net;
}

void Prepare(benchmark::State& state, bool grid) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto net = Make(grid, false, n);
    net->Prepare();
    benchmark::DoNotOptimize(net->StructuralEntryCount());
  }
  state.counters["unknowns"] = static_cast<double>(grid ? Side(n) * Side(n) : n);
}

void Solve(benchmark::State& state, bool grid, bool diodes) {
  const int n = static_cast<int>(state.range(0));
  auto net = Make(grid, diodes, n);
  net->Prepare();
  int64_t iterations = 0;
  for (auto _ : state) {
    net->Reset();
    net->Solve();
    if (net->Status != nodra::engine::kStatusOk) state.SkipWithError("no solution");
    iterations += net->Iterations;
  }
  state.counters["unknowns"] = net->N();
  state.counters["newton_iterations"] = static_cast<double>(net->Iterations);
  state.counters["time_per_iteration"] = benchmark::Counter(
      static_cast<double>(iterations), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["entries"] = static_cast<double>(net->StructuralEntryCount());
  state.counters["fill_ins"] = static_cast<double>(net->FillInCount());
}

void BM_LadderPrepare(benchmark::State& s) { Prepare(s, false); }
void BM_GridPrepare(benchmark::State& s) { Prepare(s, true); }
void BM_LadderSolve(benchmark::State& s) { Solve(s, false, false); }
void BM_GridSolve(benchmark::State& s) { Solve(s, true, false); }
void BM_DiodeLadderSolve(benchmark::State& s) { Solve(s, false, true); }
void BM_DiodeGridSolve(benchmark::State& s) { Solve(s, true, true); }

BENCHMARK(BM_LadderPrepare)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPrepare)->Arg(100)->Arg(1024)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LadderSolve)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSolve)->Arg(100)->Arg(1024)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiodeLadderSolve)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiodeGridSolve)->Arg(100)->Arg(1024)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same grid as an ngspice deck; returns the wall time of its operating
// point in seconds, or a negative value when ngspice is not available.
double NgspiceSeconds(int side, bool diodes) {
  if (std::system("command -v ngspice >/dev/null 2>&1") != 0) return -1;
  const std::string path = "/tmp/nodra_eq_bench.cir";
  {
    std::ofstream deck(path);
    deck << "grid\n";
    for (int r = 0; r < side; ++r)
      for (int c = 0; c < side; ++c) {
        const int a = r * side + c + 1;
        if (c + 1 < side) deck << "Rh" << a << " n" << a << " n" << a + 1 << " 1k\n";
        if (r + 1 < side) deck << "Rv" << a << " n" << a << " n" << a + side << " 1k\n";
        deck << "Rg" << a << " n" << a << " 0 1meg\n";
        if (diodes) deck << "D" << a << " n" << a << " 0 dmod\n";
      }
    deck << "I1 0 n1 0.2m\n.model dmod d is=1e-14\n.op\n.end\n";
  }
  const auto start = std::chrono::steady_clock::now();
  const int rc = std::system(("ngspice -b " + path + " >/dev/null 2>&1").c_str());
  const auto stop = std::chrono::steady_clock::now();
  if (rc != 0) return -1;
  return std::chrono::duration<double>(stop - start).count();
}

double OwnSeconds(int side, bool diodes) {
  const auto start = std::chrono::steady_clock::now();
  auto net = Make(true, diodes, side * side);
  net->Solve();
  const auto stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(stop - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  bool filtered = false;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--benchmark_filter", 0) == 0) filtered = true;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (filtered) return 0;
  // Whole operating point (structure, ordering, Newton) against ngspice's
  // whole batch run (which also reads the deck and starts up).
  for (bool diodes : {false, true})
    for (int side : {32, 100}) {
      const double theirs = NgspiceSeconds(side, diodes);
      if (theirs < 0) break;
      const double ours = OwnSeconds(side, diodes);
      std::printf("%s grid %dx%d operating point: %.3f s, ngspice batch %.3f s, ratio %.2f\n",
                  diodes ? "diode" : "resistor", side, side, ours, theirs, ours / theirs);
    }
  return 0;
}
