#pragma once
// A stand-in for the engine element that owns a model: answers the services
// a model calls the way the engine does (pins get node cells at Connect,
// parameters live in property cells, a small result buffer answers the
// history services), and lets a test set voltages, currents, parameters,
// the analysis kind, time and frequency, then call the model directly.
//
//   auto host = MakeHost("C");          // through Partica's CreateElement
//   host->SetParameter("C", 1e-6);
//   host->Connect();
//   host->SetKind(kKindTransient);
//   host->StoreAndAccept();             // stores the present cells as a point
//   host->SetX(1e-3);
//   host->Model().Residual(1);

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "modelapi/model_api.h"

namespace nodra::partica::test {

// What an unknown cell stands for; the checker scales steps by it.
enum class TCellRole { Voltage, Current, Other };

struct TUnknown {
  Extended* cell;
  TCellRole role;
  std::string label;  // "V(#1)", "Iim(#Out1)", "X1"...
};

class TFakeHost : public TModelObject {
 public:
  // Takes the model, binds it (SetHost) and lets it declare itself.
  explicit TFakeHost(TModelObject* model) : model_(model) {
    // Every engine element declares "DefGraphic" before its model does.
    AddProp("DefGraphic", TPropKind::String);
    strings_.push_back({"DefGraphic", &defGraphic_, "\"\""});
    model_->SetHost(this);
    model_->Declare();
  }
  ~TFakeHost() override { model_.reset(); }

  TModelObject& Model() { return *model_; }

  // ---- Building -------------------------------------------------------

  // Before Connect: pin `pin` is wired to the node of `withPin`.
  void ShareNode(const std::string& pin, const std::string& withPin) {
    Pin(pin).sharesWith = withPin;
  }
  // Before Connect: a sensing pin left open is held at its potential.
  void LeaveOpen(const std::string& pin) { Pin(pin).open = true; }

  // Binds every pin to a node, resolves parameters, then the model's Connect.
  void Connect() override {
    for (TPin& pin : pins_) {
      if (pin.sharesWith.empty()) {
        bool fixed = pin.supply && pin.open;
        nodes_.push_back({NewCell(fixed ? pin.potential : 0), NewCell(0), fixed, pin.name});
        pin.node = nodes_.size() - 1;
      }
    }
    for (TPin& pin : pins_) {
      if (!pin.sharesWith.empty()) pin.node = Pin(pin.sharesWith).node;
      *pin.v = nodes_[pin.node].v;
      *pin.vIm = nodes_[pin.node].vIm;
    }
    EvaluateParameters();
    model_->Connect();
  }

  // Parameter links: float parameters read the property cell itself.
  void EvaluateParameters() {
    for (TParam& p : params_)
      if (!p.removed) *p.target = p.cell;
    for (TString& s : strings_)
      if (s.target) *s.target = s.value;
  }

  // Like building the equation system of a kind: the unknowns and the
  // equation count follow the kind; then the model's Init.
  void SetKind(int kind) {
    kind_ = kind;
    if (kind == kKindTransient) x_ = 0;
    model_->Init();
  }

  // ---- Analysis state -------------------------------------------------

  void SetX(Extended x) { x_ = x; }
  void SetFrequency(Extended f) { frequency_ = f; }
  void SetIntegrationOrder(int order) { order_ = order; }
  void SetStartsFromBiasPoint(bool b) { fromBias_ = b; }
  // Without a result buffer the history services answer as the engine does.
  void SetHasBuffer(bool b) { hasBuffer_ = b; }

  // Stores the present cells as the newest point of the buffer.
  void StorePoint() {
    TPoint point{x_, {}};
    for (const TUnknown& u : Unknowns()) point.values[u.cell] = *u.cell;
    points_.push_back(std::move(point));
  }
  // After a point is stored the engine lets every model take it.
  void StoreAndAccept() {
    StorePoint();
    model_->Accept();
  }
  void ClearPoints() { points_.clear(); }

