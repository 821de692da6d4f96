// The standard library's symbols: every class the symbol commands place
// loads, draws on the grid, and pairs with a model whose terminals are
// exactly the symbol's pins; texts show names and values, not errors.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "drawn_project_support.h"
#include "schematic/gr_object.h"
#include "schematic/gr_pin.h"
#include "schematic/gr_text.h"

namespace nodra::schematic {
namespace {

namespace fs = std::filesystem;
using testing::TDrawnProject;

// Every class the main window's symbol commands place by name.
const char* const kPlacedClasses[] = {
    "R",   "C",    "L",    "D",     "Dz",     "V",     "I",        "VSin",     "ISin",      "Vrect",
    "Vv",  "Vi",   "Iv",   "Ii",    "Ground", "Voltage", "OpAmp", "OpAmpLim", "BJTn",      "BJTp",
    "JFETn", "JFETp", "SWv", "SWi",  "NOT",    "AND",   "NAND",     "OR",       "NOR",       "XOR",
    "NXOR", "VMarker", "IMarker", "ElementName", "ModelName", "Text", "FramedText", "Arc", "Pin"};

// Fixture giving each test a temporary directory named by process id, so two runs of the binary do
// not share files; every test is skipped when the model library is not built.
class StdLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so no directory is made and the test body does not run.
    if (!testing::ModelLibraryBuilt()) GTEST_SKIP() << "the model library is not built";
    dir_ = fs::temp_directory_path() / ("nodra_stdlib_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error-code overload reports a failed removal in ec instead of throwing.
    fs::remove_all(dir_, ec);
  }
  // Each project file takes the next number (P0.ntl, P1.ntl, ...), so one test can write several
  // files without overwriting.
  std::string Write(const std::string& text) {
    std::string file = (dir_ / ("P" + std::to_string(count_++) + ".ntl")).string();
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  fs::path dir_;
  int count_ = 0;
};

// Within 1e-9 of a whole number counts as on the grid: 3.0000000001 passes and 2.5 fails.
bool OnGrid(Extended v) { return std::fabs(static_cast<double>(v - std::round(v))) < 1e-9; }

// Sensing inputs of library models are declared as nodes held at 0 V until bound.
bool IsTerminal(const ntl::TProperty& p) {
  // Plain nodes, fixed nodes and node alias kinds all count as terminals to be matched against
  // pins.
  return p.Kind == ntl::pkNode || p.Kind == ntl::pkFixedNode || ntl::IsNodeAliasKind(p.Kind);
}

TEST_F(StdLibrary, EverySymbolPairsItsPinsWithItsModelsTerminals) {
  // Each class is loaded twice: first with an empty model to read its DefModel, then with that
  // model bound so pins and terminals can be compared.
  for (const char* name : kPlacedClasses) {
    SCOPED_TRACE(name);
    // The symbol alone first, to learn its model class.
    std::string graphicOnly =
        std::string("include StdLibrary;\ngraphic Main = { obj X1 = ") + name + " { }; };\nmodel Main = { };\n";
    TDrawnProject probe(Write(graphicOnly));
    ASSERT_EQ(probe.error.Code, 0) << probe.error.Token;
    TGraphElement* element = probe.drawing.FindElement("X1");
    ASSERT_NE(element, nullptr);
    auto* symbol = dynamic_cast<TGrObject*>(element);
    if (!symbol) {
      // Texts, arcs and pins: no model, nothing to bind.
      EXPECT_LT(element->Properties->IndexOfName("DefModel"), 0);
      continue;
    }
    std::string model = Unquoted(symbol->Properties->GetString("DefModel"));
    ASSERT_FALSE(model.empty());
    EXPECT_FALSE(Unquoted(symbol->Properties->GetString("DefName")).empty());

    // ActX = 3 and ActY = -2 shift the symbol by whole units, so its pins must stay on the grid
    // away from the origin too.
    TDrawnProject p(Write("include StdLibrary;\ngraphic Main = { obj X1 = " + std::string(name) +
                          " { ActX = 3; ActY = -2; }; };\nmodel Main = { obj X1 = " + model + " { }; };\n"));
    ASSERT_EQ(p.error.Code, 0) << p.error.Token;
    std::set<std::string> pins, terminals;
    p.drawing.FindElement("X1")->ForEachLiveChild([&](TGraphElement& child) {
      if (!child.IsPin()) return;
      auto& pin = dynamic_cast<TGrPin&>(child);
      pins.insert(pin.Name);
      EXPECT_TRUE(OnGrid(pin.X) && OnGrid(pin.Y)) << pin.Name << " off the grid";
    });
    ntl::TProperty* entry = p.model->Find("X1");
    ASSERT_TRUE(entry && entry->Element() && entry->Element()->Properties) << model << " made no element";
    for (ntl::TProperty* t : entry->Element()->Properties->Items())
      if (IsTerminal(*t)) terminals.insert(t->Name());
    // The two sets must match both ways, with no pin lacking a terminal and no terminal lacking a
    // pin, and there must be at least one pin.
    EXPECT_EQ(pins, terminals) << "model " << model;
    EXPECT_GE(pins.size(), 1u);

    // Texts show the element's name or a value of its model, never an error.
    p.drawing.Paint(p.view);
    EXPECT_FALSE(p.view.Recorder.Calls.empty());
    p.drawing.FindElement("X1")->ForEachLiveChild([&](TGraphElement& child) {
      if (auto* text = dynamic_cast<TGrText*>(&child)) {
        EXPECT_FALSE(text->Shown().empty());
        // A shown string that starts with '[' is treated as an error form here.
        EXPECT_NE(text->Shown().front(), '[') << text->Name << " shows " << text->Shown();
        // FormRef -1 shows the element's own name, here X1.
        if (text->FormRef == -1) {
          EXPECT_EQ(text->Shown(), "X1");
        }
      }
    });
  }
}

TEST_F(StdLibrary, TextLikeClassesAreTheDrawablesTheyName) {
  struct TCase {
    const char* name;
    int formRef;
    bool framed;
  } cases[] = {{"VMarker", 1, true}, {"IMarker", 2, true}, {"ElementName", -1, false}, {"ModelName", -2, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDrawnProject p(Write(std::string("include StdLibrary;\ngraphic Main = { obj T1 = ") + c.name +
                          " { }; };\nmodel Main = { };\n"));
    ASSERT_EQ(p.error.Code, 0) << p.error.Token;
    auto* text = dynamic_cast<TGrText*>(p.drawing.FindElement("T1"));
    ASSERT_NE(text, nullptr);
    // VMarker and IMarker are framed texts with FormRef 1 and 2; ElementName and ModelName are
    // plain texts with FormRef -1 and -2.
    EXPECT_EQ(text->FormRef, c.formRef);
    EXPECT_EQ(dynamic_cast<TGrFramedText*>(text) != nullptr, c.framed);
  }
}

// The supply symbols fix their node's voltage; two different ones on a node are refused.
TEST_F(StdLibrary, SupplySymbolsFixTheirNodes) {
  // Ground and Voltage sit on either side of R1 in the graphic; the model binds Vs1 to
  // ConstVoltage with V = 12.
  TDrawnProject p(Write(
      "include StdLibrary;\n"
      "graphic Main = { obj R1 = R { }; obj G1 = Ground { ActX = 2; }; obj Vs1 = Voltage { ActX = -2; }; };\n"
      "model Main = { obj R1 = R { }; obj G1 = Ground { }; obj Vs1 = ConstVoltage { V = 12; }; };\n"));
  ASSERT_EQ(p.error.Code, 0) << p.error.Token;
  ASSERT_EQ(p.analysis, TAnalysisResult::Done);
  std::map<std::string, std::string> expected = {
      {"R1.#1", "Net1"}, {"R1.#2", "Net2"}, {"G1.#1", "Net2"}, {"Vs1.#1", "Net1"}};
  // R1's two pins land on separate nets: Net1 with the voltage source, Net2 with ground.
  EXPECT_EQ(p.Bindings(), expected);
  // Net1 becomes a fixed node holding 12, and Net2 holds 0.
  EXPECT_EQ(p.model->Find("Net1")->Kind, ntl::pkFixedNode);
  EXPECT_EQ(*p.model->Find("Net1")->FloatCell(), 12);
  EXPECT_EQ(*p.model->Find("Net2")->FloatCell(), 0);

  // Ground and Voltage both at the default position share one node; the text still compiles, but
  // the analysis refuses it as ConflictingSupply.
  TDrawnProject clash(Write(
      "include StdLibrary;\n"
      "graphic Main = { obj G1 = Ground { }; obj Vs1 = Voltage { }; };\n"
      "model Main = { obj G1 = Ground { }; obj Vs1 = ConstVoltage { }; };\n"));
  ASSERT_EQ(clash.error.Code, 0) << clash.error.Token;
  EXPECT_EQ(clash.analysis, TAnalysisResult::ConflictingSupply);
}

}  // namespace
}  // namespace nodra::schematic
