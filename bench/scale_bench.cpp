// How compilation and circuit building scale: generated flat resistor
// networks of 1,000, 10,000 and 50,000 resistors and a netlist of 100
// instances of a 20-resistor subcircuit, each in the class syntax and in the
// circuit syntax. Per netlist, in CPU time of this thread: compile (text to
// database), build (flattened circuit and fingerprint) and system (equations,
// structure, order and one test iteration; refused past the solver's 16384
// unknowns); the peak of allocated memory over all three and what the
// circuit keeps. Then the memory of stored transient points (a 100,000-point
// transient of a 100-node RC ladder) and, as a user runs them, `nodra-cli
// tran` on RC ladders and a bridge rectifier against ngspice (whole
// processes, wall and CPU time) when it is installed.
// Partica.so, StdLibrary.ntl and nodra-cli come from the program folder
// (../bin beside this executable, or $NODRA_BIN_DIR).

#include <benchmark/benchmark.h>

#include "bench/bench_circuits.h"

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "engine/circuit.h"
#include "engine/engine_hooks.h"
#include "engine/run_pipeline.h"
#include "modelapi/dll.h"
#include "ntl/compiler.h"
#include "ntl/fingerprint.h"
#include "ntl/library_list.h"
#include "ntl/property_list.h"
#include "ntl/user_interface.h"

// Every allocation of the process is counted, so a phase's peak and what it
// keeps are exact rather than the page-granular high-water mark.
namespace {
// Bytes currently allocated through the replaced operators. They are counted by
// malloc_usable_size, so the total matches what the allocator actually hands out.
std::atomic<int64_t> gLive{0};
// The highest gLive seen since the last reset. Each measured phase first stores its baseline here,
// so peak minus baseline is that phase's own high point.
std::atomic<int64_t> gPeak{0};

// A zero-byte request still gets a one-byte block, so each new returns a distinct pointer. The
// live total is the old value plus this block's usable size. The loop raises gPeak only while it
// is below that total, and a failed compare_exchange_weak reloads peak, so concurrent allocations
// cannot lower it.
void* Counted(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  const int64_t live = gLive.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                       static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = gPeak.load();
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
  return p;
}

// Subtracts the usable size of the same block that Counted added. The size passed to sized delete
// is therefore not needed, and the live count returns to its baseline once everything is freed.
void Uncounted(void* p) {
  if (!p) return;
  gLive.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
  std::free(p);
}
}  // namespace

// All plain and array forms go through the counters; the sized deletes ignore their size for the
// reason above.
void* operator new(std::size_t size) { return Counted(size); }
void* operator new[](std::size_t size) { return Counted(size); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }

namespace {

using nodra::Extended;
using namespace nodra::engine;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Compile and build are timed in CPU time of this thread (user and system):
// other processes on the machine do not count.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// "n" + to_string(i) trips a false -Wrestrict of GCC 12 at -O2; appending does not.
std::string Name(const char* prefix, int i) {
  std::string name(prefix);
  name += std::to_string(i);
  return name;
}

// NODRA_BIN_DIR wins. Otherwise the result is the bin folder beside this executable's folder:
// /opt/x/bench/scale_bench gives /opt/x/bin. If the link cannot be read, ec is set, the path stays
// empty and the result is the relative folder bin.
std::string ProgramFolder() {
  if (const char* dir = std::getenv("NODRA_BIN_DIR")) return dir;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "bin").string();
}

