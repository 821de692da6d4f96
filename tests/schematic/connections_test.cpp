// Connection analysis over small drawings and model Mains compiled from NTL:
// node names, terminal bindings, supply nodes and the conflicting-supply stop.

#include "schematic/connections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ntl/class_loader.h"
#include "ntl/compile_hooks.h"
#include "ntl/custom_element.h"
#include "ntl/messages.h"
#include "ntl/property_list.h"
#include "ntl/user_interface.h"
#include "schematic/gr_line.h"
#include "schematic/gr_pin.h"
#include "schematic_test_support.h"

namespace nodra::schematic {
namespace {

using testing::TTestDrawing;

// Ground fixes its node at 0 and ConstVoltage at 5. Two such supplies on one node make the
// conflicting-supply case.
constexpr const char* kClasses =
    "graphic R = Symbol { obj L1 = Line { X1 = -1; X2 = 1; }; obj A = Pin { X = -1; }; obj B = Pin { X = 1; }; };\n"
    "graphic Gnd = Symbol { obj A = Pin { }; };\n"
    "graphic Supply = Symbol { obj A = Pin { }; };\n"
    "graphic ModelPin = Symbol { obj A = Pin { }; };\n"
    "model R = { node A, B; float R = 1k; };\n"
    "model Ground = { node A; float V = 0; };\n"
    "model ConstVoltage = { node A; float V = 5; };\n";

// Holds one drawing and its model Main, linked through a connection context. The recording user
// interface collects the status texts and messages that the analysis sends.
struct TProject {
  TTestDrawing graphic;
  std::unique_ptr<ntl::TPropertyList> model = std::make_unique<ntl::TPropertyList>();
  ntl::TDefaultCompileHooks hooks;
  TRecordingUserInterface ui;
  TConnectionContext context;

  // The model side is read by the same loader with default hooks (plain elements).
  TProject(const std::string& graphicMain, const std::string& modelMain)
      : graphic(std::string(kClasses) + "graphic Main = {\n" + graphicMain + "\n};\n") {
    std::string text = std::string(kClasses) + "model Main = {\n" + modelMain + "\n};\n";
    auto file = std::filesystem::temp_directory_path() / ("nodra_n_" + std::to_string(::getpid()) + ".ntl");
    std::ofstream(file, std::ios::binary) << text;
    ntl::SetHooks(*model, &hooks);
    ntl::Prescan(*model, file.string(), true);
    ntl::TStringList stack;
    if (model->Error.Code == 0) ntl::LoadClass(*model, "Main", 1, stack);
    if (model->Error.Code == 0) ntl::ApplyClass(*model, "Main", 1);
    std::error_code ec;
    std::filesystem::remove(file, ec);
    // Both the drawing and the context point at the same model Main, and the analysis writes nodes
    // and bindings into it.
    graphic.drawing.ModelMain = model.get();
    context.Drawing = &graphic.drawing;
    context.ModelMain = model.get();
    context.Ui = &ui;
    context.ConnectionsChanged = true;
  }

