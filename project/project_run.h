#pragma once
// The run side of one open project: its model libraries and compile hooks,
// its compiled circuit with the results, and its plot windows as plain state
// (a graph window of the desktop shows one of them). Compilation, analysis
// commands and the clean-up of buffers nobody shows work on this record.
//
// Threads. Circuits are shared with the simulation thread through the
// manager; every operation here that touches the circuit holds the thread
// first and wakes (or runs) it afterwards. Without a thread the slices run
// inline: RunPending computes what is left.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/circuit.h"
#include "engine/circuit_mgr.h"
#include "engine/configuration.h"
#include "engine/engine_hooks.h"
#include "engine/sim_thread.h"
#include "modelapi/dll.h"
#include "ntl/error_info.h"
#include "ntl/property_list.h"
#include "project/project_settings.h"

namespace nodra {
class IUserInterface;
}

namespace nodra::project {

// One plot window's state without its view.
struct TPlotWindow {
  TGraphWindowSettings Settings;  // the keys it was opened with (formulas, axes, place)
  int32_t Kind = 0;               // 1 DC sweep, 2 transient, 3 frequency, 4 AC parametric, 6 Fourier
  Extended Start = 0, Stop = 0;
  bool BiasStart = false;
  engine::TSimulationData Record;
  int32_t TaskId = -1;
  int32_t BufferIndex = -1;       // in the circuit's buffer list when the task was made
  int32_t BufferId = -1;          // task identifier of that buffer
  bool LogXAxis = false;          // frequency windows
  bool PerRun = false;            // per-run state the view keeps (cleared by every run)
  bool UpToDate = false;          // the view has drawn everything there is

  // From a settings section (kind, record and task identifier).
  static TPlotWindow FromSettings(const TGraphWindowSettings& settings);
  // The settings section with the window's present task.
  TGraphWindowSettings ToSettings() const;
};

// Who shows the project learns about windows and results here; every hook may be empty.
struct TProjectRunObserver {
  std::function<void(TPlotWindow&)> PlotWindowClosing;  // before it leaves the list
  std::function<void(TPlotWindow&)> PlotWindowAdded;
  std::function<void()> ResultsChanged;   // refresh plots, the DC value window, the drawing, menus
  std::function<void()> OperatingPoint;   // the operating point command: show the DC value window
  // A compilation error (Code -1: already shown). root: the compiled scope
  // holding the texts read, for showing the offending line. Without this
  // hook the error text is shown as a message.
  std::function<void(const ntl::TErrorInfo& error, const ntl::TPropertyList& root)> CompileError;
};

// How the last compilation ended.
enum class TRecompileOutcome : uint8_t {
  NotRun,
  Compiled,      // full path: the new circuit is the project's
  ResultsKept,   // short path: the loaded results belong to the new circuit
  Unchanged,     // nothing to compile, or the previous circuit still matches
  Declined,      // changed netlist, the user kept the old circuit
  CheckPassed,   // project check: everything is fine (the circuit was discarded)
  CompileError,
  BuildFailed,   // empty circuit or a database fault
  TestSolveFailed,
  Busy,          // the simulation thread waits on the user
};

class TProjectRun {
 public:
  TProjectRun();
  // Takes the circuit out of the manager (holding the thread) before freeing it.
  ~TProjectRun();
  TProjectRun(const TProjectRun&) = delete;
  TProjectRun& operator=(const TProjectRun&) = delete;

  std::string ProjectFile;
  engine::TConfiguration Config;
  TSimulationDefaults Defaults;  // default task record and remembered start/stop texts

  // Declared before the circuit: elements live in these modules.
  std::vector<std::unique_ptr<modelapi::TDLL>> ModelLibraries;  // program-wide, searched by class name
  ntl::TLibraryList IncludedLibraries;                          // loaded by `include`, lent to every compilation
  std::unique_ptr<engine::TEngineCompileHooks> Hooks;

  std::unique_ptr<engine::TCircuit> Circuit;  // or none
  std::vector<std::unique_ptr<TPlotWindow>> PlotWindows;
  TPlotWindow* ActiveWindow = nullptr;  // the active plot window, if any

