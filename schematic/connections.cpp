#include "schematic/connections.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ntl/custom_element.h"
#include "ntl/messages.h"
#include "ntl/property_list.h"
#include "ntl/same_text.h"
#include "ntl/user_interface.h"
#include "schematic/drawing.h"
#include "schematic/gr_line.h"
#include "schematic/gr_pin.h"
#include "schematic/graph_element.h"

namespace nodra::schematic {

using ntl::TProperty;
using ntl::TPropertyList;

namespace {

// A wire being walked holds this name, so a loop of wires ends the walk.
const std::string kWalking = "?";
// Walks deeper than this (a chain of that many wires) give up rather than exhaust the stack.
constexpr int kMaxWalkDepth = 20000;

std::vector<TGrPin*> ExactPins(TGraphElement& symbol) {
  std::vector<TGrPin*> pins;
  symbol.ForEachLiveChild([&](TGraphElement& child) {
    if (child.IsPin())
      if (TGrPin* pin = child.AsPin()) pins.push_back(pin);
  });
  return pins;
}

bool IsClass(const TGraphElement& e, const char* name) {
  return e.Properties && ntl::SameText(e.Properties->BaseClass, name);
}

// Every alias of the model Main's elements that points into the model Main, recursively.
template <typename Visit>
void ForEachAliasInto(TPropertyList& modelMain, TPropertyList& scope, Visit&& visit) {
  for (TProperty* entry : scope.Items()) {
    if (ntl::IsAliasKind(entry->Kind) && entry->TargetList() == &modelMain) visit(scope, *entry);
    if (entry->Kind == ntl::pkObject && entry->Element() && entry->Element()->Properties)
      ForEachAliasInto(modelMain, *entry->Element()->Properties, visit);
  }
}

// Removes one entry of the model Main without moving the aliases that point behind it.
void DeleteModelEntry(TPropertyList& modelMain, int32_t index) {
  modelMain.Delete(index);
  ForEachAliasInto(modelMain, modelMain, [&](TPropertyList&, TProperty& alias) {
    if (alias.TargetIndex > index) --alias.TargetIndex;
  });
}

// A node fixed after terminals were bound to it: those become fixed references too.
void MakeFixed(TPropertyList& modelMain, TProperty& node, Extended voltage) {
  if (node.Kind == ntl::pkFixedNode) {
    *node.FloatCell() = voltage;
    return;
  }
  node.ReleaseValue();
  node.Kind = ntl::pkFixedNode;
  node.SetFloatCell(new Extended(voltage));
  int32_t index = modelMain.IndexOf(&node);
  ForEachAliasInto(modelMain, modelMain, [&](TPropertyList&, TProperty& alias) {
    if (alias.Kind == ntl::pkNodeRef && alias.TargetIndex == index) alias.Kind = ntl::pkFixedNodeRef;
  });
}

bool IsNodeEntry(const TProperty& entry) {
  return entry.Kind == ntl::pkNode || ntl::IsNodeAliasKind(entry.Kind) || entry.Kind == ntl::pkFixedNode;
}

std::string Walk(TConnectionContext& context, Extended x, Extended y, const TGrWire* exclude, int depth);

// What the walk asks of one top-level element at a point: "" when it names nothing there.
std::string Visit(TConnectionContext& context, TProperty* entry, Extended x, Extended y, const TGrWire* exclude,
                  int depth, bool& found) {
  found = false;
  TGraphElement* e = TDrawing::ElementOf(entry);
  if (!e || e->IsDeleted()) return "";
  if (TGrWire* w = e->AsWire()) {
    if (w == exclude || w->NodeName == kWalking) return "";
    bool atFirst = SamePoint(w->X1, w->Y1, x, y);
    bool atSecond = !atFirst && SamePoint(w->X2, w->Y2, x, y);
    if (!atFirst && !atSecond) return "";
    if (!w->NodeName.empty()) {
      found = true;
      return w->NodeName;
    }
    w->NodeName = kWalking;
    std::string name =
        atFirst ? Walk(context, w->X2, w->Y2, w, depth + 1) : Walk(context, w->X1, w->Y1, w, depth + 1);
    w->NodeName = name == kWalking ? "" : name;
    found = !w->NodeName.empty();
    return w->NodeName;
  }
  TGrPin* pinHere = nullptr;
  e->ForEachLiveChild([&](TGraphElement& child) {
    TGrPin* pin = child.AsPin();
    if (!pinHere && pin && SamePoint(pin->X, pin->Y, x, y)) pinHere = pin;
  });
  if (!pinHere) return "";
  if (!pinHere->NodeName.empty()) {
    found = true;
    return pinHere->NodeName;
  }
  if (IsClass(*e, "ModelPin") && context.ModelMain) {
    // A ModelPin names its node after itself.
    pinHere->NodeName = entry->Name();
    context.ModelMain->AddNode(entry->Name());
    found = true;
    return pinHere->NodeName;
  }
  return "";
}

}  // namespace

// Every wire end and every pin of a top-level element, by the cell of a grid
// as fine as the tolerance of coinciding points: points that coincide lie in
// the same or a neighbouring cell.
class TConnectionIndex {
 public:
  explicit TConnectionIndex(TDrawing& drawing) {
    const std::vector<TProperty*>& items = drawing.Elements->Items();
    for (size_t order = 0; order < items.size(); ++order) {
      TGraphElement* e = TDrawing::ElementOf(items[order]);
      if (!e) continue;
      if (TGrWire* w = e->AsWire()) {
        Add(w->X1, w->Y1, order);
        Add(w->X2, w->Y2, order);
        continue;
      }
      e->ForEachLiveChild([&](TGraphElement& child) {
        if (TGrPin* pin = child.AsPin()) Add(pin->X, pin->Y, order);
      });
    }
  }

