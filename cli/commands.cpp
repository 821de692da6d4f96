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
    if (head.size() < 28) head.append(28 - head.size(), ' ');
    text += head + "  " + Msg(c.summaryMsg) + "\n";
  }
  text += Msg(kMsgAnalysisOptions) + "\n";
  return text;
}

int RunCli(const std::vector<std::string>& args, const TCliEnvironment& env, std::ostream& out,
           std::ostream& err) {
  size_t i = 0;
  // Only the first parameter selects English on a Polish system.
  bool eng = !args.empty() && ntl::SameText(args[0], "-eng");
  if (eng) i = 1;
  std::optional<TLanguage> forced;
  bool badLanguage = false;
  bool help = false;
  bool verbose = false;
  TAnswer answer = TAnswer::Yes;
  std::string badOption;
  for (; i < args.size() && args[i].size() > 1 && args[i][0] == '-'; ++i) {
    const std::string& a = args[i];
    std::string value;
    bool hasValue = false;
    if (auto eq = a.find('='); eq != std::string::npos && a.starts_with("--")) {
      value = a.substr(eq + 1);
      hasValue = true;
    }
    std::string option = hasValue ? a.substr(0, a.find('=')) : a;
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    if (option == "--lang") {
      std::optional<TLanguage> l = takeValue() ? ParseLanguageName(value) : std::nullopt;
      if (!l) badLanguage = true;
      forced = l;
    } else if (option == "--answer") {
      if (takeValue() && ntl::SameText(value, "yes")) {
        answer = TAnswer::Yes;
      } else if (ntl::SameText(value, "no")) {
        answer = TAnswer::No;
      } else {
        badOption = a;
      }
    } else if (option == "--help" || option == "-h") {
      help = true;
    } else if (option == "--verbose" || option == "-v") {
      verbose = true;
    } else if (ntl::SameText(option, "-eng")) {
      // Anywhere but first it changes nothing.
    } else if (badOption.empty()) {
      badOption = a;
    }
  }
  SetLanguage(ChooseLanguage(env.locale, eng, forced));
  if (badLanguage) return UsageError(err, MsgWith(kMsgBadArguments, "--lang"));
  if (!badOption.empty()) return UsageError(err, MsgWith(kMsgBadArguments, badOption));
  if (help) {
    out << UsageText();
    return kExitOk;
  }
  if (i >= args.size()) return UsageError(err, "");

  const std::string& name = args[i];
  for (const auto& c : Commands()) {
    if (c.name != name) continue;
    TCliUserInterface ui(out, err, answer);
    ui.Verbose = verbose;
    TCliContext context{{args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end()}, env, ui, out, err};
    return c.run(context);
  }
  return UsageError(err, MsgWith(kMsgUnknownCommand, name));
}

}  // namespace nodra::cli