  // Either may be null (then slices run inline). Not owned.
  engine::TCircuitMgr* Manager = nullptr;
  engine::TSimThread* Thread = nullptr;
  TProjectRunObserver Observer;
  TRecompileOutcome LastOutcome = TRecompileOutcome::NotRun;
  // Formulas a new plot window starts with when it has none.
  std::vector<std::string> DCDefaultVarList, ACDefaultVarList;

  // Registers the standard library, loads the active model libraries of the
  // known list and makes the compile hooks.
  void LoadModelLibraries(IUserInterface& ui, const std::string& programFolder, const std::string& currentFolder);
  // Makes the hooks over the libraries already loaded (tests, or after LoadModelLibraries).
  void MakeHooks(IUserInterface& ui, const std::string& programFolder = "");

  // The results of the last session from P.sdt (a circuit without elements);
  // false when there are none.
  bool LoadResults(IUserInterface* ui);
  // A plot window per section.
  void OpenWindows(const std::vector<TGraphWindowSettings>& windows);

  // Thread protocol: Hold is false when the worker waits on the user.
  bool Hold();
  void Wake();
  void Run();
  // Without a thread: slices until every task is done (at most maxSlices).
  void RunPending(int64_t maxSlices = 10'000'000);
  // The user interface the circuit's analyses talk to.
  IUserInterface& AnalysisUi(IUserInterface& ui);

  TPlotWindow& AddPlotWindow(std::unique_ptr<TPlotWindow> window);
  // Tells the observer, then removes and frees the window.
  void ClosePlotWindow(TPlotWindow* window);
  TPlotWindow* FindPlotWindow(int32_t taskId);

  // Frees every buffer no plot window shows (the first operating point buffer
  // stays), then closes the Fourier windows whose source task is gone. The
  // caller holds the thread.
  void DropOrphanBuffers();

  // The plot window's "extend range": parses newStop (scale prefixes) and
  // moves the stop of the window's task and record there; the tasks continue
  // from their last point. The error text for the dialog (a bad number, no
  // compiled circuit, a worker waiting on the user), or nullopt.
  // Call after RecompileCircuit(none, not forced) succeeded.
  std::optional<std::string> ExtendRange(TPlotWindow& window, const std::string& newStop);

  // Puts a circuit in the manager / takes it out (null-safe).
  void AddToManager(engine::TCircuit* circuit, bool makeCurrent);
  void RemoveFromManager(const engine::TCircuit* circuit);
};

enum class TRecompileSender : uint8_t { None, Check, Run };

struct TRecompileRequest {
  std::string ProjectFile;
  std::string ProjectText;        // written to a new scratch copy beside the project and compiled
  bool SchematicMode = false;
  bool* Modified = nullptr;       // may be null
  bool* NetlistStale = nullptr;   // may be null; set when nothing could be compiled
  bool Forced = false;
  TRecompileSender Sender = TRecompileSender::None;
};

// Compiles the project text into a new circuit and decides whether the
// previous results still belong to it. True when a usable circuit is in place.
bool RecompileCircuit(TProjectRun& run, const TRecompileRequest& request, IUserInterface& ui);

enum class TAnalysisCommand : uint8_t { OperatingPoint, DCSweep, Transient, Frequency, ACParametric, Fourier };

// The analysis kind of a command (1..4, 6; the operating point is 1).
uint8_t KindOf(TAnalysisCommand command);
// The command that repeats a plot window's analysis; nullopt for
// a kind no command makes.
std::optional<TAnalysisCommand> CommandForKind(int32_t kind);

struct TAnalysisRequest {
  TAnalysisCommand Command = TAnalysisCommand::Transient;
  engine::TSimulationData Record;   // filled by the dialog or the command line
  std::string StartText, StopText;  // remembered as the project's defaults when not empty
  bool SeparateWindow = false;      // else the active plot window is reused
};

struct TAnalysisResult {
  bool Started = false;             // a task exists (status 0)
  uint8_t Status = 0;
  TPlotWindow* Window = nullptr;    // the window showing it (none for the operating point)
  engine::TDataBuffer* Buffer = nullptr;
};

// An analysis command after its dialog: the caller has compiled the project
// (RecompileCircuit with no sender, not forced) and filled the record.
TAnalysisResult RunAnalysis(TProjectRun& run, const TAnalysisRequest& request, IUserInterface& ui);

}  // namespace nodra::project
