// Tasks and their buffers: creating or reusing a task, storing points,
// choosing what to compute next, naming the stored values (watches) and the
// results file.

#include <algorithm>

#include "engine/circuit.h"
#include "engine/element.h"
#include "engine/fft.h"
#include "engine/results_file.h"
#include "ntl/messages.h"
#include "ntl/same_text.h"
#include "ntl/user_interface.h"

namespace nodra::engine {

namespace {

// A DC task whose start equals its stop is a single solution, not a sweep.
bool IsOperatingPointBuffer(const TDataBuffer& b) { return b.Kind == kKindDC && b.StartX == b.StopX; }

// The fields that make two task records the same task.
bool SameTask(const TDataBuffer& b, uint8_t kind, Extended start, Extended stop, bool biasStart,
              const TSimulationData& r) {
  const TSimulationData& d = b.Data;
  if (b.StartX != start || b.StopX != stop || b.Kind != kind || b.BiasStart != biasStart) return false;
  if (d.MaxSampleCount != r.MaxSampleCount || d.MinSampleCount != r.MinSampleCount || d.CrvLimit != r.CrvLimit)
    return false;
  if (d.Parameter != r.Parameter || d.SecParameter != r.SecParameter) return false;
  if (d.SecParameterCount != r.SecParameterCount) return false;
  // The clamp keeps the loop inside the value array even for a negative or oversized count field;
  // the counts themselves were already compared above.
  const int count = std::clamp(r.SecParameterCount, 0, kMaxRepeatValues);
  for (int i = 0; i < count; ++i)
    if (d.SecParameterValue[static_cast<size_t>(i)] != r.SecParameterValue[static_cast<size_t>(i)]) return false;
  if (d.Frequency != r.Frequency || d.LogXAxis != r.LogXAxis) return false;
  // Only Fourier records also compare their first two integer fields.
  if (kind == kKindFourier && (d.Int(1) != r.Int(1) || d.Int(2) != r.Int(2))) return false;
  return true;
}

}  // namespace

void TCircuit::SetUserInterface(IUserInterface* ui) {
  ui_ = ui;
  TEq::SetUserInterface(ui);
}

void TCircuit::ShowMessage(const std::string& text) {
  if (ui_) ui_->ShowMessage(text, TMsgKind::Error);
}

TDataBuffer* TCircuit::FindOrCreateTask(uint8_t kind, Extended start, Extended stop, Extended originCode,
                                        bool biasStart, const TSimulationData& record, int32_t identifier,
                                        bool useIdentifier) {
  // Nothing could ever compute it: the worker would wait for it forever.
  if (!IsTaskKind(kind)) {
    CurrentBuffer = nullptr;
    return nullptr;
  }
  TDataBufferList& list = *Buffers;
  int32_t id = identifier;
  // Without a usable identifier the new id is one more than the largest TaskId present, or 1 for
  // an empty list: ids 1 and 4 give 5.
  if (!useIdentifier || identifier == -1) {
    id = 1;
    for (const auto& b : list) id = std::max(id, b->TaskId + 1);
  }

  for (const auto& b : list) {
    // A buffer with the same fields is restarted instead of adding a duplicate, and the first
    // match in list order wins; identifier -1 accepts a match under any task id.
    if ((b->TaskId == identifier || identifier == -1) && SameTask(*b, kind, start, stop, biasStart, record)) {
      StartTask(b.get());
      return CurrentBuffer;
    }
  }

  // A repeat needs a named second parameter and a real range; each repeat value then gets its own
  // buffer under the same task id.
  const bool repeated = !record.SecParameter.empty() && start != stop;
  if (repeated) {
    // A negative count is checked as zero.
    if (auto error = CheckRepeatValueCount(static_cast<size_t>(std::max(record.SecParameterCount, 0)))) {
      ShowMessage(*error);
      return nullptr;
    }
  }
  // A repeat parameter without values still computes the task once.
  const int32_t count = repeated ? std::max(record.SecParameterCount, 1) : 1;
  TDataBuffer* last = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    auto b = std::make_unique<TDataBuffer>();
    b->StartX = start;
    b->StopX = stop;
    b->OriginCode = originCode;
    b->BiasStart = biasStart;
    b->Kind = kind;
    b->Stopped = false;
    b->Data = record;
    b->Data.SecParameterIndex = i;
    // Each copy keeps its own repeat value in slot 0, which StartTask later writes into the
    // parameter's cell.
    if (repeated) b->Data.SecParameterValue[0] = record.SecParameterValue[static_cast<size_t>(i)];
    // The ordinal is the list size before this buffer is inserted.
    b->Ordinal = static_cast<int32_t>(list.size());
    b->TaskId = id;
    last = b.get();
    // The operating point buffer always comes first.
    if (kind == kKindDC && start == 0 && stop == 0)
      list.insert(list.begin(), std::move(b));
    else
      list.push_back(std::move(b));
  }
  // The last buffer created becomes current; with three repeat values that is the copy with
  // SecParameterIndex 2.
  StartTask(last);
  return CurrentBuffer;
}

