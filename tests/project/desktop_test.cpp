// The project desktop without windows: opening in text and graphics mode,
// switching modes, the settings file it leaves, the save question,
// renaming with undo, and a schematic that survives editing, saving and
// reopening.

#include "project/desktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_hooks.h"
#include "engine/results_file.h"
#include "ntl/class_loader.h"
#include "ntl/code_div.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"
#include "ntl/property_list.h"
#include "ntl/user_interface.h"
#include "project/desktop_messages.h"
#include "project/project_settings.h"
#include "schematic/graph_element.h"
#include "schematic/graphic_factory.h"

namespace nodra::project {
namespace {

namespace fs = std::filesystem;

// Two resistors in series to a ground symbol: R1 -- W1 -- R2, G1 on R2's right pin.
constexpr const char* kSchematic =
    "// hand-written comment\r\n"
    "graphic R = Symbol { obj L1 = Line { X1 = -1; X2 = 1; }; obj A = Pin { X = -1; }; obj B = Pin { X = 1; }; };\r\n"
    "graphic Gnd = Symbol { obj A = Pin { }; };\r\n"
    "model R = { node A, B; float R = 1k; };\r\n"
    "model Ground = { node A; float V = 0; };\r\n"
    "graphic Main = {\r\n"
    "  obj R1 = R { };\r\n"
    "  obj R2 = R { ActX = 10; };\r\n"
    "  obj W1 = Wire { X1 = 1; X2 = 9; };\r\n"
    "  obj G1 = Gnd { ActX = 11; };\r\n"
    "};\r\n"
    "model Main = {\r\n"
    "  obj R1 = R { R = 2k; };\r\n"
    "  obj R2 = R { };\r\n"
    "  obj G1 = Ground { };\r\n"
    "};\r\n";

// The circuit syntax has no class Main, so switching it to graphics fails with error 25, and a
// project with graphics settings falls back to text.
constexpr const char* kCircuitSyntax = "circuit\r\n  R1 1 0 1k;\r\nend.\r\n";

// One scratch directory per instance, unique by process id and a static counter; the destructor
// removes it with everything in it and ignores errors, so a failed assertion leaves no files
// behind.
class TScratch {
 public:
  TScratch() {
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() / ("nodra_desktop_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir_);
  }
  ~TScratch() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Binary mode keeps the \r\n line ends exactly as given, so later byte comparisons with ReadFile
  // hold; returns the full path for Open and Write alike.
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  fs::path dir_;
};

// Reads the whole file byte for byte, so comparisons against the written texts see every \r\n.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a GUI would be told; only the calls the tests look at.
struct TViews : IDesktopViews {
  // Records the views opened in order, e.g. {"text", "watch", "graphs"}, so tests can check which
  // windows an Open asked for.
  std::vector<std::string> Calls;
  void OpenTextWindow(TDesktop&) override { Calls.push_back("text"); }
  void OpenSchematicWindows(TDesktop& d) override {
    // The count is taken when the call is made, so "schematic x1" means one schematic window was
    // already set up.
    Calls.push_back("schematic x" + std::to_string(d.SchematicWindows.size()));
  }
  void OpenWatchWindow(TDesktop&) override { Calls.push_back("watch"); }
  void OpenGraphWindows(TDesktop&) override { Calls.push_back("graphs"); }
  // Keeps the error code, e.g. "error 25", so tests can tell which error the desktop reported.
  void ShowError(TDesktop&, const ntl::TErrorInfo& e) override { Calls.push_back("error " + std::to_string(e.Code)); }
};

// The engine's hooks with a list of known libraries of their own.
struct THooks : engine::TEngineCompileHooks {
  using engine::TEngineCompileHooks::TEngineCompileHooks;
  // Tests register their own libraries here, e.g. lib.ntl under the name TestLib, and the hooks
  // hand out this list.
  ntl::TKnownLibraryList known;
  const ntl::TKnownLibraryList& KnownLibraryList() override { return known; }
};

// One program: compile hooks for model and graphic classes, a user interface, the list of desktops.
struct TProgram {
  // Declared before hooks, so it is built first: hooks is given a reference to it.
  TRecordingUserInterface ui;
  THooks hooks{{}, ui};
  TDesktopList list;
  TViews views;

