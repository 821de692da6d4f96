/*
 * Reads a project's results file into a fresh circuit over an empty property list, recording the
 * file name only after a successful load.
 */
#include "project/project_results.h"

#include <filesystem>
#include <system_error>

#include "engine/run_pipeline.h"
#include "ntl/property_list.h"

namespace nodra::project {

std::string ResultsFileOf(const std::string& projectFile) { return engine::ResultsFileNameOf(projectFile); }

std::unique_ptr<engine::TCircuit> LoadProjectResults(const std::string& projectFile, IUserInterface* ui) {
  const std::string file = ResultsFileOf(projectFile);
  std::error_code ec;
  // A missing file or a failed status query returns nullptr.
  if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
  auto circuit = std::make_unique<engine::TCircuit>(std::make_unique<ntl::TPropertyList>());
  circuit->SetUserInterface(ui);
  if (!circuit->LoadResults(file)) return nullptr;
  circuit->ResultsFileName = file;
  return circuit;
}

}  // namespace nodra::project