void TCircuit::StorePoint() {
  if (CurrentBuffer) {
    // Values are copied in registration order, the same order CopyIntoUnknowns writes them back
    // in.
    const std::vector<Extended*>& unknowns = RegisteredUnknowns();
    scratch_.resize(unknowns.size());
    for (size_t i = 0; i < unknowns.size(); ++i) scratch_[i] = *unknowns[i];
    CurrentBuffer->AppendPoint(*SweptVariable, scratch_);
  }
  // Elements accept the step even when there is no buffer to store it in.
  for (TElement* e : Elements) e->Accept();
}

bool TCircuit::AllTasksDone() {
  for (const auto& b : *Buffers)
    if (!b->Stopped && !b->IsComplete()) return false;
  return true;
}

const TParameterWatch* TCircuit::FindParameter(std::string_view name) const {
  for (const TParameterWatch& p : Parameters)
    if (ntl::SameText(p.Name, name)) return &p;
  return nullptr;
}

void TCircuit::RemoveBuffer(const TDataBuffer* buffer) {
  if (!buffer) return;
  // Clearing before the erase keeps CurrentBuffer from pointing at a freed buffer.
  if (CurrentBuffer == buffer) CurrentBuffer = nullptr;
  std::erase_if(*Buffers, [buffer](const std::unique_ptr<TDataBuffer>& b) { return b.get() == buffer; });
}

void TCircuit::DropOrphanBuffers(const std::set<int32_t>& shownTasks) {
  bool keptOperatingPoint = false;
  std::erase_if(*Buffers, [&](const std::unique_ptr<TDataBuffer>& b) {
    // Only the first operating point buffer in list order is kept whatever shownTasks holds; later
    // ones stay only if their task is shown.
    if (!keptOperatingPoint && IsOperatingPointBuffer(*b)) {
      keptOperatingPoint = true;
      return false;
    }
    if (shownTasks.count(b->TaskId) && IsTaskKind(b->Kind)) return false;
    // Cleared before the unique_ptr is destroyed, so CurrentBuffer never outlives its buffer.
    if (CurrentBuffer == b.get()) CurrentBuffer = nullptr;
    return true;
  });
}

bool TCircuit::HoldsTask(int32_t identifier, uint8_t kind, Extended start, Extended stop, bool biasStart,
                         const TSimulationData& record) const {
  for (const auto& b : *Buffers)
    if (b->TaskId == identifier && SameTask(*b, kind, start, stop, biasStart, record)) return true;
  return false;
}

void TCircuit::RemoveTask(int32_t identifier) {
  // Cleared before the erase for the same reason as in RemoveBuffer.
  if (CurrentBuffer && CurrentBuffer->TaskId == identifier) CurrentBuffer = nullptr;
  std::erase_if(*Buffers, [identifier](const std::unique_ptr<TDataBuffer>& b) { return b->TaskId == identifier; });
}

