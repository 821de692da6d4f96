#include "cli/project_session.h"

#include <fstream>
#include <sstream>

#include "cli/error_report.h"
#include "ntl/include.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"
#include "ntl/property_list.h"

namespace nodra::cli {

std::string SourceText(const ntl::TPropertyList& root, const std::string& fileName) {
  for (const auto& s : *root.Sources)
    if (s->FileName == fileName) return s->Text();
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int OpenProject(TCliContext& c, const std::string& project, const engine::TConfiguration& config,
                engine::TRunDepth depth, TProjectSession& s) {
  ntl::TKnownLibraryList& known = ntl::KnownLibraries();
  ntl::RegisterStandardLibrary(known, c.ui, c.env.programFolder, c.env.currentFolder);
  for (const auto& entry : known.Entries) {
    if (ntl::TKnownLibraryList::IsDisabled(entry)) continue;
    std::string file = ntl::TKnownLibraryList::FileOf(entry);
    if (ntl::IsModelLibraryFile(file))
      modelapi::AppendLibrary(s.Libraries, std::make_unique<modelapi::TDLL>(file, c.ui));
  }
  std::vector<modelapi::TDLL*> active;
  for (const auto& l : s.Libraries) active.push_back(l.get());
  s.Hooks = std::make_unique<engine::TEngineCompileHooks>(active, c.ui);
  s.Hooks->ProgramDir = c.env.programFolder;
  auto root = std::make_unique<ntl::TPropertyList>();
  ntl::SetHooks(*root, s.Hooks.get());
  s.Run = engine::CompileAndPrepare(project, std::move(root), config, c.ui, depth);
  if (s.Run.Stage == engine::TRunStage::CompileError) {
    if (s.Run.Error.Code != -1 && s.Run.Root) {
      std::string file = s.Run.Error.FileName.empty() ? project : s.Run.Error.FileName;
      c.err << FormatErrorReport(file, SourceText(*s.Run.Root, file), s.Run.Error.Start, s.Run.Error.End,
                                 s.Run.Error.Code, ErrorMessage(s.Run.Error.Code, s.Run.Error.Token));
    }
    return kExitProjectError;
  }
  return s.Run.Stage == engine::TRunStage::Ready ? kExitOk : kExitProjectError;
}

}  // namespace nodra::cli