  // ---- Cells ----------------------------------------------------------

  Extended* VoltageCell(const std::string& pin) { return nodes_.at(Pin(pin).node).v; }
  Extended* VoltageImCell(const std::string& pin) { return nodes_.at(Pin(pin).node).vIm; }
  Extended* CurrentCell(const std::string& pin) { return Pin(pin).i; }
  Extended* CurrentImCell(const std::string& pin) { return Pin(pin).iIm; }
  void SetVoltage(const std::string& pin, Extended v, Extended vIm = 0) {
    *VoltageCell(pin) = v;
    *VoltageImCell(pin) = vIm;
  }
  Extended Voltage(const std::string& pin) { return *VoltageCell(pin); }

  // The property cell of a float parameter (the cell the model reads after Connect).
  Extended* ParameterCell(const std::string& name) { return Param(name).cell; }
  void SetParameter(const std::string& name, Extended value) { *Param(name).cell = value; }
  Extended Parameter(const std::string& name) { return *Param(name).cell; }
  bool HasParameter(const std::string& name) {
    for (TParam& p : params_)
      if (!p.removed && Same(p.name, name)) return true;
    return false;
  }
  // Text of a string property.
  std::string StringProperty(const std::string& name) {
    for (TString& s : strings_)
      if (Same(s.name, name)) return s.value;
    throw std::out_of_range("no string property " + name);
  }

  // Property names in declaration order, "DefGraphic" first; pins, float
  // and string parameters alike.
  std::vector<std::string> PropertyNames() const {
    std::vector<std::string> names;
    for (const TProp& p : props_)
      if (!p.removed) names.push_back(p.name);
    return names;
  }

  // Unknowns of the present kind in the engine's order: the element's own
  // (branch currents, real then imaginary, then added cells), then the
  // voltages of the nodes that are not held fixed.
  std::vector<TUnknown> Unknowns() {
    bool complex = IsComplexKind(kind_);
    std::vector<TUnknown> list = ElementUnknowns();
    for (const TNodeCells& n : nodes_) {
      if (n.fixed) continue;
      list.push_back({n.v, TCellRole::Voltage, "V(" + n.name + ")"});
      if (complex) list.push_back({n.vIm, TCellRole::Voltage, "Vim(" + n.name + ")"});
    }
    return list;
  }

  // Equations of the element in the present kind: one per own unknown.
  int EquationCount() {
    if (equationCountOverride_ >= 0) return equationCountOverride_;
    return static_cast<int>(ElementUnknowns().size());
  }

  // ---- Engine services ------------------------------------------------