  // Positions in the element list of everything with a point near (x, y), in list order.
  std::vector<size_t> Near(Extended x, Extended y) const {
    std::vector<size_t> result;
    std::optional<int64_t> cx = Cell(x), cy = Cell(y);
    if (!cx || !cy) return result;
    for (int64_t i = -1; i <= 1; ++i)
      for (int64_t j = -1; j <= 1; ++j) {
        auto it = cells_.find(Key(*cx + i, *cy + j));
        if (it != cells_.end()) result.insert(result.end(), it->second.begin(), it->second.end());
      }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
  }

 private:
  static constexpr Extended kCell = 1e-4L;
  // Far-off coordinates share the outermost cells: slower there, never wrong.
  static constexpr int64_t kLimit = int64_t{1} << 40;

  static std::optional<int64_t> Cell(Extended v) {
    if (std::isnan(v)) return std::nullopt;  // a NaN point coincides with nothing
    Extended c = std::floor(v / kCell);
    if (!(c > -kLimit)) return -kLimit;
    if (!(c < kLimit)) return kLimit;
    return static_cast<int64_t>(c);
  }
  static uint64_t Key(int64_t x, int64_t y) {
    return (static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL) ^ static_cast<uint64_t>(y);
  }
  void Add(Extended x, Extended y, size_t order) {
    std::optional<int64_t> cx = Cell(x), cy = Cell(y);
    if (cx && cy) cells_[Key(*cx, *cy)].push_back(order);
  }

