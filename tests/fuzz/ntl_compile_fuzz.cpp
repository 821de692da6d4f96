// A project text as the program compiles it: the NTL compiler with the
// standard library and model library, the circuit database built from it,
// and, when the text holds a drawing, the desktop's graphics mode (the
// drawing built and its netlist generated). Nothing may crash, leak or hang.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "engine/circuit.h"
#include "engine/run_pipeline.h"
#include "ntl/compile_hooks.h"
#include "ntl/compiler.h"
#include "ntl/property_list.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "project/project_run.h"
#include "schematic/graphic_factory.h"

namespace {

namespace fs = std::filesystem;
using namespace nodra;

// Says nothing and answers No: a fuzz run has nobody to ask.
class TSilentUserInterface : public IUserInterface {
 public:
  void ShowMessage(const std::string&, TMsgKind) override {}
  TAnswer Ask(const std::string&, TButtons) override { return TAnswer::No; }
  void SetStatus(const std::string&) override {}
};

// One per process: a scratch folder for the project file, and the model
// libraries with their compile hooks (loading them per input would be slow).
struct TFuzzProject {
  TSilentUserInterface ui;
  std::string dir, project, settings;
  project::TProjectRun run;

  TFuzzProject() {
    std::string pattern = (fs::temp_directory_path() / "nodra_fuzz_XXXXXX").string();
    dir = ::mkdtemp(pattern.data()) ? pattern : fs::temp_directory_path().string();
    project = (fs::path(dir) / "P.ntl").string();
    settings = (fs::path(dir) / "P.ini").string();
    std::ofstream(settings, std::ios::binary) << "[Global]\r\nEditMode=Graphics\r\n";
    run.ProjectFile = project;
    run.LoadModelLibraries(ui, NODRA_BIN_DIR, dir);
    schematic::InstallGraphicHooks(*run.Hooks);
  }
  ~TFuzzProject() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

bool HoldsDrawing(std::string_view text) {
  for (size_t i = 0; i + 7 <= text.size(); ++i) {
    std::string word(text.substr(i, 7));
    for (char& c : word) c = static_cast<char>(c | 0x20);
    if (word == "graphic") return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzProject p;
  const std::string text(reinterpret_cast<const char*>(data), size);

  auto root = std::make_unique<ntl::TPropertyList>();
  ntl::SetHooks(*root, p.run.Hooks.get());
  root->Libraries = &p.run.IncludedLibraries;
  if (!ntl::CompileProject(p.project, text, *root, p.ui).Failed()) {
    engine::TCircuit circuit(std::move(root));
    circuit.SetUserInterface(&p.ui);
    engine::BuildCircuitDatabase(circuit, p.ui);
  }

  if (HoldsDrawing(text)) {
    std::ofstream(p.project, std::ios::binary | std::ios::trunc) << text;
    project::TDesktop desktop(project::TDesktopContext{&p.ui, p.run.Hooks.get(), nullptr, nullptr});
    desktop.LoadResults = false;
    desktop.Discarding = true;
    desktop.Open(p.project, p.settings);
    if (desktop.EditMode == project::kModeGraphics) {
      ntl::TStringList lines;
      desktop.GeneratedLines(lines, false);
    }
  }
  return 0;
}
