/*
 * Checks that TCircuit turns a hand-built tree of nets and model elements into a solved system.
 * Each test fills a TPropertyList scope, moves it into a TCircuit, then calls BuildDatabase,
 * BuildSystem and Solve in that order, checking Status after the steps. The fixture loads
 * Partica.so, creates elements by model name through it, links their pins to nets of a scope, and
 * reads solved voltages back by net name. The cases are a resistive divider, a net shared by three
 * elements, flattening of nested subcircuits, a fixed supply node, and a parameter changed between
 * solves.
 */
#include "engine/circuit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/element.h"
#include "modelapi/dll.h"
#include "ntl/property_list.h"

namespace nodra::engine {
namespace {

using ntl::TPropertyList;
using ntl::TProperty;

class CircuitTest : public ::testing::Test {
 protected:
  // ASSERT_NE stops the test when the library handle is null, so no test runs without a loaded
  // library. root_ is the top scope that each test fills and then hands to TCircuit.
  void SetUp() override {
    // Members are built in declaration order, so ui_ exists before the loader that receives it and
    // is destroyed after it.
    dll_ = std::make_unique<modelapi::TDLL>(std::string(NODRA_BIN_DIR) + "/Partica.so", ui_);
    ASSERT_NE(dll_->Handle, nullptr);
    root_ = std::make_unique<TPropertyList>();
  }

  // Adds an element of model `model` named `name` to `scope`, its pins
  // linked to the scope's nets, its floats set.
  TElement* Add(TPropertyList& scope, const char* model, const char* name,
                std::vector<std::pair<const char*, const char*>> pins,
                std::vector<std::pair<const char*, Extended>> values = {}) {
    // The model is created by the name the library knows, such as "V" or "R". Parent and
    // InstanceName are set before any pin is linked into the scope's nets.
    TModelObject* object = dll_->CreateElement(model);
    EXPECT_NE(object, nullptr) << model;
    auto element = BindModel(object, name);
    TPropertyList& props = *element->Properties;
    props.Parent = &scope;
    props.InstanceName = name;
    for (auto [pin, net] : pins) {
      // IndexOfName gives a negative index for a net the scope lacks, and EXPECT_GE records that
      // without stopping the loop.
      int32_t target = scope.IndexOfName(net);
      EXPECT_GE(target, 0) << net;
      scope.LinkNode(target, props.Find(pin));
    }
    for (auto [param, value] : values) props.SetFloat(param, value);
    // The raw pointer must be read before the move, because element is empty once the scope takes
    // it.
    TElement* raw = element.get();
    scope.Add(TProperty::NewElement(name, std::move(element)));
    return raw;
  }

  // Resolves the net by name from the circuit's root and reads the value that the node's V points
  // at. It returns 0, after recording a failure, when the name is unknown or its element is not a
  // TNode.
  Extended NodeVoltage(TCircuit& c, const char* net) {
    TProperty* p = c.Root().FindResolved(net);
    auto* node = dynamic_cast<TNode*>(p ? p->Element() : nullptr);
    EXPECT_NE(node, nullptr) << net;
    return node ? *node->V : 0;
  }