  std::unordered_map<uint64_t, std::vector<size_t>> cells_;
};

namespace {

std::string Walk(TConnectionContext& context, Extended x, Extended y, const TGrWire* exclude, int depth) {
  if (!context.Drawing || depth >= kMaxWalkDepth) return "";
  const std::vector<TProperty*>& items = context.Drawing->Elements->Items();
  bool found = false;
  if (context.Index) {
    for (size_t order : context.Index->Near(x, y)) {
      std::string name = Visit(context, items[order], x, y, exclude, depth, found);
      if (found) return name;
    }
    return "";
  }
  for (TProperty* entry : items) {
    std::string name = Visit(context, entry, x, y, exclude, depth, found);
    if (found) return name;
  }
  return "";
}

}  // namespace

std::string NodeAt(TConnectionContext& context, Extended x, Extended y, const TGrWire* exclude) {
  return Walk(context, x, y, exclude, 0);
}

TAnalysisResult AnalyseConnections(TConnectionContext& context) {
  if (!context.GraphicsMode || !context.ConnectionsChanged || !context.Drawing || !context.ModelMain)
    return TAnalysisResult::Skipped;
  context.ConnectionsChanged = false;
  if (context.Ui) context.Ui->SetStatus(Msg(kMsgAnalysingConnections));
  TDrawing& drawing = *context.Drawing;
  TPropertyList& modelMain = *context.ModelMain;
  // Geometry stays as it is during the analysis, so one index serves every walk.
  std::optional<TConnectionIndex> index;
  if (context.UseIndex) index.emplace(drawing);
  struct TIndexScope {
    TConnectionContext& c;
    ~TIndexScope() { c.Index = nullptr; }
  } scope{context};
  context.Index = index ? &*index : nullptr;

  for (TProperty* entry : drawing.Elements->Items()) {
    TGraphElement* e = TDrawing::ElementOf(entry);
    if (!e) continue;
    if (TGrWire* w = e->AsWire())
      w->NodeName.clear();
    else
      for (TGrPin* pin : ExactPins(*e)) pin->NodeName.clear();
  }
  // Terminals back to unbound, then the old nodes go.
  for (int32_t i = modelMain.Count() - 1; i >= 0; --i) {
    TProperty* entry = modelMain.At(i);
    if (entry->Kind != ntl::pkObject || !entry->Element() || !entry->Element()->Properties) continue;
    TPropertyList& terminals = *entry->Element()->Properties;
    for (TProperty* terminal : terminals.Items())
      if (ntl::IsNodeAliasKind(terminal->Kind)) terminals.UnlinkNode(terminal);
  }
  for (int32_t i = modelMain.Count() - 1; i >= 0; --i) {
    uint8_t kind = modelMain.At(i)->Kind;
    if (kind == ntl::pkNode || kind == ntl::pkFixedNode) DeleteModelEntry(modelMain, i);
  }

  int net = 1;
  std::vector<TProperty*> entries = drawing.Elements->Items();
  for (TProperty* entry : entries) {
    TGraphElement* e = TDrawing::ElementOf(entry);
    if (!e || e->IsDeleted()) continue;
    if (TGrWire* w = e->AsWire()) {
      std::string first = NodeAt(context, w->X1, w->Y1, w);
      if (!first.empty()) w->NodeName = first;
      std::string second = NodeAt(context, w->X2, w->Y2, w);
      if (!second.empty()) w->NodeName = second;
      continue;
    }
    for (TGrPin* pin : ExactPins(*e)) {
      std::string name = NodeAt(context, pin->X, pin->Y, nullptr);
      if (name.empty()) {
        // Only something else at the pin makes a node: a wire end or another pin.
        e->SetDeleted(true);
        TGraphElement* other = drawing.WireEndAt(pin->X, pin->Y);
        e->SetDeleted(false);
        if (!other) continue;
        name = "Net" + std::to_string(net++);
        pin->NodeName = name;
        modelMain.AddNode(name);
      }
      TProperty* node = modelMain.Find(name);
      if (node && !IsNodeEntry(*node)) node = nullptr;  // an element of that name is no node
      TProperty* terminal = modelMain.Find(entry->Name() + "." + pin->Name);
      if (node && terminal && IsNodeEntry(*terminal) && terminal->Owner() != &modelMain)
        modelMain.LinkNode(modelMain.IndexOf(node), terminal);
      if (!node) continue;
      TProperty* model = modelMain.Find(entry->Name());
      if (!model || model->Kind != ntl::pkObject || !model->Element() || !model->Element()->Properties) continue;
      TPropertyList& values = *model->Element()->Properties;
      if (!ntl::SameText(values.BaseClass, "ConstVoltage") && !ntl::SameText(values.BaseClass, "Ground")) continue;
      if (values.IndexOfName("V") < 0) continue;
      Extended voltage = values.GetFloat("V");
      if (node->Kind == ntl::pkFixedNode && *node->FloatCell() != voltage) {
        drawing.ClearSelection();
        drawing.Select(entry);
        if (context.Ui) context.Ui->ShowMessage(Msg(kMsgConflictingSupplies), TMsgKind::Error);
        return TAnalysisResult::ConflictingSupply;
      }
      MakeFixed(modelMain, *node, voltage);
    }
  }
  drawing.RefreshTexts();
  if (context.Ui) context.Ui->SetStatus("");
  return TAnalysisResult::Done;
}

}  // namespace nodra::schematic
