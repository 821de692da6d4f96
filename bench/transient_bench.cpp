// Transient of an RC ladder (a 1 V step into N sections of 100 ohm and 1 nF,
// from rest) over about its Elmore delay, for 100 and 1000 sections, and of a
// diode bridge rectifier with a smoothing capacitor (10 V, 50 Hz, five
// periods): wall time, stored points, Newton iterations and time per
// iteration. With ngspice installed the same circuits run there too (whole
// batch process) and the ratio is printed. Partica.so is taken from the program folder (../bin beside
// this executable, or $NODRA_BIN_DIR).

#include <benchmark/benchmark.h>

#include "bench/bench_circuits.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <string>

#include "engine/circuit.h"
#include "engine/element.h"
#include "engine/engine_hooks.h"
#include "engine/run_pipeline.h"
#include "ntl/library_list.h"
#include "modelapi/dll.h"
#include "ntl/property_list.h"
#include "ntl/user_interface.h"

namespace {

using nodra::Extended;
using namespace nodra::engine;
namespace fs = std::filesystem;

constexpr Extended kR = 100;
constexpr Extended kC = 1e-9L;
constexpr float kSamples = 200;

// "n" + to_string(i) trips a false -Wrestrict of GCC 12 at -O2; appending does not.
std::string Name(const char* prefix, int i) {
  std::string name(prefix);
  name += std::to_string(i);
  return name;
}

Extended StopTime(int sections) { return sections * static_cast<Extended>(sections) * kR * kC / 2; }

std::string ProgramFolder() {
  if (const char* dir = std::getenv("NODRA_BIN_DIR")) return dir;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "bin").string();
}

nodra::modelapi::TDLL& Partica() {
  static nodra::TRecordingUserInterface ui;
  static nodra::modelapi::TDLL dll(ProgramFolder() + "/Partica.so", ui);
  return dll;
}

std::unique_ptr<TCircuit> Ladder(int sections) {
  auto root = std::make_unique<nodra::ntl::TPropertyList>();
  root->AddFixedNode("Gnd", 0);
  for (int i = 0; i <= sections; ++i) root->AddNode(Name("n", i));
  auto add = [&](const char* model, const std::string& name, const std::string& a, const std::string& b,
                 const char* param, Extended value) {
    auto element = BindModel(Partica().CreateElement(model), name);
    nodra::ntl::TPropertyList& props = *element->Properties;
    props.Parent = root.get();
    props.InstanceName = name;
    root->LinkNode(root->IndexOfName(a), props.Find("#1"));
    root->LinkNode(root->IndexOfName(b), props.Find("#2"));
    props.SetFloat(param, value);
    root->Add(nodra::ntl::TProperty::NewElement(name, std::move(element)));
  };
  add("V", "V1", "n0", "Gnd", "DC", 1);
  for (int i = 1; i <= sections; ++i) {
    add("R", Name("R", i), Name("n", i - 1), Name("n", i), "R", kR);
    add("C", Name("C", i), Name("n", i), "Gnd", "C", kC);
  }
  auto c = std::make_unique<TCircuit>(std::move(root));
  c->BuildDatabase();
  c->BuildWatchLists();
  return c;
}

struct TRun {
  double Seconds = 0;
  int32_t Points = 0;
  int64_t Iterations = 0;
  Extended Last = 0;  // the far end's voltage at the stop time
};

// The transient alone (building the circuit is not timed).
TRun RunLadder(int sections) {
  auto c = Ladder(sections);
  TSimulationData record;
  record.MinSampleCount = kSamples;
  record.BiasPtStart = false;
  const auto start = std::chrono::steady_clock::now();
  TDataBuffer* b = c->FindOrCreateTask(kKindTransient, 0, StopTime(sections), 3.0L, false, record, -1, false);
  while (c->CurrentBuffer) c->RunSlice();
  const auto stop = std::chrono::steady_clock::now();
  TRun run;
  run.Seconds = std::chrono::duration<double>(stop - start).count();
  run.Points = b ? b->Count() : 0;
  run.Iterations = c->NewtonIterations;
  if (b && b->Count() > 0) {
    auto* far = dynamic_cast<TNode*>(c->Root().FindResolved(Name("n", sections))->Element());
    const int32_t k = far ? c->IndexOfUnknown(far->V) : -1;
    if (k >= 0) run.Last = b->Point(b->Count() - 1).Values[static_cast<size_t>(k)];
  }
  return run;
}

