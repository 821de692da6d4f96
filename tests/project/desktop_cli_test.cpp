// Drawn projects over the real model library: nodra-cli simulates the
// netlist the drawing gives, not the model Main written in the file (a
// drawing that cannot be built falls back to the text with its error); the
// desktop compiles the same netlist and its drawing reads the operating point.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "schematic/graphic_factory.h"

namespace nodra::project {
namespace {

namespace fs = std::filesystem;

// The drawing: a 10 V source, 1k and 3k in series to ground (the middle node
// at 7.5 V from the source's side). The model Main written below it puts the
// two resistors in parallel across the source instead.
std::string Project(const char* extraSymbol) {
  return std::string(
             "include \"Partica.dll\";\r\n"
             "external model R;\r\n"
             "external model V;\r\n"
             "model Ground = { node #1; float V = 0; };\r\n"
             "graphic Two = Symbol { obj #1 = Pin { X = -1; }; obj #2 = Pin { X = 1; }; };\r\n"
             "graphic Gnd = Symbol { obj #1 = Pin { }; };\r\n"
             "graphic Main = {\r\n"
             "  obj V1 = Two { };\r\n"
             "  obj R1 = Two { ActX = 2; };\r\n"
             "  obj R2 = Two { ActX = 4; };\r\n"
             "  obj G1 = Gnd { ActX = 5; };\r\n"
             "  obj G2 = Gnd { ActX = -1; };\r\n") +
         extraSymbol +
         "};\r\n"
         "model Main = {\r\n"
         "  node g = 0, a;\r\n"
         "  obj V1 = V { #1 = .g; #2 = .a; DC = 10; };\r\n"
         "  obj R1 = R { #1 = .a; #2 = .g; R = 1k; };\r\n"
         "  obj R2 = R { #1 = .a; #2 = .g; R = 3k; };\r\n"
         "  obj G1 = Ground { };\r\n"
         "  obj G2 = Ground { };\r\n"
         "};\r\n";
}

TEST(DesktopCli, DrawnProjectsSimulateTheirDrawing) {
  if (!fs::exists(fs::path(NODRA_BIN_DIR) / "Partica.so")) GTEST_SKIP() << "the model library is not built";
  struct TCase {
    const char* name;
    const char* editMode;
    const char* extraSymbol;
    const char* expected;  // a line of the operating point
    const char* absent;
    const char* error;     // part of the error output; "" for none
  };
  const TCase cases[] = {
      {"graphics mode: the drawing's divider", "Graphics", "", "Net3:V\t-7.5", "a:V", ""},
      {"text mode: the written netlist", "Text", "", "a:V\t-10", "Net3:V", ""},
      {"an unbuildable drawing falls back to the text", "Graphics", "  obj X1 = Nosuch { };\r\n", "a:V\t-10",
       "Net3:V", "Nosuch"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    static std::atomic<int> counter{0};
    fs::path dir = fs::temp_directory_path() /
                   ("nodra_desktop_cli_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir);
    std::string project = (dir / "p.ntl").string();
    std::ofstream(project, std::ios::binary) << Project(c.extraSymbol);
    std::ofstream(dir / "p.ini", std::ios::binary) << "[Global]\r\nEditMode=" << c.editMode << "\r\n";
    std::string before;
    {
      std::ifstream in(project, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      before = text.str();
    }

    cli::TCliEnvironment env{"C", NODRA_BIN_DIR, dir.string()};
    std::ostringstream out, err;
    int code = cli::RunCli({"--lang", "en", "op", project}, env, out, err);
    SetLanguage(TLanguage::Polish);
    EXPECT_EQ(code, cli::kExitOk) << err.str();
    EXPECT_NE(out.str().find(c.expected), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find(c.absent), std::string::npos) << out.str();
    if (*c.error)
      EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
    else
      EXPECT_EQ(err.str(), "");
    std::ifstream in(project, std::ios::binary);
    std::ostringstream after;
    after << in.rdbuf();
    EXPECT_EQ(after.str(), before) << "the project file is not written back";
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
}


TEST(DesktopWithModels, DrawingReadsTheOperatingPoint) {
  if (!fs::exists(fs::path(NODRA_BIN_DIR) / "Partica.so")) GTEST_SKIP() << "the model library is not built";
  static std::atomic<int> counter{0};
  fs::path dir = fs::temp_directory_path() /
                 ("nodra_desktop_models_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  fs::create_directories(dir);
  std::string project = (dir / "p.ntl").string();
  std::ofstream(project, std::ios::binary) << Project("");
  std::ofstream(dir / "p.ini", std::ios::binary) << "[Global]\r\nEditMode=Graphics\r\n";
  {
    TRecordingUserInterface ui;
    TDesktop d(TDesktopContext{&ui, nullptr, nullptr, nullptr});
    d.Run.LoadModelLibraries(ui, NODRA_BIN_DIR, dir.string());
    schematic::InstallGraphicHooks(*d.Run.Hooks);
    d.Open(project, SettingsFileOf(project));
    ASSERT_EQ(d.EditMode, kModeGraphics);
    EXPECT_FALSE(d.Drawing.Desktop->ResultValue("Net3:V")) << "no results yet";
    ASSERT_TRUE(d.Recompile(TRecompileSender::None, false));
    std::optional<Extended> mid = d.Drawing.Desktop->ResultValue("Net3:V");
    ASSERT_TRUE(mid);
    EXPECT_NEAR(static_cast<double>(*mid), -7.5, 1e-9);
    EXPECT_FALSE(d.Drawing.Desktop->ResultValue("Nosuch:V"));
    d.Discarding = true;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace nodra::project