  // "Net1" or "Net1=0" (fixed) for every node of the model Main.
  std::vector<std::string> Nodes() const {
    std::vector<std::string> result;
    for (ntl::TProperty* p : model->Items()) {
      if (p->Kind == ntl::pkNode) result.push_back(p->Name());
      if (p->Kind == ntl::pkFixedNode)
        result.push_back(p->Name() + "=" + std::to_string(static_cast<int>(*p->FloatCell())));
    }
    return result;
  }
  // "R1.A=Net1", "G1.A=Net1!" (a fixed reference) for every bound terminal.
  std::vector<std::string> Bindings() const {
    std::vector<std::string> result;
    for (ntl::TProperty* p : model->Items()) {
      if (p->Kind != ntl::pkObject) continue;
      // Only terminals of a node alias kind that are bound to a target are listed. A fixed
      // reference is marked with "!".
      for (ntl::TProperty* t : p->Element()->Properties->Items())
        if (ntl::IsNodeAliasKind(t->Kind) && t->Target())
          result.push_back(p->Name() + "." + t->Name() + "=" + t->Target()->Name() +
                           (t->Kind == ntl::pkFixedNodeRef ? "!" : ""));
    }
    return result;
  }
  std::vector<std::string> WireNodes() {
    std::vector<std::string> result;
    for (TGraphElement* e : graphic.drawing.TopLevel())
      if (auto* w = dynamic_cast<TGrWire*>(e)) result.push_back(e->Name + ":" + w->NodeName);
    return result;
  }
};

TEST(Connections, NodesAndBindings) {
  struct TCase {
    const char* name;
    const char* graphic;
    const char* model;
    std::vector<std::string> nodes, bindings, wires;
    // The named element is deleted before the analysis, to show that deleted elements take no part
    // in connections.
    const char* deleted = nullptr;  // deleted before the analysis
  };
  const TCase cases[] = {
      {"two resistors joined by one wire share one node",
       "obj R1 = R { }; obj R2 = R { ActX = 10; }; obj W1 = Wire { X1 = 1; X2 = 9; };",
       "obj R1 = R { }; obj R2 = R { };",
       {"Net1"}, {"R1.B=Net1", "R2.A=Net1"}, {"W1:Net1"}},
      {"pins touching directly share a node", "obj R1 = R { }; obj R2 = R { ActX = 2; };",
       "obj R1 = R { }; obj R2 = R { };", {"Net1"}, {"R1.B=Net1", "R2.A=Net1"}, {}},
      {"a ground symbol fixes its node at 0",
       "obj R1 = R { }; obj G1 = Gnd { ActX = 5; }; obj W1 = Wire { X1 = 1; X2 = 5; };",
       "obj R1 = R { }; obj G1 = Ground { };", {"Net1=0"}, {"R1.B=Net1!", "G1.A=Net1!"}, {"W1:Net1"}},
      {"a ModelPin names its net",
       "obj R1 = R { }; obj W1 = Wire { X1 = 1; X2 = 5; }; obj OUT = ModelPin { ActX = 5; };",
       "obj R1 = R { };", {"OUT"}, {"R1.B=OUT"}, {"W1:OUT"}},
      {"a named pin reached first names the net before a ModelPin",
       "obj R1 = R { }; obj R2 = R { ActX = 2; }; obj W1 = Wire { X1 = 3; X2 = 5; };"
       "obj IN = ModelPin { ActX = 5; };",
       "obj R1 = R { }; obj R2 = R { };", {"Net1", "IN"}, {"R1.B=Net1", "R2.A=Net1", "R2.B=IN"}, {"W1:IN"}},
      {"a loop of wires is walked without end",
       "obj R1 = R { ActX = -1; }; obj W1 = Wire { X2 = 5; }; obj W2 = Wire { X1 = 5; X2 = 5; Y2 = 5; };"
       "obj W3 = Wire { X1 = 5; Y1 = 5; };",
       "obj R1 = R { };", {"Net1"}, {"R1.B=Net1"}, {"W1:Net1", "W2:Net1", "W3:Net1"}},
      {"a pin with nothing at it stays unbound; a wire end alone makes a node",
       "obj R1 = R { }; obj W1 = Wire { X1 = 1; X2 = 1; Y2 = 4; };", "obj R1 = R { };", {"Net1"},
       {"R1.B=Net1"}, {"W1:Net1"}},
      {"a symbol without a model element gets a node but no binding",
       "obj R1 = R { }; obj R9 = R { ActX = 2; };", "obj R1 = R { };", {"Net1"}, {"R1.B=Net1"}, {}},
      {"deleted elements connect nothing",
       "obj R1 = R { }; obj R2 = R { ActX = 2; };", "obj R1 = R { }; obj R2 = R { };", {}, {}, {}, "R2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TProject p(c.graphic, c.model);
    ASSERT_EQ(p.graphic.compiled.error.Code, 0) << p.graphic.compiled.error.Token;
    ASSERT_EQ(p.model->Error.Code, 0) << p.model->Error.Token;
    // DeleteElement is given the drawing entry found by name, with the flag false.
    if (c.deleted) p.graphic.drawing.DeleteElement(p.graphic.drawing.FindEntry(c.deleted), false);
    EXPECT_EQ(AnalyseConnections(p.context), TAnalysisResult::Done);
    // A finished analysis clears ConnectionsChanged, so the next call is skipped until something
    // changes.
    EXPECT_FALSE(p.context.ConnectionsChanged);
    EXPECT_EQ(p.Nodes(), c.nodes);
    EXPECT_EQ(p.Bindings(), c.bindings);
    EXPECT_EQ(p.WireNodes(), c.wires);
  }
}

TEST(Connections, RunsOnlyWhenChangedAndStartsAfreshEachTime) {
  TProject p("obj R1 = R { }; obj R2 = R { ActX = 2; }; obj R3 = R { ActX = 10; }; obj R4 = R { ActX = 12; };",
             "obj R1 = R { }; obj R2 = R { }; obj R3 = R { }; obj R4 = R { }; float K = 2;"
             "obj R5 = R { R = .K; };");
  p.context.ConnectionsChanged = false;
  // Either a cleared ConnectionsChanged or a cleared GraphicsMode skips the run, and the model
  // keeps no nodes.
  EXPECT_EQ(AnalyseConnections(p.context), TAnalysisResult::Skipped);
  p.context.ConnectionsChanged = true;
  p.context.GraphicsMode = false;
  EXPECT_EQ(AnalyseConnections(p.context), TAnalysisResult::Skipped);
  EXPECT_TRUE(p.Nodes().empty());

  p.context.GraphicsMode = true;
  EXPECT_EQ(AnalyseConnections(p.context), TAnalysisResult::Done);
  // R1 and R2 touch at 1 and R3 and R4 touch at 11, which gives two nets.
  EXPECT_EQ(p.Nodes(), (std::vector<std::string>{"Net1", "Net2"}));
  // Move R1 and R2 apart from each other: the nets are numbered from 1 again.
  p.graphic.drawing.Select(p.graphic.drawing.FindEntry("R1"));
  // After the move R1's pins are at -6 and -4, away from R2's pins at 1 and 3. Only R3 and R4
  // still share a point, so the net numbering starts again at Net1.
  p.graphic.drawing.MoveSelection(-5, 0);
  p.context.ConnectionsChanged = true;
  EXPECT_EQ(AnalyseConnections(p.context), TAnalysisResult::Done);
  EXPECT_EQ(p.Nodes(), (std::vector<std::string>{"Net1"}));
  EXPECT_EQ(p.Bindings(), (std::vector<std::string>{"R3.B=Net1", "R4.A=Net1"}));
  EXPECT_EQ(p.model->GetFloat("R5.R"), 2) << "aliases behind the removed nodes still reach their target";
  ASSERT_GE(p.ui.entries.size(), 2u);
  // The analysis shows a status text while it runs and clears it with an empty text at the end.
  EXPECT_EQ(p.ui.entries[p.ui.entries.size() - 2].text, "Analizowanie połączeń...");
  EXPECT_EQ(p.ui.entries.back().text, "");
}

TEST(Connections, SuppliesOfDifferentVoltageOnOneNodeStopTheAnalysis) {
  TProject p("obj G1 = Gnd { }; obj V1 = Supply { }; obj R1 = R { ActX = 10; }; obj R2 = R { ActX = 12; };",
             "obj G1 = Ground { }; obj V1 = ConstVoltage { }; obj R1 = R { }; obj R2 = R { };");
  // G1 and V1 both have their pin at the origin, so one node gets both 0 V and 5 V and the
  // analysis stops there.
  EXPECT_EQ(AnalyseConnections(p.context), TAnalysisResult::ConflictingSupply);
  EXPECT_EQ(p.Nodes(), (std::vector<std::string>{"Net1=0"}));
  EXPECT_EQ(p.Bindings(), (std::vector<std::string>{"G1.A=Net1!", "V1.A=Net1!"}))
      << "later pins stay unbound";
  // The second supply that reached the node is selected, so it can be seen on the drawing.
  EXPECT_EQ(p.graphic.drawing.SelectedNames, std::vector<std::string>{"V1"});
  ASSERT_FALSE(p.ui.entries.empty());
  EXPECT_EQ(p.ui.entries.back().type, TRecordingUserInterface::Entry::Message);
  EXPECT_EQ(p.ui.entries.back().kind, TMsgKind::Error);
  // Messages come in the user interface language, which is Polish here. MsgIn below gives the
  // English text of the same message.
  EXPECT_EQ(p.ui.entries.back().text,
            "Dwie końcówki zasilające o różnych napięciach zostały dołączone do jednego węzła. Lista połączeń "
            "pozostaje niekompletna.");
  EXPECT_EQ(MsgIn(kMsgConflictingSupplies, TLanguage::English),
            "Two power supply pins of different potentials have been connected to the same node. The netlist "
            "remains incomplete.");

  // The same voltage twice is no conflict.
  p.model->SetFloat("V1.V", 0);
  p.context.ConnectionsChanged = true;
  EXPECT_EQ(AnalyseConnections(p.context), TAnalysisResult::Done);
  EXPECT_EQ(p.Nodes(), (std::vector<std::string>{"Net1=0", "Net2"}));
}

}  // namespace
}  // namespace nodra::schematic
