#pragma once
// Result formulas read circuit variables and stored samples through the
// interfaces of ntl/result_source.h; these adapters present a circuit's watch
// lists and result buffers that way without copying the samples.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_buffer.h"
#include "engine/watch.h"
#include "ntl/expression.h"
#include "ntl/result_source.h"

namespace nodra::engine {

// One watch as a formula variable. The watch must outlive the record.
class TWatchRecord : public ntl::IVariableRecord {
 public:
  explicit TWatchRecord(const TWatch& watch) : watch_(&watch) {}
  std::string_view Name() const override { return watch_->Name; }
  int32_t ComponentCount() const override { return static_cast<int32_t>(watch_->Terms.size()); }
  ntl::TWatchComponent Component(int32_t i) const override;

 private:
  const TWatch* watch_;
};

// A watch list as the variables of result formulas. Rebuild it (or call
// Reset) whenever the list itself changes.
class TWatchVariables : public ntl::IVariableList {
 public:
  explicit TWatchVariables(const TWatchList& watches) { Reset(watches); }
  void Reset(const TWatchList& watches);
  int32_t Count() const override { return static_cast<int32_t>(records_.size()); }
  const ntl::IVariableRecord* At(int32_t i) const override;

 private:
  std::vector<TWatchRecord> records_;
};

// The samples of one result buffer. The buffer must outlive the adapter.
class TBufferResults : public ntl::IResultSource {
 public:
  explicit TBufferResults(const TDataBuffer& buffer) : buffer_(&buffer) {}
  int32_t PointCount() const override { return buffer_->Count(); }
  Extended ValueAt(int32_t sample, int32_t index) const override;
  int AnalysisType() const override { return buffer_->Kind; }

 private:
  const TDataBuffer* buffer_;
};

// The value of a result formula at every stored point of a buffer.
struct TFormulaColumn {
  int32_t ErrorCode = 0;        // compile error; then Values is empty
  std::vector<Extended> Values;  // one per point
  std::vector<bool> Valid;       // false where the evaluation failed
};
TFormulaColumn EvaluateFormula(std::string_view formula, const TDataBuffer& buffer, const TWatchList& watches);

// Result formulas over one watch list, each compiled once per result buffer
// and evaluated point by point (export tables of every run).
class TFormulaCache {
 public:
  // formulas and watches must outlive the cache.
  TFormulaCache(const std::vector<std::string>& formulas, const TWatchList& watches)
      : formulas_(formulas), variables_(watches) {}

  // The compiled formula f for run, or nullptr when it does not compile.
  ntl::TExpression* Get(size_t f, const TDataBuffer& run);
  // Its value at a stored point; nullopt when it does not compile or evaluate.
  std::optional<Extended> Evaluate(size_t f, const TDataBuffer& run, int32_t point);

 private:
  struct TEntry {
    explicit TEntry(const TDataBuffer& run) : Results(run) {}
    TBufferResults Results;
    std::unique_ptr<ntl::TExpression> Expression;
  };
  const std::vector<std::string>& formulas_;
  TWatchVariables variables_;
  // Per run, per formula: null until asked. A table asks run after run,
  // so the last run's list is kept at hand.
  std::map<const TDataBuffer*, std::vector<std::unique_ptr<TEntry>>> compiled_;
  const TDataBuffer* lastRun_ = nullptr;
  std::vector<std::unique_ptr<TEntry>>* lastEntries_ = nullptr;
};

}  // namespace nodra::engine
