/*
 * Builds the model catalog by creating each entry of the model table, giving it a recording host
 * and calling its Declare, so that the model's own pin and parameter definitions fill a TModelInfo
 * instead of wiring the model into a circuit. The host answers every other engine query with zeros
 * or no-ops. It also hands out value cells from a deque it owns, which is why each model is
 * destroyed before its host. ModelsPage then turns the collected list into one HTML page: a line
 * of index links, then, for each model, its terminals and, when it has any, a table of parameter
 * defaults.
 */
#include "resources/generators/model_catalog.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "modelapi/model_api.h"
#include "ntl/scaled.h"
#include "partica/model_table.h"

namespace nodra::help {

namespace {

// Every duplicate check, removal and rename below goes through this one comparison, so names are
// matched by partica's own model-name rule.
bool SameName(const std::string& a, const char* b) { return partica::SameModelName(a.c_str(), b); }

// Takes a model's declarations; every engine service answers like an
// element that is never simulated.
class TRecordingHost : public TModelObject {
 public:
  explicit TRecordingHost(TModelInfo& info) : info_(info) {}

  void SetHost(TModelObject*) override {}
  // A supply pin counts as a terminal; each voltage pointer gets its own fresh zero cell, so the
  // model can write through it during Declare without touching anything else.
  void DefineSupplyPin(const char* name, Extended** v, Extended** vIm, Extended) override {
    AddTerminal(name);
    *v = Cell(0);
    *vIm = Cell(0);
  }
  // A string parameter is recorded once, with its default text (a null default becomes empty) and
  // the Text flag; a later declaration of the same name is ignored, so the first default wins.
  void DefineStringParameter(const char* name, std::string* s, const char* defaultText) override {
    // Every model has these two; the page leaves them out.
    if (Parameter(name) || SameName("Description", name) || SameName("DefGraphic", name)) return;
    const std::string text = defaultText ? defaultText : "";
    info_.Parameters.push_back({name, text, true});
    if (s) *s = text;
  }
  // Every pin gets separate zero cells for voltage and current, real and imaginary; a pin declared
  // twice is listed once.
  void DefinePin(const char* name, Extended** v, Extended** vIm, Extended** i, Extended** iIm) override {
    AddTerminal(name);
    *v = Cell(0);
    *vIm = Cell(0);
    *i = Cell(0);
    *iIm = Cell(0);
  }
  // A pair records name1 before name2, keeping the order the terminals are connected in; only the
  // first gets current cells.
  void DefinePinPair(const char* name1, Extended** v1, Extended** v1Im, Extended** i, Extended** iIm,
                     const char* name2, Extended** v2, Extended** v2Im) override {
    DefinePin(name1, v1, v1Im, i, iIm);
    AddTerminal(name2);
    *v2 = Cell(0);
    *v2Im = Cell(0);
  }
  // Unlike string parameters, a repeated numeric declaration replaces the recorded default, so the
  // last one wins, while the parameter keeps its first place in the list; defaults are formatted
  // by FormatScaled to 6 significant digits.
  void DefineParameter(const char* name, Extended** p, Extended defaultValue) override {
    if (TModelParameter* existing = Parameter(name)) {
      existing->Default = ntl::FormatScaled(defaultValue, 6);
    } else {
      info_.Parameters.push_back({name, ntl::FormatScaled(defaultValue, 6), false});
    }
    // The model's pointer is aimed at a cell holding the default, so a model that reads the
    // parameter during Declare sees that value.
    if (p) *p = Cell(defaultValue);
  }
  void AddUnknown(Extended*) override {}
  // The context queries describe a DC analysis with no points, first-order integration and zero
  // position and frequency; history and load state just read back the cell they are given.
  bool StartsFromBiasPoint() override { return false; }
  int AnalysisKind() override { return kKindDC; }
  std::int32_t PointCount() override { return 0; }
  std::int32_t IntegrationOrder() override { return 1; }
  Extended HistoryX(std::int32_t) override { return 0; }
  Extended HistoryValue(Extended* p, std::int32_t) override { return p ? *p : 0; }
  Extended LoadState(Extended* p) override { return p ? *p : 0; }
  Extended CurrentX() override { return 0; }
  Extended CurrentFrequency() override { return 0; }
  void Attach(engine::TCircuit*) override {}
  // Lets a model drop a parameter declared earlier; false when no listed parameter has that name.
  bool RemoveParameter(const char* name) override {
    auto& list = info_.Parameters;
    const auto it = std::find_if(list.begin(), list.end(), [&](const TModelParameter& p) { return SameName(p.Name, name); });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
  }
  // Parameters are searched before terminals, and only the first match is renamed; the result is
  // the number renamed, 0 or 1.
  std::int32_t RenameProperty(const char* name, const char* newName) override {
    if (TModelParameter* p = Parameter(name)) {
      p->Name = newName;
      return 1;
    }
    for (std::string& t : info_.Terminals)
      if (SameName(t, name)) {
        t = newName;
        return 1;
      }
    return 0;
  }
  void SetDefaultGraphic(const char*) override {}
  void SetEquationCount(std::int32_t) override {}
  void SaveState(Extended*) override {}
  Extended Derivative(std::int32_t, Extended*) override { return kStructuralZero; }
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
  // Returns the address of a new cell holding value; the cell lives as long as the host.
  Extended* Cell(Extended value) {
    cells_.push_back(value);
    return &cells_.back();
  }
  // Keeps Terminals in first-declared order, without duplicates.
  void AddTerminal(const char* name) {
    for (const std::string& t : info_.Terminals)
      if (SameName(t, name)) return;
    info_.Terminals.emplace_back(name);
  }
  TModelParameter* Parameter(const char* name) {
    for (TModelParameter& p : info_.Parameters)
      if (SameName(p.Name, name)) return &p;
    return nullptr;
  }