std::map<int, TRun>& Runs() {
  static std::map<int, TRun> runs;
  return runs;
}

void BM_RcLadderTransient(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  TRun run;
  for (auto _ : state) {
    run = RunLadder(sections);
    state.SetIterationTime(run.Seconds);
  }
  Runs()[sections] = run;
  state.counters["points"] = run.Points;
  state.counters["newton"] = static_cast<double>(run.Iterations);
  state.counters["us/newton"] = run.Iterations ? run.Seconds / static_cast<double>(run.Iterations) * 1e6 : 0;
}
BENCHMARK(BM_RcLadderTransient)->Arg(100)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

using nodra::bench::kRectifier;
constexpr Extended kRectifierStop = 0.1L;
constexpr float kRectifierSamples = 1000;

TRun RunRectifier() {
  TRun run;
  static nodra::TRecordingUserInterface ui;
  auto& known = nodra::ntl::KnownLibraries();
  if (!known.FileOfName("StdLibrary")) known.Add(ProgramFolder() + "/StdLibrary.ntl", "StdLibrary");
  const fs::path dir = fs::temp_directory_path() / Name("nodra_rectifier_bench_", ::getpid());
  fs::create_directories(dir);
  const std::string file = (dir / "bridge.ntl").string();
  std::ofstream(file, std::ios::binary) << kRectifier;
  TEngineCompileHooks hooks({&Partica()}, ui);
  hooks.ProgramDir = ProgramFolder();
  auto root = std::make_unique<nodra::ntl::TPropertyList>();
  nodra::ntl::SetHooks(*root, &hooks);
  TRunPreparation prep = CompileAndPrepare(file, std::move(root), TConfiguration{}, ui, TRunDepth::OperatingPoint);
  fs::remove_all(dir);
  if (prep.Stage != TRunStage::Ready) return run;
  TCircuit& c = *prep.Circuit;
  TSimulationData record;
  record.MinSampleCount = kRectifierSamples;
  record.BiasPtStart = true;
  const int64_t before = c.NewtonIterations;
  const auto start = std::chrono::steady_clock::now();
  TDataBuffer* b = c.FindOrCreateTask(kKindTransient, 0, kRectifierStop, 3.0L, true, record, -1, false);
  while (c.CurrentBuffer) c.RunSlice();
  const auto stop = std::chrono::steady_clock::now();
  run.Seconds = std::chrono::duration<double>(stop - start).count();
  run.Points = b ? b->Count() : 0;
  run.Iterations = c.NewtonIterations - before;
  if (b && b->Count() > 0) {
    auto* out = dynamic_cast<TNode*>(c.Root().FindResolved("p")->Element());
    const int32_t k = out ? c.IndexOfUnknown(out->V) : -1;
    if (k >= 0) run.Last = b->Point(b->Count() - 1).Values[static_cast<size_t>(k)];
  }
  return run;
}

TRun& RectifierRun() {
  static TRun run;
  return run;
}

void BM_RectifierTransient(benchmark::State& state) {
  TRun run;
  for (auto _ : state) {
    run = RunRectifier();
    state.SetIterationTime(run.Seconds);
  }
  RectifierRun() = run;
  state.counters["points"] = run.Points;
  state.counters["newton"] = static_cast<double>(run.Iterations);
}
BENCHMARK(BM_RectifierTransient)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

struct TNgspiceRun {
  double Seconds = -1;  // negative: not available
  std::string Report;   // its iteration and time-point counts
};