  TRecordingUserInterface ui_;
  std::unique_ptr<modelapi::TDLL> dll_;
  std::unique_ptr<TPropertyList> root_;
};

// A 5 V source across 1k then 2k gives out = 5 * 2000 / 3000 = 10/3 V, and in is pinned at 5 V;
// the 1e-15 tolerance demands an exact solution.
TEST_F(CircuitTest, ResistiveDividerSolvesExactly) {
  root_->AddNode("in");
  root_->AddFixedNode("Gnd", 0);
  root_->AddNode("out");
  Add(*root_, "V", "V1", {{"#1", "in"}, {"#2", "Gnd"}}, {{"DC", 5}});
  Add(*root_, "R", "R1", {{"#1", "in"}, {"#2", "out"}}, {{"R", 1000}});
  Add(*root_, "R", "R2", {{"#1", "out"}, {"#2", "Gnd"}}, {{"R", 2000}});

  TCircuit c(std::move(root_));
  c.BuildDatabase();
  ASSERT_EQ(c.Status, kStatusOk);
  // Each element is followed by the nodes it created: V1 in, R1 out, R2 (Gnd is a supply node of V1).
  EXPECT_EQ(c.ElementCount, 3);
  EXPECT_EQ(c.NodeCount, 3);
  c.BuildSystem(kKindDC);
  ASSERT_EQ(c.Status, kStatusOk);
  EXPECT_EQ(c.N(), 5);  // two node voltages, three branch currents
  // Solve gets an iteration limit only after BuildSystem has run.
  c.MaxIterations = 100;
  c.Solve();
  ASSERT_EQ(c.Status, kStatusOk);
  EXPECT_NEAR(static_cast<double>(NodeVoltage(c, "in")), 5.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(NodeVoltage(c, "out")), 10.0 / 3.0, 1e-15);
}

// A current source and two resistors all meet at net a. The expected order I1, Gnd, a, R1, R2 puts
// each node right after the first element that uses it. The three entries in a's Currents are one
// for each element pin on the net.
TEST_F(CircuitTest, SharedNetMakesOneNodeListedAfterItsCreator) {
  root_->AddNode("a");
  root_->AddFixedNode("Gnd", 0);
  Add(*root_, "I", "I1", {{"#1", "Gnd"}, {"#2", "a"}});
  Add(*root_, "R", "R1", {{"#1", "a"}, {"#2", "Gnd"}});
  Add(*root_, "R", "R2", {{"#1", "a"}, {"#2", "Gnd"}});
  TCircuit c(std::move(root_));
  c.BuildDatabase();
  ASSERT_EQ(c.Status, kStatusOk);
  ASSERT_EQ(c.Elements.size(), 5u);  // I1, Gnd, a, R1, R2
  // The fixed Gnd net becomes a TVoltageNode, not a plain unknown node.
  EXPECT_NE(dynamic_cast<TVoltageNode*>(c.Elements[1]), nullptr);
  EXPECT_NE(dynamic_cast<TNode*>(c.Elements[2]), nullptr);
  EXPECT_EQ(c.Elements[2]->Name, "a");
  auto* a = static_cast<TNode*>(c.Elements[2]);
  EXPECT_EQ(a->Currents.size(), 3u);
}

// X1 holds Y, and Y holds R1 on Y's local net p. Once p is linked to the root's x, R1 hangs from
// the node that V1 drives to 2 V. After BuildDatabase no TSub is left in Elements, only leaves and
// nodes.
TEST_F(CircuitTest, NestedSubcircuitsFlattenToLeaves) {
  root_->AddNode("x");
  root_->AddFixedNode("Gnd", 0);
  Add(*root_, "V", "V1", {{"#1", "x"}, {"#2", "Gnd"}}, {{"DC", 2}});
  // X1 = { inner = { R between .x and ..Gnd } }
  auto outer = std::make_unique<TSub>();
  // The Parent pointers chain Y to X1 to the root.
  outer->Properties->Parent = root_.get();
  outer->Properties->InstanceName = "X1";
  auto inner = std::make_unique<TSub>();
  inner->Properties->Parent = outer->Properties.get();
  inner->Properties->InstanceName = "Y";
  inner->Properties->AddNode("p");
  Add(*inner->Properties, "R", "R1", {{"#1", "p"}});
  // Link inner.p to the root's x.
  root_->LinkNode(root_->IndexOfName("x"), inner->Properties->Find("p"));
  // The inner scope is added to the outer one before the outer one is added to the root, and the
  // link above was made while inner still owned its properties.
  outer->Properties->Add(TProperty::NewElement("Y", std::move(inner)));
  root_->Add(TProperty::NewElement("X1", std::move(outer)));

  TCircuit c(std::move(root_));
  c.BuildDatabase();
  ASSERT_EQ(c.Status, kStatusOk);
  for (TElement* e : c.Elements) EXPECT_EQ(dynamic_cast<TSub*>(e), nullptr);
  // V1, Gnd, x, R1, R1's own unconnected #2 node.
  EXPECT_EQ(c.Elements.size(), 5u);
  c.BuildSystem(kKindDC);
  c.MaxIterations = 100;
  c.Solve();
  ASSERT_EQ(c.Status, kStatusOk);
  EXPECT_NEAR(static_cast<double>(NodeVoltage(c, "x")), 2.0, 1e-15);
}

// Vcc is fixed at 10 V. In a DC system its V is no unknown, so IndexOfUnknown gives -1, and it
// holds 10. Building a frequency system sets it to 0, making the supply an AC ground.
TEST_F(CircuitTest, SupplyNodeIsFixedAndAnAcGround) {
  root_->AddNode("a");
  root_->AddFixedNode("Vcc", 10);
  Add(*root_, "R", "R1", {{"#1", "Vcc"}, {"#2", "a"}});
  Add(*root_, "R", "R2", {{"#1", "a"}});
  TCircuit c(std::move(root_));
  c.BuildDatabase();
  c.BuildSystem(kKindDC);
  auto* vcc = dynamic_cast<TVoltageNode*>(c.Root().FindResolved("Vcc")->Element());
  ASSERT_NE(vcc, nullptr);
  EXPECT_EQ(c.IndexOfUnknown(vcc->V), -1);
  EXPECT_EQ(*vcc->V, 10);
  c.BuildSystem(kKindFrequency);
  EXPECT_EQ(*vcc->V, 0);
}

// The first solve gives 1 * 1000 / 2000 = 0.5 V. Writing 3000 into R1's float cell and solving
// again without a rebuild gives 1 * 1000 / 4000 = 0.25 V.
TEST_F(CircuitTest, FloatParameterIsReadThroughThePropertyCell) {
  root_->AddNode("in");
  root_->AddFixedNode("Gnd", 0);
  root_->AddNode("out");
  Add(*root_, "V", "V1", {{"#1", "in"}, {"#2", "Gnd"}}, {{"DC", 1}});
  TElement* r1 = Add(*root_, "R", "R1", {{"#1", "in"}, {"#2", "out"}}, {{"R", 1000}});
  Add(*root_, "R", "R2", {{"#1", "out"}, {"#2", "Gnd"}}, {{"R", 1000}});
  TCircuit c(std::move(root_));
  c.BuildDatabase();
  c.BuildSystem(kKindDC);
  c.MaxIterations = 100;
  c.Solve();
  EXPECT_NEAR(static_cast<double>(NodeVoltage(c, "out")), 0.5, 1e-15);
  // A sweep writes into the property's own cell; the model sees it at once.
  *r1->Properties->Find("R")->FloatCell() = 3000;
  c.Solve();
  EXPECT_NEAR(static_cast<double>(NodeVoltage(c, "out")), 0.25, 1e-15);
}

}  // namespace
}  // namespace nodra::engine