  TModelInfo& info_;
  std::deque<Extended> cells_;  // addresses stay put while the model holds them
};

// Escapes the four characters that would break element text or a double-quoted attribute; names go
// through it in ids, hrefs and table cells alike.
std::string Html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// Each table entry yields one TModelInfo, in table order; when create returns null the entry keeps
// its name with no terminals or parameters.
std::vector<TModelInfo> DescribeModels() {
  std::vector<TModelInfo> models;
  for (const partica::TModelEntry& entry : partica::ModelTable()) {
    TModelInfo info;
    info.Name = entry.name;
    std::unique_ptr<TModelObject> model(entry.create());
    if (model) {
      TRecordingHost host(info);
      model->SetHost(&host);
      // Declare fills info through host; host is local to this block, so the model must be
      // released before it goes.
      model->Declare();
      model.reset();  // before the host's cells go
    }
    models.push_back(std::move(info));
  }
  return models;
}

// english picks only the fixed texts; everything else on the page comes from models.
std::string ModelsPage(const std::vector<TModelInfo>& models, bool english) {
  const char* title = english ? "Standard models" : "Modele standardowe";
  std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
  page += title;
  page += "</title></head><body>\n<h1>";
  page += title;
  page += "</h1>\n<p>";
  page += english
              ? "The models of the Partica library. An element names its model in an NTL class of kind "
                "<code>model</code> declared <code>external</code>; terminals are connected in the order listed, "
                "parameters left out take the default shown."
              : "Modele biblioteki Partica. Element wskazuje swój model w klasie NTL rodzaju <code>model</code> "
                "zadeklarowanej jako <code>external</code>; końcówki łączy się w podanej kolejności, a parametry "
                "pominięte przyjmują wartość domyślną.";
  page += "</p>\n<p>";
  for (const TModelInfo& m : models) page += "<a href=\"#" + Html(m.Name) + "\">" + Html(m.Name) + "</a> ";
  page += "</p>\n";
  const char* terminals = english ? "Terminals" : "Końcówki";
  const char* parameter = english ? "Parameter" : "Parametr";
  const char* defaultValue = english ? "Default" : "Wartość domyślna";
  const char* none = english ? "none" : "brak";
  for (const TModelInfo& m : models) {
    // Each heading carries the model name both as an id and as a named anchor, either of which the
    // index links can resolve.
    page += "<h2 id=\"" + Html(m.Name) + "\"><a name=\"" + Html(m.Name) + "\"></a>" + Html(m.Name) + "</h2>\n<p><b>";
    page += terminals;
    page += ":</b> ";
    // With no terminals the word for none is shown; otherwise terminals are comma-joined in
    // declared order.
    if (m.Terminals.empty()) page += none;
    for (size_t i = 0; i < m.Terminals.size(); ++i) page += (i ? ", " : "") + Html(m.Terminals[i]);
    page += "</p>\n";
    // Models without parameters get no table at all.
    if (m.Parameters.empty()) continue;
    page += "<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\"><tr><th>";
    page += parameter;
    page += "</th><th>";
    page += defaultValue;
    page += "</th></tr>\n";
    for (const TModelParameter& p : m.Parameters)
      page += "<tr><td>" + Html(p.Name) + "</td><td>" + Html(p.Default) +
              "</td></tr>\n";
    page += "</table>\n";
  }
  page += "</body></html>\n";
  return page;
}

}  // namespace nodra::help
