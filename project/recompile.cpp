// Compilation of a project into its circuit: whether the previous results
// still belong to it, the operating point and the plot windows' tasks.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <set>

#include "engine/run_pipeline.h"
#include "ntl/compile_hooks.h"
#include "ntl/compiler.h"
#include "ntl/fingerprint.h"
#include "ntl/loader_messages.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "project/project_run.h"
#include "project/run_messages.h"

namespace nodra::project {

using engine::TCircuit;

namespace {


// The fingerprint entry of a previous circuit; nullopt when it is no number.
std::optional<int64_t> StoredFingerprint(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return static_cast<int64_t>(value);
}

// The operating point task, computed at once on this thread.
void ComputeOperatingPoint(TProjectRun& run, TCircuit& c, IUserInterface& ui) {
  ui.SetStatus(Msg(kMsgStatusDCAnalysis));
  c.FindOrCreateTask(engine::kKindDC, 0, 0, 0, false, run.Defaults.DefaultTask, 0, false);
  c.RunSlice();
}

// Frees a circuit that may be in the manager.
void Dispose(TProjectRun& run, std::unique_ptr<TCircuit>& circuit) {
  if (!circuit) return;
  run.RemoveFromManager(circuit.get());
  circuit.reset();
}

}  // namespace

bool RecompileCircuit(TProjectRun& run, const TRecompileRequest& request, IUserInterface& ui) {
  bool result = false;
  auto finish = [&] {
    ui.SetStatus("");
    if (run.Observer.ResultsChanged) run.Observer.ResultsChanged();
    run.Wake();
    return result;
  };
  // A worker waiting on the user keeps the circuit: nothing may change it.
  if (!run.Hold()) {
    run.LastOutcome = TRecompileOutcome::Busy;
    return finish();
  }
  TCircuit* previous = run.Circuit.get();
  const bool check = request.Sender == TRecompileSender::Check;

  // A schematic without changes has nothing new to compile, once it has a
  // usable circuit (a drawing saved before its first run has none yet).
  const bool modified = request.Modified && *request.Modified;
  const bool stale = request.NetlistStale && *request.NetlistStale;
  const bool usable = previous && previous->Status == engine::kStatusOk && !previous->Elements.empty();
  if (request.SchematicMode && !modified && !stale && !request.Forced && usable) {
    result = true;
    run.LastOutcome = TRecompileOutcome::Unchanged;
    return finish();
  }

  // Compile the text into a new root.
  ui.SetStatus(Msg(kMsgStatusAnalyzingFiles));
  auto root = std::make_unique<ntl::TPropertyList>();
  ntl::SetHooks(*root, run.Hooks.get());
  root->Libraries = &run.IncludedLibraries;
  ui.SetStatus(Msg(kMsgStatusCompiling));
  ntl::TErrorInfo error = ntl::CompileProject(request.ProjectFile, request.ProjectText, *root, ui);
  if (error.Failed()) {
    if (run.Observer.CompileError)
      run.Observer.CompileError(error, *root);
    else if (error.Code != -1)
      ui.ShowMessage(ErrorMessage(error.Code, error.Token), TMsgKind::Error);
    run.LastOutcome = TRecompileOutcome::CompileError;
    return finish();
  }
  auto fresh = std::make_unique<TCircuit>(std::move(root));
  fresh->ResultsFileName = engine::ResultsFileNameOf(request.ProjectFile);
  fresh->SetConfiguration(run.Config);
  fresh->SetUserInterface(&run.AnalysisUi(ui));

  // The database; its failures are shown by the pipeline.
  ui.SetStatus(Msg(kMsgStatusBuildingDatabase));
  if (engine::BuildCircuitDatabase(*fresh, ui) != engine::TRunStage::Ready) {
    run.LastOutcome = TRecompileOutcome::BuildFailed;
    return finish();
  }

  // Do the previous results belong to another netlist?
  const int64_t fingerprint = ntl::Fingerprint(fresh->Root());
  bool changed = false;
  if (previous && previous->Fingerprints.size() == 1) {
    std::optional<int64_t> stored = StoredFingerprint(previous->Fingerprints.front());
    changed = !stored || *stored != fingerprint;
  } else if (previous && previous->Elements.empty()) {
    // Loaded results that cannot prove whose they are would be taken over by
    // a circuit with other unknowns.
    changed = true;
  }

  // Without force the user decides about a changed netlist; an unchanged
  // compiled circuit stays as it is.
  if (!request.Forced) {
    if (changed) {
      if (ui.Ask(Msg(kMsgNetlistChanged), TButtons::YesNo) != TAnswer::Yes) {
        result = !previous->Elements.empty();
        run.LastOutcome = TRecompileOutcome::Declined;
        run.Run();
        return finish();
      }
    } else if (previous && !previous->Elements.empty()) {
      result = true;
      run.LastOutcome = TRecompileOutcome::Unchanged;
      run.Run();
      return finish();
    }
  }

  // Results loaded from the file still match: the new circuit takes them
  // over (exactly when the short path below follows).
  const bool fullPath = changed || request.Forced || check || !previous;
  if (!fullPath) {
    fresh->OwnBuffers = std::move(*previous->Buffers);
    previous->Buffers->clear();
    previous->CurrentBuffer = nullptr;
    Dispose(run, run.Circuit);
    previous = nullptr;
    run.Circuit = std::move(fresh);
  }

  TCircuit& c = fullPath ? *fresh : *run.Circuit;
  c.Fingerprints = {std::to_string(fingerprint)};

  if (fullPath) {
    // One Newton iteration must be possible.
    ui.SetStatus(Msg(kMsgStatusTesting));
    if (engine::TestSolveCircuit(c, ui) != engine::TRunStage::Ready) {
      run.LastOutcome = TRecompileOutcome::TestSolveFailed;
      return finish();
    }
    // A check only reports; the project keeps its circuit.
    if (check) {
      ui.ShowMessage(Msg(ntl::kMsgCheckSuccess), TMsgKind::Info);
      run.LastOutcome = TRecompileOutcome::CheckPassed;
      return finish();
    }
    // The new circuit replaces the previous one.
    std::unique_ptr<TCircuit> old = std::move(run.Circuit);
    run.Circuit = std::move(fresh);
    run.AddToManager(&c, true);
    ui.SetStatus(Msg(kMsgStatusNodeLists));
    c.BuildWatchLists();
    ui.SetStatus(Msg(kMsgStatusDisposing));
    Dispose(run, old);
    ComputeOperatingPoint(run, c, ui);
    ui.SetStatus(Msg(kMsgStatusLoadingTasks));
    // From the last window to the first, as closing one shifts the later ones.
    for (size_t i = run.PlotWindows.size(); i-- > 0;) {
      TPlotWindow* w = run.PlotWindows[i].get();
      w->PerRun = false;
      w->UpToDate = false;
      engine::TDataBuffer* b = c.FindOrCreateTask(static_cast<uint8_t>(w->Kind), w->Start, w->Stop, 3.5L,
                                                  w->BiasStart, w->Record, w->TaskId, true);
      if (!b || c.Status != engine::kStatusOk) {
        c.Status = engine::kStatusOk;
        run.ClosePlotWindow(w);
        continue;
      }
      w->BufferIndex = static_cast<int32_t>(std::find_if(c.Buffers->begin(), c.Buffers->end(),
                                                         [b](const auto& p) { return p.get() == b; }) -
                                            c.Buffers->begin());
      w->BufferId = b->TaskId;
      w->TaskId = b->TaskId;
    }
    run.DropOrphanBuffers();
    c.CurrentBuffer = nullptr;
    if (run.Manager) run.Manager->SetCurrent(&c);
    run.Run();
    result = true;
    run.LastOutcome = TRecompileOutcome::Compiled;
    return finish();
  }

  // The short path: the loaded results stay; only the operating point is new.
  ui.SetStatus(Msg(kMsgStatusNodeLists));
  c.BuildWatchLists();
  run.AddToManager(&c, true);
  // Stored runs nobody shows, of a kind nothing computes, or of a task its
  // window no longer asks for would keep the worker busy for nothing.
  std::set<int32_t> shown;
  for (const auto& w : run.PlotWindows) {
    if (!c.HoldsTask(w->TaskId, static_cast<uint8_t>(w->Kind), w->Start, w->Stop, w->BiasStart, w->Record))
      c.RemoveTask(w->TaskId);
    shown.insert(w->TaskId);
  }
  c.DropOrphanBuffers(shown);
  for (const auto& b : *c.Buffers)
    if (engine::IsOperatingPoint(*b)) {
      c.RemoveBuffer(b.get());
      break;
    }
  c.Release();
  ComputeOperatingPoint(run, c, ui);
  c.CurrentBuffer = nullptr;
  result = true;
  run.LastOutcome = TRecompileOutcome::ResultsKept;
  run.Run();
  return finish();
}

}  // namespace nodra::project
