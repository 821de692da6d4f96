/*
 * Compiles a project's text and, when it compiles, builds the circuit and test-solves it once,
 * leaving all results in the session. The known-library list is refreshed and each enabled
 * model-library file is loaded into s.Libraries. Compile hooks are then built over those libraries
 * and attached to a fresh property-list root before compiling. s.Run ends up holding either the
 * compile error or the prepared circuit.
 */
#include "app/project_check.h"

#include "ntl/compiler.h"
#include "ntl/include.h"
#include "ntl/library_list.h"
#include "ntl/property_list.h"

namespace nodra::app {

void CheckProjectText(const std::string& projectFile, std::string_view text, const std::string& programFolder,
                      const std::string& currentFolder, IUserInterface& ui, const engine::TConfiguration& config,
                      TCheckSession& s) {
  ntl::TKnownLibraryList& known = ntl::KnownLibraries();
  ntl::RegisterStandardLibrary(known, ui, programFolder, currentFolder);
  for (const auto& entry : known.Entries) {
    if (ntl::TKnownLibraryList::IsDisabled(entry)) continue;
    std::string file = ntl::TKnownLibraryList::FileOf(entry);
    if (ntl::IsModelLibraryFile(file))
      modelapi::AppendLibrary(s.Libraries, std::make_unique<modelapi::TDLL>(file, ui));
  }
  std::vector<modelapi::TDLL*> active;
  for (const auto& l : s.Libraries) active.push_back(l.get());
  s.Hooks = std::make_unique<engine::TEngineCompileHooks>(active, ui);
  s.Hooks->ProgramDir = programFolder;
  auto root = std::make_unique<ntl::TPropertyList>();
  ntl::SetHooks(*root, s.Hooks.get());
  // The previous run result is dropped before compiling, so a failed compile never leaves an old
  // circuit behind.
  s.Run = {};
  s.Run.Error = ntl::CompileProject(projectFile, text, *root, ui);
  if (s.Run.Error.Failed()) {
    s.Run.Stage = engine::TRunStage::CompileError;
    // On a compile error the property tree is kept in the result rather than handed to a circuit.
    s.Run.Root = std::move(root);
    return;
  }
  auto circuit = std::make_unique<engine::TCircuit>(std::move(root));
  circuit->ResultsFileName = engine::ResultsFileNameOf(projectFile);
  s.Run = engine::PrepareCircuit(std::move(circuit), config, ui, engine::TRunDepth::TestSolve);
}

}  // namespace nodra::app
