/*
 * Adapts watch lists and result buffers to the formula interfaces. TWatchRecord turns each watch
 * term into a TWatchComponent, TWatchVariables holds one record per watch, and TBufferResults
 * reads stored samples by point and unknown index. EvaluateFormula compiles a formula once against
 * these adapters and evaluates it at every point of a buffer. TFormulaCache keeps one compiled
 * expression per formula and per run, so export tables can evaluate point by point without
 * recompiling.
 */
#include "engine/result_adapters.h"

#include "ntl/expression.h"

namespace nodra::engine {

// Maps term i by its dynamic type: a variable gives its unknown index, and a current gives its
// real and imaginary indices with the sign as coefficient. An index out of range, or an
// unrecognised term, becomes a constant with Constant left at the component's default.
ntl::TWatchComponent TWatchRecord::Component(int32_t i) const {
  ntl::TWatchComponent c;
  if (i < 0 || i >= ComponentCount()) {
    c.Type = ntl::TWatchComponent::kConstant;  // nothing to add
    return c;
  }
  const TWatchTerm* term = watch_->Terms[static_cast<size_t>(i)].get();
  if (auto* v = dynamic_cast<const TVariableWatch*>(term)) {
    c.Type = ntl::TWatchComponent::kValue;
    c.Index = v->Index;
  } else if (auto* cw = dynamic_cast<const TCurrentWatch*>(term)) {
    c.Type = ntl::TWatchComponent::kCurrent;
    c.Index = cw->RealIndex;
    c.ImagIndex = cw->ImagIndex;
    c.Coefficient = cw->Sign;
  } else if (auto* k = dynamic_cast<const TConstantWatch*>(term)) {
    c.Type = ntl::TWatchComponent::kConstant;
    c.Constant = k->Value;
  } else {
    c.Type = ntl::TWatchComponent::kConstant;
  }
  return c;
}

void TWatchVariables::Reset(const TWatchList& watches) {
  // Each record keeps a pointer to its watch, so the list must stay unchanged while the records
  // are in use; reserving first allocates records_ once for the whole list.
  records_.clear();
  records_.reserve(watches.size());
  for (const TWatch& w : watches) records_.emplace_back(w);
}

const ntl::IVariableRecord* TWatchVariables::At(int32_t i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return &records_[static_cast<size_t>(i)];
}

Extended TBufferResults::ValueAt(int32_t sample, int32_t index) const {
  // Out-of-range samples, negative indices and indices past a point's own value count all read as
  // 0, so a point shorter than the others does not fault.
  if (sample < 0 || sample >= buffer_->Count() || index < 0) return 0;
  const TDataPoint& p = buffer_->Point(sample);
  return index < p.N() ? p.Values[static_cast<size_t>(index)] : 0;
}

TFormulaColumn EvaluateFormula(std::string_view formula, const TDataBuffer& buffer, const TWatchList& watches) {
  TFormulaColumn column;
  TWatchVariables variables(watches);
  TBufferResults results(buffer);
  auto e = ntl::TExpression::CreateFromText(formula, &results, &variables, nullptr);
  if (e->Error.Code != 0) {
    column.ErrorCode = e->Error.Code;
    return column;
  }
  const int32_t n = buffer.Count();
  column.Values.resize(static_cast<size_t>(n));
  column.Valid.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    // Clearing the error before each point keeps one failing point from marking the ones after it
    // invalid; a failed point stores 0 with Valid false.
    e->Error = {};
    e->SampleIndex = i;
    Extended v = e->Evaluate();
    column.Valid[static_cast<size_t>(i)] = e->Error.Code == 0;
    column.Values[static_cast<size_t>(i)] = e->Error.Code == 0 ? v : 0;
  }
  return column;
}

ntl::TExpression* TFormulaCache::Get(size_t f, const TDataBuffer& run) {
  // Switching to another run looks up or creates its entry list and sizes it to the formula count.
  // Pointers to std::map values stay valid as other runs are added.
  if (lastRun_ != &run) {
    lastEntries_ = &compiled_[&run];
    lastEntries_->resize(formulas_.size());
    lastRun_ = &run;
  }
  std::unique_ptr<TEntry>& entry = (*lastEntries_)[f];
  // A formula that fails to compile keeps its entry with a null expression, so it is not compiled
  // again and Get keeps returning nullptr.
  if (!entry) {
    entry = std::make_unique<TEntry>(run);
    entry->Expression = ntl::TExpression::CreateFromText(formulas_[f], &entry->Results, &variables_, nullptr);
    if (entry->Expression->Error.Code != 0) entry->Expression.reset();
  }
  return entry->Expression.get();
}

std::optional<Extended> TFormulaCache::Evaluate(size_t f, const TDataBuffer& run, int32_t point) {
  ntl::TExpression* e = Get(f, run);
  if (!e) return std::nullopt;
  e->SampleIndex = point;
  Extended v = e->Evaluate();
  if (e->Error.Code != 0) return std::nullopt;
  return v;
}

}  // namespace nodra::engine