fs::path ScratchFolder() {
  // The folder is created once per process. The process id in its name keeps concurrent runs
  // apart, and main removes the whole folder at the end.
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / Name("nodra_scale_bench_", ::getpid());
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::string WriteProject(const std::string& name, const std::string& text) {
  const fs::path file = ScratchFolder() / (name + ".ntl");
  std::ofstream(file, std::ios::binary) << text;
  return file.string();
}

// ---------------------------------------------------------------------------
// Generated netlists. A resistor ladder: series resistors n(k-1)..n(k), each
// node with a resistor to ground, fed by a 1 V source; every node solves.

enum class TSyntax { Class, Circuit };

const char* SyntaxName(TSyntax s) { return s == TSyntax::Class ? "class" : "circuit"; }

// Writes one element in either syntax. Resistor("R1", "n0", "n1") gives `obj R1 = R { #1 = .n0; #2
// = .n1; R = 1k; };` in class syntax and `R1 = R { #1 = n0, #2 = n1, R = 1k }` in circuit syntax.
// Class syntax prefixes nodes with a dot and ends fields with semicolons.
struct TNetlistWriter {
  TSyntax Syntax;
  std::ostringstream Out;

  void Element(const std::string& name, const char* model, const std::vector<std::pair<const char*, std::string>>& pins,
               const char* param, const std::string& value) {
    if (Syntax == TSyntax::Class) {
      Out << "  obj " << name << " = " << model << " {";
      for (const auto& [pin, node] : pins) Out << ' ' << pin << " = ." << node << ';';
      Out << ' ' << param << " = " << value << "; };\n";
    } else {
      Out << "  " << name << " = " << model << " {";
      for (const auto& [pin, node] : pins) Out << ' ' << pin << " = " << node << ',';
      Out << ' ' << param << " = " << value << " }\n";
    }
  }
  void Resistor(const std::string& name, const std::string& a, const std::string& b, const char* value = "1k") {
    Element(name, "R", {{"#1", a}, {"#2", b}}, "R", value);
  }
};

// sections = resistors / 2 gives nodes n0..n(sections). Each section adds a series resistor and,
// while the count allows, a 10k rung to ground. For 1000 resistors this makes 500 sections, with
// R1, R3 .. R999 in series, R2 .. R1000 as rungs, and 501 nodes. An odd count loses one resistor
// to the integer division: 5 gives 4.
std::string FlatLadder(int resistors, TSyntax syntax) {
  const int sections = resistors / 2;
  TNetlistWriter w{syntax, {}};
  w.Out << "include StdLibrary;\n";
  // Class syntax declares each node on its own line inside Main; circuit syntax lists all nodes
  // after Gnd in one statement before the body.
  if (syntax == TSyntax::Class) {
    w.Out << "model Main = {\n  node Gnd = 0;\n";
    for (int k = 0; k <= sections; ++k) w.Out << "  node n" << k << ";\n";
  } else {
    w.Out << "circuit Ladder;\nnode Gnd = 0";
    for (int k = 0; k <= sections; ++k) w.Out << ", n" << k;
    w.Out << ";\n{\n";
  }
  w.Element("V1", "V", {{"#1", "n0"}, {"#2", "Gnd"}}, "DC", "1");
  int r = 0;
  for (int k = 1; k <= sections; ++k) {
    w.Resistor(Name("R", ++r), Name("n", k - 1), Name("n", k));
    if (r < resistors) w.Resistor(Name("R", ++r), Name("n", k), "Gnd", "10k");
  }
  w.Out << (syntax == TSyntax::Class ? "};\n" : "}\n");
  return w.Out.str();
}

// 100 instances in a chain of a 20-resistor subcircuit (a ten-section ladder
// from a to b with rungs to g).
std::string SubcircuitChain(int instances, TSyntax syntax) {
  TNetlistWriter w{syntax, {}};
  w.Out << "include StdLibrary;\n";
  // The ten series resistors take the subcircuit's parameter Rs as their value, written .Rs in
  // class syntax like the node references. The rungs stay fixed at 10k. The series nodes run a, m1
  // .. m9, b.
  auto body = [&](bool classSyntax) {
    for (int k = 1; k <= 10; ++k) {
      const std::string from = k == 1 ? "a" : Name("m", k - 1);
      const std::string to = k == 10 ? "b" : Name("m", k);
      w.Resistor(Name("Rs", k), from, to, classSyntax ? ".Rs" : "Rs");
      w.Resistor(Name("Rp", k), to, "g", "10k");
    }
  };
  // With 100 instances, both layouts give 2000 resistors plus V1, chained from n0 to n100. The
  // circuit syntax defines Section after the circuit that uses it.
  if (syntax == TSyntax::Class) {
    w.Out << "model Section = {\n  node a, b, g;\n  float Rs = 1k;\n";
    for (int k = 1; k < 10; ++k) w.Out << "  node m" << k << ";\n";
    body(true);
    w.Out << "};\nmodel Main = {\n  node Gnd = 0;\n";
    for (int k = 0; k <= instances; ++k) w.Out << "  node n" << k << ";\n";
    w.Element("V1", "V", {{"#1", "n0"}, {"#2", "Gnd"}}, "DC", "1");
    for (int i = 1; i <= instances; ++i)
      w.Element(Name("X", i), "Section", {{"a", Name("n", i - 1)}, {"b", Name("n", i)}, {"g", "Gnd"}}, "Rs", "1k");
    w.Out << "};\n";
  } else {
    w.Out << "circuit Chain;\nnode Gnd = 0";
    for (int k = 0; k <= instances; ++k) w.Out << ", n" << k;
    w.Out << ";\n{\n";
    w.Element("V1", "V", {{"#1", "n0"}, {"#2", "Gnd"}}, "DC", "1");
    for (int i = 1; i <= instances; ++i)
      w.Element(Name("X", i), "Section", {{"a", Name("n", i - 1)}, {"b", Name("n", i)}, {"g", "Gnd"}}, "Rs", "1k");
    w.Out << "}\nsubcircuit Section;\nnode a, b, g";
    for (int k = 1; k < 10; ++k) w.Out << ", m" << k;
    w.Out << ";\nfloat Rs = 1k;\n{\n";
    body(false);
    w.Out << "}\n";
  }
  return w.Out.str();
}

// ---------------------------------------------------------------------------
// Compile and build of one netlist.

struct TSession {
  nodra::TRecordingUserInterface Ui;
  std::vector<std::unique_ptr<nodra::modelapi::TDLL>> Libraries;
  std::unique_ptr<TEngineCompileHooks> Hooks;

  // Built once through Session(), so the library load and the hooks are shared by every benchmark
  // and allocated before any baseline is taken. StdLibrary is registered only if no file is known
  // for that name yet. The hooks get the single loaded model library and the program folder.
  TSession() {
    auto& known = nodra::ntl::KnownLibraries();
    if (!known.FileOfName("StdLibrary")) known.Add(ProgramFolder() + "/StdLibrary.ntl", "StdLibrary");
    Libraries.push_back(std::make_unique<nodra::modelapi::TDLL>(ProgramFolder() + "/Partica.so", Ui));
    Hooks = std::make_unique<TEngineCompileHooks>(std::vector<nodra::modelapi::TDLL*>{Libraries.back().get()}, Ui);
    Hooks->ProgramDir = ProgramFolder();
  }
};

TSession& Session() {
  static TSession session;
  return session;
}

struct TScaleRun {
  std::string Netlist;
  const char* Syntax = "";
  int Elements = 0;
  int Unknowns = 0;
  double CompileSeconds = 0;  // text to database
  double BuildSeconds = 0;    // flattened circuit and its fingerprint
  double SystemSeconds = 0;   // equations, structure, order and one test iteration
  bool Refused = false;       // more unknowns than one system takes
  int64_t PeakBytes = 0;      // above what was allocated before
  int64_t KeptBytes = 0;      // held by the built circuit
  bool Ok = false;
};

// Each scale benchmark fills this, and main prints it as a table after all benchmarks finish.
std::vector<TScaleRun>& ScaleRuns() {
  static std::vector<TScaleRun> runs;
  return runs;
}

// The steps of the run pipeline up to its test iteration, timed one by one.
TScaleRun CompileAndBuild(const std::string& netlist, TSyntax syntax, const std::string& text) {
  TScaleRun run;
  run.Netlist = netlist;
  run.Syntax = SyntaxName(syntax);
  const std::string file = WriteProject(netlist + "_" + run.Syntax, text);
  TSession& s = Session();
  // The baseline excludes the shared session and earlier runs. Resetting gPeak to it makes
  // PeakBytes this netlist's own high point.
  const int64_t base = gLive.load();
  gPeak.store(base);
  auto root = std::make_unique<nodra::ntl::TPropertyList>();
  nodra::ntl::SetHooks(*root, s.Hooks.get());
  // The clock starts after the file is written and the root is set up, so compile time is the
  // compiler alone.
  const double t0 = CpuSeconds();
  const nodra::ntl::TErrorInfo error = nodra::ntl::CompileProjectFile(file, *root, s.Ui);
  const double t1 = CpuSeconds();
  run.CompileSeconds = t1 - t0;
  // A compile error leaves Ok false, so Report marks the benchmark as failed. The message shows
  // the error's code, start and token.
  if (error.Failed()) {
    std::fprintf(stderr, "%s (%s): compile error %d at %d '%s'\n", netlist.c_str(), run.Syntax, error.Code,
                 error.Start, error.Token.c_str());
    return run;
  }
  // The circuit takes ownership of the compiled root. Build time covers BuildDatabase and the
  // fingerprint of the root.
  TCircuit c(std::move(root));
  c.SetUserInterface(&s.Ui);
  c.BuildDatabase();
  c.Fingerprints = {std::to_string(nodra::ntl::Fingerprint(c.Root()))};
  const double t2 = CpuSeconds();
  run.BuildSeconds = t2 - t1;
  run.Elements = static_cast<int>(c.Elements.size());
  // Elements are recorded before this check, so a failed build still reports its count. The system
  // step is then skipped and Ok stays false.
  if (c.Status != kStatusOk) return run;
  c.Release();
  c.BuildSystem(kKindDC);
  if (c.Status == kStatusOk) {
    // Both iteration bounds are zero because only the first iteration is timed. An end with
    // kStatusIterationLimit is then expected and taken as success.
    c.MaxIterations = 0;
    c.MinIterations = 0;
    c.Solve();
    if (c.Status == kStatusIterationLimit) c.Status = kStatusOk;
  }
  run.SystemSeconds = CpuSeconds() - t2;
  run.Unknowns = c.N();
  // A refusal for too many unknowns is a result, not a failure: Ok stays true, and the table
  // prints refused instead of a time.
  run.Refused = c.Status == kStatusTooManyUnknowns;
  run.PeakBytes = gPeak.load() - base;
  // This is measured while c is still alive, so it is what the built circuit holds.
  run.KeptBytes = gLive.load() - base;
  run.Ok = c.Status == kStatusOk || run.Refused;
  if (!run.Ok) std::fprintf(stderr, "%s (%s): status %d\n", netlist.c_str(), run.Syntax, c.Status);
  return run;
}

// Counters are in milliseconds and megabytes (10^6 bytes). They are set even for a failed run, so
// its partial phases stay visible.
void Report(benchmark::State& state, const TScaleRun& run) {
  state.counters["compile_ms"] = run.CompileSeconds * 1e3;
  state.counters["build_ms"] = run.BuildSeconds * 1e3;
  state.counters["system_ms"] = run.SystemSeconds * 1e3;
  state.counters["unknowns"] = run.Unknowns;
  state.counters["peak_MB"] = static_cast<double>(run.PeakBytes) / 1e6;
  state.counters["kept_MB"] = static_cast<double>(run.KeptBytes) / 1e6;
  state.counters["elements"] = run.Elements;
  if (!run.Ok) state.SkipWithError("the netlist did not compile or build");
  if (run.Refused) state.SetLabel("system refused: too many unknowns");
}

// Text generation runs before the loop and is not timed. With Iterations(1) and UseManualTime, the
// reported time is the sum of one run's three CPU phases. range(1) of 0 or 1 selects
// TSyntax::Class or TSyntax::Circuit by the enum's order.
void BM_FlatLadder(benchmark::State& state) {
  const int resistors = static_cast<int>(state.range(0));
  const auto syntax = static_cast<TSyntax>(state.range(1));
  const std::string text = FlatLadder(resistors, syntax);
  TScaleRun run;
  for (auto _ : state) {
    run = CompileAndBuild(Name("flat", resistors), syntax, text);
    state.SetIterationTime(run.CompileSeconds + run.BuildSeconds + run.SystemSeconds);
  }
  ScaleRuns().push_back(run);
  Report(state, run);
}
// Six runs: each size in both syntaxes.
BENCHMARK(BM_FlatLadder)
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SubcircuitChain(benchmark::State& state) {
  const auto syntax = static_cast<TSyntax>(state.range(0));
  const std::string text = SubcircuitChain(100, syntax);
  TScaleRun run;
  for (auto _ : state) {
    run = CompileAndBuild("sub100x20", syntax, text);
    state.SetIterationTime(run.CompileSeconds + run.BuildSeconds + run.SystemSeconds);
  }
  ScaleRuns().push_back(run);
  Report(state, run);
}
// Argument 0 is class syntax, 1 circuit syntax.
BENCHMARK(BM_SubcircuitChain)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Memory of stored transient points: an RC ladder of 100 sections (101 node
// voltages and the source current) over 100,000 samples.

struct TPointMemory {
  int32_t Points = 0;
  int32_t Unknowns = 0;
  // Bytes still held after the run, divided by stored points; this includes anything else the task
  // keeps.
  double BytesPerPoint = 0;
  int64_t PeakBytes = 0;
  double Seconds = 0;
};

TPointMemory& PointMemory() {
  static TPointMemory m;
  return m;
}

// Sections of 100 Ω in series and 1 nF to ground, fed at n0 by a 1 V DC source, written only in
// circuit syntax.
std::string RcLadder(int sections) {
  std::ostringstream out;
  out << "include StdLibrary;\ncircuit RcLadder;\nnode Gnd = 0";
  for (int k = 0; k <= sections; ++k) out << ", n" << k;
  out << ";\n{\n  V1 = V { #1 = n0, #2 = Gnd, DC = 1 }\n";
  for (int k = 1; k <= sections; ++k) {
    out << "  R" << k << " = R { #1 = n" << k - 1 << ", #2 = n" << k << ", R = 100 }\n";
    out << "  C" << k << " = C { #1 = n" << k << ", #2 = Gnd, C = 1n }\n";
  }
  out << "}\n";
  return out.str();
}

// The stop time grows with the square of the ladder length: sections² times R·C (100 Ω · 1 nF =
// 100 ns), halved. 100 sections give 10,000 · 100 ns / 2 = 0.5 ms; 1000 sections give 50 ms.
Extended RcStopTime(int sections) { return sections * static_cast<Extended>(sections) * 100 * 1e-9L / 2; }

void BM_TransientPointMemory(benchmark::State& state) {
  const int sections = 100;
  const std::string file = WriteProject("rc100", RcLadder(sections));
  TSession& s = Session();
  TPointMemory m;
  for (auto _ : state) {
    auto root = std::make_unique<nodra::ntl::TPropertyList>();
    nodra::ntl::SetHooks(*root, s.Hooks.get());
    // Preparation stops at the operating point, and its cost lies before the baseline. Peak and
    // per-point bytes therefore count only the transient task and its stored samples.
    TRunPreparation prep = CompileAndPrepare(file, std::move(root), TConfiguration{}, s.Ui, TRunDepth::OperatingPoint);
    if (prep.Stage != TRunStage::Ready) {
      state.SkipWithError("the RC ladder did not build");
      return;
    }
    TCircuit& c = *prep.Circuit;
    TSimulationData record;
    record.MinSampleCount = 100000;
    record.BiasPtStart = false;
    const int64_t base = gLive.load();
    gPeak.store(base);
    // The time covers creating the task and every RunSlice until CurrentBuffer is null.
    const double t0 = CpuSeconds();
    TDataBuffer* b = c.FindOrCreateTask(kKindTransient, 0, RcStopTime(sections), 3.0L, false, record, -1, false);
    while (c.CurrentBuffer) c.RunSlice();
    m.Seconds = CpuSeconds() - t0;
    // A null buffer counts as zero points, and zero points give zero bytes per point instead of a
    // division by zero.
    m.Points = b ? b->Count() : 0;
    m.Unknowns = c.DCUnknownCount;
    m.PeakBytes = gPeak.load() - base;
    m.BytesPerPoint = m.Points ? static_cast<double>(gLive.load() - base) / m.Points : 0;
    state.SetIterationTime(m.Seconds);
  }
  // Kept for main's summary line, which prints only when points were stored.
  PointMemory() = m;
  state.counters["points"] = m.Points;
  state.counters["unknowns"] = m.Unknowns;
  state.counters["bytes/point"] = m.BytesPerPoint;
  state.counters["peak_MB"] = static_cast<double>(m.PeakBytes) / 1e6;
}
BENCHMARK(BM_TransientPointMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// nodra-cli tran as a user runs it, beside ngspice.

// Wall time of a whole process and, since other work may share the machine,
// its CPU time (user and system); negative: failed or not available.
struct TProcessTime {
  double Wall = -1;
  double Cpu = -1;
};

struct TProcessRun {
  std::string Name;
  TProcessTime Ours;
  TProcessTime Ngspice;
  std::string NgspiceReport;
};

std::vector<TProcessRun>& ProcessRuns() {
  static std::vector<TProcessRun> runs;
  return runs;
}

// RUSAGE_CHILDREN covers only children that have ended and been waited for. std::system waits, so
// the difference across one call is that command's CPU time, shell included.
double ChildrenCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// needsSuccess: a failing exit code means no time.
TProcessTime TimedCommand(const std::string& command, bool needsSuccess = true) {
  const double cpu0 = ChildrenCpuSeconds();
  const auto t0 = Clock::now();
  const int code = std::system(command.c_str());
  TProcessTime t;
  if (needsSuccess && code != 0) return t;
  t.Wall = Seconds(t0, Clock::now());
  t.Cpu = ChildrenCpuSeconds() - cpu0;
  return t;
}

// Checked once per process through the shell's command -v, with its output discarded.
bool HasNgspice() {
  static const bool has = std::system("command -v ngspice >/dev/null 2>&1") == 0;
  return has;
}

// The deck without its control section; returns the batch process's time.
TProcessTime NgspiceDeck(const std::string& deckText, std::string& report) {
  if (!HasNgspice()) return {};
  // Each call overwrites the same deck and log files.
  const fs::path deck = ScratchFolder() / "deck.cir";
  const fs::path log = ScratchFolder() / "deck.log";
  std::ofstream(deck) << deckText << ".control\nrun\nrusage traniter tranpoints\n.endc\n.end\n";
  // Its exit code is not 0 even after a good batch run: the report decides.
  const TProcessTime time = TimedCommand("ngspice -b " + deck.string() + " >" + log.string() + " 2>&1", false);
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find("Transient iterations") != std::string::npos || line.find("Transient timepoints") != std::string::npos)
      report.append(report.empty() ? "" : ", ").append(line);
  return report.empty() ? TProcessTime{} : time;
}

using nodra::bench::kRectifier;

std::string Cli() { return ProgramFolder() + "/nodra-cli"; }

void Report(benchmark::State& state, const TProcessRun& run) {
  ProcessRuns().push_back(run);
  // Runs are stored before this check, so main lists failed runs too. The ngspice counters are
  // added only for a positive wall time, that is, a run whose report was found.
  if (run.Ours.Wall < 0) state.SkipWithError("nodra-cli failed");
  state.counters["cpu_ms"] = run.Ours.Cpu * 1e3;
  if (run.Ngspice.Wall > 0) {
    state.counters["ngspice_ms"] = run.Ngspice.Wall * 1e3;
    state.counters["ngspice_cpu_ms"] = run.Ngspice.Cpu * 1e3;
  }
}

// The tran arguments are start 0, the stop time from RcStopTime, and 200, matching ngspice's step
// of stop / 200. For 100 sections this gives " 0 0.0005 200" and ".tran 2.5e-06 0.0005 uic". The
// probed voltage is the ladder's far end, n100:V.
void BM_CliRcLadder(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const std::string file = WriteProject(Name("rc_cli", sections), RcLadder(sections));
  const double stop = static_cast<double>(RcStopTime(sections));
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, " 0 %.6g 200", stop);
  const std::string out = (ScratchFolder() / "rc.txt").string();
  TProcessRun run{Name("RC ladder ", sections), {}, {}, {}};
  for (auto _ : state) {
    run.Ours = TimedCommand(Cli() + " tran " + file + numbers + " --zero-start --quiet -f n" +
                            std::to_string(sections) + ":V -o " + out);
    // A failed run's -1 wall time is clamped, because manual time must not be negative.
    state.SetIterationTime(std::max(run.Ours.Wall, 0.0));
  }
  std::ostringstream deck;
  deck << "* RC ladder\nV1 n0 0 DC 1\n";
  for (int i = 1; i <= sections; ++i) {
    deck << "R" << i << " n" << i - 1 << " n" << i << " 100\n";
    deck << "C" << i << " n" << i << " 0 1e-09\n";
  }
  deck << ".options reltol=1e-3\n.tran " << stop / 200 << " " << stop << " uic\n";
  run.Ngspice = NgspiceDeck(deck.str(), run.NgspiceReport);
  Report(state, run);
}
// 100 and 1000 sections, with stop times of 0.5 ms and 50 ms.
BENCHMARK(BM_CliRcLadder)->Arg(100)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CliRectifier(benchmark::State& state) {
  // The ngspice side runs the same 0.1 s transient on a four-diode bridge. It has a 100 µF and 1
  // kΩ load and is fed by a 10 V, 50 Hz sine.
  const std::string file = WriteProject("bridge_cli", kRectifier);
  const std::string out = (ScratchFolder() / "bridge.txt").string();
  TProcessRun run{"Bridge rectifier", {}, {}, {}};
  for (auto _ : state) {
    run.Ours = TimedCommand(Cli() + " tran " + file + " 0 0.1 1000 --quiet -f p:V -o " + out);
    state.SetIterationTime(std::max(run.Ours.Wall, 0.0));
  }
  run.Ngspice = NgspiceDeck(
      "* bridge rectifier\nV1 a b SIN(0 10 50)\nD1 a p dm\nD2 b p dm\nD3 0 a dm\nD4 0 b dm\n"
      "C1 p 0 100u\nR1 p 0 1k\n"
      ".model dm D(IS=1e-12 RS=10 N=1 TT=1e-10 CJO=2e-12 VJ=0.6 M=0.5 EG=1.11 XTI=3 FC=0.5 BV=100 IBV=1e-3)\n"
      ".options reltol=1e-3\n.tran 0.0001 0.1\n",
      run.NgspiceReport);
  Report(state, run);
}
BENCHMARK(BM_CliRectifier)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// A custom main lets the summary tables print after Shutdown, once every benchmark has filled its
// record.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!ScaleRuns().empty()) {
    std::printf("\n%-10s %-8s %8s %8s %10s %9s %10s %8s %8s\n", "netlist", "syntax", "elements", "unknowns",
                "compile ms", "build ms", "system ms", "peak MB", "kept MB");
    for (const TScaleRun& r : ScaleRuns()) {
      char system[32];
      // A refused system prints refused in place of its time.
      if (r.Refused) std::snprintf(system, sizeof system, "refused");
      else std::snprintf(system, sizeof system, "%.1f", r.SystemSeconds * 1e3);
      std::printf("%-10s %-8s %8d %8d %10.1f %9.1f %10s %8.1f %8.1f\n", r.Netlist.c_str(), r.Syntax, r.Elements,
                  r.Unknowns, r.CompileSeconds * 1e3, r.BuildSeconds * 1e3, system,
                  static_cast<double>(r.PeakBytes) / 1e6, static_cast<double>(r.KeptBytes) / 1e6);
    }
  }
  if (const TPointMemory& m = PointMemory(); m.Points > 0)
    std::printf("\nTransient of 100 RC sections: %d points of %d unknowns in %.2f s CPU, %.0f bytes per stored point, "
                "peak %.1f MB\n",
                m.Points, m.Unknowns, m.Seconds, m.BytesPerPoint, static_cast<double>(m.PeakBytes) / 1e6);
  if (!ProcessRuns().empty()) std::printf("\nnodra-cli tran (whole process):\n");
  for (const TProcessRun& r : ProcessRuns()) {
    std::printf("  %-18s %7.3f s wall, %7.3f s CPU", r.Name.c_str(), r.Ours.Wall, r.Ours.Cpu);
    // The CPU ratio is ours over ngspice's, or 0 when ngspice reported no CPU time.
    if (r.Ngspice.Wall > 0)
      std::printf("   ngspice -b %.3f s wall, %.3f s CPU, CPU ratio %.2f (%s)", r.Ngspice.Wall, r.Ngspice.Cpu,
                  r.Ngspice.Cpu > 0 ? r.Ours.Cpu / r.Ngspice.Cpu : 0.0, r.NgspiceReport.c_str());
    std::printf("\n");
  }
  std::error_code ec;
  // The error_code overload keeps a failing removal from throwing at exit.
  fs::remove_all(ScratchFolder(), ec);
  return 0;
}
