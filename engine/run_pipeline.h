#pragma once
// The road from a project file to a circuit ready for analyses, shared by the
// command line, the project check and the desktop: compile, build the
// database, a test solve, the watch lists and the DC operating point task.
// Messages go to the user interface; the result says how far it got.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/circuit.h"
#include "engine/configuration.h"
#include "ntl/error_info.h"
#include "ntl/property_list.h"

namespace nodra {
class IUserInterface;
}

namespace nodra::engine {

enum class TRunStage : uint8_t {
  Ready,            // the circuit is built and tested (and prepared, if asked)
  CompileError,     // Error holds the reader's error (Code -1: already shown)
  NoElements,       // shown; status 6
  BuildFailed,      // BuildDatabase set a status (5: a parameter formula failed, shown)
  TestSolveFailed,  // message 65227 shown (or the parameter error for status 5)
};

enum class TRunDepth : uint8_t {
  TestSolve,       // stop after the test solve (a project check)
  OperatingPoint,  // also the watch lists and the operating point task
};

struct TRunPreparation {
  TRunStage Stage = TRunStage::CompileError;
  uint8_t Status = 0;     // the circuit's status where it stopped
  bool OperatingPointFailed = false;  // Ready, but the operating point did not converge (shown)
  ntl::TErrorInfo Error;  // CompileError: the first error; status 5: the parameter's
  // The compiled root while no circuit owns it (after a compile error, to
  // show the offending text); null once the circuit took it.
  std::unique_ptr<ntl::TPropertyList> Root;
  std::unique_ptr<TCircuit> Circuit;  // set when Stage is Ready
};

// root: a fresh root scope whose compile hooks (and library list) the caller
// has set; whatever owns the model libraries must outlive the circuit.
// resultsFile becomes the circuit's results file name.
TRunPreparation CompileAndPrepare(const std::string& projectFile, std::unique_ptr<ntl::TPropertyList> root,
                                  const TConfiguration& config, IUserInterface& ui, TRunDepth depth,
                                  const std::string& resultsFile = "");

// The pieces of PrepareCircuit, for callers that decide between them.
// BuildDatabase; an empty circuit gets status 6. Failures are shown.
TRunStage BuildCircuitDatabase(TCircuit& circuit, IUserInterface& ui);
// One Newton iteration must be possible (status 4 counts as success); the
// failure message is shown.
TRunStage TestSolveCircuit(TCircuit& circuit, IUserInterface& ui);

// The steps after a successful compilation, on a circuit that owns its root.
TRunPreparation PrepareCircuit(std::unique_ptr<TCircuit> circuit, const TConfiguration& config, IUserInterface& ui,
                               TRunDepth depth);

// The project file's name with its extension replaced by ".sdt".
std::string ResultsFileNameOf(const std::string& projectFile);

}  // namespace nodra::engine
