// Connection analysis through the index of wire ends and pins answers
// exactly as the plain walk over the whole drawing: the same nodes, kinds,
// bindings and node names of wires and pins, on small fixtures and on a
// large generated drawing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ntl/class_loader.h"
#include "ntl/compile_hooks.h"
#include "ntl/property_list.h"
#include "schematic/connections.h"
#include "schematic/gr_line.h"
#include "schematic/gr_pin.h"
#include "schematic_test_support.h"

namespace nodra::schematic {
namespace {

// The Gnd symbol's model is Ground, whose V = 0 fixes the node it joins. ModelPin has no model
// class, so it can only name a net.
constexpr const char* kClasses =
    "graphic R = Symbol { obj L1 = Line { X1 = -1; X2 = 1; }; obj A = Pin { X = -1; }; obj B = Pin { X = 1; }; };\n"
    "graphic Gnd = Symbol { obj A = Pin { }; };\n"
    "graphic ModelPin = Symbol { obj A = Pin { }; };\n"
    "model R = { node A, B; float R = 1k; };\n"
    "model Ground = { node A; float V = 0; };\n";

// One analysis of a drawing and its model Main, reported as text lines.
std::vector<std::string> Analyse(const std::string& graphicMain, const std::string& modelMain, bool useIndex) {
  // Runs one connection analysis, with or without the index, and lists everything it produced: the
  // result code, the plain and fixed nodes, each terminal binding with its kind number, and the
  // node name of every wire and pin. Two runs can then be compared line by line.
  testing::TTestDrawing graphic(std::string(kClasses) + "graphic Main = {\n" + graphicMain + "\n};\n");
  EXPECT_EQ(graphic.compiled.error.Code, 0) << graphic.compiled.error.Token;
  auto model = std::make_unique<ntl::TPropertyList>();
  ntl::TDefaultCompileHooks hooks;
  auto file = std::filesystem::temp_directory_path() / ("nodra_ci_" + std::to_string(::getpid()) + ".ntl");
  std::ofstream(file, std::ios::binary) << kClasses << "model Main = {\n" << modelMain << "\n};\n";
  ntl::SetHooks(*model, &hooks);
  ntl::Prescan(*model, file.string(), true);
  ntl::TStringList stack;
  if (model->Error.Code == 0) ntl::LoadClass(*model, "Main", 1, stack);
  // Load and apply run only while the prescan reported no error, and the error is checked once
  // below.
  if (model->Error.Code == 0) ntl::ApplyClass(*model, "Main", 1);
  std::filesystem::remove(file);
  EXPECT_EQ(model->Error.Code, 0) << model->Error.Token;

  TConnectionContext context;
  context.Drawing = &graphic.drawing;
  context.ModelMain = model.get();
  // ConnectionsChanged must be set, or the analysis is skipped and the two runs would compare
  // empty results.
  context.ConnectionsChanged = true;
  context.UseIndex = useIndex;
  std::vector<std::string> lines;
  lines.push_back("result " + std::to_string(static_cast<int>(AnalyseConnections(context))));
  EXPECT_EQ(context.Index, nullptr) << "the index lives only as long as the analysis";
  for (ntl::TProperty* p : model->Items()) {
    if (p->Kind == ntl::pkNode) lines.push_back("node " + p->Name());
    if (p->Kind == ntl::pkFixedNode) lines.push_back("fixed " + p->Name());
    if (p->Kind != ntl::pkObject) continue;
    for (ntl::TProperty* t : p->Element()->Properties->Items())
      if (ntl::IsNodeAliasKind(t->Kind) && t->Target())
        lines.push_back(p->Name() + "." + t->Name() + "=" + t->Target()->Name() + "/" + std::to_string(t->Kind));
  }
  for (TGraphElement* e : graphic.drawing.TopLevel(true)) {
    if (auto* w = dynamic_cast<TGrWire*>(e)) lines.push_back(e->Name + ":" + w->NodeName);
    // Pins are read through each top-level element's live children, so every symbol's pins show
    // their node names.
    e->ForEachLiveChild([&](TGraphElement& child) {
      if (auto* pin = dynamic_cast<TGrPin*>(&child)) lines.push_back(e->Name + "." + pin->Name + ":" + pin->NodeName);
    });
  }
  return lines;
}

// The cases repeat the basic connection cases and add points that lie only slightly apart, a wire
// whose two ends meet, and elements at 1e30, which the index has to handle at an extreme
// coordinate.
TEST(ConnectionIndex, AnswersAsThePlainWalk) {
  struct TCase {
    const char* name;
    std::string graphic, model;
  };
  const TCase cases[] = {
      {"two resistors joined by one wire",
       "obj R1 = R { }; obj R2 = R { ActX = 10; }; obj W1 = Wire { X1 = 1; X2 = 9; };",
       "obj R1 = R { }; obj R2 = R { };"},
      {"pins touching directly", "obj R1 = R { }; obj R2 = R { ActX = 2; };", "obj R1 = R { }; obj R2 = R { };"},
      {"ground fixes the node", "obj R1 = R { }; obj G1 = Gnd { ActX = 5; }; obj W1 = Wire { X1 = 1; X2 = 5; };",
       "obj R1 = R { }; obj G1 = Ground { };"},
      {"a named pin reached before a ModelPin",
       "obj R1 = R { }; obj R2 = R { ActX = 2; }; obj W1 = Wire { X1 = 3; X2 = 5; }; obj IN = ModelPin { ActX = 5; };",
       "obj R1 = R { }; obj R2 = R { };"},
      {"a loop of wires",
       "obj R1 = R { ActX = -1; }; obj W1 = Wire { X2 = 5; }; obj W2 = Wire { X1 = 5; X2 = 5; Y2 = 5; };"
       "obj W3 = Wire { X1 = 5; Y1 = 5; };",
       "obj R1 = R { };"},
      {"points within the tolerance across cell borders",
       "obj R1 = R { ActX = 0.00005; }; obj W1 = Wire { X1 = 1.000099; Y1 = -0.00009; X2 = 4; };"
       "obj R2 = R { ActX = 5.00004; ActY = 0.00004; }; obj W2 = Wire { X1 = -1.00011; X2 = -3; };",
       "obj R1 = R { }; obj R2 = R { };"},
      {"a wire with both ends on one point, and a far-off one",
       "obj R1 = R { }; obj W1 = Wire { X1 = 1; X2 = 1; }; obj W2 = Wire { X1 = 1e30; X2 = 1e30; Y2 = 1; };"
       "obj R2 = R { ActX = 1e30; ActY = 2; };",
       "obj R1 = R { }; obj R2 = R { };"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The result code, node list, bindings and node names must all match, in the same order.
    EXPECT_EQ(Analyse(c.graphic, c.model, true), Analyse(c.graphic, c.model, false));
  }
}

// A ladder of resistors joined by chains of short wires, with grounds and
// named pins along it, as a large schematic would be.
TEST(ConnectionIndex, LargeDrawingAnswersAsThePlainWalk) {
  std::string graphic, model;
  constexpr int kRungs = 24;
  // Each rung is a resistor with pins at x and x+2 and ten unit wires from x+2 to x+12. A wire
  // from x+12 to x+20 then reaches the next resistor's left pin at (i+1)*20.
  for (int i = 0; i < kRungs; ++i) {
    std::string n = std::to_string(i);
    int x = i * 20;
    graphic += "obj R" + n + " = R { ActX = " + std::to_string(x + 1) + "; };";
    model += "obj R" + n + " = R { };";
    // Ten wires from this resistor's right pin to the next one's left pin.
    for (int k = 0; k < 10; ++k)
      graphic += "obj W" + n + "_" + std::to_string(k) + " = Wire { X1 = " + std::to_string(x + 2 + k) +
                 "; X2 = " + std::to_string(x + 3 + k) + "; };";
    graphic += "obj V" + n + " = Wire { X1 = " + std::to_string(x + 12) + "; X2 = " + std::to_string(x + 20) + "; };";
    // Rungs 0, 7, 14 and 21 get a ground at x+7, where two of the short wires meet. Rungs 5 and 16
    // get a ModelPin at x+12.
    if (i % 7 == 0) {
      graphic += "obj G" + n + " = Gnd { ActX = " + std::to_string(x + 7) + "; ActY = 0; };";
      model += "obj G" + n + " = Ground { };";
    }
    if (i % 11 == 5) graphic += "obj P" + n + " = ModelPin { ActX = " + std::to_string(x + 12) + "; };";
  }
  std::vector<std::string> indexed = Analyse(graphic, model, true);
  // Each rung adds eleven wire lines and two pin lines, so a drawing that failed to compile would
  // fall below this count.
  EXPECT_GT(indexed.size(), static_cast<size_t>(kRungs * 12));
  EXPECT_EQ(indexed, Analyse(graphic, model, false));
}

}  // namespace
}  // namespace nodra::schematic
