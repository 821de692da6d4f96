// An analysis command after its dialog: the task, one slice at once, the
// plot window that shows it and the clean-up of buffers nobody shows.

#include <algorithm>

#include "ntl/user_interface.h"
#include "project/project_run.h"

namespace nodra::project {

using engine::TCircuit;
using engine::TDataBuffer;

namespace {

// Finds the buffer's place in the circuit's list by comparing pointers, not contents; -1 when the
// list no longer holds it, as after DropOrphanBuffers has freed it.
int32_t IndexOf(const TCircuit& c, const TDataBuffer* b) {
  auto it = std::find_if(c.Buffers->begin(), c.Buffers->end(), [b](const auto& p) { return p.get() == b; });
  return it == c.Buffers->end() ? -1 : static_cast<int32_t>(it - c.Buffers->begin());
}

// The operating point command: the existing point or a new one, computed at once.
TAnalysisResult RunOperatingPoint(TProjectRun& run, TCircuit& c) {
  TAnalysisResult result;
  TDataBuffer* point = nullptr;
  // The existing point is the first DC buffer whose sweep has no span (StartX equal to StopX); a
  // DC sweep from 0 to 5 is not taken, and without a match a new task from 0 to 0 is made.
  for (const auto& b : *c.Buffers)
    if (b->Kind == engine::kKindDC && b->StartX == b->StopX) {
      point = b.get();
      break;
    }
  if (point)
    c.StartTask(point);
  else
    c.FindOrCreateTask(engine::kKindDC, 0, 0, 1.0L, false, run.Defaults.DefaultTask, -1, false);
  // Computed here, before the worker may look at the circuit again.
  if (c.CurrentBuffer && !c.CurrentBuffer->IsComplete()) c.RunSlice();
  // Started reports only that a current buffer exists, not that its computation succeeded; that is
  // what Status carries.
  result.Buffer = c.CurrentBuffer;
  result.Status = c.Status;
  result.Started = c.CurrentBuffer != nullptr;
  if (run.Observer.OperatingPoint) run.Observer.OperatingPoint();
  return result;
}

// Keeps the dialog's start and stop texts as the next defaults; DC sweep and AC parametric share
// one pair, operating point and Fourier keep none, and an empty text leaves the remembered one
// unchanged.
void RememberTexts(TSimulationDefaults& d, TAnalysisCommand command, const TAnalysisRequest& request) {
  std::string* start = nullptr;
  std::string* stop = nullptr;
  switch (command) {
    case TAnalysisCommand::Transient:
      start = &d.TransXStart, stop = &d.TransXStop;
      break;
    case TAnalysisCommand::Frequency:
      start = &d.FreqXStart, stop = &d.FreqXStop;
      break;
    case TAnalysisCommand::DCSweep:
    case TAnalysisCommand::ACParametric:
      start = &d.ParamXStart, stop = &d.ParamXStop;
      break;
    default:
      return;
  }
  if (!request.StartText.empty()) *start = request.StartText;
  if (!request.StopText.empty()) *stop = request.StopText;
}

}  // namespace

// Operating point and DC sweep both give the DC kind, so CommandForKind cannot tell them apart and
// always turns DC back into DCSweep; a value outside the enumeration gives 0.
uint8_t KindOf(TAnalysisCommand command) {
  switch (command) {
    case TAnalysisCommand::OperatingPoint:
    case TAnalysisCommand::DCSweep:
      return engine::kKindDC;
    case TAnalysisCommand::Transient:
      return engine::kKindTransient;
    case TAnalysisCommand::Frequency:
      return engine::kKindFrequency;
    case TAnalysisCommand::ACParametric:
      return engine::kKindAcParametric;
    case TAnalysisCommand::Fourier:
      return engine::kKindFourier;
  }
  return 0;
}

// The reverse of KindOf for the kinds a plot window can hold; any other number gives nullopt, so a
// caller can reject it.
std::optional<TAnalysisCommand> CommandForKind(int32_t kind) {
  switch (kind) {
    case engine::kKindDC:
      return TAnalysisCommand::DCSweep;
    case engine::kKindTransient:
      return TAnalysisCommand::Transient;
    case engine::kKindFrequency:
      return TAnalysisCommand::Frequency;
    case engine::kKindAcParametric:
      return TAnalysisCommand::ACParametric;
    case engine::kKindFourier:
      return TAnalysisCommand::Fourier;
    default:
      return std::nullopt;
  }
}

// Returns an empty result (no buffer, not started, no window) without a compiled circuit with
// elements, and without touching the worker; when Hold fails the worker is woken again and nothing
// else happens.
TAnalysisResult RunAnalysis(TProjectRun& run, const TAnalysisRequest& request, IUserInterface& ui) {
  TAnalysisResult result;
  if (!run.Circuit || run.Circuit->Elements.empty()) return result;
  if (!run.Hold()) {
    // The worker waits on the user: the command is ignored.
    run.Wake();
    return result;
  }
  TCircuit& c = *run.Circuit;
  c.SetUserInterface(&run.AnalysisUi(ui));
  TPlotWindow* active = run.ActiveWindow;

  if (request.Command == TAnalysisCommand::OperatingPoint) {
    result = RunOperatingPoint(run, c);
  } else {
    const uint8_t kind = KindOf(request.Command);
    const engine::TSimulationData& record = request.Record;
    // The dialog's record becomes the default task, which later operating point tasks are created
    // with.
    run.Defaults.DefaultTask = record;
    RememberTexts(run.Defaults, request.Command, request);
    TDataBuffer* b = c.FindOrCreateTask(kind, record.XStart, record.XStop, 3.0L, record.BiasPtStart, record,
                                        active ? active->TaskId : -1, false);
    // The Fourier task waits for its source; the others start here.
    if (b && kind != engine::kKindFourier && c.CurrentBuffer == b && !b->IsComplete()) c.RunSlice();
    result.Buffer = b;
    result.Status = c.Status;
    // A Fourier task counts as started whatever the status, since it is not computed here; any
    // other kind needs kStatusOk after its first slice.
    result.Started = b != nullptr && (kind == engine::kKindFourier || c.Status == engine::kStatusOk);
    if (result.Started) {
      TPlotWindow* w = active;
      // A new window is made when one is asked for or none is active; DC and transient windows
      // start with the DC variable list, the rest with the AC list, and the labels begin as copies
      // of the names.
      if (request.SeparateWindow || !w) {
        auto fresh = std::make_unique<TPlotWindow>();
        fresh->Settings.VarNames = kind == engine::kKindDC || kind == engine::kKindTransient ? run.DCDefaultVarList
                                                                                             : run.ACDefaultVarList;
        fresh->Settings.VarLabels = fresh->Settings.VarNames;
        w = &run.AddPlotWindow(std::move(fresh));
      }
      w->Kind = kind;
      w->Record = record;
      w->Start = record.XStart;
      w->Stop = record.XStop;
      w->BiasStart = record.BiasPtStart;
      // The window finds its buffer by place and by task id; both ids take the buffer's task id.
      w->BufferIndex = IndexOf(c, b);
      w->BufferId = b->TaskId;
      w->TaskId = b->TaskId;
      // A logarithmic axis is kept only for a frequency analysis, whatever the record says for
      // other kinds.
      w->LogXAxis = kind == engine::kKindFrequency && record.LogXAxis;
      w->UpToDate = false;
      w->PerRun = false;
      run.ActiveWindow = w;
      result.Window = w;
    }
  }

  // The window that was active stops being PerRun for every command, the operating point included.
  if (active) active->PerRun = false;
  if (run.Manager) {
    run.AddToManager(&c, true);
  }
  // The clean-up runs after the window has been pointed at its buffer, so the shown buffer is
  // normally kept; the check below covers the case when it is not.
  run.DropOrphanBuffers();
  // A buffer the clean-up freed is no result any more.
  if (result.Buffer && IndexOf(c, result.Buffer) < 0) result.Buffer = nullptr;
  // Observers hear of the change before the worker is woken and run again.
  if (run.Observer.ResultsChanged) run.Observer.ResultsChanged();
  run.Wake();
  run.Run();
  return result;
}

}  // namespace nodra::project