  void SetHost(TModelObject*) override {}
  void DefineSupplyPin(const char* name, Extended** v, Extended** vIm, Extended potential) override {
    AddProp(name, TPropKind::Pin);
    AddPin(name, v, vIm, nullptr, nullptr, 0, true, potential);
  }
  void DefineStringParameter(const char* name, std::string* s, const char* defaultText) override {
    if (HasProp(name)) return;
    AddProp(name, TPropKind::String);
    strings_.push_back({name, s, defaultText ? defaultText : ""});
  }
  void DefinePin(const char* name, Extended** v, Extended** vIm, Extended** i,
                 Extended** iIm) override {
    AddProp(name, TPropKind::Pin);
    *i = NewCell(0);
    *iIm = NewCell(0);
    AddPin(name, v, vIm, *i, *iIm, 1, false, 0);
  }
  void DefinePinPair(const char* name1, Extended** v1, Extended** v1Im, Extended** i, Extended** iIm,
                     const char* name2, Extended** v2, Extended** v2Im) override {
    AddProp(name1, TPropKind::Pin);
    AddProp(name2, TPropKind::Pin);
    *i = NewCell(0);
    *iIm = NewCell(0);
    AddPin(name1, v1, v1Im, *i, *iIm, 1, false, 0);
    AddPin(name2, v2, v2Im, *i, *iIm, -1, false, 0);
  }
  void DefineParameter(const char* name, Extended** p, Extended defaultValue) override {
    if (!*p) *p = NewCell(defaultValue);
    **p = defaultValue;
    AddProp(name, TPropKind::Float);
    params_.push_back({name, p, NewCell(defaultValue), false});
  }
  void AddUnknown(Extended* p) override { added_.push_back(p); }
  bool StartsFromBiasPoint() override { return fromBias_; }
  int AnalysisKind() override { return kind_; }
  std::int32_t PointCount() override {
    return hasBuffer_ ? static_cast<std::int32_t>(points_.size()) : 0;
  }
  std::int32_t IntegrationOrder() override { return order_; }
  Extended HistoryX(std::int32_t k) override {
    if (!hasBuffer_) return 0;
    if (k <= 0) return x_;
    std::int64_t i = static_cast<std::int64_t>(points_.size()) - k;
    return i >= 0 ? points_[i].x : 0;
  }
  Extended HistoryValue(Extended* p, std::int32_t k) override {
    if (!hasBuffer_ || k <= 0 || !IsUnknown(p)) return *p;
    std::int64_t i = static_cast<std::int64_t>(points_.size()) - k;
    if (i < 0) return 0;
    auto it = points_[i].values.find(p);
    return it == points_[i].values.end() ? *p : it->second;
  }
  Extended LoadState(Extended* p) override {
    auto it = state_.find(p);
    return (hasBuffer_ && it != state_.end()) ? it->second : *p;
  }
  Extended CurrentX() override { return x_; }
  Extended CurrentFrequency() override { return frequency_; }
  void Attach(engine::TCircuit*) override {}
  bool RemoveParameter(const char* name) override {
    for (TParam& p : params_) {
      if (!p.removed && Same(p.name, name)) {
        p.removed = true;
        for (TProp& prop : props_)
          if (!prop.removed && prop.kind == TPropKind::Float && Same(prop.name, name)) prop.removed = true;
        return true;
      }
    }
    return false;
  }
  std::int32_t RenameProperty(const char* name, const char* newName) override {
    for (TProp& prop : props_) {
      if (prop.removed || !Same(prop.name, name)) continue;
      for (TPin& pin : pins_)
        if (Same(pin.name, name)) pin.name = newName;
      for (TParam& p : params_)
        if (Same(p.name, name)) p.name = newName;
      for (TString& s : strings_)
        if (Same(s.name, name)) s.name = newName;
      prop.name = newName;
      break;
    }
    return 0;
  }
  void SetDefaultGraphic(const char* name) override {
    for (TString& s : strings_)
      if (Same(s.name, "DefGraphic")) s.value = std::string("\"") + name + "\"";
  }
  void SetEquationCount(std::int32_t n) override { equationCountOverride_ = n; }
  void SaveState(Extended* p) override { state_[p] = *p; }

  // The engine element's own defaults for the model operations.
  Extended Derivative(std::int32_t, Extended*) override { return kNoDerivative; }
  std::int32_t Reserved(std::int32_t, Extended*) override { return 0; }
  void Declare() override {}
  Extended Residual(std::int32_t) override { return 0; }
  void Accept() override {}
  void Predict(Extended, Extended, Extended) override {}
  void Evaluate() override {}
  void Init() override {}
  std::int32_t BiasPointDone() override { return 0; }
  void SetSourceFactor(Extended) override {}

 private:
  enum class TPropKind { Pin, Float, String };
  struct TProp {
    std::string name;
    TPropKind kind;
    bool removed = false;
  };
  struct TPin {
    std::string name;
    Extended** v = nullptr;
    Extended** vIm = nullptr;
    Extended* i = nullptr;
    Extended* iIm = nullptr;
    int sign = 0;
    bool supply = false;
    Extended potential = 0;
    std::size_t node = 0;
    std::string sharesWith;
    bool open = false;
  };
  struct TNodeCells {
    Extended* v;
    Extended* vIm;
    bool fixed;
    std::string name;
  };
  struct TParam {
    std::string name;
    Extended** target;
    Extended* cell;
    bool removed;
  };
  struct TString {
    std::string name;
    std::string* target;
    std::string value;
  };
  struct TPoint {
    Extended x;
    std::map<const Extended*, Extended> values;
  };

