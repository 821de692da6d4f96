// `nodra-cli run PROJECT.ntl [-o DIR] [--save] [--quiet]`: opens a project
// as the program does (its settings file and stored results), recompiles it,
// runs the task of every graph window on the simulation thread and writes
// each window's table; --save stores the results beside the project, so the
// desktop program opens it with its curves drawn.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <stdexcept>

#include "cli/analysis_messages.h"
#include "cli/cli_messages.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "cli/project_session.h"
#include "cli/run_messages.h"
#include "engine/result_adapters.h"
#include "engine/sim_thread.h"
#include "ntl/atomic_file.h"
#include "ntl/expression.h"
#include "ntl/loader_messages.h"
#include "ntl/messages.h"
#include "ntl/scaled.h"
#include "project/project_results.h"
#include "project/project_run.h"
#include "project/run_messages.h"
#include "project/project_settings.h"
#include "results/export_job.h"
#include "results/table_builder.h"

namespace nodra::cli {

namespace {

using engine::TCircuit;
using engine::TDataBuffer;

// Messages arrive from the simulation thread while the progress line is
// written from this one: both go through one lock.
class TLockedUserInterface : public IUserInterface {
 public:
  TLockedUserInterface(IUserInterface& inner, std::mutex& lock) : inner_(inner), lock_(lock) {}
  void ShowMessage(const std::string& text, TMsgKind kind) override {
    std::lock_guard guard(lock_);
    inner_.ShowMessage(text, kind);
  }
  TAnswer Ask(const std::string& text, TButtons buttons) override {
    std::lock_guard guard(lock_);
    return inner_.Ask(text, buttons);
  }
  void SetStatus(const std::string& text) override {
    std::lock_guard guard(lock_);
    inner_.SetStatus(text);
  }

 private:
  IUserInterface& inner_;
  std::mutex& lock_;
};

// A batch run recomputes a changed netlist without asking.
class TRecompileAnswers : public IUserInterface {
 public:
  explicit TRecompileAnswers(IUserInterface& inner) : inner_(inner) {}
  void ShowMessage(const std::string& text, TMsgKind kind) override { inner_.ShowMessage(text, kind); }
  TAnswer Ask(const std::string& text, TButtons buttons) override {
    return text == Msg(project::kMsgNetlistChanged) ? TAnswer::Yes : inner_.Ask(text, buttons);
  }
  void SetStatus(const std::string& text) override { inner_.SetStatus(text); }