void TCircuit::StartTask(TDataBuffer* buffer) {
  Step = 0;
  // A sweep never leaves its parameter changed, nor a repeat its parameter.
  if (LastKind == kKindParameterSwept && SweptVariable) {
    *SweptVariable = SavedSweptValue;
    SweptVariable = &X;
  }
  if (RepeatCell) {
    *RepeatCell = SavedRepeatValue;
    RepeatCell = nullptr;
  }
  CurrentBuffer = buffer;
  if (!buffer) return;
  LastKind = buffer->Kind;
  if (buffer->Kind == kKindFourier) return;  // computes from stored results, solves nothing
  BuildSystem(buffer->Kind);
  // On a failed build the buffer stays current but nothing is prepared; RunSlice then marks it
  // stopped.
  if (Status != kStatusOk) {
    if (Status == kStatusParameterFault) ReportParameterFault();
    return;
  }

  const TSimulationData& record = buffer->Data;
  // The repeat value in slot 0 is this buffer's own value; the saved value is put back by the next
  // StartTask. An unknown parameter name leaves every cell unchanged.
  if (!record.SecParameter.empty() && record.SecParameterCount > 0) {
    if (const TParameterWatch* p = FindParameter(record.SecParameter)) {
      RepeatCell = p->Cell;
      SavedRepeatValue = *RepeatCell;
      *RepeatCell = record.SecParameterValue[0];
    }
  }

  const bool hasPoints = buffer->Count() > 0;
  // Transient and frequency tasks that already have points continue from the last one: X or
  // Frequency takes its X and the unknowns take its values, which is how a range moved by
  // ExtendTaskRange resumes.
  if (buffer->Kind == kKindTransient && hasPoints) {
    const TDataPoint& last = buffer->Point(buffer->Count() - 1);
    X = last.X;
    CopyIntoUnknowns(last);
  } else if (buffer->Kind == kKindFrequency && hasPoints) {
    const TDataPoint& last = buffer->Point(buffer->Count() - 1);
    Frequency = last.X;
    CopyIntoUnknowns(last);
  } else if (buffer->Kind == kKindFrequency) {
    // A frequency task without points is prepared from the beginning.
    PrepareFrequencyTask();
  }
  // DC sweeps and AC parametric tasks set up their parameter sweep; on failure the task is left
  // without accepted elements or evaluated parameters.
  if ((buffer->Kind == kKindDC && buffer->StartX != buffer->StopX) || buffer->Kind == kKindAcParametric) {
    if (!PrepareParameterSweep()) {
      if (Status == kStatusParameterFault) ReportParameterFault();
      return;
    }
  }
  // Elements accept and parameters are evaluated only after the restored or prepared state is in
  // place.
  for (TElement* e : Elements) e->Accept();
  EvaluateParameters();
}

void TCircuit::RunSlice() {
  // A new buffer is picked only when there is none, or the present one is stopped or complete.
  if (!CurrentBuffer || CurrentBuffer->Stopped || CurrentBuffer->IsComplete()) {
    TDataBuffer* next = nullptr;
    auto pick = [&](auto&& rule) {
      // The scan runs from the end of the list, so within each rule the buffer added last wins.
      for (auto it = Buffers->rbegin(); it != Buffers->rend() && !next; ++it) {
        TDataBuffer& b = **it;
        if (!b.Stopped && !b.IsComplete() && rule(b)) next = &b;
      }
    };
    // Rules in order: an operating point, then the preferred task, then any other solving task,
    // and Fourier tasks only when no solving task is unfinished.
    pick([](const TDataBuffer& b) { return IsOperatingPointBuffer(b); });
    if (!next) pick([this](const TDataBuffer& b) { return b.TaskId == PreferredTask && b.Kind != kKindFourier; });
    if (!next) pick([](const TDataBuffer& b) { return b.Kind != kKindFourier; });
    if (!next) pick([](const TDataBuffer&) { return true; });
    if (!next) {
      CurrentBuffer = nullptr;
      return;
    }
    StartTask(next);
    if (Status != kStatusOk) {
      // A task whose system cannot be built would be chosen again forever.
      if (CurrentBuffer) CurrentBuffer->Stopped = true;
      CurrentBuffer = nullptr;
      return;
    }
  }
  TDataBuffer* b = CurrentBuffer;
  if (!b) return;
  if (IsOperatingPointBuffer(*b)) {
    RunOperatingPointTask();
  } else if (b->Kind >= kKindDC && b->Kind <= kKindAcParametric) {
    // A transient without points is initialised before its first step.
    if (b->Count() == 0 && b->Kind == kKindTransient) InitTransient();
    // InitTransient can change or clear CurrentBuffer, so the step runs only if b is still current
    // and unfinished.
    if (CurrentBuffer == b && !b->IsComplete()) SweepStep();
  } else if (b->Kind == kKindFourier) {
    FourierStep();
  } else {
    // A kind no analysis computes (a damaged results file) is never done.
    b->Stopped = true;
    CurrentBuffer = nullptr;
  }
}

