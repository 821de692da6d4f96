// `nodra-cli check PROJECT.ntl`: compiles the project as a run would and
// says whether it is ready, or where its first error is.
#include <fstream>
#include <sstream>

#include "cli/cli_compile_hooks.h"
#include "cli/cli_messages.h"
#include "cli/commands.h"
#include "cli/error_report.h"
#include "ntl/compiler.h"
#include "ntl/library_list.h"
#include "ntl/loader_messages.h"
#include "ntl/messages.h"
#include "ntl/property_list.h"

namespace nodra::cli {

namespace {

std::string WithToken(int id, const std::string& token) {
  std::string text = Msg(id);
  auto pos = text.find("%s");
  if (pos != std::string::npos) text.replace(pos, 2, token);
  return text;
}

// The text the compilation read for fileName, or the file as it is now.
std::string SourceText(const ntl::TPropertyList& root, const std::string& fileName) {
  for (const auto& s : *root.Sources)
    if (s->FileName == fileName) return s->Text();
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int CheckCommand(TCliContext& c) {
  if (c.args.size() != 1 || (c.args[0].size() > 1 && c.args[0][0] == '-')) {
    c.err << WithToken(kMsgBadArguments, "check") << '\n' << UsageText();
    return kExitUsage;
  }
  const std::string& project = c.args[0];
  if (!std::ifstream(project, std::ios::binary)) {
    c.err << WithToken(kMsgCannotReadFile, project) << '\n';
    return kExitNoInput;
  }

  ntl::TKnownLibraryList& known = ntl::KnownLibraries();
  ntl::RegisterStandardLibrary(known, c.ui, c.env.programFolder, c.env.currentFolder);

  // The hooks own the libraries the elements' models come from: they go last.
  TCliCompileHooks hooks(c.ui, c.env.programFolder);
  hooks.LoadActiveLibraries(known);
  ntl::TPropertyList root;
  ntl::SetHooks(root, &hooks);
  ntl::TErrorInfo error = ntl::CompileProjectFile(project, root, c.ui);
  if (error.Code == 0) {
    c.out << Msg(ntl::kMsgCheckSuccess) << '\n';
    return kExitOk;
  }
  if (error.Code != -1) {
    std::string file = error.FileName.empty() ? project : error.FileName;
    c.err << FormatErrorReport(file, SourceText(root, file), error.Start, error.End, error.Code,
                               ErrorMessage(error.Code, error.Token));
  }
  return kExitProjectError;
}

}  // namespace nodra::cli