 private:
  IUserInterface& inner_;
};


bool IsComplex(uint8_t kind) {
  return kind == engine::kKindFrequency || kind == engine::kKindAcParametric || kind == engine::kKindFourier;
}

// The window's table as the desktop program's export writes it with the tab
// separator and the decimal point.
std::string WindowTable(TCircuit& circuit, int32_t taskId, const project::TGraphWindowSettings& window,
                        const project::TProjectSettings& settings) {
  const TDataBuffer* task = nullptr;
  const TDataBuffer* newest = nullptr;
  for (const auto& b : *circuit.Buffers)
    if (b->TaskId == taskId) {
      if (!task) task = b.get();
      newest = b.get();
    }
  if (!task) return {};
  results::TExportWindow columns;
  columns.TaskId = taskId;
  // A window opened on these results chooses the newest run in its run list.
  columns.ChosenRun = newest;
  columns.Formulas = window.VarNames;
  columns.Labels = window.VarLabels;
  // A window without formulas starts from the project's list of its kind.
  if (columns.Formulas.empty()) {
    columns.Formulas = IsComplex(task->Kind) ? settings.ACDefaultVarList : settings.DCDefaultVarList;
    columns.Labels.clear();
  }
  results::TExportOptions options;
  options.Separator = '\t';
  options.DecimalSeparator = '.';
  return results::JoinExportLines(results::BuildWindowTable(circuit, columns, options));
}


}  // namespace

int RunCommand(TCliContext& c) {
  std::string project, outputDir;
  bool quiet = false, save = false;
  auto usage = [&](const std::string& why) {
    c.err << MsgWith(kMsgBadArguments, "run") << '\n';
    if (!why.empty()) c.err << why << '\n';
    c.err << UsageText();
    return kExitUsage;
  };
  for (size_t i = 0; i < c.args.size(); ++i) {
    const std::string& a = c.args[i];
    if (a == "-o" || a == "--output") {
      if (i + 1 >= c.args.size() || c.args[i + 1].empty()) return usage(a);
      outputDir = c.args[++i];
    } else if (a.starts_with("--output=") && a.size() > 9) {
      outputDir = a.substr(9);
    } else if (a == "--quiet") {
      quiet = true;
    } else if (a == "--save") {
      save = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return usage(a);
    } else if (project.empty()) {
      project = a;
    } else {
      return usage(a);
    }
  }
  if (project.empty()) return usage("");
  if (!std::ifstream(project, std::ios::binary)) {
    c.err << MsgWith(kMsgCannotReadFile, project) << '\n';
    return kExitNoInput;
  }

  // What the desktop reads when the project opens.
  const project::TProjectSettings settings =
      project::LoadProjectSettings(project::SettingsFileOf(project), &c.ui).value_or(project::TProjectSettings{});

  // Messages blank the progress line; both are written under one lock.
  TProgressLine progress(c.err, TProgressLine::Wanted(quiet, c.err));
  TProgressLine::TUserInterface progressUi(progress, c.ui);
  std::mutex outputLock;
  TLockedUserInterface lockedUi(progressUi, outputLock);
  TRecompileAnswers batchUi(lockedUi);
  engine::TCircuitMgr manager;
  engine::TSimThread thread(manager, lockedUi);
  // Declared after the thread: leaves the manager while the thread still runs.
  project::TProjectRun run;
  run.Manager = &manager;
  run.Thread = &thread;
  LoadProjectRun(c, project, run);
  run.LoadResults(&c.ui);
  run.OpenWindows(settings.ResultWindows);
  // One window per settings section, in order; a compilation closes those whose task fails.
  std::vector<project::TPlotWindow*> windows;
  for (const auto& w : run.PlotWindows) windows.push_back(w.get());
  run.Observer.PlotWindowClosing = [&](project::TPlotWindow& closed) {
    std::replace(windows.begin(), windows.end(), &closed, static_cast<project::TPlotWindow*>(nullptr));
  };
  // An unchanged netlist keeps the stored runs; the operating point is recomputed.
  // The worker stays out of the compilation: started there, it would be held
  // again below and its task resumed from wherever it stood, so the points
  // would differ from one run to the next.
  run.Thread = nullptr;
  const int compiled = CompileProjectRun(c, run, project::TRecompileSender::None, false, batchUi);
  run.Thread = &thread;
  if (compiled != kExitOk) return compiled;

  // Every open window's task, also those the stored results lack.
  run.Hold();
  TCircuit& circuit = *run.Circuit;
  std::vector<int32_t> taskIds;
  for (project::TPlotWindow* w : windows) {
    TDataBuffer* b = w ? circuit.FindOrCreateTask(static_cast<uint8_t>(w->Kind), w->Start, w->Stop, 3.5L,
                                                  w->BiasStart, w->Record, w->TaskId, true)
                       : nullptr;
    taskIds.push_back(b && circuit.Status == engine::kStatusOk ? b->TaskId : -1);
    circuit.Status = engine::kStatusOk;
  }
  circuit.CurrentBuffer = nullptr;
  manager.SetCurrent(&circuit);
  thread.Run();
  for (;;) {
    engine::TSimProgress p = thread.Progress();
    if (!p.Busy) break;
    if (p.HasTask) {
      std::lock_guard guard(outputLock);
      progress.Show(p.Percent, p.Points, p.PointsPerSecond);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  thread.Hold();
  progress.Clear();
  if (save) {
    circuit.ResultsFileName = project::ResultsFileOf(project);
    if (!circuit.SaveResults()) {
      c.err << MsgWith(ntl::kMsgCannotWriteFile, circuit.ResultsFileName) << '\n';
      return kExitCannotCreate;
    }
  }

  bool failed = false;
  const std::string base = std::filesystem::path(project).stem().string();
  for (size_t i = 0; i < settings.ResultWindows.size(); ++i) {
    const int32_t task = taskIds[i];
    bool any = false;
    for (const auto& b : *circuit.Buffers)
      if (b->TaskId == task) {
        any = true;
        if (b->Stopped) failed = true;
      }
    if (!any) failed = true;
    const std::string text = any ? WindowTable(circuit, task, settings.ResultWindows[i], settings) : std::string();
    if (outputDir.empty()) {
      c.out << text;
      continue;
    }
    const std::string file = (std::filesystem::path(outputDir) / (base + "-R" + std::to_string(i) + ".txt")).string();
    try {
      ntl::WriteFileAtomically(file, text);
    } catch (const std::runtime_error&) {
      c.err << MsgWith(ntl::kMsgCannotWriteFile, file) << '\n';
      return kExitCannotCreate;
    }
  }
  return failed ? kExitAnalysisFailed : kExitOk;
}

}  // namespace nodra::cli
