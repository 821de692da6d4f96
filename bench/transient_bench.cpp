// Transients of the circuits a new user tries first, side by side with
// ngspice in the same run: RC ladders of 50 and 1,000 sections (100 ohm,
// 10 nF, a 1 kHz square wave, 0..5 ms, 2,500 samples), a diode bridge
// rectifier with a 100 uF reservoir (0..100 ms) and a 9-stage CMOS ring
// oscillator ("MOSn"/"MOSp", 100 fF loads, 0..200 ns, from rest with the
// first load at 5 V: started exactly at rest the ring stays balanced).
//
// Per circuit: the transient inside this process (stored points, Newton
// iterations, rejected steps by cause, time per point and per iteration),
// then the whole process `nodra-cli tran` against `ngspice -b` (median of
// three each), their ratio and the ratio of the time per stored point.
// Partica.so and nodra-cli are taken from the program folder (../bin beside
// this executable, or $NODRA_BIN_DIR). `--benchmark_filter` picks circuits.

#include <benchmark/benchmark.h>

#include "bench/bench_circuits.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/circuit.h"
#include "engine/engine_hooks.h"
#include "engine/run_pipeline.h"
#include "modelapi/dll.h"
#include "ntl/library_list.h"
#include "ntl/property_list.h"
#include "ntl/user_interface.h"

namespace {

using nodra::Extended;
using namespace nodra::engine;
namespace fs = std::filesystem;

// NODRA_BIN_DIR wins. Otherwise /proc/self/exe gives this executable's path, so
// /x/build/bench/transient_bench becomes /x/build/bin. If the link cannot be read, ec is set, self
// is empty and the result is the relative path bin.
std::string ProgramFolder() {
  if (const char* dir = std::getenv("NODRA_BIN_DIR")) return dir;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "bin").string();
}

// These are function-local statics: the library is loaded once, on the first call, and shared by
// every deck. ui is constructed first, so it is destroyed after the library it was given.
nodra::modelapi::TDLL& Partica() {
  static nodra::TRecordingUserInterface ui;
  static nodra::modelapi::TDLL dll(ProgramFolder() + "/Partica.so", ui);
  return dll;
}

