#pragma once
// The project check of the desktop: the text in the editor is compiled as a
// run would compile it (through the temporary copy beside the project), the
// circuit is built and solved once. The same road as `nodra-cli check`.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/configuration.h"
#include "engine/engine_hooks.h"
#include "engine/run_pipeline.h"
#include "modelapi/dll.h"

namespace nodra {
class IUserInterface;
}

namespace nodra::app {

// The model libraries and hooks live as long as the circuit built with them.
struct TCheckSession {
  std::vector<std::unique_ptr<modelapi::TDLL>> Libraries;
  std::unique_ptr<engine::TEngineCompileHooks> Hooks;
  engine::TRunPreparation Run;  // declared last: destroyed first
};

// programFolder: where the standard library and model libraries are looked
// for; currentFolder: the project's folder. Messages of the engine go to ui;
// a compile error is left in session.Run.Error for the caller to show. The
// circuit is solved with the simulation settings of config.
void CheckProjectText(const std::string& projectFile, std::string_view text, const std::string& programFolder,
                      const std::string& currentFolder, IUserInterface& ui, const engine::TConfiguration& config,
                      TCheckSession& session);

}  // namespace nodra::app