// Runs a deck (without its control section) in ngspice as a batch process.
TNgspiceRun NgspiceDeck(const std::string& deckText) {
  TNgspiceRun run;
  if (std::system("command -v ngspice >/dev/null 2>&1") != 0) return run;
  const fs::path dir = fs::temp_directory_path() / Name("nodra_transient_bench_", ::getpid());
  fs::create_directories(dir);
  const fs::path deck = dir / "deck.cir";
  const fs::path log = dir / "deck.log";
  std::ofstream(deck) << deckText << ".control\nrun\nrusage traniter tranpoints\n.endc\n.end\n";
  const auto start = std::chrono::steady_clock::now();
  // Its exit code is not 0 even after a good batch run: the report decides.
  (void)std::system(("ngspice -b " + deck.string() + " >" + log.string() + " 2>&1").c_str());
  const auto stop = std::chrono::steady_clock::now();
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find("Transient iterations") != std::string::npos || line.find("Transient timepoints") != std::string::npos)
      run.Report.append(run.Report.empty() ? "" : ", ").append(line);
  if (!run.Report.empty()) run.Seconds = std::chrono::duration<double>(stop - start).count();
  fs::remove_all(dir);
  return run;
}

TNgspiceRun Ngspice(int sections) {
  std::ostringstream out;
  out << "* RC ladder\nV1 n0 0 DC 1\n";
  for (int i = 1; i <= sections; ++i) {
    out << "R" << i << " n" << i - 1 << " n" << i << " " << static_cast<double>(kR) << "\n";
    out << "C" << i << " n" << i << " 0 " << static_cast<double>(kC) << "\n";
  }
  const double stop = static_cast<double>(StopTime(sections));
  out << ".options reltol=1e-3\n.tran " << stop / kSamples << " " << stop << " uic\n";
  return NgspiceDeck(out.str());
}

// The same bridge with the diode parameters of the "D" model's defaults.
TNgspiceRun NgspiceRectifier() {
  std::ostringstream out;
  out << "* bridge rectifier\nV1 a b SIN(0 10 50)\nD1 a p dm\nD2 b p dm\nD3 0 a dm\nD4 0 b dm\n"
         "C1 p 0 100u\nR1 p 0 1k\n"
         ".model dm D(IS=1e-12 RS=10 N=1 TT=1e-10 CJO=2e-12 VJ=0.6 M=0.5 EG=1.11 XTI=3 FC=0.5 BV=100 IBV=1e-3)\n"
      << ".options reltol=1e-3\n.tran " << static_cast<double>(kRectifierStop) / kRectifierSamples << " "
      << static_cast<double>(kRectifierStop) << "\n";
  return NgspiceDeck(out.str());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [sections, ours] : Runs()) {
    std::printf("RC ladder %d sections, 0..%.4g s: %.3f s, %d points, %lld Newton iterations, %.2f us/iteration, "
                "far end %.6f V\n",
                sections, static_cast<double>(StopTime(sections)), ours.Seconds, ours.Points,
                static_cast<long long>(ours.Iterations),
                ours.Iterations ? ours.Seconds / static_cast<double>(ours.Iterations) * 1e6 : 0.0,
                static_cast<double>(ours.Last));
    const TNgspiceRun theirs = Ngspice(sections);
    if (theirs.Seconds < 0) continue;
    std::printf("  ngspice batch %.3f s (%s), ratio %.2f\n", theirs.Seconds, theirs.Report.c_str(),
                ours.Seconds / theirs.Seconds);
  }
  const TRun& bridge = RectifierRun();
  std::printf("Bridge rectifier, 0..%.3g s: %.3f s, %d points, %lld Newton iterations, %.2f us/iteration, "
              "output %.6f V\n",
              static_cast<double>(kRectifierStop), bridge.Seconds, bridge.Points,
              static_cast<long long>(bridge.Iterations),
              bridge.Iterations ? bridge.Seconds / static_cast<double>(bridge.Iterations) * 1e6 : 0.0,
              static_cast<double>(bridge.Last));
  const TNgspiceRun theirs = NgspiceRectifier();
  if (theirs.Seconds >= 0)
    std::printf("  ngspice batch %.3f s (%s), ratio %.2f\n", theirs.Seconds, theirs.Report.c_str(),
                bridge.Seconds / theirs.Seconds);
  return 0;
}
