/*
 * Lets a library model declare itself without an engine. The constructor binds a THost through
 * SetHost and calls Declare, and THost turns each pin, supply pin, parameter and text the model
 * defines into an entry of the element's property list. Every value pointer handed back points
 * into a deque of cells owned by the host, which lives as long as the element. Analysis queries
 * return fixed neutral values.
 */
#include "cli/declared_model.h"

#include "ntl/property_list.h"

namespace nodra::cli {

// The engine services a model calls while it declares itself.
class TDeclaredModel::THost : public TModelObject {
 public:
  explicit THost(ntl::TPropertyList& properties) : properties_(properties) {}

  void SetHost(TModelObject*) override {}
  void DefineSupplyPin(const char* name, Extended** v, Extended** vIm, Extended potential) override {
    // A supply pin becomes a fixed node at its potential; its voltage cells start at zero.
    properties_.AddFixedNode(name, potential);
    *v = Cell();
    *vIm = Cell();
  }
  void DefineStringParameter(const char* name, std::string* s, const char* defaultText) override {
    // An existing property, such as DefGraphic added by the constructor, is left alone and the
    // model's string is not set.
    if (properties_.IndexOfName(name) >= 0) return;
    properties_.AddString(name, defaultText);
    if (s) *s = defaultText;
  }
  void DefinePin(const char* name, Extended** v, Extended** vIm, Extended** i, Extended** iIm) override {
    properties_.AddNode(name);
    *v = Cell();
    *vIm = Cell();
    *i = Cell();
    *iIm = Cell();
  }
  void DefinePinPair(const char* name1, Extended** v1, Extended** v1Im, Extended** i, Extended** iIm,
                     const char* name2, Extended** v2, Extended** v2Im) override {
    properties_.AddNode(name1);
    properties_.AddNode(name2);
    for (Extended** p : {v1, v1Im, i, iIm, v2, v2Im}) *p = Cell();
  }
  void DefineParameter(const char* name, Extended** p, Extended defaultValue) override {
    // A pointer the model already set is reused; the default is written into it and also recorded
    // as a float property.
    if (!*p) *p = Cell();
    **p = defaultValue;
    properties_.AddFloat(name, defaultValue);
  }
  void AddUnknown(Extended*) override {}
  bool StartsFromBiasPoint() override { return false; }
  int AnalysisKind() override { return kKindDC; }
  std::int32_t PointCount() override { return 0; }
  std::int32_t IntegrationOrder() override { return 1; }
  Extended HistoryX(std::int32_t) override { return 0; }
  Extended HistoryValue(Extended* p, std::int32_t) override { return p ? *p : 0; }
  Extended LoadState(Extended* p) override { return p ? *p : 0; }
  Extended CurrentX() override { return 0; }
  Extended CurrentFrequency() override { return 1; }
  void Attach(engine::TCircuit*) override {}
  bool RemoveParameter(const char* name) override {
    int32_t index = properties_.IndexOfName(name);
    // Only float properties can be removed; a missing name or any other kind returns false.
    if (index < 0 || properties_.At(index)->Kind != ntl::pkFloat) return false;
    properties_.Delete(index);
    return true;
  }
  std::int32_t RenameProperty(const char* name, const char* newName) override {
    int32_t index = properties_.IndexOfName(name);
    // The result is 0 whether or not the name was found.
    if (index >= 0) properties_.At(index)->SetName(newName);
    return 0;
  }
  void SetDefaultGraphic(const char* name) override {
    int32_t index = properties_.IndexOfName("DefGraphic");
    // The name is stored in double quotes, the same form as the empty default.
    if (index >= 0) properties_.At(index)->SetStringValue(std::string("\"") + name + "\"");
  }
  void SetEquationCount(std::int32_t) override {}
  void SaveState(Extended*) override {}
  Extended Derivative(std::int32_t, Extended*) override { return kNoDerivative; }
  std::int32_t Reserved(std::int32_t, Extended*) override { return 0; }
  void Declare() override {}
  Extended Residual(std::int32_t) override { return 0; }
  void Accept() override {}
  void Predict(Extended, Extended, Extended) override {}
  void Connect() override {}
  void Evaluate() override {}
  void Init() override {}
  std::int32_t BiasPointDone() override { return 0; }
  void SetSourceFactor(Extended) override {}

 private:
  // A deque keeps earlier cells in place when it grows, so pointers already given out stay valid.
  Extended* Cell() { return &cells_.emplace_back(0); }

  ntl::TPropertyList& properties_;
  std::deque<Extended> cells_;  // stable addresses for the model's pointers
};

TDeclaredModel::TDeclaredModel(TModelObject* model)
    : host_(std::make_unique<THost>(*Properties)), model_(model) {
  Model = model;
  // Every element has a default symbol, whatever its model declares.
  Properties->AddString("DefGraphic", "\"\"");
  // DefGraphic exists before Declare, so SetDefaultGraphic during declaration finds it and
  // DefineStringParameter does not add a second one.
  model_->SetHost(host_.get());
  model_->Declare();
}

// The model is released here, before the host it was bound to.
TDeclaredModel::~TDeclaredModel() { model_.reset(); }

}  // namespace nodra::cli
