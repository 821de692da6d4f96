/*
 * Dispatches one command line. Global options are pulled out first, then the dash options before
 * the command name, then the language is set and the named command from the static table runs with
 * the remaining arguments. The usage text is built from the same table, so the language must be
 * set before any text is produced. Each command gets its own TCliUserInterface carrying the
 * --answer default and the verbose flag.
 */
#include "cli/commands.h"

#include <optional>

#include "cli/analysis_messages.h"
#include "cli/cli_messages.h"
#include "cli/language.h"
#include "cli/run_messages.h"
#include "cli/svg_messages.h"
#include "ntl/messages.h"
#include "ntl/same_text.h"

namespace nodra::cli {

namespace {

int UsageError(std::ostream& err, const std::string& why) {
  if (!why.empty()) err << why << '\n';
  err << UsageText();
  return kExitUsage;
}

}  // namespace

const std::vector<TCommand>& Commands() {
  // Built once on first call; the row order is the usage listing order, and name lookup scans it
  // front to back.
  static const std::vector<TCommand> commands = {
      {"check", "PROJECT.ntl", kMsgCheckSummary, CheckCommand},
      {"op", "PROJECT.ntl [OPTIONS]", kMsgOpSummary, OpCommand},
      {"dc", "PROJECT.ntl PARAM START STOP SAMPLES [OPTIONS]", kMsgDcSummary, DcCommand},
      {"tran", "PROJECT.ntl START STOP SAMPLES [OPTIONS]", kMsgTranSummary, TranCommand},
      {"ac", "PROJECT.ntl START STOP SAMPLES [OPTIONS]", kMsgAcSummary, AcCommand},
      {"acparam", "PROJECT.ntl PARAM FREQUENCY START STOP SAMPLES [OPTIONS]", kMsgAcParamSummary, AcParamCommand},
      {"fourier", "PROJECT.ntl TSTOP TSAMPLES FROM TO POINTS [OPTIONS]", kMsgFourierSummary, FourierCommand},
      {"run", "PROJECT.ntl [-o DIR] [--save] [--quiet]", kMsgRunSummary, RunCommand},
      {"svg", "PROJECT.ntl [-o FILE.svg]", kMsgSvgSummary, SvgCommand},
  };
  return commands;
}

std::string UsageText() {
  std::string text = Msg(kMsgUsage) + "\n" + Msg(kMsgCommands) + "\n";
  for (const auto& c : Commands()) {
    std::string head = "  " + c.name + " " + c.arguments;
    // Heads are padded to 28 columns so the summaries line up; a longer head just gets the two
    // spaces. Example: "  check PROJECT.ntl" is 19 characters and gets 9 spaces.
    if (head.size() < 28) head.append(28 - head.size(), ' ');
    text += head + "  " + Msg(c.summaryMsg) + "\n";
  }
  text += Msg(kMsgAnalysisOptions) + "\n";
  return text;
}

namespace {

// The options every command accepts anywhere on the line. They are taken out
// before the command sees its arguments; a value given to a command option
// (`-f -eng`) stays with it.
struct TGlobalOptions {
  bool Eng = false;
  std::optional<TLanguage> Language;
  bool BadLanguage = false;
  TAnswer Answer = TAnswer::Yes;
  std::string BadAnswer;
  std::vector<std::string> Rest;
};

bool TakesValue(const std::string& option) {
  static const char* const kWithValue[] = {"-f", "--formula", "--repeat", "--set", "--sep", "--decimal", "-o", "--output"};
  for (const char* o : kWithValue)
    if (option == o) return true;
  return false;
}

TGlobalOptions TakeGlobalOptions(const std::vector<std::string>& args) {
  TGlobalOptions g;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only long options may carry their value after '='; "--lang=pl" splits into "--lang" and
    // "pl", while "-f=x" stays whole.
    const size_t eq = a.starts_with("--") ? a.find('=') : std::string::npos;
    const std::string option = eq == std::string::npos ? a : a.substr(0, eq);
    auto value = [&]() -> std::optional<std::string> {
      if (eq != std::string::npos) return a.substr(eq + 1);
      if (i + 1 >= args.size()) return std::nullopt;
      // Taking the next argument advances i, so that value is not examined again as an option.
      return args[++i];
    };
    if (ntl::SameText(a, "-eng")) {
      g.Eng = true;
    } else if (option == "--lang") {
      std::optional<std::string> v = value();
      g.Language = v ? ParseLanguageName(*v) : std::nullopt;
      if (!g.Language) g.BadLanguage = true;
    } else if (option == "--answer") {
      std::optional<std::string> v = value();
      if (v && ntl::SameText(*v, "yes"))
        g.Answer = TAnswer::Yes;
      else if (v && ntl::SameText(*v, "no"))
        g.Answer = TAnswer::No;
      else
        g.BadAnswer = a;
    } else {
      g.Rest.push_back(a);
      // The value of a command option is copied beside it and skipped here, so "-f -eng" does not
      // switch to English.
      if (TakesValue(a) && i + 1 < args.size()) g.Rest.push_back(args[++i]);
    }
  }
  return g;
}

}  // namespace

int RunCli(const std::vector<std::string>& allArgs, const TCliEnvironment& env, std::ostream& out,
           std::ostream& err) {
  const TGlobalOptions global = TakeGlobalOptions(allArgs);
  const std::vector<std::string>& args = global.Rest;
  std::string badOption = global.BadAnswer;
  bool help = false;
  bool verbose = false;
  size_t i = 0;
  // Only dash options before the command name belong to the dispatcher; the first unknown one is
  // kept unless a bad --answer was already recorded. A lone "-" counts as the name.
  for (; i < args.size() && args[i].size() > 1 && args[i][0] == '-'; ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--verbose" || a == "-v") {
      verbose = true;
    } else if (badOption.empty()) {
      badOption = a;
    }
  }
  // Set before any message so the errors below come out in the chosen language.
  SetLanguage(ChooseLanguage(env.locale, global.Eng, global.Language));
  if (global.BadLanguage) return UsageError(err, MsgWith(kMsgBadArguments, "--lang"));
  if (!badOption.empty()) return UsageError(err, MsgWith(kMsgBadArguments, badOption));
  if (help) {
    out << UsageText();
    return kExitOk;
  }
  if (i >= args.size()) return UsageError(err, "");

  const std::string& name = args[i];
  for (const auto& c : Commands()) {
    if (c.name != name) continue;
    TCliUserInterface ui(out, err, global.Answer);
    ui.Verbose = verbose;
    // Everything after the command name, dash options included, goes to the command.
    TCliContext context{{args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end()}, env, ui, out, err};
    return c.run(context);
  }
  return UsageError(err, MsgWith(kMsgUnknownCommand, name));
}

}  // namespace nodra::cli
