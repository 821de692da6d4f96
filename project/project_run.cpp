/*
 * Implements a project's run record. It loads model libraries and builds compile hooks over them,
 * swaps in a loaded results circuit, and keeps the plot window list with observer notifications.
 * Operations that touch the circuit while a simulation thread exists go through Hold, act, then
 * Wake or Run. Without a thread, Hold reports success and RunPending runs the slices inline.
 * DropOrphanBuffers ties windows to the circuit: buffers stay only while a window shows their
 * task.
 */
#include "project/project_run.h"

#include <algorithm>
#include <set>

#include "engine/circuit_mgr.h"
#include "ntl/compile_hooks.h"
#include "ntl/include.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"
#include "ntl/scaled.h"
#include "ntl/user_interface.h"
#include "project/project_results.h"
#include "project/run_messages.h"

namespace nodra::project {

using engine::TCircuit;

// TaskId and BufferId both come from TaskRelationKey; BufferIndex stays -1, and PerRun and
// UpToDate start false.
TPlotWindow TPlotWindow::FromSettings(const TGraphWindowSettings& settings) {
  TPlotWindow w;
  w.Settings = settings;
  w.Kind = settings.AnType;
  w.Record = settings.Task;
  w.Start = settings.Task.XStart;
  w.Stop = settings.Task.XStop;
  w.BiasStart = settings.Task.BiasPtStart;
  w.TaskId = settings.TaskRelationKey;
  w.BufferId = settings.TaskRelationKey;
  w.LogXAxis = settings.WindowLogXAxis;
  return w;
}

// Starts from the stored settings so formulas, axes and place are kept, then overwrites the task
// keys with the window's present values, so an extended Stop is what gets saved. BufferId is not
// written back.
TGraphWindowSettings TPlotWindow::ToSettings() const {
  TGraphWindowSettings s = Settings;
  s.AnType = Kind;
  s.Task = Record;
  s.Task.XStart = Start;
  s.Task.XStop = Stop;
  s.Task.BiasPtStart = BiasStart;
  s.TaskRelationKey = TaskId;
  s.WindowLogXAxis = LogXAxis;
  return s;
}

TProjectRun::TProjectRun() = default;

// The manager is only touched when it still holds this circuit; otherwise the circuit is just
// freed.
TProjectRun::~TProjectRun() {
  if (Circuit && Manager && Manager->Contains(Circuit.get())) {
    // The worker must not be inside a slice of the circuit being freed.
    Hold();
    Manager->Remove(Circuit.get());
    Wake();
  }
  Circuit.reset();
}

// Only non-disabled known entries whose file is a model library become modules, each built with
// ui. The hooks are then rebuilt over everything now in ModelLibraries.
void TProjectRun::LoadModelLibraries(IUserInterface& ui, const std::string& programFolder,
                                     const std::string& currentFolder) {
  ntl::TKnownLibraryList& known = ntl::KnownLibraries();
  ntl::RegisterStandardLibrary(known, ui, programFolder, currentFolder);
  for (const auto& entry : known.Entries) {
    if (ntl::TKnownLibraryList::IsDisabled(entry)) continue;
    std::string file = ntl::TKnownLibraryList::FileOf(entry);
    if (ntl::IsModelLibraryFile(file))
      modelapi::AppendLibrary(ModelLibraries, std::make_unique<modelapi::TDLL>(file, ui));
  }
  MakeHooks(ui, programFolder);
}

// The hooks get raw pointers, which stay valid while ModelLibraries owns the modules; any previous
// hooks are replaced.
void TProjectRun::MakeHooks(IUserInterface& ui, const std::string& programFolder) {
  std::vector<modelapi::TDLL*> active;
  for (const auto& l : ModelLibraries) active.push_back(l.get());
  Hooks = std::make_unique<engine::TEngineCompileHooks>(active, ui);
  Hooks->ProgramDir = programFolder;
}

// A failed load leaves the present circuit in place. On success the old circuit leaves the manager
// before the assignment frees it.
bool TProjectRun::LoadResults(IUserInterface* ui) {
  std::unique_ptr<TCircuit> loaded = LoadProjectResults(ProjectFile, ui);
  if (!loaded) return false;
  if (Circuit) RemoveFromManager(Circuit.get());
  Circuit = std::move(loaded);
  return true;
}

void TProjectRun::OpenWindows(const std::vector<TGraphWindowSettings>& windows) {
  for (const TGraphWindowSettings& s : windows) AddPlotWindow(std::make_unique<TPlotWindow>(TPlotWindow::FromSettings(s)));
}

// Without a thread, Hold reports true so callers carry on inline.
bool TProjectRun::Hold() { return Thread ? Thread->Hold() : true; }

void TProjectRun::Wake() {
  if (Thread) Thread->Wake();
}

void TProjectRun::Run() {
  if (Thread) Thread->Run();
}

// Runs only without a thread and with compiled elements, since a circuit loaded from results has
// none. It stops when every task is done or after maxSlices.
void TProjectRun::RunPending(int64_t maxSlices) {
  if (Thread || !Circuit || Circuit->Elements.empty()) return;
  for (int64_t i = 0; i < maxSlices && !Circuit->AllTasksDone(); ++i) Circuit->RunSlice();
}

IUserInterface& TProjectRun::AnalysisUi(IUserInterface& ui) { return Thread ? Thread->UserInterface() : ui; }

// The observer hears after the window is in the list. The returned reference stays valid as the
// vector grows, because it holds unique_ptrs.
TPlotWindow& TProjectRun::AddPlotWindow(std::unique_ptr<TPlotWindow> window) {
  PlotWindows.push_back(std::move(window));
  TPlotWindow& w = *PlotWindows.back();
  if (Observer.PlotWindowAdded) Observer.PlotWindowAdded(w);
  return w;
}

// An unknown pointer is ignored. The observer sees the window before it is freed, and ActiveWindow
// is cleared so it cannot dangle.
void TProjectRun::ClosePlotWindow(TPlotWindow* window) {
  auto it = std::find_if(PlotWindows.begin(), PlotWindows.end(),
                         [window](const std::unique_ptr<TPlotWindow>& w) { return w.get() == window; });
  if (it == PlotWindows.end()) return;
  if (Observer.PlotWindowClosing) Observer.PlotWindowClosing(**it);
  if (ActiveWindow == window) ActiveWindow = nullptr;
  PlotWindows.erase(it);
}

TPlotWindow* TProjectRun::FindPlotWindow(int32_t taskId) {
  for (const auto& w : PlotWindows)
    if (w->TaskId == taskId) return w.get();
  return nullptr;
}

// The circuit first drops buffers whose task no window shows. Then the surviving buffers' task ids
// are gathered, and a Fourier window's source task is read from its record's Int(1).
void TProjectRun::DropOrphanBuffers() {
  if (!Circuit) return;
  std::set<int32_t> shown;
  for (const auto& w : PlotWindows) shown.insert(w->TaskId);
  Circuit->DropOrphanBuffers(shown);
  // A Fourier window without its source transient shows nothing any more.
  std::set<int32_t> tasks;
  for (const auto& b : *Circuit->Buffers) tasks.insert(b->TaskId);
  std::vector<TPlotWindow*> lost;
  for (const auto& w : PlotWindows)
    if (w->Kind == engine::kKindFourier && !tasks.count(w->Record.Int(1))) lost.push_back(w.get());
  // Windows are gathered first and closed afterwards, because ClosePlotWindow erases from
  // PlotWindows.
  for (TPlotWindow* w : lost) ClosePlotWindow(w);
}

// Parsing and the circuit check come before Hold, so neither failure disturbs the thread. A
// refused Hold is still followed by Wake. On success the window is marked stale and Run resumes
// the worker; without a thread Run does nothing.
std::optional<std::string> TProjectRun::ExtendRange(TPlotWindow& window, const std::string& newStop) {
  std::optional<Extended> stop = ntl::ParseScaledField(newStop);
  if (!stop) return Msg(kMsgBadUpperRange);
  if (!Circuit || Circuit->Elements.empty()) return Msg(kMsgExtendNoCircuit);
  // The worker waits on the user: the circuit may not be touched now.
  if (!Hold()) {
    Wake();
    return Msg(kMsgExtendBusy);
  }
  engine::ExtendTaskRange(*Circuit, window.TaskId, *stop);
  window.Stop = *stop;
  window.Record.XStop = *stop;
  window.UpToDate = false;
  Run();
  return std::nullopt;
}

void TProjectRun::AddToManager(TCircuit* circuit, bool makeCurrent) {
  if (Manager && circuit) Manager->Add(circuit, makeCurrent);
}

void TProjectRun::RemoveFromManager(const TCircuit* circuit) {
  if (Manager && circuit) Manager->Remove(circuit);
}

}  // namespace nodra::project
