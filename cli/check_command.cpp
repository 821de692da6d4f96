// `nodra-cli check PROJECT.ntl`: compiles the project as a run would and
// says whether it is ready, or where its first error is.
#include <fstream>

#include "cli/cli_messages.h"
#include "cli/commands.h"
#include "cli/project_session.h"
#include "ntl/loader_messages.h"
#include "ntl/messages.h"

namespace nodra::cli {

int CheckCommand(TCliContext& c) {
  if (c.args.size() != 1 || (c.args[0].size() > 1 && c.args[0][0] == '-')) {
    c.err << MsgWith(kMsgBadArguments, "check") << '\n' << UsageText();
    return kExitUsage;
  }
  const std::string& project = c.args[0];
  if (!std::ifstream(project, std::ios::binary)) {
    c.err << MsgWith(kMsgCannotReadFile, project) << '\n';
    return kExitNoInput;
  }
  // The desktop's project check: compile, build the circuit database and
  // run the test solve; the success text and every failure are shown.
  project::TProjectRun run;
  LoadProjectRun(c, project, run);
  return CompileProjectRun(c, run, project::TRecompileSender::Check, true, c.ui);
}

}  // namespace nodra::cli
