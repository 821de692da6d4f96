#pragma once
// Engine elements: the circuit's view of an NTL object. An element binds the
// cells of its pins, currents and parameters and offers the engine services
// (slots 1..21) to the model object behind it. Nodes and subcircuits are
// elements too, so one list drives every equation.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "modelapi/model_api.h"
#include "ntl/custom_element.h"
#include "ntl/property.h"

namespace nodra::engine {

class TCircuit;
class TNode;

// A pin's branch current, as one term of a node's current sum. Re and Im may
// be null (a sensing pin carries no current).
class TCurrent : public ntl::TProbe {
 public:
  Extended* Re = nullptr;
  Extended* Im = nullptr;
  int32_t Sign = 1;
  bool RefersTo(const void* object) const override {
    return object == this || (object != nullptr && object == Re);
  }
};

// One declared parameter of an element and where its value goes.
struct TElementParameter {
  Extended** FloatVar = nullptr;     // float parameter: the model's pointer-to-cell variable
  std::string* StringVar = nullptr;  // string parameter: the model's text
  ntl::TProperty* Property = nullptr;
  bool Resolved = false;
};

class TElement : public ntl::TCustomElement, public TModelObject {
 public:
  TElement();  // declares "DefGraphic"
  ~TElement() override;

  int32_t EquationCount = 0;
  std::vector<Extended*> Unknowns;  // registration order
  std::vector<TNode*> Nodes;        // nodes this element created while connecting (owned by properties)
  std::vector<TElementParameter> Parameters;
  std::vector<Extended**> PinV;     // per pin: where the node's real voltage cell goes
  std::vector<Extended**> PinVIm;   // per pin: where the node's imaginary voltage cell goes
  std::vector<TCurrent*> PinCurrents;  // per pin, owned
  TCircuit* Circuit = nullptr;
  int32_t Order = 1;                // integration order for the next transient step
  std::string DefaultGraphic;
  // Where the element was written, for the engine's own error reports.
  std::string SourceFile;
  int32_t SourceStart = 0;
  int32_t SourceEnd = 0;

  // Runs the parameter links that are not resolved yet. On a failing
  // expression sets the circuit's status 5 and its error; returns false.
  bool EvaluateParameters();

  // Engine services (slots 1..21).
  void SetHost(TModelObject* host) override;
  void DefineSupplyPin(const char* name, Extended** v, Extended** vIm, Extended potential) override;
  void DefineStringParameter(const char* name, std::string* s, const char* defaultText) override;
  void DefinePin(const char* name, Extended** v, Extended** vIm, Extended** i, Extended** iIm) override;
  void DefinePinPair(const char* name1, Extended** v1, Extended** v1Im, Extended** i, Extended** iIm,
                     const char* name2, Extended** v2, Extended** v2Im) override;
  void DefineParameter(const char* name, Extended** p, Extended defaultValue) override;
  void AddUnknown(Extended* p) override;
  bool StartsFromBiasPoint() override;
  int AnalysisKind() override;
  std::int32_t PointCount() override;
  std::int32_t IntegrationOrder() override;
  Extended HistoryX(std::int32_t k) override;
  Extended HistoryValue(Extended* p, std::int32_t k) override;
  Extended LoadState(Extended* p) override;
  Extended CurrentX() override;
  Extended CurrentFrequency() override;
  void Attach(TCircuit* circuit) override;
  bool RemoveParameter(const char* name) override;
  std::int32_t RenameProperty(const char* name, const char* newName) override;
  void SetDefaultGraphic(const char* name) override;
  void SetEquationCount(std::int32_t n) override;
  void SaveState(Extended* p) override;

  // Model operations (slots 22..32): the engine's own defaults.
  Extended Derivative(std::int32_t eq, Extended* p) override;
  std::int32_t Reserved(std::int32_t eq, Extended* p) override;
  void Declare() override {}
  Extended Residual(std::int32_t eq) override;
  void Accept() override {}
  void Predict(Extended, Extended, Extended) override {}
  void Connect() override;
  void Evaluate() override {}
  void Init() override {}
  std::int32_t BiasPointDone() override { return 0; }
  void SetSourceFactor(Extended) override {}

