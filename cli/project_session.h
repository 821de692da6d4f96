#pragma once
// One project opened by a command: the model libraries of the known list,
// the engine's compile hooks and the prepared circuit, kept together so that
// the circuit (whose models live in the libraries) always goes first.

#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "engine/configuration.h"
#include "engine/engine_hooks.h"
#include "engine/run_pipeline.h"
#include "modelapi/dll.h"
#include "ntl/error_info.h"
#include "project/project_run.h"

namespace nodra::cli {

struct TProjectSession {
  std::vector<std::unique_ptr<modelapi::TDLL>> Libraries;
  std::unique_ptr<engine::TEngineCompileHooks> Hooks;
  engine::TRunPreparation Run;  // declared last: destroyed first
};

// Registers the standard library, loads the active model libraries and runs
// the pipeline to `depth`. Reports a compile error with its source line on
// c.err. Returns kExitOk when the circuit is ready, else the exit code.
int OpenProject(TCliContext& c, const std::string& project, const engine::TConfiguration& config,
                engine::TRunDepth depth, TProjectSession& session);

// The project's model libraries and compile hooks (with the drawing's classes).
void LoadProjectRun(TCliContext& c, const std::string& project, project::TProjectRun& run);
// Compiles the project of run as the desktop does, the text from its file or
// from its drawing; compile errors are reported with their source line on
// c.err. kExitOk when a circuit is ready (for a check: the check passed).
int CompileProjectRun(TCliContext& c, project::TProjectRun& run, project::TRecompileSender sender, bool forced,
                      IUserInterface& ui);
// A compile error with its source line, on c.err.
void ReportCompileError(TCliContext& c, const std::string& project, const ntl::TErrorInfo& error,
                        const ntl::TPropertyList& root);

// The text the compilation read for fileName, or the file as it is now.
std::string SourceText(const ntl::TPropertyList& root, const std::string& fileName);

}  // namespace nodra::cli