fs::path WorkFolder() {
  // Made once per process and named by process id; main removes it, with everything inside, at the
  // end.
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("nodra_transient_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// One circuit in both simulators' languages.
struct TDeck {
  std::string Name;
  std::string Ntl;
  std::string Spice;  // elements and models, without the analysis
  // End time of the transient in seconds; every transient here starts at 0.
  double Stop = 0;
  // Stored samples asked for; ngspice's print step is Stop / Samples.
  int Samples = 0;
  bool FromRest = false;  // zero initial state (ngspice: uic)
};

// Nodes run from n0 to n<sections>, one more than the section count. Section i joins n(i-1) to ni
// through 100 ohm and ni to ground through 10 nF.
TDeck Ladder(int sections) {
  std::ostringstream ntl, spice;
  ntl << "include StdLibrary;\ncircuit Ladder;\nnode Gnd = 0";
  for (int i = 0; i <= sections; ++i) ntl << ", n" << i;
  ntl << ";\n{\n  V1 = Vrect { #1 = n0, #2 = Gnd, DC = 2.5, AC = 2.5, FREQ = 1k }\n";
  // PULSE(0 5 0 1n 1n 0.5m 1m) gives 0 to 5 V, no delay, 1 ns edges and 0.5 ms high in each 1 ms
  // period.
  spice << "* RC ladder\nV1 n0 0 PULSE(0 5 0 1n 1n 0.5m 1m)\n";
  for (int i = 1; i <= sections; ++i) {
    ntl << "  R" << i << " = R { #1 = n" << i - 1 << ", #2 = n" << i << ", R = 100 }\n";
    ntl << "  C" << i << " = C { #1 = n" << i << ", #2 = Gnd, C = 10n }\n";
    spice << "R" << i << " n" << i - 1 << " n" << i << " 100\nC" << i << " n" << i << " 0 10n\n";
  }
  ntl << "}\n";
  return {"RC ladder " + std::to_string(sections), ntl.str(), spice.str(), 5e-3, 2500, true};
}

// SIN(0 10 50) is a 10 V, 50 Hz source, so 0.1 s covers five cycles. FromRest false makes both
// simulators start from the operating point.
TDeck Rectifier() {
  // The "D" model's defaults in ngspice's terms.
  return {"bridge rectifier", nodra::bench::kRectifier,
          "* bridge rectifier\nV1 a b SIN(0 10 50)\nD1 a p dm\nD2 b p dm\nD3 0 a dm\nD4 0 b dm\n"
          "C1 p 0 100u\nR1 p 0 1k\n"
          ".model dm D(IS=1e-12 RS=10 N=1 TT=1e-10 CJO=2e-12 VJ=0.6 M=0.5 EG=1.11 XTI=3 FC=0.5 BV=100 IBV=1e-3)\n",
          0.1, 1000, false};
}

TDeck Ring(int stages) {
  std::ostringstream ntl, spice;
  ntl << "include StdLibrary;\ncircuit Ring;\nnode Gnd = 0, vdd";
  for (int i = 0; i < stages; ++i) ntl << ", n" << i;
  ntl << ";\n{\n  VD = V { #1 = vdd, #2 = Gnd, DC = 5 }\n";
  spice << "* ring oscillator\nVD vdd 0 DC 5\n";
  for (int i = 0; i < stages; ++i) {
    // Stage i reads the output of stage i - 1, wrapping around: with 9 stages, stage 0 reads n8,
    // which closes the ring.
    const std::string in = "n" + std::to_string((i + stages - 1) % stages), out = "n" + std::to_string(i);
    ntl << "  MN" << i << " = MOSn { #G = " << in << ", #D = " << out << ", #S = Gnd, #B = Gnd, Vt0 = 1, Lambda = 0.01 }\n"
        << "  MP" << i << " = MOSp { #G = " << in << ", #D = " << out << ", #S = vdd, #B = vdd, Vt0 = 1, Lambda = 0.01 }\n"
        << "  CL" << i << " = C { #1 = " << out << ", #2 = Gnd, C = 100f" << (i == 0 ? ", V0 = 5" : "") << " }\n";
    spice << "MN" << i << " " << out << " " << in << " 0 0 nm W=100u L=100u\n"
          << "MP" << i << " " << out << " " << in << " vdd vdd pm W=100u L=100u\nCL" << i << " " << out << " 0 100f"
          << (i == 0 ? " IC=5" : "") << "\n";
  }
  ntl << "}\n";
  spice << ".model nm NMOS(LEVEL=1 VTO=1 KP=20u LAMBDA=0.01)\n.model pm PMOS(LEVEL=1 VTO=-1 KP=20u LAMBDA=0.01)\n";
  return {"CMOS ring oscillator " + std::to_string(stages), ntl.str(), spice.str(), 200e-9, 2500, true};
}

// The order fixes the indices 0 to 3 that DenseRange(0, 3) passes to BM_Transient, and the row
// order of the final table.
std::vector<TDeck>& Decks() {
  static std::vector<TDeck> decks = {Ladder(50), Ladder(1000), Rectifier(), Ring(9)};
  return decks;
}

// Counters of one in-process transient; every field stays zero when preparation fails.
struct TRun {
  double Seconds = 0;
  int32_t Points = 0;
  int64_t Iterations = 0;
  int64_t Truncation = 0;
  int64_t Convergence = 0;
  int64_t Replayed = 0;
  int64_t Reused = 0;
  int32_t Unknowns = 0;
  int64_t Full = 0;
};

// Spaces become underscores, so "RC ladder 50" becomes RC_ladder_50.ntl, because RunProcess puts
// the path unquoted into a shell command. Each call rewrites the file.
std::string WriteDeck(const TDeck& deck) {
  std::string name = deck.Name;
  std::replace(name.begin(), name.end(), ' ', '_');
  const std::string file = (WorkFolder() / (name + ".ntl")).string();
  std::ofstream(file, std::ios::binary) << deck.Ntl;
  return file;
}

// The transient alone inside this process (compiling is not timed).
TRun RunInProcess(const TDeck& deck) {
  TRun run;
  static nodra::TRecordingUserInterface ui;
  auto& known = nodra::ntl::KnownLibraries();
  // StdLibrary is registered only on the first call; later decks find it already known.
  if (!known.FileOfName("StdLibrary")) known.Add(ProgramFolder() + "/StdLibrary.ntl", "StdLibrary");
  TEngineCompileHooks hooks({&Partica()}, ui);
  hooks.ProgramDir = ProgramFolder();
  auto root = std::make_unique<nodra::ntl::TPropertyList>();
  nodra::ntl::SetHooks(*root, &hooks);
  TRunPreparation prep =
      CompileAndPrepare(WriteDeck(deck), std::move(root), TConfiguration{}, ui, TRunDepth::OperatingPoint);
  // A deck that does not reach Ready returns the all-zero run, which shows as 0 points.
  if (prep.Stage != TRunStage::Ready) return run;
  TCircuit& c = *prep.Circuit;
  TSimulationData record;
  record.MinSampleCount = static_cast<float>(deck.Samples);
  record.BiasPtStart = !deck.FromRest;
  // The counter also holds the iterations done during preparation, so only the difference is
  // reported as the transient's.
  const int64_t before = c.NewtonIterations;
  const auto start = std::chrono::steady_clock::now();
  TDataBuffer* b = c.FindOrCreateTask(kKindTransient, 0, deck.Stop, 3.0L, !deck.FromRest, record, -1, false);
  while (c.CurrentBuffer) c.RunSlice();
  const auto stop = std::chrono::steady_clock::now();
  run.Seconds = std::chrono::duration<double>(stop - start).count();
  run.Points = b ? b->Count() : 0;
  run.Iterations = c.NewtonIterations - before;
  // Unlike Iterations, the rejection and elimination counters are taken as they stand, not as
  // differences.
  run.Truncation = c.RejectedByTruncation;
  run.Convergence = c.RejectedByConvergence;
  run.Replayed = c.ReplayedEliminations();
  run.Reused = c.ReusedEliminations();
  run.Full = c.FullEliminations();
  run.Unknowns = c.N();
  return run;
}

// Wall time of a shell command, shell start-up included; its exit status is ignored.
double Seconds(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  (void)std::system(command.c_str());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts a copy; with three times, the middle one at index 1 is returned.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Whole `nodra-cli tran` processes: median of three.
double RunProcess(const TDeck& deck) {
  std::ostringstream command;
  // An example is .../nodra-cli tran <work>/RC_ladder_50.ntl 0 0.005 2500 --zero-start --quiet -o
  // <work>/out.txt, with all its console output discarded.
  command << ProgramFolder() << "/nodra-cli tran " << WriteDeck(deck) << " 0 " << deck.Stop << " " << deck.Samples
          << (deck.FromRest ? " --zero-start" : "") << " --quiet -o " << (WorkFolder() / "out.txt").string()
          << " >/dev/null 2>&1";
  std::vector<double> times;
  // The command text is built once, so the deck file is written once and all three runs use it.
  for (int i = 0; i < 3; ++i) times.push_back(Seconds(command.str()));
  return Median(times);
}

struct TNgspiceRun {
  double Seconds = -1;  // negative: not available
  long Points = 0;
  long Iterations = 0;
  long Equations = 0;  // its matrix size
};

TNgspiceRun RunNgspice(const TDeck& deck) {
  TNgspiceRun run;
  // command -v fails when ngspice is not on the path. Seconds then stays -1 and main prints no
  // ngspice columns.
  if (std::system("command -v ngspice >/dev/null 2>&1") != 0) return run;
  const fs::path file = WorkFolder() / "deck.cir";
  const fs::path log = WorkFolder() / "deck.log";
  // The print step is Stop / Samples, 5e-3 / 2500 = 2 us for the ladders. uic skips the operating
  // point for decks that start from rest, and rusage prints the counters read back below.
  std::ofstream(file) << deck.Spice << ".options reltol=1e-3\n.tran " << deck.Stop / deck.Samples << " " << deck.Stop
                      << (deck.FromRest ? " uic" : "") << "\n.control\nrun\nrusage traniter tranpoints equations\n.endc\n.end\n";
  std::vector<double> times;
  // All three runs write the same log, so the counters come from the last one.
  for (int i = 0; i < 3; ++i) times.push_back(Seconds("ngspice -b " + file.string() + " >" + log.string() + " 2>&1"));
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    // 23 and 20 are the lengths of the searched prefixes, so atol starts at the number. A later
    // matching line overwrites an earlier one.
    if (auto at = line.find("Transient iterations = "); at != std::string::npos) run.Iterations = std::atol(line.c_str() + at + 23);
    if (auto at = line.find("Transient timepoints = "); at != std::string::npos) run.Points = std::atol(line.c_str() + at + 23);
    if (auto at = line.find("Circuit Equations = "); at != std::string::npos) run.Equations = std::atol(line.c_str() + at + 20);
  }
  // Its exit code is not 0 even after a good batch run: the report decides.
  if (run.Points > 0) run.Seconds = Median(times);
  return run;
}

// Filled by BM_Transient under each deck name and read by main, so circuits left out by
// --benchmark_filter have no entry.
std::map<std::string, TRun>& Runs() {
  static std::map<std::string, TRun> runs;
  return runs;
}

void BM_Transient(benchmark::State& state) {
  const TDeck& deck = Decks()[static_cast<size_t>(state.range(0))];
  state.SetLabel(deck.Name);
  TRun run;
  for (auto _ : state) {
    run = RunInProcess(deck);
    // With UseManualTime the reported time is the transient alone, not the compile inside
    // RunInProcess.
    state.SetIterationTime(run.Seconds);
  }
  Runs()[deck.Name] = run;
  state.counters["points"] = run.Points;
  state.counters["newton"] = static_cast<double>(run.Iterations);
  // Zero iterations give 0 instead of a division by zero.
  state.counters["us/newton"] = run.Iterations ? run.Seconds / static_cast<double>(run.Iterations) * 1e6 : 0;
}
// Iterations(1) simulates each circuit once per benchmark.
BENCHMARK(BM_Transient)->DenseRange(0, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Any argument the library did not consume ends the program with status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n%-24s %9s %7s %7s %9s %9s %9s %9s | %9s %9s %7s %7s | %7s %7s\n", "circuit", "in-proc s", "points",
              "newton", "rej.trunc", "rej.conv", "us/point", "us/newton", "process s", "ngspice s", "points",
              "newton", "ratio", "/point");
  for (const TDeck& deck : Decks()) {
    auto it = Runs().find(deck.Name);
    if (it == Runs().end()) continue;
    const TRun& ours = it->second;
    // The external runs happen after all benchmarks, outside benchmark timing, and only for decks
    // that ran.
    const double whole = RunProcess(deck);
    const TNgspiceRun theirs = RunNgspice(deck);
    // Whole-process time per stored in-process point: 0.6 s over 2,500 points is 240 us.
    const double perPoint = ours.Points ? whole / ours.Points : 0;
    std::printf("%-24s %9.3f %7d %7lld %9lld %9lld %9.1f %9.2f | %9.3f", deck.Name.c_str(), ours.Seconds, ours.Points,
                static_cast<long long>(ours.Iterations), static_cast<long long>(ours.Truncation),
                static_cast<long long>(ours.Convergence), ours.Points ? ours.Seconds / ours.Points * 1e6 : 0.0,
                ours.Iterations ? ours.Seconds / static_cast<double>(ours.Iterations) * 1e6 : 0.0, whole);
    // Printed only when ngspice ran; a ratio above 1 means our whole process was slower. For
    // /point, 240 us per point against 0.3 s over 5,000 ngspice points (60 us) gives 4.00.
    if (theirs.Seconds > 0)
      std::printf(" %9.3f %7ld %7ld | %7.2f %7.2f", theirs.Seconds, theirs.Points, theirs.Iterations,
                  whole / theirs.Seconds, perPoint / (theirs.Seconds / static_cast<double>(theirs.Points)));
    std::printf("\n");
    std::printf("%-24s eliminations replayed %lld, full %lld; right-hand side only %lld\n", "",
                static_cast<long long>(ours.Replayed), static_cast<long long>(ours.Full),
                static_cast<long long>(ours.Reused));
    // Every pin current is an unknown here, so the systems differ in size:
    // the time per unknown and Newton iteration compares the work itself.
    if (theirs.Seconds > 0 && theirs.Equations > 0 && theirs.Iterations > 0 && ours.Iterations > 0)
      std::printf("%-24s unknowns %d (ngspice %ld); time per unknown and iteration %.2fx ngspice's\n", "",
                  ours.Unknowns, theirs.Equations,
                  (whole / (static_cast<double>(ours.Unknowns) * static_cast<double>(ours.Iterations))) /
                      (theirs.Seconds / (static_cast<double>(theirs.Equations) * static_cast<double>(theirs.Iterations))));
  }
  // Removes the decks, the ngspice deck and log, and out.txt.
  fs::remove_all(WorkFolder());
  return 0;
}