  // The cells this element's equations may depend on besides the unknowns it
  // registers; lets the structure search skip cells no equation can see.
  virtual void CollectVisibleCells(std::vector<Extended*>& cells) const;

  // The object whose Residual and Derivative are this element's: the
  // circuit asks it directly, sparing a forwarding call per matrix entry.
  virtual TModelObject* Behaviour() { return this; }
  // Whether its equations' derivatives stay as first asked (see TEq).
  virtual bool FixedDerivatives() const { return false; }

 protected:
  Extended* NewCell(Extended value = 0);

 private:
  std::vector<std::unique_ptr<Extended>> cells_;  // cells allocated for this element
  // Where the cells this element asked history of are among the unknowns
  // (-1: not an unknown); the system is numbered anew only after Attach.
  std::vector<std::pair<const Extended*, int32_t>> historyIndex_;
  int32_t HistoryIndex(const Extended* p);
};

// One circuit node: Kirchhoff's current law over the currents attached to it.
class TNode : public TElement {
 public:
  TNode(std::string name, Extended preset);
  ~TNode() override;

  Extended* V = nullptr;    // real voltage cell (owned unless a supply node's)
  Extended Preset = 0;      // voltage written into V when a real system is built
  Extended* VIm = nullptr;  // imaginary voltage cell (owned)
  std::vector<TCurrent*> Currents;  // attached pin currents (not owned)

  bool IsVoltageObject(const void* object) const override { return object == V || object == VIm; }
  void Attach(TCircuit* circuit) override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;
  void CollectVisibleCells(std::vector<Extended*>& cells) const override;
  // The signs of the currents attached: they change only with the structure.
  bool FixedDerivatives() const override { return true; }

 protected:
  std::unique_ptr<Extended> ownV_;
  std::unique_ptr<Extended> ownVIm_;
};

// A node held at a fixed voltage: no unknown, no equation. Its real cell is
// the supply property's value cell, which the node now owns.
class TVoltageNode : public TNode {
 public:
  TVoltageNode(std::string name, Extended* supplyCell);
  void Attach(TCircuit* circuit) override;
  Extended Residual(std::int32_t) override { return 0; }
  Extended Derivative(std::int32_t, Extended*) override { return kStructuralZero; }
  void SetSourceFactor(Extended f) override { *V = f * Preset; }
};

// An instance of a subcircuit class: its scope holds the members, which are
// connected and flattened into the circuit's element list.
class TSub : public TElement {
 public:
  std::vector<TElement*> Members;  // flattened, recursively (not owned)
  virtual void AppendMember(TElement* member) { Members.push_back(member); }
  void Connect() override;
};

// An element whose behaviour lives in a model library object (owned).
class TExternalElement : public TElement {
 public:
  explicit TExternalElement(TModelObject* model);
  ~TExternalElement() override;
  TModelObject* ModelObject() const { return model_; }
  TModelObject* Behaviour() override { return model_; }

  Extended Derivative(std::int32_t eq, Extended* p) override { return model_->Derivative(eq, p); }
  std::int32_t Reserved(std::int32_t eq, Extended* p) override { return model_->Reserved(eq, p); }
  void Declare() override { model_->Declare(); }
  Extended Residual(std::int32_t eq) override { return model_->Residual(eq); }
  void Accept() override { model_->Accept(); }
  void Predict(Extended w1, Extended w2, Extended w3) override { model_->Predict(w1, w2, w3); }
  void Connect() override;
  void Evaluate() override { model_->Evaluate(); }
  void Init() override { model_->Init(); }
  std::int32_t BiasPointDone() override { return model_->BiasPointDone(); }
  void SetSourceFactor(Extended f) override { model_->SetSourceFactor(f); }

 private:
  TModelObject* model_;
};

// Binds a freshly created model object: a TExternalElement owning it, SetHost, Declare.
std::unique_ptr<TExternalElement> BindModel(TModelObject* model, const std::string& name);

}  // namespace nodra::engine
