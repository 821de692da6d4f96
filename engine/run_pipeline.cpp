/*
 * Takes a project file through compilation, the circuit database, a test solve and, when asked,
 * the DC operating point, and returns a TRunPreparation that records the stage reached.
 * CompileAndPrepare compiles into the caller's root and hands it to a new TCircuit. PrepareCircuit
 * runs BuildCircuitDatabase, takes the fingerprint, then runs TestSolveCircuit, stopping at the
 * first stage that is not Ready.
 */
#include "engine/run_pipeline.h"

#include <filesystem>

#include "engine/analysis_messages.h"
#include "ntl/compiler.h"
#include "ntl/fingerprint.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"

namespace nodra::engine {

namespace {

// "Układ nie zawiera żadnych elementów." is also reader error 14.
constexpr int kMsgNoElements = 14;

}  // namespace

// replace_extension turns "a/b.prj" into "a/b.sdt"; a name with no extension simply gains ".sdt".
std::string ResultsFileNameOf(const std::string& projectFile) {
  return std::filesystem::path(projectFile).replace_extension(".sdt").string();
}

TRunPreparation CompileAndPrepare(const std::string& projectFile, std::unique_ptr<ntl::TPropertyList> root,
                                  const TConfiguration& config, IUserInterface& ui, TRunDepth depth,
                                  const std::string& resultsFile) {
  TRunPreparation run;
  run.Error = ntl::CompileProjectFile(projectFile, *root, ui);
  // On a compile error the root goes back in the result, so the caller can still show the
  // offending text; no circuit is made.
  if (run.Error.Failed()) {
    run.Stage = TRunStage::CompileError;
    run.Root = std::move(root);
    return run;
  }
  auto circuit = std::make_unique<TCircuit>(std::move(root));
  circuit->ResultsFileName = resultsFile.empty() ? ResultsFileNameOf(projectFile) : resultsFile;
  return PrepareCircuit(std::move(circuit), config, ui, depth);
}

TRunStage BuildCircuitDatabase(TCircuit& c, IUserInterface& ui) {
  c.BuildDatabase();
  // An empty element list with an OK status is given kStatusNoElements here, because BuildDatabase
  // left the status OK.
  if (c.Elements.empty() && c.Status == kStatusOk) {
    ui.ShowMessage(ErrorMessage(kMsgNoElements, ""), TMsgKind::Error);
    c.Status = kStatusNoElements;
    return TRunStage::NoElements;
  }
  if (c.Status != kStatusOk) {
    // Only parameter faults show a message here; other statuses are returned silently.
    if (c.Status == kStatusParameterFault) ui.ShowMessage(ErrorMessage(c.Error.Code, c.Error.Token), TMsgKind::Error);
    return TRunStage::BuildFailed;
  }
  return TRunStage::Ready;
}

TRunStage TestSolveCircuit(TCircuit& c, IUserInterface& ui) {
  // The test: one Newton iteration must at least be possible.
  c.Release();
  c.BuildSystem(kKindDC);
  if (c.Status == kStatusOk) {
    // Zero iteration limits keep the solve as short as possible. Reaching the iteration limit is
    // expected and is turned back into OK, so only other failures end the test.
    c.MaxIterations = 0;
    c.MinIterations = 0;
    c.Solve();
    if (c.Status == kStatusIterationLimit) c.Status = kStatusOk;
  }
  if (c.Status == kStatusOk) return TRunStage::Ready;
  if (c.Status == kStatusParameterFault)
    ui.ShowMessage(ErrorMessage(c.Error.Code, c.Error.Token), TMsgKind::Error);
  else if (c.Status == kStatusTooManyUnknowns)
    ui.ShowMessage(Msg(kMsgTooManyUnknowns), TMsgKind::Error);  // the solver's size limit, not a topology fault
  else
    ui.ShowMessage(Msg(kMsgCircuitUnsolvable), TMsgKind::Error);
  return TRunStage::TestSolveFailed;
}

TRunPreparation PrepareCircuit(std::unique_ptr<TCircuit> circuit, const TConfiguration& config, IUserInterface& ui,
                               TRunDepth depth) {
  TRunPreparation run;
  TCircuit& c = *circuit;
  c.SetConfiguration(config);
  c.SetUserInterface(&ui);
  // The result gets the circuit's status and, for a parameter fault, its error. The circuit itself
  // is destroyed with `circuit` when the function returns.
  auto fail = [&](TRunStage stage) {
    run.Stage = stage;
    run.Status = c.Status;
    if (c.Status == kStatusParameterFault) run.Error = c.Error;
    return std::move(run);
  };

  if (TRunStage stage = BuildCircuitDatabase(c, ui); stage != TRunStage::Ready) return fail(stage);
  c.Fingerprints = {std::to_string(ntl::Fingerprint(c.Root()))};
  if (TRunStage stage = TestSolveCircuit(c, ui); stage != TRunStage::Ready) return fail(stage);

  if (depth == TRunDepth::OperatingPoint) {
    c.BuildWatchLists();
    // Creates the DC task with default settings and runs it through RunSlice. An operating point
    // that does not converge still leaves the stage Ready, with only the flag set.
    c.FindOrCreateTask(kKindDC, 0, 0, 0, false, TSimulationData{}, 0, false);
    c.RunSlice();
    run.OperatingPointFailed = c.Status != kStatusOk;
    c.CurrentBuffer = nullptr;
  }
  run.Stage = TRunStage::Ready;
  run.Status = c.Status;
  // Ownership of the circuit moves to the result only on success.
  run.Circuit = std::move(circuit);
  return run;
}

}  // namespace nodra::engine
