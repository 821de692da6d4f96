// nodra-cli: the batch program. Commands compile and (later) simulate NTL
// projects without the desktop; see `nodra-cli --help`.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/language.h"
#include "ntl/library_list.h"

int main(int argc, char** argv) {
  using namespace nodra::cli;
  std::vector<std::string> args(argv + 1, argv + argc);
  TCliEnvironment env;
  env.locale = EffectiveLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  env.programFolder = nodra::ntl::ProgramFolder();
  std::error_code ec;
  env.currentFolder = std::filesystem::current_path(ec).string();
  return RunCli(args, env, std::cout, std::cerr);
}
