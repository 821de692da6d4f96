// Compilation of a project into its circuit, the analysis commands and the
// clean-up of results nobody shows, on small NTL projects in a temp folder.

#include "project/project_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/run_pipeline.h"
#include "ntl/compiler.h"
#include "ntl/library_list.h"
#include "ntl/loader_messages.h"
#include "ntl/messages.h"
#include "project/project_results.h"
#include "project/run_messages.h"

namespace nodra::project {
namespace {

namespace fs = std::filesystem;
using engine::TDataBuffer;

constexpr const char* kRc = R"(include StdLibrary;
circuit Rc;
node Gnd = 0, in, out;
float r = 1k;
{
  V1 = V { #1 = in, #2 = Gnd, DC = 1 }
  R1 = R { #1 = in, #2 = out, R = r }
  C1 = C { #1 = out, #2 = Gnd, C = 100n }
}
)";

// kRc with another resistance: another fingerprint.
std::string Changed() {
  std::string text = kRc;
  text.replace(text.find("float r = 1k"), 12, "float r = 2k");
  return text;
}

// kRc without the parameter r: a sweep of r cannot be re-created.
std::string WithoutR() {
  std::string text = kRc;
  text.replace(text.find("float r = 1k;\n"), 14, "");
  text.replace(text.find("R = r"), 5, "R = 1k");
  return text;
}

engine::TSimulationData Transient(Extended stop) {
  engine::TSimulationData r;
  r.XStop = stop;
  r.BiasPtStart = false;
  r.MinSampleCount = 20;
  return r;
}

engine::TSimulationData SweepOfR() {
  engine::TSimulationData r;
  r.XStart = 1000;
  r.XStop = 2000;
  r.Parameter = "r";
  r.MinSampleCount = 10;
  return r;
}

class ProjectRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() /
           ("nodra_project_run_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir_);
    if (!fs::exists(fs::path(NODRA_BIN_DIR) / "Partica.so")) GTEST_SKIP() << "the model library is not built";
    project_ = (dir_ / "P.ntl").string();
    run_ = MakeRun();
  }
  void TearDown() override {
    run_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::unique_ptr<TProjectRun> MakeRun() {
    auto run = std::make_unique<TProjectRun>();
    run->ProjectFile = project_;
    run->LoadModelLibraries(ui_, NODRA_BIN_DIR, dir_.string());
    return run;
  }

  bool Compile(const std::string& text, bool forced = false, TRecompileSender sender = TRecompileSender::None,
               IUserInterface* ui = nullptr) {
    TRecompileRequest request;
    request.ProjectFile = project_;
    request.ProjectText = text;
    request.Forced = forced;
    request.Sender = sender;
    return RecompileCircuit(*run_, request, ui ? *ui : ui_);
  }

  TAnalysisResult Analyse(TAnalysisCommand command, const engine::TSimulationData& record, bool separate = true) {
    TAnalysisRequest request;
    request.Command = command;
    request.Record = record;
    request.SeparateWindow = separate;
    TAnalysisResult r = RunAnalysis(*run_, request, ui_);
    run_->RunPending();
    return r;
  }

  // Temporary compile copies left in the project's folder.
  int ScratchCopies() const {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().string().ends_with(".$$$")) ++n;
    return n;
  }

  std::vector<const TDataBuffer*> BuffersOf(int32_t task) const {
    std::vector<const TDataBuffer*> found;
    for (const auto& b : *run_->Circuit->Buffers)
      if (b->TaskId == task && !IsOperatingPoint(*b)) found.push_back(b.get());
    return found;
  }

  fs::path dir_;
  std::string project_;
  TRecordingUserInterface ui_;
  std::unique_ptr<TProjectRun> run_;
};

// Results saved with every transient value marked 42, then a fresh project
// run that has loaded them together with its plot window.
TEST_F(ProjectRunTest, UnchangedProjectKeepsLoadedResultsButTheOperatingPoint) {
  ASSERT_TRUE(Compile(kRc));
  TAnalysisResult tran = Analyse(TAnalysisCommand::Transient, Transient(5e-4));
  ASSERT_TRUE(tran.Started);
  ASSERT_NE(tran.Buffer, nullptr);
  ASSERT_TRUE(tran.Buffer->IsComplete());
  for (const auto& b : *run_->Circuit->Buffers)
    for (int32_t i = 0; i < b->Count(); ++i)
      for (Extended& v : b->Point(i).Values) v = 42;
  ASSERT_TRUE(run_->Circuit->SaveResults());
  const TGraphWindowSettings window = run_->PlotWindows.front()->ToSettings();
  const int32_t points = tran.Buffer->Count();

  run_ = MakeRun();
  ASSERT_TRUE(run_->LoadResults(&ui_));
  run_->OpenWindows({window});
  ui_.entries.clear();
  ASSERT_TRUE(Compile(kRc));
  EXPECT_EQ(run_->LastOutcome, TRecompileOutcome::ResultsKept);
  EXPECT_FALSE(run_->Circuit->Elements.empty());
  EXPECT_EQ(ScratchCopies(), 0);
  for (const auto& e : ui_.entries) EXPECT_NE(e.type, TRecordingUserInterface::Entry::Question) << e.text;

  auto kept = BuffersOf(window.TaskRelationKey);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept.front()->Count(), points);
  EXPECT_EQ(kept.front()->Point(points - 1).Values.front(), 42);
  int operatingPoints = 0;
  for (const auto& b : *run_->Circuit->Buffers)
    if (IsOperatingPoint(*b)) {
      ++operatingPoints;
      ASSERT_EQ(b->Count(), 1);
      for (Extended v : b->Point(0).Values) EXPECT_NE(v, 42);  // computed again
    }
  EXPECT_EQ(operatingPoints, 1);
}

// Stored runs that no window will ever compute again: a run nobody shows (its
// stop far away), one of a kind no analysis computes (shown or not), and the
// run of a window whose stop was changed since. Keeping them kept the worker
// busy for minutes or forever; the windows' own runs stay.
TEST_F(ProjectRunTest, KeptResultsLoseRunsNoWindowWillCompute) {
  ASSERT_TRUE(Compile(kRc));
  TAnalysisResult tran = Analyse(TAnalysisCommand::Transient, Transient(5e-4));
  ASSERT_TRUE(tran.Started);
  TAnalysisResult sweep = Analyse(TAnalysisCommand::DCSweep, SweepOfR());
  ASSERT_TRUE(sweep.Started);
  const std::vector<Extended> values = tran.Buffer->Point(0).Values;
  const int32_t points = tran.Buffer->Count();
  struct Extra {
    uint8_t kind;
    int32_t task;
    Extended stop;
  } extras[] = {{engine::kKindTransient, 50, 1e3L}, {9, tran.Window->TaskId, 1}, {99, 51, 1}};
  for (const Extra& e : extras) {
    auto b = std::make_unique<TDataBuffer>();
    b->Kind = e.kind;
    b->TaskId = e.task;
    b->StopX = e.stop;
    b->Data = Transient(e.stop);
    b->AppendPoint(0, values);
    run_->Circuit->Buffers->push_back(std::move(b));
  }
  ASSERT_TRUE(run_->Circuit->SaveResults());
  const TGraphWindowSettings kept = tran.Window->ToSettings();
  TGraphWindowSettings moved = sweep.Window->ToSettings();
  moved.Task.XStop = 3000;

  run_ = MakeRun();
  ASSERT_TRUE(run_->LoadResults(&ui_));
  run_->OpenWindows({kept, moved});
  ASSERT_TRUE(Compile(kRc));
  EXPECT_EQ(run_->LastOutcome, TRecompileOutcome::ResultsKept);
  std::vector<int32_t> tasks;
  for (const auto& b : *run_->Circuit->Buffers)
    if (!IsOperatingPoint(*b)) {
      tasks.push_back(b->TaskId);
      EXPECT_TRUE(engine::IsTaskKind(b->Kind)) << int(b->Kind);
    }
  EXPECT_EQ(tasks, std::vector<int32_t>{kept.TaskRelationKey});
  // What is left is done at once (a hang here would be the fault).
  run_->RunPending(1000);
  EXPECT_TRUE(run_->Circuit->AllTasksDone());
  EXPECT_EQ(BuffersOf(kept.TaskRelationKey).front()->Count(), points);
}

// A stop only an extended value holds: the settings file gives back exactly
// what the results file stored, so the task is recognised after reopening
// instead of being computed again beside its stale run.
TEST_F(ProjectRunTest, ExtendedTaskBoundsSurviveReopening) {
  ASSERT_TRUE(Compile(kRc));
  TAnalysisResult tran = Analyse(TAnalysisCommand::Transient, Transient(1e-3L / 3));
  ASSERT_TRUE(tran.Started);
  ASSERT_TRUE(tran.Buffer->IsComplete());
  const int32_t points = tran.Buffer->Count();
  ASSERT_TRUE(run_->Circuit->SaveResults());
  TProjectSettings settings;
  settings.ResultWindows.push_back(tran.Window->ToSettings());
  const std::string ini = SettingsFileOf(project_);
  ASSERT_FALSE(SaveProjectSettings(ini, settings).has_value());

  run_ = MakeRun();
  ASSERT_TRUE(run_->LoadResults(&ui_));
  run_->OpenWindows(LoadProjectSettings(ini)->ResultWindows);
  ASSERT_TRUE(Compile(kRc));
  TPlotWindow& w = *run_->PlotWindows.front();
  EXPECT_EQ(w.Stop, 1e-3L / 3);
  engine::TCircuit& c = *run_->Circuit;
  c.FindOrCreateTask(static_cast<uint8_t>(w.Kind), w.Start, w.Stop, 3.5L, w.BiasStart, w.Record, w.TaskId, true);
  auto runs = BuffersOf(w.TaskId);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs.front()->Count(), points);
  EXPECT_TRUE(c.AllTasksDone());
}

// Results without a fingerprint cannot show that they belong to the netlist:
// they count as changed instead of being taken over.
TEST_F(ProjectRunTest, LoadedResultsWithoutFingerprintAreNotTakenOver) {
  ASSERT_TRUE(Compile(kRc));
  ASSERT_TRUE(Analyse(TAnalysisCommand::Transient, Transient(2e-4)).Started);
  run_->Circuit->Fingerprints.clear();
  ASSERT_TRUE(run_->Circuit->SaveResults());
  run_ = MakeRun();
  ASSERT_TRUE(run_->LoadResults(&ui_));
  ASSERT_TRUE(run_->Circuit->Fingerprints.empty());
  TRecordingUserInterface ui(TAnswer::Yes);
  ASSERT_TRUE(Compile(kRc, false, TRecompileSender::None, &ui));
  EXPECT_EQ(run_->LastOutcome, TRecompileOutcome::Compiled);
  ASSERT_FALSE(ui.entries.empty());
  bool asked = false;
  for (const auto& e : ui.entries) asked |= e.type == TRecordingUserInterface::Entry::Question;
  EXPECT_TRUE(asked);
  for (const auto& b : *run_->Circuit->Buffers) EXPECT_TRUE(IsOperatingPoint(*b));  // no window kept the run
}

TEST_F(ProjectRunTest, WhatACompilationKeeps) {
  struct Case {
    const char* name;
    std::string text;
    bool forced;
    TRecompileSender sender;
    TAnswer answer;
    bool result;
    TRecompileOutcome outcome;
    bool newCircuit;    // the project's circuit was replaced
    bool asked;         // question 65268
    int message;        // a message shown, 0 for none
    bool keepsRun;      // the transient run of the first compilation is still there
  } cases[] = {
      {"unchanged", kRc, false, TRecompileSender::None, TAnswer::Yes, true, TRecompileOutcome::Unchanged, false,
       false, 0, true},
      {"changed, answer no", Changed(), false, TRecompileSender::None, TAnswer::No, true,
       TRecompileOutcome::Declined, false, true, 0, true},
      {"changed, answer yes", Changed(), false, TRecompileSender::None, TAnswer::Yes, true,
       TRecompileOutcome::Compiled, true, true, 0, false},
      {"forced, unchanged", kRc, true, TRecompileSender::Run, TAnswer::No, true, TRecompileOutcome::Compiled, true,
       false, 0, false},
      {"compile error", "include StdLibrary;\ncircuit X;\nnode a\n{ }\n", true, TRecompileSender::Run,
       TAnswer::Yes, false, TRecompileOutcome::CompileError, false, false, -1, true},
      {"project check", Changed(), true, TRecompileSender::Check, TAnswer::Yes, false,
       TRecompileOutcome::CheckPassed, false, false, ntl::kMsgCheckSuccess, true},
      {"check of an unsolvable circuit", R"(include StdLibrary;
circuit Loop;
node Gnd = 0, a;
{
  V1 = V { #1 = a, #2 = Gnd, DC = 1 }
  V2 = V { #1 = a, #2 = Gnd, DC = 2 }
}
)",
       true, TRecompileSender::Check, TAnswer::Yes, false, TRecompileOutcome::TestSolveFailed, false, false, 65227,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_ = MakeRun();
    ASSERT_TRUE(Compile(kRc));
    TAnalysisResult tran = Analyse(TAnalysisCommand::Transient, Transient(2e-4));
    ASSERT_TRUE(tran.Started);
    const engine::TCircuit* before = run_->Circuit.get();
    const int32_t task = tran.Buffer->TaskId;
    const int32_t points = tran.Buffer->Count();
    // Marked, so a run computed again is told apart (addresses may be reused).
    tran.Buffer->Point(points - 1).Values.front() = 42;

    TRecordingUserInterface ui(c.answer);
    EXPECT_EQ(Compile(c.text, c.forced, c.sender, &ui), c.result);
    EXPECT_EQ(run_->LastOutcome, c.outcome);
    EXPECT_EQ(run_->Circuit.get() != before, c.newCircuit);
    ASSERT_NE(run_->Circuit, nullptr);
    bool asked = false, shown = false;
    for (const auto& e : ui.entries) {
      if (e.type == TRecordingUserInterface::Entry::Question) asked = e.text == Msg(kMsgNetlistChanged);
      if (e.type == TRecordingUserInterface::Entry::Message) shown = true;
      if (e.type == TRecordingUserInterface::Entry::Message && c.message > 0) {
        EXPECT_EQ(e.text, Msg(c.message));
      }
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(shown, c.message != 0);
    EXPECT_EQ(ScratchCopies(), 0);
    // The window's task survives every compilation; only a new circuit computes it again.
    ASSERT_EQ(run_->PlotWindows.size(), 1u);
    auto runs = BuffersOf(run_->PlotWindows.front()->TaskId);
    ASSERT_EQ(runs.size(), 1u);
    const TDataBuffer& now = *runs.front();
    EXPECT_EQ(now.Count() > 0 && now.Point(now.Count() - 1).Values.front() == 42, c.keepsRun);
    EXPECT_EQ(run_->PlotWindows.front()->TaskId, task);
    if (c.keepsRun) {
      EXPECT_EQ(runs.front()->Count(), points);
    }
  }
}

TEST_F(ProjectRunTest, SchematicWithoutChangesCompilesNothing) {
  TRecompileRequest request;
  request.ProjectFile = project_;
  request.ProjectText = "not even NTL";
  request.SchematicMode = true;
  bool modified = false, stale = false;
  request.Modified = &modified;
  request.NetlistStale = &stale;
  // No usable circuit yet (a drawing saved before its first run): the text
  // is compiled at once, here showing its error, instead of nothing happening.
  EXPECT_FALSE(RecompileCircuit(*run_, request, ui_));
  EXPECT_EQ(run_->LastOutcome, TRecompileOutcome::CompileError);
  request.ProjectText = kRc;
  EXPECT_TRUE(RecompileCircuit(*run_, request, ui_));
  EXPECT_EQ(run_->LastOutcome, TRecompileOutcome::Compiled);
  ASSERT_TRUE(Compile(kRc));
  request.ProjectText = "not even NTL";
  const engine::TCircuit* circuit = run_->Circuit.get();
  EXPECT_TRUE(RecompileCircuit(*run_, request, ui_));
  EXPECT_EQ(run_->Circuit.get(), circuit);
  EXPECT_FALSE(stale);
}

TEST_F(ProjectRunTest, WindowWhoseTaskFailsAfterRecompilationIsClosed) {
  ASSERT_TRUE(Compile(kRc));
  TAnalysisResult sweep = Analyse(TAnalysisCommand::DCSweep, SweepOfR());
  ASSERT_TRUE(sweep.Started);
  TAnalysisResult tran = Analyse(TAnalysisCommand::Transient, Transient(2e-4));
  ASSERT_TRUE(tran.Started);
  ASSERT_EQ(run_->PlotWindows.size(), 2u);
  std::vector<int32_t> closed;
  run_->Observer.PlotWindowClosing = [&](TPlotWindow& w) { closed.push_back(w.TaskId); };
  const int32_t sweepTask = sweep.Window->TaskId;
  const int32_t tranTask = tran.Window->TaskId;

  ASSERT_TRUE(Compile(WithoutR(), true, TRecompileSender::Run));
  EXPECT_EQ(closed, std::vector<int32_t>{sweepTask});
  ASSERT_EQ(run_->PlotWindows.size(), 1u);
  EXPECT_EQ(run_->PlotWindows.front()->TaskId, tranTask);
  EXPECT_TRUE(BuffersOf(sweepTask).empty());
  run_->RunPending();
  ASSERT_EQ(BuffersOf(tranTask).size(), 1u);
  EXPECT_TRUE(const_cast<TDataBuffer*>(BuffersOf(tranTask).front())->IsComplete());
}

TEST_F(ProjectRunTest, BuffersOfClosedWindowsAreDropped) {
  ASSERT_TRUE(Compile(kRc));
  TAnalysisResult first = Analyse(TAnalysisCommand::Transient, Transient(2e-4));
  TAnalysisResult second = Analyse(TAnalysisCommand::Transient, Transient(3e-4));
  ASSERT_TRUE(first.Started && second.Started);
  // A Fourier window over the first transient.
  engine::TSimulationData fourier;
  fourier.Int(1) = first.Window->TaskId;
  fourier.Int(2) = 64;
  fourier.XStart = 0;
  fourier.XStop = 2e-4;
  TAnalysisResult spectrum = Analyse(TAnalysisCommand::Fourier, fourier);
  ASSERT_TRUE(spectrum.Started);
  ASSERT_EQ(run_->PlotWindows.size(), 3u);
  const int32_t firstTask = first.Window->TaskId, fourierTask = spectrum.Window->TaskId;

  run_->ClosePlotWindow(first.Window);
  // Closing alone frees nothing; the next command cleans up.
  EXPECT_FALSE(BuffersOf(firstTask).empty());
  ASSERT_TRUE(Compile(kRc));  // unchanged: the command's compilation keeps everything
  TAnalysisResult op = Analyse(TAnalysisCommand::OperatingPoint, {});
  EXPECT_TRUE(op.Started);
  EXPECT_TRUE(BuffersOf(firstTask).empty());
  // The Fourier window lost its source and is closed; its buffers go with the next clean-up.
  ASSERT_EQ(run_->PlotWindows.size(), 1u);
  EXPECT_EQ(run_->PlotWindows.front()->TaskId, second.Window->TaskId);
  run_->Hold();
  run_->DropOrphanBuffers();
  EXPECT_TRUE(BuffersOf(fourierTask).empty());
  EXPECT_EQ(BuffersOf(second.Buffer->TaskId).size(), 1u);
  int operatingPoints = 0;
  for (const auto& b : *run_->Circuit->Buffers) operatingPoints += IsOperatingPoint(*b);
  EXPECT_EQ(operatingPoints, 1);

  // No window at all: only the operating point stays.
  run_->ClosePlotWindow(run_->PlotWindows.front().get());
  run_->DropOrphanBuffers();
  ASSERT_EQ(run_->Circuit->Buffers->size(), 1u);
  EXPECT_TRUE(IsOperatingPoint(*run_->Circuit->Buffers->front()));
}

TEST_F(ProjectRunTest, AnalysisReusesTheActiveWindowUnlessToldOtherwise) {
  ASSERT_TRUE(Compile(kRc));
  TAnalysisRequest request;
  request.Command = TAnalysisCommand::Transient;
  request.Record = Transient(2e-4);
  request.StartText = "0";
  request.StopText = "200u";
  request.SeparateWindow = true;
  TAnalysisResult first = RunAnalysis(*run_, request, ui_);
  ASSERT_TRUE(first.Started);
  EXPECT_EQ(run_->ActiveWindow, first.Window);
  EXPECT_EQ(run_->Defaults.TransXStop, "200u");
  EXPECT_EQ(run_->Defaults.DefaultTask.XStop, Extended(2e-4));
  EXPECT_EQ(run_->Defaults.ParamXStop, TSimulationDefaults{}.ParamXStop);

  // The same window now shows a sweep; the transient nobody shows is freed.
  request.Command = TAnalysisCommand::DCSweep;
  request.Record = SweepOfR();
  request.StartText = "1k";
  request.StopText = "2k";
  request.SeparateWindow = false;
  TAnalysisResult second = RunAnalysis(*run_, request, ui_);
  ASSERT_TRUE(second.Started);
  EXPECT_EQ(second.Window, first.Window);
  ASSERT_EQ(run_->PlotWindows.size(), 1u);
  EXPECT_EQ(second.Window->Kind, engine::kKindDC);
  EXPECT_EQ(run_->Defaults.ParamXStop, "2k");
  EXPECT_EQ(run_->Defaults.TransXStop, "200u");
  for (const auto& b : *run_->Circuit->Buffers)
    EXPECT_TRUE(IsOperatingPoint(*b) || b->TaskId == second.Window->TaskId) << b->TaskId;

  // A sweep of a parameter the circuit lacks makes no window.
  request.Record.Parameter = "nothere";
  request.SeparateWindow = true;
  TAnalysisResult refused = RunAnalysis(*run_, request, ui_);
  EXPECT_FALSE(refused.Started);
  EXPECT_EQ(refused.Window, nullptr);
  EXPECT_EQ(run_->PlotWindows.size(), 1u);
}

TEST_F(ProjectRunTest, ExtendingAFinishedTransientContinuesTheSameBuffer) {
  ASSERT_TRUE(Compile(kRc));
  TAnalysisResult tran = Analyse(TAnalysisCommand::Transient, Transient(1e-3));
  ASSERT_TRUE(tran.Started);
  TDataBuffer* b = tran.Buffer;
  ASSERT_TRUE(b->IsComplete());
  const int32_t before = b->Count();
  const Extended firstValue = b->Point(1).Values.front();

  struct Case {
    const char* name;
    const char* text;
    bool valid;
  } bad[] = {{"empty", "", false}, {"letters", "abc", false}, {"two numbers", "1m 2m", false}};
  for (const Case& c : bad) {
    std::optional<std::string> error = run_->ExtendRange(*tran.Window, c.text);
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_EQ(*error, Msg(kMsgBadUpperRange)) << c.name;
  }
  EXPECT_EQ(b->StopX, Extended(1e-3));

  // Without a compiled circuit (only loaded results) nothing can be extended:
  // the dialog says so instead of reporting success.
  ASSERT_TRUE(run_->Circuit->SaveResults());
  {
    auto loaded = MakeRun();
    ASSERT_TRUE(loaded->LoadResults(&ui_));
    EXPECT_EQ(loaded->ExtendRange(*tran.Window, "2m"), Msg(kMsgExtendNoCircuit));
    EXPECT_EQ(MakeRun()->ExtendRange(*tran.Window, "2m"), Msg(kMsgExtendNoCircuit));
  }

  // Recompiling the unchanged project first, as the command does.
  ASSERT_TRUE(Compile(kRc));
  EXPECT_EQ(run_->ExtendRange(*tran.Window, "2m"), std::nullopt);
  EXPECT_EQ(tran.Window->Stop, 2e-3L);
  EXPECT_FALSE(b->IsComplete());
  run_->RunPending();
  ASSERT_EQ(BuffersOf(tran.Window->TaskId).size(), 1u);
  EXPECT_EQ(BuffersOf(tran.Window->TaskId).front(), b);
  EXPECT_TRUE(b->IsComplete());
  EXPECT_GT(b->Count(), before);
  // The last step may pass the stop time a little, as every transient does.
  EXPECT_GE(b->Point(b->Count() - 1).X, 2e-3L);
  EXPECT_LT(b->Point(b->Count() - 1).X, 2.2e-3L);
  EXPECT_EQ(b->Point(1).Values.front(), firstValue);  // the first millisecond was not computed again
}

// The same commands with the simulation thread computing in the background.
TEST_F(ProjectRunTest, ThreadComputesWhatTheCommandsCreate) {
  engine::TCircuitMgr manager;
  engine::TSimThread thread(manager, ui_);
  run_->Manager = &manager;
  run_->Thread = &thread;
  ASSERT_TRUE(Compile(kRc));
  EXPECT_EQ(manager.Current(), run_->Circuit.get());
  TAnalysisRequest request;
  request.Command = TAnalysisCommand::Transient;
  request.Record = Transient(1e-3);
  TAnalysisResult tran = RunAnalysis(*run_, request, ui_);
  ASSERT_TRUE(tran.Started);
  auto waitIdle = [&] {
    for (int i = 0; i < 3000 && thread.Progress().Busy; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  waitIdle();
  ASSERT_TRUE(thread.Hold());
  EXPECT_TRUE(tran.Buffer->IsComplete());
  const int32_t count = tran.Buffer->Count();
  thread.Wake();
  EXPECT_EQ(run_->ExtendRange(*tran.Window, "2m"), std::nullopt);
  waitIdle();
  ASSERT_TRUE(thread.Hold());
  EXPECT_TRUE(tran.Buffer->IsComplete());
  EXPECT_GT(tran.Buffer->Count(), count);
  thread.Wake();
  {
    // A worker that cannot be held (here: ended) leaves the range as it is.
    engine::TCircuitMgr otherManager;
    engine::TSimThread ended(otherManager, ui_);
    ended.Terminate();
    engine::TSimThread* own = run_->Thread;
    run_->Thread = &ended;
    EXPECT_EQ(run_->ExtendRange(*tran.Window, "3m"), Msg(kMsgExtendBusy));
    run_->Thread = own;
    EXPECT_EQ(tran.Window->Stop, 2e-3L);
  }
  // A forced compilation replaces the circuit in the manager.
  const engine::TCircuit* old = run_->Circuit.get();
  ASSERT_TRUE(Compile(kRc, true, TRecompileSender::Run));
  EXPECT_NE(run_->Circuit.get(), old);
  EXPECT_EQ(manager.Count(), 1);
  EXPECT_EQ(manager.Item(0), run_->Circuit.get());
  waitIdle();
  run_.reset();  // leaves the manager before the thread ends
  EXPECT_EQ(manager.Count(), 0);
}

}  // namespace
}  // namespace nodra::project
