// A drawing wired by mouse clicks through the editing core, over the real
// standard library and model library: the RC low-pass of the examples is
// drawn from its four symbols, every step undone and redone, saved and
// opened again, and its netlist simulates like the example's text.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "schematic/gr_line.h"
#include "schematic/graph_editor_core.h"
#include "schematic/graphic_factory.h"
#include "schematic/recording_canvas.h"

namespace nodra::project {
namespace {

namespace fs = std::filesystem;

// The example's symbols where the example draws them, without a wire.
constexpr const char* kSymbolsOnly =
    "include StdLibrary;\r\n"
    "model Main = {\r\n"
    "  obj V1 = Vsin { AC = 1; FREQ = 1k; };\r\n"
    "  obj R1 = R { R = 1k; };\r\n"
    "  obj C1 = C { C = 100n; };\r\n"
    "  obj G1 = Ground { };\r\n"
    "};\r\n"
    "graphic Main = {\r\n"
    "  obj V1 = VSin { };\r\n"
    "  obj R1 = R { ActX = 4; ActY = 4; };\r\n"
    "  obj C1 = C { ActX = 8; Angle = -90; };\r\n"
    "  obj G1 = Ground { ActX = 4; ActY = -4; };\r\n"
    "};\r\n";

// Each top-level element that is a TGrWire becomes "X1,Y1 X2,Y2". The list is sorted, so two
// drawings compare equal whatever order their wires were made in; other elements are skipped.
std::vector<std::string> Wiring(schematic::TDrawing& drawing) {
  std::vector<std::string> result;
  for (schematic::TGraphElement* e : drawing.TopLevel())
    if (auto* w = dynamic_cast<schematic::TGrWire*>(e)) {
      std::ostringstream out;
      // Coordinates go out as double in the stream's default format, so whole grid values print
      // without decimals, e.g. a wire from (0,2) to (0,4) gives "0,2 0,4".
      out << static_cast<double>(w->X1) << "," << static_cast<double>(w->Y1) << " " << static_cast<double>(w->X2)
          << "," << static_cast<double>(w->Y2);
      result.push_back(out.str());
    }
  std::sort(result.begin(), result.end());
  return result;
}

// "R1.#1" -> node, for the terminals of the model Main.
std::map<std::string, std::string> Bindings(ntl::TPropertyList& main) {
  // A terminal is listed only when its kind is a node alias and it has a target. A later object
  // with the same name and terminal overwrites the earlier entry.
  std::map<std::string, std::string> result;
  for (ntl::TProperty* p : main.Items()) {
    // Skips properties that are not objects, have no element or element properties, or whose
    // element is Marked.
    if (p->Kind != ntl::pkObject || !p->Element() || !p->Element()->Properties || p->Element()->Marked) continue;
    for (ntl::TProperty* t : p->Element()->Properties->Items())
      if (ntl::IsNodeAliasKind(t->Kind) && t->Target()) result[p->Name() + "." + t->Name()] = t->Target()->Name();
  }
  return result;
}

// Runs the command-line "op" command on a project in English, asking for the currents at R1.#1,
// C1.#1 and V1.#1. It returns standard output, so two projects can be compared as text.
std::string Op(const std::string& project, const std::string& folder) {
  cli::TCliEnvironment env{"C", NODRA_BIN_DIR, folder};
  std::ostringstream out, err;
  int code = cli::RunCli({"--lang", "en", "op", project, "-f", "R1.#1:I", "-f", "C1.#1:I", "-f", "V1.#1:I"}, env,
                         out, err);
  // Sets the global language back to Polish after the English run, so later code does not run in
  // whatever language the --lang option may have left.
  SetLanguage(TLanguage::Polish);
  EXPECT_EQ(code, cli::kExitOk) << err.str();
  return out.str();
}

TEST(EditSession, RcLowPassDrawnByClicksSimulatesLikeTheExample) {
  // Without the model library the project cannot simulate, so the whole test is skipped instead of
  // failing.
  if (!fs::exists(fs::path(NODRA_BIN_DIR) / "Partica.so")) GTEST_SKIP() << "the model library is not built";
  auto& known = ntl::KnownLibraries();
  // KnownLibraries is shared by the whole process, so StdLibrary is added only when no entry
  // already has that name.
  if (!known.FileOfName("StdLibrary")) known.Add(std::string(NODRA_BIN_DIR) + "/StdLibrary.ntl", "StdLibrary");
  static std::atomic<int> counter{0};
  fs::path dir = fs::temp_directory_path() /
                 ("nodra_edit_session_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  fs::create_directories(dir);
  const std::string project = (dir / "rc.ntl").string();
  // Binary mode writes the CRLF line ends of the text unchanged.
  std::ofstream(project, std::ios::binary) << kSymbolsOnly;
  // The settings file makes Open start in graphics mode, which the assert after Open checks.
  std::ofstream(dir / "rc.ini", std::ios::binary) << "[Global]\r\nEditMode=Graphics\r\n";

  std::vector<std::string> drawn;
  {
    TRecordingUserInterface ui;
    TDesktop d(TDesktopContext{&ui, nullptr, nullptr, nullptr});
    d.Run.LoadModelLibraries(ui, NODRA_BIN_DIR, dir.string());
    schematic::InstallGraphicHooks(*d.Run.Hooks);
    d.Open(project, SettingsFileOf(project));
    ASSERT_EQ(d.EditMode, kModeGraphics) << d.LastError.Token;
    schematic::TRecordingView view;
    view.W = view.H = 400;
    // ScreenX and ScreenY turn grid coordinates into pixels with these settings, so each click
    // below lands on the grid point it names.
    view.Div = 0.05L;
    d.Drawing.Editors.push_back(&view);
    // The view is made the editor of every element here and is detached again before it goes out
    // of scope at the end of this block.
    d.Drawing.SetEditorAll(&view);
    {
      // The core lives in an inner block, so it is gone before the view is detached from the
      // drawing.
      schematic::TGraphEditorCore core(d.EditSession, view);
      const auto move = [&](Extended x, Extended y) { core.MouseMove(view.ScreenX(x), view.ScreenY(y), {}); };
      // A click first moves the cursor to the point, so the core has seen the hover before the
      // press and release.
      const auto click = [&](Extended x, Extended y) {
        move(x, y);
        core.MouseDown(view.ScreenX(x), view.ScreenY(y), {});
        core.MouseUp(view.ScreenX(x), view.ScreenY(y), {});
      };
      // Each wire: a click on a pin starts it, the cursor goes round its corner, a click on a pin ends it.
      const std::vector<std::vector<std::pair<Extended, Extended>>> wires = {
          {{0, 2}, {0, 3}, {1, 4}, {2, 4}},
          {{6, 4}, {7, 4}, {8, 4}, {8, 2}},
          {{0, -2}, {0, -3}, {1, -4}, {4, -4}},
          {{4, -4}, {5, -4}, {8, -4}, {8, -2}},
      };
      // For the first path, the click at (0,2) starts a wire, the moves go round (0,4), and the
      // click at (2,4) ends it. The result is the two segments "0,2 0,4" and "0,4 2,4".
      for (const auto& path : wires) {
        click(path.front().first, path.front().second);
        ASSERT_TRUE(d.EditSession.WireInProgress);
        for (size_t i = 1; i < path.size(); ++i) move(path[i].first, path[i].second);
        click(path.back().first, path.back().second);
        EXPECT_FALSE(d.EditSession.WireInProgress);
      }
      // After all four wires are ended, no editing operation may remain open.
      EXPECT_EQ(d.EditSession.Busy, 0);
      drawn = Wiring(d.Drawing);
      EXPECT_EQ(drawn, (std::vector<std::string>{"0,-4 0,-2", "0,-4 4,-4", "0,2 0,4", "0,4 2,4", "4,-4 8,-4",
                                                 "6,4 8,4", "8,-4 8,-2", "8,2 8,4"}));
      int undone = 0;
      while (d.EditSession.Undo()) ++undone;
      // Four undo steps for eight segments: each wire is undone as one step, not one step per
      // segment.
      EXPECT_EQ(undone, 4);
      EXPECT_TRUE(Wiring(d.Drawing).empty());
      while (d.EditSession.Redo()) {
      }
      // Redo must restore exactly the sorted wiring captured before the undos.
      EXPECT_EQ(Wiring(d.Drawing), drawn);
    }
    // The view is detached before saving and before the view is destroyed at the end of this
    // block.
    d.Drawing.Editors.clear();
    d.Drawing.SetEditorAll(nullptr);
    ASSERT_TRUE(d.SaveProject());
    d.Discarding = true;
  }
  // Opened again: the drawing and the netlist it gives.
  {
    TRecordingUserInterface ui;
    TDesktop d(TDesktopContext{&ui, nullptr, nullptr, nullptr});
    d.Run.LoadModelLibraries(ui, NODRA_BIN_DIR, dir.string());
    schematic::InstallGraphicHooks(*d.Run.Hooks);
    d.Open(project, SettingsFileOf(project));
    ASSERT_EQ(d.EditMode, kModeGraphics) << d.LastError.Token;
    // The wires must come back from the saved file exactly as drawn.
    EXPECT_EQ(Wiring(d.Drawing), drawn);
    ASSERT_TRUE(d.Recompile(TRecompileSender::None, false));
    // Bindings reads the netlist of Main as rebuilt by Recompile from the drawing.
    std::map<std::string, std::string> b = Bindings(*d.ModelMain());
    // The equalities describe three nets: input V1.#1 with R1.#1, output R1.#2 with C1.#1, and
    // ground C1.#2, V1.#2, G1.#1. The inequalities catch wires that would merge two of them.
    EXPECT_EQ(b["V1.#1"], b["R1.#1"]);
    EXPECT_EQ(b["R1.#2"], b["C1.#1"]);
    EXPECT_EQ(b["C1.#2"], b["V1.#2"]);
    EXPECT_EQ(b["G1.#1"], b["V1.#2"]);
    EXPECT_NE(b["V1.#1"], b["R1.#2"]);
    EXPECT_NE(b["R1.#2"], b["V1.#2"]);
    d.Discarding = true;
  }
  // The example project is found relative to the test data directory.
  const std::string example = (fs::path(NODRA_TEST_DATA) / ".." / ".." / "examples" / "rc_lowpass.ntl").string();
  // Equal output for both projects means the drawn netlist gives the same currents as the
  // example's text.
  EXPECT_EQ(Op(project, dir.string()), Op(example, dir.string()));
  // The error_code overload keeps a failed cleanup from throwing.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace nodra::project
