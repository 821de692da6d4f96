/*
 * Tests the command-line front end: the error report's line, column and caret layout, how the
 * language is chosen from the locale and options, how bad command lines map to exit codes, and
 * what `check` prints for good and broken projects. Most tests call RunCli in-process through
 * RunInProcess, with stdout and stderr captured in strings; the last test starts the built program
 * through the shell. Each TScratch gives a test its own temporary folder, removed when the test
 * ends. Every in-process run is followed by a reset of the language, so runs do not depend on
 * their order.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/error_report.h"
#include "cli/language.h"
#include "ntl/messages.h"

namespace nodra::cli {
namespace {

// A temporary folder unique to this process and this instance, removed with everything in it when
// the instance is destroyed.
class TScratch {
 public:
  TScratch() {
    // Shared by every instance; together with the process id it keeps names apart, e.g.
    // nodra_cli_4242_0 and then nodra_cli_4242_1 in the same process.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("nodra_cli_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TScratch() {
    // The error_code overload reports failure in ec instead of throwing, so the destructor cannot
    // throw.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string Write(const std::string& name, const std::string& text) const {
    // Binary mode keeps CR LF exactly as given; the temporary stream is flushed and closed at the
    // end of this statement, before the path is returned.
    std::ofstream(path_ / name, std::ios::binary) << text;
    return (path_ / name).string();
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The exit code and everything written to standard output and standard error in one run.
struct TRun {
  int code;
  std::string out, err;
};

TRun RunInProcess(const std::vector<std::string>& args, const std::string& locale = "C") {
  // The locale string stands in for the environment's locale variables; binaries are looked up in
  // NODRA_BIN_DIR, relative paths against the current folder.
  TCliEnvironment env{locale, NODRA_BIN_DIR, std::filesystem::current_path().string()};
  std::ostringstream out, err;
  int code = RunCli(args, env, out, err);
  // Puts the language back to Polish after every run, so each run starts from the same language
  // setting.
  SetLanguage(TLanguage::Polish);
  return {code, out.str(), err.str()};
}

TEST(CliErrorReport, LinesColumnsAndCarets) {
  struct TCase {
    const char* name;
    std::string text;
    int start, end;
    std::string expected;
  } cases[] = {
      {"first line", "model Main = { obj X = Nosuch {}; };", 23, 29,
       "p.ntl:1:24: error [25]: M\nmodel Main = { obj X = Nosuch {}; };\n                       ^~~~~~\n"},
      {"CR LF line ends", "a;\r\nb c;\r\n", 6, 7, "p.ntl:2:3: error [25]: M\nb c;\n  ^\n"},
      {"LF line ends", "a;\nb;\nccc d;", 10, 11, "p.ntl:3:5: error [25]: M\nccc d;\n    ^\n"},
      {"lone CR line ends", "a;\rb x;", 5, 6, "p.ntl:2:3: error [25]: M\nb x;\n  ^\n"},
      {"tabs keep the mark aligned", "\tx\ty = 1;", 3, 4, "p.ntl:1:4: error [25]: M\n\tx\ty = 1;\n\t \t^\n"},
      {"empty range at the end", "model Main = {", 14, 14, "p.ntl:1:15: error [25]: M\nmodel Main = {\n              ^\n"},
      {"range over two lines", "ab\r\ncd", 1, 5, "p.ntl:1:2: error [25]: M\nab\n ^\n"},
      {"no position", "x", -1, -1, "p.ntl: error [25]: M\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatErrorReport("p.ntl", c.text, c.start, c.end, 25, "M"), c.expected);
  }
  // An offset past the end of the text gives the column just after its last character: 3 for "ab".
  EXPECT_EQ(PositionOf("ab", 99).Column, 3);
}

// LC_ALL wins over LC_MESSAGES, which wins over LANG; an empty variable counts as unset; a "pl"
// prefix selects Polish in any letter case. A language forced by --lang wins over both -eng and
// the locale.
TEST(CliLanguage, ChoiceTable) {
  struct TCase {
    const char* name;
    const char *lcAll, *lcMessages, *lang;
    bool eng;
    std::optional<TLanguage> forced;
    TLanguage expected;
  } cases[] = {
      {"Polish system", nullptr, nullptr, "pl_PL.UTF-8", false, std::nullopt, TLanguage::Polish},
      {"Polish system with -eng", nullptr, nullptr, "pl_PL.UTF-8", true, std::nullopt, TLanguage::English},
      {"English system", nullptr, nullptr, "en_US.UTF-8", false, std::nullopt, TLanguage::English},
      {"no locale at all", nullptr, nullptr, nullptr, false, std::nullopt, TLanguage::English},
      {"LC_ALL wins over LANG", "en_GB", nullptr, "pl_PL", false, std::nullopt, TLanguage::English},
      {"LC_MESSAGES wins over LANG", nullptr, "pl_PL", "en_US", false, std::nullopt, TLanguage::Polish},
      {"empty LC_ALL is not set", "", nullptr, "PL_pl", false, std::nullopt, TLanguage::Polish},
      {"--lang pl on an English system", nullptr, nullptr, "C", false, TLanguage::Polish, TLanguage::Polish},
      {"--lang en wins over -eng's absence", nullptr, nullptr, "pl", false, TLanguage::English, TLanguage::English},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseLanguage(EffectiveLocale(c.lcAll, c.lcMessages, c.lang), c.eng, c.forced), c.expected);
  }
  EXPECT_EQ(ParseLanguageName("PL"), TLanguage::Polish);
  // A name that is not a known language gives no value at all, rather than a default.
  EXPECT_FALSE(ParseLanguageName("de").has_value());
}

// Every usage error must also print the usage text on standard error. A well-formed command line
// with an unreadable project gives kExitNoInput instead, and options after the command are checked
// just as strictly as options before it.
TEST(Cli, CommandLineErrorsAreUsageErrors) {
  TScratch dir;
  std::string ok = dir.Write("ok.ntl", "model Main = { node a; };");
  struct TCase {
    const char* name;
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {"nothing", {}, kExitUsage},
      {"unknown command", {"simulate", ok}, kExitUsage},
      {"check without a project", {"check"}, kExitUsage},
      {"check with two projects", {"check", ok, ok}, kExitUsage},
      {"unknown option", {"--colour", "check", ok}, kExitUsage},
      {"unknown language", {"--lang", "de", "check", ok}, kExitUsage},
      {"language without a value", {"--lang"}, kExitUsage},
      {"help", {"--help"}, kExitOk},
      {"project that cannot be read", {"check", (dir.Path() / "none.ntl").string()}, kExitNoInput},
      {"-eng alone is no project", {"check", "-eng"}, kExitUsage},
      {"unknown language after the command", {"check", ok, "--lang", "de"}, kExitUsage},
      {"language at the end without a value", {"check", ok, "--lang"}, kExitUsage},
      {"unknown answer after the command", {"check", ok, "--answer", "maybe"}, kExitUsage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRun r = RunInProcess(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.code == kExitUsage) {
      EXPECT_NE(r.err.find("Usage: nodra-cli"), std::string::npos) << r.err;
    }
  }
  // The help text goes to standard output and lists the check command.
  EXPECT_NE(RunInProcess({"--help"}).out.find("check PROJECT.ntl"), std::string::npos);
}

TEST(Cli, CheckReportsSuccessOrTheFirstError) {
  TScratch dir;
  // A source and a resistor between a node and ground, the smallest circuit that check accepts.
  std::string good = dir.Write("good.ntl", "include StdLibrary;\r\nmodel Main = { node Gnd = 0; node a; obj V1 = V { #1 = .a; #2 = .Gnd; }; obj R1 = R { #1 = .a; #2 = .Gnd; }; };\r\n");
  std::string empty = dir.Write("empty.ntl", "model Main = { node a; float R = 1k; };\r\n");
  std::string bad = dir.Write("bad.ntl", "model Main = {\r\n  obj X1 = Nosuch { };\r\n};\r\n");
  std::string lib = dir.Write("lib.ntl", "model Broken = { float x = ; };\r\n");
  std::string user = dir.Write("user.ntl", "include \"lib.ntl\";\r\nmodel Main = { obj B = Broken {}; };\r\n");

  TRun ok = RunInProcess({"check", good});
  EXPECT_EQ(ok.code, kExitOk);
  EXPECT_EQ(ok.out, "Everything OK. The circuit is ready to analyze.\n");
  // The temporary copy is gone again.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "good.$$$"));

  // The check builds the circuit too: a project without elements is no circuit.
  TRun none = RunInProcess({"check", empty});
  EXPECT_EQ(none.code, kExitProjectError);
  EXPECT_NE(none.err.find("No elements in the circuit."), std::string::npos) << none.err;

  TRun e = RunInProcess({"check", bad});
  EXPECT_EQ(e.code, kExitProjectError);
  EXPECT_EQ(e.err, bad + ":2:12: error [25]: Class not found: Nosuch\n  obj X1 = Nosuch { };\n           ^~~~~~\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "bad.$$$"));

  TRun inc = RunInProcess({"check", user});
  EXPECT_EQ(inc.code, kExitProjectError);
  // An error inside an included file is reported against that file's path: the ';' at offset 27 of
  // lib.ntl is column 28. rfind at position 0 checks only that the message starts with this
  // prefix.
  EXPECT_EQ(inc.err.rfind(lib + ":1:28: error [23]:", 0), 0u) << inc.err;
}

// -eng is matched in any letter case, and --lang is accepted both as two arguments and in the form
// --lang=en.
TEST(Cli, LanguageFollowsTheLocaleAndTheFirstArgument) {
  TScratch dir;
  std::string good = dir.Write("good.ntl", "include StdLibrary;\r\nmodel Main = { node Gnd = 0; node a; obj V1 = V { #1 = .a; #2 = .Gnd; }; obj R1 = R { #1 = .a; #2 = .Gnd; }; };\r\n");
  const std::string polish = "Wszystko w porządku. Układ jest gotów do symulacji.\n";
  const std::string english = "Everything OK. The circuit is ready to analyze.\n";
  struct TCase {
    const char* name;
    std::string locale;
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {"Polish locale", "pl_PL.UTF-8", {"check", good}, polish},
      {"Polish locale with -eng first", "pl_PL.UTF-8", {"-ENG", "check", good}, english},
      {"English locale", "en_US.UTF-8", {"check", good}, english},
      {"English locale with --lang pl", "en_US.UTF-8", {"--lang", "pl", "check", good}, polish},
      {"Polish locale with --lang=en", "pl_PL", {"--lang=en", "check", good}, english},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRun r = RunInProcess(c.args, c.locale);
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(r.out, c.expected);
  }
}

// -eng, --lang and --answer mean the same wherever they stand, for every
// command: here each command is given a project that does not exist, so its
// one message shows the language that was chosen.
TEST(Cli, GlobalOptionsAnywhereForEveryCommand) {
  TScratch dir;
  const std::string none = (dir.Path() / "none.ntl").string();
  const std::vector<std::vector<std::string>> commands = {
      {"check", none},
      {"op", none, "-f", "a:V"},
      {"dc", none, "R1.R", "1", "2", "3"},
      {"tran", none, "0", "1m", "10"},
      {"ac", none, "1", "1k", "10"},
      {"acparam", none, "R1.R", "1k", "1", "2", "3"},
      {"fourier", none, "1m", "100", "0", "1m", "64"},
      {"run", none},
      {"svg", none},
  };
  struct TPlace {
    const char* name;
    std::string locale;
    std::vector<std::string> before, after;
    bool english;
  };
  const TPlace places[] = {
      {"-eng last on a Polish system", "pl_PL.UTF-8", {}, {"-eng"}, true},
      {"-ENG first on a Polish system", "pl_PL.UTF-8", {"-ENG"}, {}, true},
      {"--lang en last", "pl_PL.UTF-8", {}, {"--lang", "en"}, true},
      {"--lang=pl last on an English system", "en_GB.UTF-8", {}, {"--lang=pl"}, false},
      {"--answer no and --lang en last", "pl_PL.UTF-8", {}, {"--answer", "no", "--lang", "en"}, true},
      {"--answer=yes first, --lang pl last", "C", {"--answer=yes"}, {"--lang", "pl"}, false},
      {"nothing on a Polish system", "pl_PL.UTF-8", {}, {}, false},
  };
  for (const auto& command : commands) {
    for (const TPlace& p : places) {
      SCOPED_TRACE(command[0] + std::string(": ") + p.name);
      std::vector<std::string> args = p.before;
      // The global options go after the project, among the command's own arguments.
      args.insert(args.end(), command.begin(), command.begin() + 2);
      args.insert(args.end(), p.after.begin(), p.after.end());
      args.insert(args.end(), command.begin() + 2, command.end());
      TRun r = RunInProcess(args, p.locale);
      // The project never exists, so every run must stop at reading it and print that one message
      // in the chosen language.
      EXPECT_EQ(r.code, kExitNoInput) << r.err;
      const char* expected = p.english ? "Cannot read the file: " : "Nie można odczytać pliku: ";
      EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    }
  }
  // A value of a command option is the command's, even when it looks like a global option.
  TRun formula = RunInProcess({"op", none, "-f", "-eng"}, "pl_PL.UTF-8");
  EXPECT_EQ(formula.code, kExitNoInput);
  EXPECT_NE(formula.err.find("Nie można odczytać pliku: "), std::string::npos) << formula.err;
}

// The real program on the shipped examples, with the standard library and
// the model library beside it.
int RunProgram(const std::string& arguments) {
  // LANG=C with LC_ALL and LC_MESSAGES emptied makes the language English; both output streams are
  // discarded, so only the exit status is checked.
  std::string command = std::string("LANG=C LC_ALL= LC_MESSAGES= ") + NODRA_BIN_DIR + "/nodra-cli " + arguments +
                        " >/dev/null 2>&1";
  int status = std::system(command.c_str());
  // A program killed by a signal gives -1, which matches no exit code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CliProgram, ChecksTheExamples) {
  // Without the model library the examples cannot be checked, so the test is skipped rather than
  // failed.
  if (!std::filesystem::exists(std::string(NODRA_BIN_DIR) + "/Partica.so"))
    GTEST_SKIP() << "the model library is not built";
  for (const auto& entry : std::filesystem::directory_iterator(NODRA_EXAMPLES)) {
    if (entry.path().extension() != ".ntl") continue;
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(RunProgram("check " + entry.path().string()), kExitOk);
  }
  EXPECT_EQ(RunProgram(""), kExitUsage);
  TScratch dir;
  // Text that is not a valid project must give kExitProjectError, not a usage or input error.
  EXPECT_EQ(RunProgram("check " + dir.Write("bad.ntl", "circuit X; { }")), kExitProjectError);
}

}  // namespace
}  // namespace nodra::cli