  static bool Same(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
             return std::tolower(x) == std::tolower(y);
           });
  }
  Extended* NewCell(Extended value) {
    cells_.push_back(value);
    return &cells_.back();
  }
  bool HasProp(const std::string& name) const {
    for (const TProp& p : props_)
      if (!p.removed && Same(p.name, name)) return true;
    return false;
  }
  void AddProp(const std::string& name, TPropKind kind) { props_.push_back({name, kind}); }
  void AddPin(const char* name, Extended** v, Extended** vIm, Extended* i, Extended* iIm, int sign,
              bool supply, Extended potential) {
    TPin pin;
    pin.name = name;
    pin.v = v;
    pin.vIm = vIm;
    pin.i = i;
    pin.iIm = iIm;
    pin.sign = sign;
    pin.supply = supply;
    pin.potential = potential;
    pins_.push_back(std::move(pin));
  }
  TPin& Pin(const std::string& name) {
    for (TPin& p : pins_)
      if (Same(p.name, name)) return p;
    throw std::out_of_range("no pin " + name);
  }
  TParam& Param(const std::string& name) {
    for (TParam& p : params_)
      if (!p.removed && Same(p.name, name)) return p;
    throw std::out_of_range("no parameter " + name);
  }
  std::vector<TUnknown> ElementUnknowns() {
    bool complex = IsComplexKind(kind_);
    std::vector<TUnknown> list;
    for (const TPin& pin : pins_) {
      if (!pin.i) continue;
      bool listed = std::any_of(list.begin(), list.end(),
                                [&](const TUnknown& u) { return u.cell == pin.i; });
      if (listed) continue;
      list.push_back({pin.i, TCellRole::Current, "I(" + pin.name + ")"});
      if (complex) list.push_back({pin.iIm, TCellRole::Current, "Iim(" + pin.name + ")"});
    }
    for (std::size_t k = 0; k < added_.size(); ++k)
      list.push_back({added_[k], TCellRole::Other, "X" + std::to_string(k + 1)});
    return list;
  }
  bool IsUnknown(const Extended* p) {
    for (const TUnknown& u : Unknowns())
      if (u.cell == p) return true;
    return false;
  }

  std::unique_ptr<TModelObject> model_;
  std::deque<Extended> cells_;  // stable addresses
  std::vector<TProp> props_;
  std::vector<TPin> pins_;
  std::vector<TNodeCells> nodes_;
  std::vector<TParam> params_;
  std::vector<TString> strings_;
  std::vector<Extended*> added_;
  std::vector<TPoint> points_;
  std::map<const Extended*, Extended> state_;
  std::string defGraphic_;
  int kind_ = kKindDC;
  Extended x_ = 0;
  Extended frequency_ = 1;
  int order_ = 1;
  bool fromBias_ = false;
  bool hasBuffer_ = true;
  int equationCountOverride_ = -1;
};

// Partica, loaded once from the program folder for the whole test run.
inline TCreateElementProc ParticaCreateElement() {
  static void* handle = dlopen(NODRA_BIN_DIR "/Partica.so", RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw std::runtime_error(std::string("cannot load Partica.so: ") + dlerror());
  static auto create = reinterpret_cast<TCreateElementProc>(dlsym(handle, kCreateElementName));
  return create;
}

// A host around a new Partica model, or nullptr when the name is unknown.
inline std::unique_ptr<TFakeHost> MakeHost(const char* model) {
  TModelObject* object = ParticaCreateElement()(model);
  return object ? std::make_unique<TFakeHost>(object) : nullptr;
}

}  // namespace nodra::partica::test
