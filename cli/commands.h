#pragma once
// The command dispatcher of nodra-cli: global options, the language choice,
// then one command by name. Every command is a row of the command table, so
// a new analysis command is one more row and one more function.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_user_interface.h"

namespace nodra::cli {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitProjectError = 1;  // the project has an error (reported)
inline constexpr int kExitUsage = 64;        // bad command line
inline constexpr int kExitNoInput = 66;      // a file named on the command line cannot be read

// What the program learns from its surroundings; main fills it, tests make their own.
struct TCliEnvironment {
  std::string locale;         // LC_ALL, else LC_MESSAGES, else LANG
  std::string programFolder;  // the folder of the executable
  std::string currentFolder;
};

struct TCliContext {
  std::vector<std::string> args;  // the command's own arguments
  const TCliEnvironment& env;
  TCliUserInterface& ui;
  std::ostream& out;
  std::ostream& err;
};

struct TCommand {
  std::string name;
  std::string arguments;  // shown in the usage text after the name
  int summaryMsg;         // message number of the one-line description
  std::function<int(TCliContext&)> run;
};

// Every command, in the order the usage text lists them.
const std::vector<TCommand>& Commands();

// The usage text in the current language.
std::string UsageText();

// Runs one command line (without the program name); returns the exit code.
int RunCli(const std::vector<std::string>& args, const TCliEnvironment& env, std::ostream& out,
           std::ostream& err);

// The commands.
int CheckCommand(TCliContext& context);
int OpCommand(TCliContext& context);
int DcCommand(TCliContext& context);
int TranCommand(TCliContext& context);
int AcCommand(TCliContext& context);
int AcParamCommand(TCliContext& context);
int FourierCommand(TCliContext& context);
int RunCommand(TCliContext& context);
int SvgCommand(TCliContext& context);

}  // namespace nodra::cli
