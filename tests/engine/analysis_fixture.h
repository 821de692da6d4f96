#pragma once
// Circuits built by hand over the standard model library, prepared the way a
// compilation leaves them: database, watch lists and the operating point task.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/circuit.h"
#include "engine/element.h"
#include "modelapi/dll.h"
#include "ntl/property_list.h"
#include "ntl/user_interface.h"

namespace nodra::engine::testing {

class AnalysisFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dll_ = std::make_unique<modelapi::TDLL>(std::string(NODRA_BIN_DIR) + "/Partica.so", ui_);
    ASSERT_NE(dll_->Handle, nullptr);
    root_ = std::make_unique<ntl::TPropertyList>();
  }

  // Adds an element of model `model` named `name` to the root, its pins
  // linked to the root's nets, its floats set.
  TElement* Add(const char* model, const char* name, std::vector<std::pair<const char*, const char*>> pins,
                std::vector<std::pair<const char*, Extended>> values = {}) {
    TModelObject* object = dll_->CreateElement(model);
    EXPECT_NE(object, nullptr) << model;
    auto element = BindModel(object, name);
    ntl::TPropertyList& props = *element->Properties;
    props.Parent = root_.get();
    props.InstanceName = name;
    for (auto [pin, net] : pins) {
      int32_t target = root_->IndexOfName(net);
      EXPECT_GE(target, 0) << net;
      root_->LinkNode(target, props.Find(pin));
    }
    for (auto [param, value] : values) props.SetFloat(param, value);
    TElement* raw = element.get();
    root_->Add(ntl::TProperty::NewElement(name, std::move(element)));
    return raw;
  }

  // Builds the circuit from the root made so far, as a compilation would:
  // database, watch lists, the operating point task run once.
  std::unique_ptr<TCircuit> Compile(const TConfiguration& config = {}) {
    auto c = std::make_unique<TCircuit>(std::move(root_));
    root_ = std::make_unique<ntl::TPropertyList>();  // ready for another circuit
    c->SetConfiguration(config);
    c->SetUserInterface(&ui_);
    c->BuildDatabase();
    EXPECT_EQ(c->Status, kStatusOk);
    c->BuildWatchLists();
    TSimulationData record;
    c->FindOrCreateTask(kKindDC, 0, 0, 0, false, record, 0, false);
    c->RunSlice();
    c->CurrentBuffer = nullptr;
    return c;
  }

  // Runs slices until no task is left (bounded, so a stuck task fails the test).
  static int RunAll(TCircuit& c, int limit = 200000) {
    int slices = 0;
    for (; slices < limit; ++slices) {
      c.RunSlice();
      if (!c.CurrentBuffer) break;
    }
    EXPECT_LT(slices, limit) << "the task never ended";
    return slices;
  }

  static Extended Value(const TCircuit& c, const TDataPoint& p, const char* watch) {
    for (const TWatch& w : c.DCWatches)
      if (w.Name == watch) {
        auto v = w.ValueAt(p);
        EXPECT_TRUE(v.has_value()) << watch;
        return v ? v->Re : 0;
      }
    ADD_FAILURE() << "no watch " << watch;
    return 0;
  }

  int CountMessages(const std::string& text) const {
    int n = 0;
    for (const auto& e : ui_.entries)
      if (e.type == TRecordingUserInterface::Entry::Message && e.text == text) ++n;
    return n;
  }
  int MessageCount() const {
    int n = 0;
    for (const auto& e : ui_.entries)
      if (e.type == TRecordingUserInterface::Entry::Message) ++n;
    return n;
  }

  TRecordingUserInterface ui_;
  std::unique_ptr<modelapi::TDLL> dll_;
  std::unique_ptr<ntl::TPropertyList> root_;
};

}  // namespace nodra::engine::testing
