/*
 * Opens and compiles projects for the command-line commands. OpenProject loads the enabled model
 * libraries into a session, installs the engine and graphic hooks on a fresh root, and compiles
 * either the netlist generated from the drawing or the file's own text. CompileProjectRun does the
 * same for a TProjectRun through the desktop's recompile path. Both send compile errors to
 * ReportCompileError, which quotes source through SourceText.
 */
#include "cli/project_session.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "cli/error_report.h"
#include "ntl/class_loader.h"
#include "ntl/compiler.h"
#include "ntl/include.h"
#include "ntl/library_list.h"
#include "ntl/loader_messages.h"
#include "ntl/messages.h"
#include "ntl/property_list.h"
#include "ntl/writer.h"
#include "project/desktop.h"
#include "project/project_settings.h"
#include "schematic/graphic_factory.h"

namespace nodra::cli {

namespace {

// True when the project text defines a graphic class Main (a drawing).
bool HasDrawing(const std::string& project) {
  ntl::TPropertyList scan;
  ntl::Prescan(scan, project, true);
  // A prescan error counts as no drawing, so such a text is compiled as it is written.
  return scan.Error.Code == 0 && ntl::FindBookmark(scan, "Main", 2);
}

// The netlist a project drawn as a schematic stands for, generated from its
// drawing as the desktop saves it; nullopt for a text project. A drawing
// that cannot be built has its error reported and the file is compiled as
// it is. A text without any drawing is compiled quietly whatever its
// settings say (they default to graphics). Nothing is written back.
std::optional<std::string> SchematicText(TCliContext& c, const std::string& project, ntl::ICompileHooks* hooks) {
  std::string settingsFile = project::SettingsFileOf(project);
  auto settings = project::LoadProjectSettings(settingsFile);
  if (!settings || settings->EditMode != project::TEditMode::Graphics || !HasDrawing(project)) return std::nullopt;
  project::TDesktop desktop(project::TDesktopContext{&c.ui, hooks, nullptr, nullptr});
  desktop.LoadResults = false;
  desktop.Discarding = true;
  desktop.Open(project, settingsFile);
  if (desktop.EditMode != project::kModeGraphics) return std::nullopt;
  ntl::TStringList lines;
  if (desktop.GeneratedLines(lines, false).Failed()) return std::nullopt;
  std::string text;
  // CR LF: a line comment of NTL ends only at a carriage return.
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

}  // namespace

std::string SourceText(const ntl::TPropertyList& root, const std::string& fileName) {
  // The sources the compiler loaded come first, so the quoted line matches what was compiled even
  // if the file has changed since. Otherwise the file is read from disk.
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
  // An entry becomes a TDLL only if it is enabled and names a model library file; the entries keep
  // their order from the known list.
  for (const auto& entry : known.Entries) {
    if (ntl::TKnownLibraryList::IsDisabled(entry)) continue;
    std::string file = ntl::TKnownLibraryList::FileOf(entry);
    if (ntl::IsModelLibraryFile(file))
      modelapi::AppendLibrary(s.Libraries, std::make_unique<modelapi::TDLL>(file, c.ui));
  }
  // The hooks get raw pointers, while the session's Libraries vector keeps ownership; this is why
  // the circuit must be destroyed before the libraries.
  std::vector<modelapi::TDLL*> active;
  for (const auto& l : s.Libraries) active.push_back(l.get());
  s.Hooks = std::make_unique<engine::TEngineCompileHooks>(active, c.ui);
  s.Hooks->ProgramDir = c.env.programFolder;
  auto root = std::make_unique<ntl::TPropertyList>();
  ntl::SetHooks(*root, s.Hooks.get());
  schematic::InstallGraphicHooks(*s.Hooks);
  if (std::optional<std::string> text = SchematicText(c, project, s.Hooks.get())) {
    s.Run.Error = ntl::CompileProject(project, *text, *root, c.ui);
    if (s.Run.Error.Failed()) {
      // On failure the root is kept in Run, so the error report can still look up the source texts
      // it read.
      s.Run.Stage = engine::TRunStage::CompileError;
      s.Run.Root = std::move(root);
    } else {
      auto circuit = std::make_unique<engine::TCircuit>(std::move(root));
      circuit->ResultsFileName = engine::ResultsFileNameOf(project);
      s.Run = engine::PrepareCircuit(std::move(circuit), config, c.ui, depth);
    }
  } else {
    s.Run = engine::CompileAndPrepare(project, std::move(root), config, c.ui, depth);
  }
  if (s.Run.Stage == engine::TRunStage::CompileError) {
    // An error with code -1 gets no source report. Other codes need a root to quote from.
    if (s.Run.Error.Code != -1 && s.Run.Root) ReportCompileError(c, project, s.Run.Error, *s.Run.Root);
    return kExitProjectError;
  }
  return s.Run.Stage == engine::TRunStage::Ready ? kExitOk : kExitProjectError;
}

void ReportCompileError(TCliContext& c, const std::string& project, const ntl::TErrorInfo& error,
                        const ntl::TPropertyList& root) {
  // An empty file name means the error lies in the project file itself; otherwise it names the
  // file that holds it.
  std::string file = error.FileName.empty() ? project : error.FileName;
  c.err << FormatErrorReport(file, SourceText(root, file), error.Start, error.End, error.Code,
                             ErrorMessage(error.Code, error.Token));
}

void LoadProjectRun(TCliContext& c, const std::string& project, project::TProjectRun& run) {
  run.ProjectFile = project;
  run.LoadModelLibraries(c.ui, c.env.programFolder, c.env.currentFolder);
  schematic::InstallGraphicHooks(*run.Hooks);
}

int CompileProjectRun(TCliContext& c, project::TProjectRun& run, project::TRecompileSender sender, bool forced,
                      IUserInterface& ui) {
  project::TRecompileRequest request;
  request.ProjectFile = run.ProjectFile;
  request.Sender = sender;
  request.Forced = forced;
  if (std::optional<std::string> drawn = SchematicText(c, run.ProjectFile, run.Hooks.get())) {
    request.ProjectText = std::move(*drawn);
  } else {
    std::ifstream in(run.ProjectFile, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // A file that cannot be read gets the cannot-read message, with %s replaced by the path, and
    // the command exits with the missing-input code.
    if (!in || in.bad()) {
      std::string message = Msg(ntl::kMsgCannotReadFile);
      if (auto pos = message.find("%s"); pos != std::string::npos) message.replace(pos, 2, run.ProjectFile);
      c.err << message << '\n';
      return kExitNoInput;
    }
    request.ProjectText = text.str();
  }
  // The lambda captures c and run by reference. It is therefore set back to nullptr right after
  // the recompile, rather than left pointing into this frame.
  run.Observer.CompileError = [&](const ntl::TErrorInfo& error, const ntl::TPropertyList& root) {
    if (error.Code != -1) ReportCompileError(c, run.ProjectFile, error, root);
  };
  project::RecompileCircuit(run, request, ui);
  run.Observer.CompileError = nullptr;
  // Outcomes that leave a usable circuit, or a passed check, count as success. Any other outcome
  // is a project error.
  switch (run.LastOutcome) {
    case project::TRecompileOutcome::Compiled:
    case project::TRecompileOutcome::ResultsKept:
    case project::TRecompileOutcome::Unchanged:
    case project::TRecompileOutcome::CheckPassed:
      return kExitOk;
    default:
      return kExitProjectError;
  }
}

}  // namespace nodra::cli
