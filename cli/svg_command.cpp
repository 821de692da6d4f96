// `nodra-cli svg PROJECT.ntl [-o FILE.svg]`: the schematic of a project drawn
// as an SVG picture, each element in a group of its own, with the texts
// showing the values of the model Main.
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "cli/analysis_messages.h"
#include "cli/cli_messages.h"
#include "cli/commands.h"
#include "cli/error_report.h"
#include "cli/project_session.h"
#include "cli/svg_messages.h"
#include "engine/engine_hooks.h"
#include "modelapi/dll.h"
#include "ntl/atomic_file.h"
#include "ntl/class_loader.h"
#include "ntl/include.h"
#include "ntl/library_list.h"
#include "ntl/loader_messages.h"
#include "ntl/messages.h"
#include "ntl/property_list.h"
#include "project/project_run.h"
#include "schematic/connections.h"
#include "schematic/drawing.h"
#include "schematic/graphic_factory.h"
#include "schematic/svg_canvas.h"

namespace nodra::cli {

namespace {

// Both halves of a project: the drawing reads names and values from the model Main.
struct TSvgSession {
  project::TProjectRun Run;  // the model libraries and compile hooks
  std::unique_ptr<ntl::TPropertyList> Model;  // destroyed before the libraries its models live in
  schematic::TDrawing Drawing;
};

// Pre-scans the project into root and loads its class Main of that kind.
// False with root.Error set on an error; missing is set when there is no such class.
bool LoadMain(const std::string& project, ntl::TPropertyList& root, int kind, bool& missing) {
  missing = false;
  ntl::Prescan(root, project, false);
  if (root.Error.Code != 0) return false;
  if (!ntl::FindClass(root, "Main", kind)) {
    missing = true;
    return false;
  }
  ntl::TStringList stack;
  ntl::LoadClass(root, "Main", kind, stack);
  if (root.Error.Code == 0) ntl::ApplyClass(root, "Main", kind);
  return root.Error.Code == 0;
}

int ReportError(TCliContext& c, const std::string& project, ntl::TPropertyList& root) {
  const ntl::TErrorInfo& e = root.Error;
  if (e.Code == -1) return kExitProjectError;  // a model library failed to load: already shown
  std::string file = e.FileName.empty() ? project : e.FileName;
  c.err << FormatErrorReport(file, SourceText(root, file), e.Start, e.End, e.Code, ErrorMessage(e.Code, e.Token));
  return kExitProjectError;
}

}  // namespace

int SvgCommand(TCliContext& c) {
  std::string project, output;
  bool bad = false;
  for (size_t i = 0; i < c.args.size(); ++i) {
    const std::string& a = c.args[i];
    if (a == "-o" && i + 1 < c.args.size() && output.empty()) {
      output = c.args[++i];
    } else if (project.empty() && !(a.size() > 1 && a[0] == '-')) {
      project = a;
    } else {
      bad = true;
    }
  }
  if (bad || project.empty()) {
    c.err << MsgWith(kMsgBadArguments, "svg") << '\n' << UsageText();
    return kExitUsage;
  }
  if (!std::ifstream(project, std::ios::binary)) {
    c.err << MsgWith(kMsgCannotReadFile, project) << '\n';
    return kExitNoInput;
  }

  TSvgSession s;
  s.Run.LoadModelLibraries(c.ui, c.env.programFolder, c.env.currentFolder);
  schematic::InstallGraphicHooks(*s.Run.Hooks);

  auto graphic = std::make_unique<ntl::TPropertyList>();
  ntl::SetHooks(*graphic, s.Run.Hooks.get());
  bool missing = false;
  if (!LoadMain(project, *graphic, 2, missing)) {
    if (!missing) return ReportError(c, project, *graphic);
    c.err << MsgWith(kMsgNoDrawing, project) << '\n';
    return kExitProjectError;
  }
  // Without a model Main the texts show their placeholders; an error in it is the project's error.
  auto model = std::make_unique<ntl::TPropertyList>();
  ntl::SetHooks(*model, s.Run.Hooks.get());
  if (LoadMain(project, *model, 1, missing))
    s.Model = std::move(model);
  else if (!missing)
    return ReportError(c, project, *model);

  s.Drawing.ModelMain = s.Model.get();
  s.Drawing.SetElements(std::move(graphic));
  s.Drawing.Expand();
  if (s.Model) {
    // Node names for the probe labels; a supply conflict is shown and the picture still drawn.
    schematic::TConnectionContext context;
    context.Drawing = &s.Drawing;
    context.ModelMain = s.Model.get();
    context.Ui = &c.ui;
    context.ConnectionsChanged = true;
    schematic::AnalyseConnections(context);
  }
  s.Drawing.RefreshTexts();
  std::string svg = schematic::RenderSvg(s.Drawing);

  if (output.empty()) {
    c.out << svg;
    return kExitOk;
  }
  try {
    ntl::WriteFileAtomically(output, svg);
  } catch (const std::runtime_error&) {
    c.err << MsgWith(ntl::kMsgCannotWriteFile, output) << '\n';
    return kExitCannotCreate;
  }
  return kExitOk;
}

}  // namespace nodra::cli