void TCircuit::CopyIntoUnknowns(const TDataPoint& point) {
  const std::vector<Extended*>& unknowns = RegisteredUnknowns();
  // Only the shorter of the two lengths is copied, so a point with fewer or more values than the
  // present system still loads.
  const size_t n = std::min(unknowns.size(), point.Values.size());
  for (size_t i = 0; i < n; ++i) *unknowns[i] = point.Values[i];
}

void TCircuit::BuildWatchLists() {
  Parameters.clear();
  DCWatches.clear();
  ACWatches.clear();
  // Each system is built in turn so that its unknown count and watch indices refer to that system;
  // the frequency system is left built afterwards.
  BuildSystem(kKindDC);
  DCUnknownCount = N();
  BuildWatches(DCWatches, Root(), "");
  BuildSystem(kKindFrequency);
  ACUnknownCount = N();
  BuildWatches(ACWatches, Root(), "");
  TFourierMaps maps = BuildFourierMaps(DCWatches, ACWatches, DCUnknownCount);
  FourierMapRe = std::move(maps.Real);
  FourierMapIm = std::move(maps.Imag);
}

void TCircuit::BuildWatches(TWatchList& list, ntl::TPropertyList& object, const std::string& prefix) {
  // The top-level call resets Parameters; nested calls append under a dotted prefix such as "R1.".
  if (prefix.empty()) Parameters.clear();
  // A cell that is an unknown of the present system is read from the points;
  // any other (a fixed voltage, a sensing pin) is a constant.
  auto addTerm = [this](TWatch& w, const Extended* re, const Extended* im, int32_t sign) {
    // An unregistered cell, or none at all, becomes a constant term (0 when there is no cell).
    const int32_t index = re ? IndexOfUnknown(re) : -1;
    if (index >= 0)
      w.AddTerm<TCurrentWatch>(index, im ? IndexOfUnknown(im) : -1, sign);
    else
      w.AddTerm<TConstantWatch>(re ? *re : 0);
  };
  for (int32_t i = 0; i < object.Count(); ++i) {
    ntl::TProperty* p = object.At(i);
    if (!p) continue;
    const std::string& name = p->Name();
    if (p->Kind == ntl::pkNode || p->Kind == ntl::pkSupplyNode || p->Kind == ntl::pkNodeRef ||
        p->Kind == ntl::pkFixedNodeRef) {
      // Every node-like property gets a current watch summing its own TCurrent probes, even when
      // it has none.
      TWatch current(prefix + name + ":I");
      for (ntl::TProbe* probe : p->OwnProbes)
        if (auto* c = dynamic_cast<TCurrent*>(probe)) addTerm(current, c->Re, c->Im, c->Sign);
      list.push_back(std::move(current));
      ntl::TProperty* resolved = object.ResolveProperty(i);
      // A voltage watch is added only when the property resolves to an actual node element.
      if (resolved && (resolved->Kind == ntl::pkNode || resolved->Kind == ntl::pkSupplyNode)) {
        if (auto* node = dynamic_cast<TNode*>(resolved->Element())) {
          TWatch voltage(prefix + name + ":V");
          addTerm(voltage, node->V, node->VIm, 1);
          list.push_back(std::move(voltage));
        }
      }
    } else if (p->Kind == ntl::pkFloat) {
      // Float parameters are listed by their dotted path, which FindParameter compares
      // case-insensitively.
      if (Extended* cell = p->FloatCell()) Parameters.push_back({prefix + name, cell});
    } else if (p->Kind == ntl::pkObject) {
      ntl::TCustomElement* element = p->Element();
      if (element && element->Properties) BuildWatches(list, *element->Properties, prefix + name + ".");
    }
  }
}

bool TCircuit::SaveResults() const {
  return engine::SaveResults(ResultsFileName, *Buffers, DCWatches, ACWatches, Fingerprints);
}

bool TCircuit::LoadResults(const std::string& fileName) {
  // The lambda captures a copy of the interface pointer, not the circuit.
  IUserInterface* ui = ui_;
  return engine::LoadResults(fileName, *Buffers, DCWatches, ACWatches, Fingerprints,
                             [ui](const std::string& text) {
                               if (ui) ui->SetStatus(text);
                             });
}

}  // namespace nodra::engine