  // The answer is what the recording interface replies to every question, e.g. the save question;
  // the graphic hooks are installed so graphic classes can be compiled.
  explicit TProgram(TAnswer answer = TAnswer::Yes) : ui(answer) { schematic::InstallGraphicHooks(hooks); }
  std::unique_ptr<TDesktop> Open(const std::string& project) {
    // The context ties the desktop to the shared list, which is how list.Find can locate it and
    // why the list is empty again once it is destroyed.
    auto d = std::make_unique<TDesktop>(TDesktopContext{&ui, &hooks, &list, &views});
    // Settings come from the file SettingsFileOf names, which for p.ntl is the p.ini these tests
    // write beside it.
    d->Open(project, SettingsFileOf(project));
    return d;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    // Only Message entries count; status lines and other entries are left out.
    for (const auto& e : ui.entries)
      if (e.type == TRecordingUserInterface::Entry::Message) out.push_back(e.text);
    return out;
  }
};

// The least settings that open a project as a schematic; some tests append further keys or
// sections.
std::string GraphicsIni() { return "[Global]\r\nEditMode=Graphics\r\n"; }

// "R1 (R) ActX=0 ActY=0 Angle=0" for every live top-level element, in list order.
std::vector<std::string> DrawingState(TDesktop& d) {
  std::vector<std::string> out;
  // Only keys an element has are appended, so a symbol lists ActX and the like while the wire
  // lists its end points; comparing two snapshots shows any move, rotation or deletion.
  for (schematic::TGraphElement* e : d.Drawing.TopLevel()) {
    ntl::TPropertyList& p = *e->Properties;
    std::string line = e->Name + " (" + p.BaseClass + ")";
    for (const char* key : {"ActX", "ActY", "Angle", "X1", "Y1", "X2", "Y2"})
      if (p.Find(key)) line += std::string(" ") + key + "=" + p.GetValueText(key);
    out.push_back(line);
  }
  return out;
}

// "R2.B=Net1" for every bound terminal of the model Main, and "Net1" for every node.
std::vector<std::string> Netlist(TDesktop& d) {
  std::vector<std::string> out;
  for (ntl::TProperty* p : d.ModelMain()->Items()) {
    if (p->Kind == ntl::pkNode || p->Kind == ntl::pkFixedNode) out.push_back(p->Name());
    // Marked objects are skipped, and only node-alias terminals that are bound to a node are
    // listed, e.g. R2.A=Net1.
    if (p->Kind != ntl::pkObject || p->Element()->Marked) continue;
    // Nodes are pushed as Items yields them, so the expected lists below show the order Items
    // keeps: objects first, then Net1 and Net2.
    for (ntl::TProperty* t : p->Element()->Properties->Items())
      if (ntl::IsNodeAliasKind(t->Kind) && t->Target()) out.push_back(p->Name() + "." + t->Name() + "=" + t->Target()->Name());
  }
  return out;
}

std::string Generated(TDesktop& d) {
  ntl::TStringList lines;
  // The lines are joined with "\n" whatever their original line ends; the EXPECT fails the test if
  // generation reports an error code.
  EXPECT_EQ(d.GeneratedLines(lines, false).Code, 0);
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

TEST(Desktop, ProjectWithoutSettingsOpensAsTextAndLeavesTextMode) {
  TScratch dir;
  std::string project = dir.Write("p.ntl", kSchematic);
  TProgram program;
  {
    auto d = program.Open(project);
    EXPECT_EQ(d->EditMode, kModeText);
    EXPECT_EQ(d->Text, kSchematic);
    // The path is given in capitals but still finds the desktop, so the list compares names
    // without regard to case.
    EXPECT_EQ(program.list.Find(dir.Path("P.NTL")), d.get()) << "found by name, case ignored";
    EXPECT_EQ(d->Captions().TextWindow, "p.ntl");
    EXPECT_EQ(d->Captions().MainWindow, "Nodra - [" + project + "]");
  }
  // Leaving the scope destroys the desktop: it leaves the list, writes a settings file that
  // records text mode, and leaves the unchanged project file as it was.
  EXPECT_EQ(program.list.Count(), 0u);
  auto settings = LoadProjectSettings(SettingsFileOf(project));
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->EditMode, TEditMode::Text);
  EXPECT_EQ(ReadFile(project), kSchematic) << "an unchanged text is not rewritten";
}

TEST(Desktop, SwitchingModes) {
  struct TCase {
    const char* name;
    const char* text;
    bool switches;
  };
  const TCase cases[] = {
      {"a text with model Main and graphic Main becomes a schematic", kSchematic, true},
      {"the circuit syntax has no class Main: error, stays text", kCircuitSyntax, false},
      {"a model Main without a graphic Main cannot be drawn", "model Main = { float x = 1; };\r\n", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScratch dir;
    std::string project = dir.Write("p.ntl", c.text);
    TProgram program;
    auto d = program.Open(project);
    ASSERT_EQ(d->EditMode, kModeText);
    EXPECT_EQ(d->SwitchToGraphics(), c.switches);
    // Cases that cannot be drawn keep the text word for word and show exactly one message and the
    // error through the views.
    if (!c.switches) {
      EXPECT_EQ(d->EditMode, kModeText);
      EXPECT_EQ(d->Text, c.text);
      EXPECT_EQ(d->LastError.Code, 25) << "class Main not found";
      EXPECT_EQ(program.Messages().size(), 1u);
      EXPECT_EQ(program.views.Calls.back(), "error 25");
      continue;
    }
    EXPECT_EQ(d->EditMode, kModeGraphics);
    EXPECT_FALSE(d->TextWindow);
    EXPECT_EQ(DrawingState(*d).size(), 4u);
    EXPECT_EQ(Netlist(*d), (std::vector<std::string>{"R1.B=Net1", "R2.A=Net1", "R2.B=Net2", "G1.A=Net2", "Net1", "Net2"}));
    EXPECT_EQ(d->Captions().SchematicWindows, std::vector<std::string>{"p.ntl (1)"});
    EXPECT_FALSE(d->Modified);

    // Without this the drawing counts as unchanged, and a hand-written file is not replaced;
    // marked as changed, the text is regenerated and written to disk, which is why Text must equal
    // the file.
    d->Modified = true;  // a changed drawing is written as generated NTL
    d->SwitchToText();
    EXPECT_EQ(d->EditMode, kModeText);
    EXPECT_EQ(d->Text, ReadFile(project));
    EXPECT_EQ(d->Text.find("hand-written"), std::string::npos) << "the text is generated now";
    EXPECT_NE(d->Text.find("graphic Main = {"), std::string::npos);
    EXPECT_NE(d->Text.find("model Main = {"), std::string::npos);
    EXPECT_NE(d->Text.find("node Net1;"), std::string::npos);
    // The generated text draws the same schematic again.
    ASSERT_TRUE(d->SwitchToGraphics());
    EXPECT_EQ(Netlist(*d), (std::vector<std::string>{"R1.B=Net1", "R2.A=Net1", "R2.B=Net2", "G1.A=Net2", "Net1", "Net2"}));
  }
}

TEST(Desktop, GraphicsProjectOpensAsSchematicOrFallsBackToText) {
  struct TCase {
    const char* name;
    const char* text;
    int mode;
    int error;
  };
  const TCase cases[] = {
      {"settings say graphics", kSchematic, kModeGraphics, 0},
      {"a project that cannot be drawn opens as text", kCircuitSyntax, kModeText, 25},
      // The library model the header named must not outlive the failed load.
      {"model Main with a bad header", "include StdLibrary;\r\nmodel Main = R;\r\ngraphic Main = { };\r\n", kModeText,
       36},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScratch dir;
    std::string project = dir.Write("p.ntl", c.text);
    // Adds a schematic window section G0 with its rectangle; the second [Global] header lists that
    // window, and Coord 1 2 300 200 must come back as the window's TRect.
    dir.Write("p.ini", GraphicsIni() + "[G0]\r\nCoord=1 2 300 200\r\n[Global]\r\nGraphEditWindows=G0\r\n");
    TProgram program;
    auto d = program.Open(project);
    EXPECT_EQ(d->EditMode, c.mode);
    if (c.mode == kModeGraphics) {
      ASSERT_EQ(d->SchematicWindows.size(), 1u);
      EXPECT_EQ(d->SchematicWindows[0].Coord, (TRect{1, 2, 300, 200}));
      EXPECT_EQ(program.views.Calls.front(), "schematic x1");
    } else {
      EXPECT_EQ(d->Text, c.text);
      // A failed load leaves the text as the file has it and keeps the error that stopped it: 25
      // without class Main, 36 for the bad header.
      EXPECT_EQ(d->LastError.Code, c.error);
    }
  }
}

TEST(Desktop, WatchWindowNeedsResults) {
  TScratch dir;
  std::string project = dir.Write("p.ntl", kCircuitSyntax);
  // DCVarList is split at @ into a and b; DCWatchVisible asks for the watch window, but with no
  // results it is not opened.
  dir.Write("p.ini", "[Global]\r\nEditMode=Text\r\nDCWatchVisible=1\r\nDCVarList=a@b\r\n");
  TProgram program;
  auto d = program.Open(project);
  EXPECT_FALSE(d->Run.Circuit);
  EXPECT_FALSE(d->WatchWindow);
  EXPECT_EQ(d->DCVarList, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(program.views.Calls, std::vector<std::string>{"text"});
  EXPECT_EQ(d->Captions().WatchWindow, "");
  std::vector<std::string> statuses;
  for (const auto& e : program.ui.entries)
    if (e.type == TRecordingUserInterface::Entry::Status) statuses.push_back(e.text);
  // The only status shown is the one for loading windows, because there are no results to load.
  EXPECT_EQ(statuses, std::vector<std::string>{Msg(kMsgLoadingWindows)}) << "no results to load";
}

TEST(Desktop, GraphWindowsOpenWithoutResultsAndAreKept) {
  TScratch dir;
  std::string project = dir.Write("p.ntl", kCircuitSyntax);
  TProjectSettings settings;
  settings.EditMode = TEditMode::Text;
  // A graph window of type 3 with one variable; SaveProjectSettings is expected to return false
  // when the save succeeds.
  settings.ResultWindows.emplace_back().AnType = 3;
  settings.ResultWindows.back().VarNames = {"out:Vabs"};
  ASSERT_FALSE(SaveProjectSettings(SettingsFileOf(project), settings));
  TProgram program;
  {
    auto d = program.Open(project);
    EXPECT_FALSE(d->Run.Circuit);
    // With no results file and no circuit, the graph window is still created, and closing the
    // desktop writes it back with its variables.
    ASSERT_EQ(d->Run.PlotWindows.size(), 1u) << "a missing results file loses no window";
    EXPECT_EQ(program.views.Calls, (std::vector<std::string>{"text", "graphs"}));
  }
  auto saved = LoadProjectSettings(SettingsFileOf(project));
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->ResultWindows.size(), 1u);
  EXPECT_EQ(saved->ResultWindows[0].VarNames, std::vector<std::string>{"out:Vabs"});
}

TEST(Desktop, ResultsReopenWithTheirWindows) {
  TScratch dir;
  std::string project = dir.Write("p.ntl", kCircuitSyntax);
  // An empty results file named after the project, p.sdt; with it Open loads a circuit and opens
  // the watch and graph windows the settings ask for.
  ASSERT_TRUE(engine::SaveResults(dir.Path("p.sdt"), engine::TDataBufferList{}, engine::TWatchList{},
                                  engine::TWatchList{}, {"123"}));
  TProjectSettings settings;
  settings.EditMode = TEditMode::Text;
  settings.DCWatchVisible = true;
  settings.DCWatchWnd = {1, 2, 300, 400};
  settings.ResultWindows.emplace_back().AnType = 2;
  ASSERT_FALSE(SaveProjectSettings(SettingsFileOf(project), settings));
  TProgram program;
  {
    auto d = program.Open(project);
    ASSERT_TRUE(d->Run.Circuit);
    EXPECT_EQ(d->WatchWindow, (TRect{1, 2, 300, 400}));
    ASSERT_EQ(d->Run.PlotWindows.size(), 1u);
    EXPECT_EQ(program.views.Calls, (std::vector<std::string>{"text", "watch", "graphs"}));
    TDesktopCaptions captions = d->Captions();
    EXPECT_EQ(captions.WatchWindow, "p.sdt - DC");
    EXPECT_EQ(captions.GraphWindows, std::vector<std::string>{"p.sdt - DC (stanów nieustalonych)"});
    // Changed after opening, so the settings written on close must carry 5 6 70 80, not the 1 2
    // 300 400 they were opened with.
    d->WatchWindow = TRect{5, 6, 70, 80};  // the user moved it
  }
  auto saved = LoadProjectSettings(SettingsFileOf(project));
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->DCWatchVisible);
  EXPECT_EQ(saved->DCWatchWnd, (TRect{5, 6, 70, 80}));
  ASSERT_EQ(saved->ResultWindows.size(), 1u);
  EXPECT_EQ(saved->ResultWindows[0].AnType, 2);
}

TEST(Desktop, GraphWindowCaptionsAndWatchedVariables) {
  TScratch dir;
  std::string project = dir.Write("p.ntl", kCircuitSyntax);
  TProgram program;
  auto d = program.Open(project);
  struct TCase {
    int kind;
    const char* caption;
  };
  // Each type has its own caption form; type 4 shows both the parameter and the frequency, 1500
  // written as 1.5kHz.
  const TCase cases[] = {
      {1, "p.sdt - DC (parametr: R1.R)"},
      {2, "p.sdt - DC (stanów nieustalonych)"},
      {3, "p.sdt - AC (dziedzina częstotliwości)"},
      {4, "p.sdt - AC (parametr: R1.R / dziedzina częstotliwości: 1.5kHz)"},
      {6, "p.sdt - FFT"},
  };
  std::vector<TGraphWindowSettings> windows;
  for (const TCase& c : cases) {
    TGraphWindowSettings& w = windows.emplace_back();
    w.AnType = c.kind;
    w.Task.Parameter = "R1.R";
    w.Task.Frequency = 1500;
    w.VarNames = {"out:V"};
    w.VarLabels = {"Vout"};
  }
  d->Run.OpenWindows(windows);
  std::vector<std::string> captions = d->Captions().GraphWindows;
  ASSERT_EQ(captions.size(), std::size(cases));
  for (size_t i = 0; i < captions.size(); ++i) EXPECT_EQ(captions[i], cases[i].caption);

  // Added to every plot window with an empty label beside the existing Vout.
  d->AddWatchVariable("R1.A:V");
  // OUT:V matches out:V when case is ignored, so the windows do not get it a second time, yet
  // DCVarList keeps both names as they were given.
  d->AddWatchVariable("OUT:V");  // already shown, case ignored
  for (const auto& w : d->Run.PlotWindows) {
    EXPECT_EQ(w->Settings.VarNames, (std::vector<std::string>{"out:V", "R1.A:V"}));
    EXPECT_EQ(w->Settings.VarLabels, (std::vector<std::string>{"Vout", ""}));
  }
  EXPECT_EQ(d->DCVarList, (std::vector<std::string>{"R1.A:V", "OUT:V"}));
  // Removal ignores case too: out:v removes out:V from every window, and the AC default list is
  // left with R1.A:V alone.
  d->RemoveWatchVariable("out:v");
  for (const auto& w : d->Run.PlotWindows) EXPECT_EQ(w->Settings.VarNames, std::vector<std::string>{"R1.A:V"});
  EXPECT_EQ(d->Run.ACDefaultVarList, std::vector<std::string>{"R1.A:V"});
}

// With Cancel, AskSave returns false, yet the files end up written: the desktop that stays open is
// destroyed at the end of the scope without Discarding set; only No sets Discarding and leaves
// both files untouched.
TEST(Desktop, SaveQuestion) {
  struct TCase {
    const char* name;
    TAnswer answer;
    bool closes;
    bool written;
  };
  const TCase cases[] = {
      {"yes saves", TAnswer::Yes, true, true},
      {"no leaves the files untouched", TAnswer::No, true, false},
      {"cancel keeps the project open", TAnswer::Cancel, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScratch dir;
    std::string project = dir.Write("p.ntl", kSchematic);
    std::string ini = dir.Write("p.ini", "[Global]\r\nEditMode=Text\r\nDefNameStr=kept\r\n");
    TProgram program(c.answer);
    {
      auto d = program.Open(project);
      d->Text += "// more\r\n";
      d->DefNameStr = "changed";
      EXPECT_EQ(d->AskSave(), c.closes);
      ASSERT_FALSE(program.ui.entries.empty());
      // The question names the project path in double quotes.
      EXPECT_NE(program.ui.entries.back().text.find("\"" + project + "\""), std::string::npos);
      EXPECT_EQ(d->Discarding, c.answer == TAnswer::No);
    }
    EXPECT_EQ(ReadFile(project) == kSchematic, !c.written);
    // The settings file follows the same rule as the project: DefNameStr reaches p.ini only when
    // the project is written.
    EXPECT_EQ(ReadFile(ini).find("changed") == std::string::npos, !c.written);
  }
}

TEST(Desktop, RenameElementChecksNamesAndUndoes) {
  struct TCase {
    const char* name;
    const char* from;
    const char* to;
    int message;  // 0: renamed
  };
  // Names are compared without regard to case: r1 is R1's own name spelled another way and is
  // allowed, while r2 is taken by R2.
  const TCase cases[] = {
      {"a free name", "R1", "RX", 0},
      {"another spelling of its own name", "R1", "r1", 0},
      {"a name of another element", "R1", "r2", kMsgNameTaken},
      {"an invalid name", "R1", "1R", kMsgInvalidName},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScratch dir;
    std::string project = dir.Write("p.ntl", kSchematic);
    dir.Write("p.ini", GraphicsIni());
    TProgram program;
    auto d = program.Open(project);
    ASSERT_EQ(d->EditMode, kModeGraphics);
    std::vector<std::string> before = DrawingState(*d);
    // A refused rename reports exactly one message and changes neither the drawing nor Modified.
    EXPECT_EQ(d->RenameElement(c.from, c.to), c.message == 0);
    if (c.message) {
      EXPECT_EQ(program.Messages(), std::vector<std::string>{Msg(c.message)});
      EXPECT_EQ(DrawingState(*d), before);
      EXPECT_FALSE(d->Modified);
      continue;
    }
    EXPECT_TRUE(d->Modified);
    EXPECT_TRUE(d->Drawing.FindElement(c.to));
    // The element of the model Main is renamed with the symbol and keeps its R of 2k.
    EXPECT_EQ(d->ModelMain()->Find(c.to)->Element()->Properties->GetFloat("R"), 2000);
    // The nets are rebuilt so the first bound terminal shows the new name, e.g. RX.B=Net1.
    d->RegenerateNetlist();
    EXPECT_EQ(Netlist(*d)[0], std::string(c.to) + ".B=Net1");
    // One undo step reverts both the drawing and the model Main, and redo applies the new name to
    // both again.
    d->UndoBuffer.Undo();
    EXPECT_EQ(DrawingState(*d), before);
    EXPECT_EQ(d->ModelMain()->Find(c.from)->Name(), c.from);
    d->UndoBuffer.Redo();
    EXPECT_EQ(d->Drawing.Elements->Find(c.to)->Name(), c.to);
    EXPECT_EQ(d->ModelMain()->Find(c.to)->Name(), c.to);
  }
}

TEST(Desktop, AssignmentsAppliedToAnElementAreUndone) {
  struct TCase {
    const char* name;
    const char* text;
    Extended value;
  };
  const TCase cases[] = {
      {"a number", "R = 5k};", 5000},
      {"a formula", "R = 2*3k};", 6000},
      {"two values in one statement", "R = 7k, R = 8k};", 8000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScratch dir;
    std::string project = dir.Write("p.ntl", kSchematic);
    dir.Write("p.ini", GraphicsIni());
    TProgram program;
    auto d = program.Open(project);
    ASSERT_EQ(d->EditMode, kModeGraphics);
    ntl::TPropertyList& r1 = *d->ModelMain()->Find("R1")->Element()->Properties;
    // The group is opened first, so the changes ApplyText makes are collected into one undo step;
    // undo brings back 2000, the value the model Main set.
    d->UndoBuffer.BeginGroup();
    ntl::TCodeDiv divider;
    divider.LoadFromText(c.text);
    ntl::ApplyText(r1, divider);
    ASSERT_EQ(r1.Error.Code, 0);
    EXPECT_EQ(r1.GetFloat("R"), c.value);
    EXPECT_TRUE(d->UndoBuffer.CanUndo()) << "the value pass reported the change";
    EXPECT_TRUE(d->Modified);
    d->UndoBuffer.Undo();
    EXPECT_EQ(r1.GetFloat("R"), 2000);
    d->UndoBuffer.Redo();
    EXPECT_EQ(r1.GetFloat("R"), c.value);
  }
}

TEST(Desktop, EditedSchematicSurvivesSaveAndReopen) {
  TScratch dir;
  std::string project = dir.Write("p.ntl", kSchematic);
  dir.Write("p.ini", GraphicsIni());
  TProgram program;
  std::vector<std::string> drawing, netlist;
  std::string text;
  {
    auto d = program.Open(project);
    ASSERT_EQ(d->EditMode, kModeGraphics);
    schematic::TDrawing& g = d->Drawing;
    // Each edit is one undo group: select only the named entry, act, store the selection and mark
    // the drawing changed.
    auto edit = [&](const char* name, auto action) {
      d->UndoBuffer.BeginGroup();
      g.ClearSelection();
      g.Select(g.FindEntry(name));
      action();
      g.StoreSelection();
      g.MarkChanged();
    };
    // G1 onto the wire's end, R2 turned round, the wire gone: R2.B and G1 meet directly.
    edit("G1", [&] { g.MoveSelection(-2, 0); });
    edit("R2", [&] { g.RotateSelection(180, 10, 0); });
    edit("W1", [&] { g.DeleteSelection(true); });
    std::vector<std::string> edited = DrawingState(*d);
    // Undo twice and redo twice must land on exactly the edited state, so each group is undone and
    // redone whole.
    d->UndoBuffer.Undo();  // W1 back
    EXPECT_EQ(DrawingState(*d).size(), 4u);
    d->UndoBuffer.Undo();  // R2 unrotated
    d->UndoBuffer.Redo();
    d->UndoBuffer.Redo();
    EXPECT_EQ(DrawingState(*d), edited);
    EXPECT_TRUE(d->Modified);
    // A successful save clears Modified; the drawing, nets and generated text are captured to
    // compare with a fresh Open.
    ASSERT_TRUE(d->SaveProject());
    EXPECT_FALSE(d->Modified);
    drawing = DrawingState(*d);
    netlist = Netlist(*d);
    text = Generated(*d);
  }
  auto again = program.Open(project);
  ASSERT_EQ(again->EditMode, kModeGraphics);
  EXPECT_EQ(DrawingState(*again), drawing);
  EXPECT_EQ(Netlist(*again), netlist);
  EXPECT_EQ(Generated(*again), text);
  EXPECT_EQ(netlist, (std::vector<std::string>{"R2.B=Net1", "G1.A=Net1", "Net1"})) << text;
}

// A project file the program did not generate is kept as P.ntl~ before a
// generated text replaces it; an unchanged drawing is never written back.
TEST(Desktop, HandWrittenProjectIsKeptBeforeItIsReplaced) {
  // Close writes on closing, SwitchToText shows the file, Save saves, CompileError reports an
  // error through the observer, and DiscardOnClose answers No to the save question.
  enum class TStep { Close, SwitchToText, Save, CompileError, DiscardOnClose };
  struct TCase {
    const char* name;
    bool generatedFirst;   // the file on disk is the program's own generated text
    bool editedElsewhere;  // ... changed by another program while the project is open
    bool changeDrawing;
    TStep step;
    bool rewritten, backup;
  };
  const TCase cases[] = {
      {"hand-written, unchanged, closed", false, false, false, TStep::Close, false, false},
      {"hand-written, unchanged, shown as text", false, false, false, TStep::SwitchToText, false, false},
      {"hand-written, changed, closed", false, false, true, TStep::Close, true, true},
      {"hand-written, changed, shown as text", false, false, true, TStep::SwitchToText, true, true},
      {"hand-written, changed, saved", false, false, true, TStep::Save, true, true},
      {"hand-written, compile error shown in the generated text", false, false, false, TStep::CompileError, true, true},
      {"hand-written, changed, the user said No", false, false, true, TStep::DiscardOnClose, false, false},
      {"generated, unchanged, closed", true, false, false, TStep::Close, false, false},
      {"generated, changed, closed", true, false, true, TStep::Close, true, false},
      {"generated, changed, saved", true, false, true, TStep::Save, true, false},
      {"generated, edited elsewhere meanwhile, changed, saved", true, true, true, TStep::Save, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScratch dir;
    std::string project = dir.Write("p.ntl", kSchematic);
    dir.Write("p.ini", GraphicsIni());
    const std::string backup = TDesktop::BackupFileOf(project);
    EXPECT_EQ(backup, dir.Path("p.ntl~"));
    // A first desktop marks its drawing changed and closes, so p.ntl becomes the program's
    // generated text; the backup that run made is removed so only the second run's backup is
    // checked.
    if (c.generatedFirst) {
      TProgram program;
      auto d = program.Open(project);
      ASSERT_EQ(d->EditMode, kModeGraphics);
      d->Modified = true;
      d->Close();
      fs::remove(backup);
    }
    const std::string before = ReadFile(project);
    ASSERT_EQ(before.find("hand-written") != std::string::npos, !c.generatedFirst);
    // The time is set an hour back so an untouched file can be told from one rewritten with the
    // same content.
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(project, stamp);

    TProgram program(c.step == TStep::DiscardOnClose ? TAnswer::No : TAnswer::Yes);
    auto d = program.Open(project);
    ASSERT_EQ(d->EditMode, kModeGraphics);
    std::string onDisk = before;
    // The file is changed on disk after Open, so the second desktop no longer treats it as its own
    // output, and the save must back up this new content first.
    if (c.editedElsewhere) {
      onDisk = "// edited elsewhere\r\n" + before;
      dir.Write("p.ntl", onDisk);
    }
    if (c.changeDrawing) {
      schematic::TDrawing& g = d->Drawing;
      d->UndoBuffer.BeginGroup();
      g.Select(g.FindEntry("G1"));
      g.MoveSelection(0, 3);
      g.StoreSelection();
      g.MarkChanged();
      ASSERT_TRUE(d->Modified);
    }
    switch (c.step) {
      case TStep::Close: d->Close(); break;
      case TStep::SwitchToText: d->SwitchToText(); break;
      case TStep::Save: EXPECT_TRUE(d->SaveProject()); break;
      // Even with no edit, the error case writes the generated text so the error can be shown in
      // it; a hand-written file is therefore backed up first.
      case TStep::CompileError: {
        ntl::TErrorInfo error;
        error.Code = 26;
        error.FileName = project;
        ntl::TPropertyList root;
        d->Run.Observer.CompileError(error, root);
        break;
      }
      case TStep::DiscardOnClose:
        EXPECT_TRUE(d->AskSave());
        d->Close();
        break;
    }
    const std::string after = ReadFile(project);
    // Compared with the content on disk just before the step, which includes any edit made
    // elsewhere.
    EXPECT_EQ(after != onDisk, c.rewritten) << after;
    if (!c.rewritten) {
      EXPECT_EQ(fs::last_write_time(project), stamp) << "not even touched";
    }
    if (c.step == TStep::SwitchToText) {
      EXPECT_EQ(d->Text, after) << "the text window shows the file";
    }
    EXPECT_EQ(fs::exists(backup), c.backup);
    bool told = false;
    for (const auto& e : program.ui.entries)
      if (e.type == TRecordingUserInterface::Entry::Status && e.text == MsgWith(kMsgBackupKept, backup)) told = true;
    EXPECT_EQ(told, c.backup) << "the status bar says where the old content went";
    if (c.backup) {
      EXPECT_EQ(ReadFile(backup), onDisk);
    }
  }
}

// Once kept, the file is the program's: later saves need no second backup,
// and a backup that cannot be written leaves the project file alone.
TEST(Desktop, BackupIsMadeOnceAndItsFailureKeepsTheFile) {
  // The first save backs up the hand-written file; after that the file counts as the program's
  // own, so a second save makes no backup even though the first one was deleted.
  TScratch dir;
  std::string project = dir.Write("p.ntl", kSchematic);
  dir.Write("p.ini", GraphicsIni());
  const std::string backup = TDesktop::BackupFileOf(project);
  TProgram program;
  auto d = program.Open(project);
  ASSERT_EQ(d->EditMode, kModeGraphics);
  d->Modified = true;
  ASSERT_TRUE(d->SaveProject());
  EXPECT_EQ(ReadFile(backup), kSchematic);
  fs::remove(backup);
  d->Modified = true;
  ASSERT_TRUE(d->SaveProject());
  EXPECT_FALSE(fs::exists(backup)) << "the file is the program's own now";

  // Hand-written again, and the backup's place is taken by a folder.
  dir.Write("p.ntl", kSchematic);
  // A directory in the backup's place makes the backup fail: the save returns false, the
  // hand-written file stays, Modified stays set, and the last message names the backup path.
  fs::create_directories(backup);
  d->Modified = true;
  EXPECT_FALSE(d->SaveProject());
  EXPECT_EQ(ReadFile(project), kSchematic);
  EXPECT_TRUE(d->Modified);
  EXPECT_EQ(program.Messages().back(), MsgWith(kMsgBackupFailed, backup));
}

// ClassDefCompressed decides the form of the saved file: the include line stays, or the library's
// classes are copied into the file instead.
TEST(Desktop, SavedWithOrWithoutLibraryCopies) {
  struct TCase {
    const char* name;
    bool compressed;
    bool includeLine, copies;
  };
  const TCase cases[] = {
      {"compressed: the library is included", true, true, false},
      {"plain: the library classes are copied", false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScratch dir;
    std::string library = dir.Write("lib.ntl",
                                    "graphic R = Symbol { obj A = Pin { X = -1; }; obj B = Pin { X = 1; }; };\r\n"
                                    "model R = { node A, B; float R = 1k; };\r\n");
    std::string project = dir.Write("p.ntl",
                                    "include TestLib;\r\n"
                                    "graphic Main = { obj R1 = R { }; obj R2 = R { ActX = 2; }; };\r\n"
                                    "model Main = { obj R1 = R { }; obj R2 = R { R = 2k; }; };\r\n");
    dir.Write("p.ini", GraphicsIni() + (c.compressed ? "ClassDefCompressed=1\r\n" : ""));
    TProgram program;
    // The library is known under the name TestLib, so include TestLib resolves to lib.ntl in the
    // scratch directory.
    program.hooks.known.Add(library, "TestLib");
    std::vector<std::string> netlist;
    {
      auto d = program.Open(project);
      ASSERT_EQ(d->EditMode, kModeGraphics);
      EXPECT_EQ(d->ClassDefCompressed, c.compressed);
      netlist = Netlist(*d);
      // Marked as changed so the desktop regenerates and writes the file when it closes at the end
      // of this scope.
      d->Modified = true;
    }
    std::string saved = ReadFile(project);
    EXPECT_EQ(saved.starts_with("include TestLib;"), c.includeLine) << saved;
    EXPECT_EQ(saved.find("model R = { node A, B; float R = 1k; };") != std::string::npos, c.copies) << saved;
    auto again = program.Open(project);
    ASSERT_EQ(again->EditMode, kModeGraphics) << saved;
    // Either form must reopen as a schematic with the same nets and with R2's value 2k, read
    // through the dotted path R2.R.
    EXPECT_EQ(Netlist(*again), netlist);
    EXPECT_EQ(again->ModelMain()->GetFloat("R2.R"), 2000);
  }
}

TEST(Desktop, CompileErrorOfASchematicIsShownInTheText) {
  TScratch dir;
  std::string project = dir.Write("p.ntl", kSchematic);
  dir.Write("p.ini", GraphicsIni());
  TProgram program;
  auto d = program.Open(project);
  ASSERT_EQ(d->EditMode, kModeGraphics);
  ntl::TErrorInfo error;
  error.Code = 26;
  error.Token = "X";
  error.FileName = project;
  ntl::TPropertyList root;
  // A compile error in a schematic switches the desktop to text mode with the generated file, so
  // the error can point into the text it refers to.
  d->Run.Observer.CompileError(error, root);
  EXPECT_EQ(d->EditMode, kModeText);
  EXPECT_EQ(d->Text, ReadFile(project)) << "the generated text the error refers to";
  EXPECT_EQ(d->LastError.Code, 26);
  EXPECT_EQ(program.views.Calls.back(), "error 26");
  EXPECT_EQ(program.Messages().back(), ErrorMessage(26, "X"));
}

TEST(Desktop, ChangeClassKeepsSharedValues) {
  TScratch dir;
  std::string project = dir.Write(
      "p.ntl", std::string(kSchematic) + "model R3k = { node A, B; float R = 3k; float Extra = 1; };\r\n"
                             "graphic RL = R { obj L2 = Line { Y1 = 1; Y2 = 1; }; };\r\n");
  dir.Write("p.ini", GraphicsIni());
  TProgram program;
  auto d = program.Open(project);
  ASSERT_EQ(d->EditMode, kModeGraphics);
  // An unknown class is refused; the calls here pass 1 with a model class and 2 with a graphic
  // class.
  EXPECT_FALSE(d->ChangeClass("R1", "Nosuch", 1));
  ASSERT_TRUE(d->ChangeClass("R1", "R3k", 1));
  ntl::TPropertyList* r1 = d->ModelMain()->Find("R1")->Element()->Properties.get();
  EXPECT_EQ(r1->BaseClass, "R3k");
  // A value set on the element survives under the new class: R stays 2000 instead of R3k's 3k, and
  // Extra, which only R3k has, takes that class's value of 1.
  EXPECT_EQ(r1->GetFloat("R"), 2000) << "the old value of R survives";
  EXPECT_EQ(r1->GetFloat("Extra"), 1);
  d->UndoBuffer.Undo();
  EXPECT_EQ(d->ModelMain()->Find("R1")->Element()->Properties->BaseClass, "R");
  // After the undo the nets are rebuilt and must match the original ones again.
  d->RegenerateNetlist();
  EXPECT_EQ(Netlist(*d)[0], "R1.B=Net1");

  // A symbol keeps its place under another graphic class.
  ASSERT_TRUE(d->ChangeClass("R2", "RL", 2));
  schematic::TGraphElement* r2 = d->Drawing.FindElement("R2");
  ASSERT_TRUE(r2);
  EXPECT_EQ(r2->Properties->BaseClass, "RL");
  // The symbol keeps its position, ActX 10, and gains the line L2 that RL adds.
  EXPECT_EQ(r2->Properties->GetFloat("ActX"), 10);
  EXPECT_TRUE(r2->Properties->Find("L2"));
  d->RegenerateNetlist();
  EXPECT_EQ(Netlist(*d)[1], "R2.A=Net1");
  d->UndoBuffer.Undo();
  EXPECT_EQ(d->Drawing.FindElement("R2")->Properties->BaseClass, "R");
  EXPECT_EQ(DrawingState(*d).size(), 4u);

  // A new object takes the class's own values, R = 1k; an unknown class gives a null result.
  ntl::TProperty* made = d->CreateObject("R", *d->ModelMain(), "R9");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->Element()->Properties->GetFloat("R"), 1000);
  EXPECT_FALSE(d->CreateObject("Nosuch", *d->ModelMain(), "R10"));
}

}  // namespace
}  // namespace nodra::project
