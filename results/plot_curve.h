#pragma once
// One plotted curve as the measuring tools see it: the stored points of one
// run with a formula's value at each. The graph window hands the selected
// formula over its chosen run; tests hand plain arrays.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_buffer.h"
#include "engine/result_adapters.h"
#include "engine/watch.h"
#include "ntl/extended.h"

namespace nodra::results {

class ICurve {
 public:
  virtual ~ICurve() = default;
  virtual int32_t Count() const = 0;
  virtual Extended X(int32_t i) const = 0;
  // nullopt where the formula cannot be evaluated (a break in the curve).
  virtual std::optional<Extended> Y(int32_t i) const = 0;
  // The point that starts the interpolation interval for x.
  virtual int32_t FindIndex(Extended x) const = 0;
};

// A curve from arrays; a missing Y is a break.
class TSeriesCurve : public ICurve {
 public:
  TSeriesCurve(std::vector<Extended> xs, std::vector<std::optional<Extended>> ys);
  int32_t Count() const override { return static_cast<int32_t>(xs_.size()); }
  Extended X(int32_t i) const override { return xs_[static_cast<std::size_t>(i)]; }
  std::optional<Extended> Y(int32_t i) const override { return ys_[static_cast<std::size_t>(i)]; }
  // The last point at or before x, kept within 0 … count − 2.
  int32_t FindIndex(Extended x) const override;

 private:
  std::vector<Extended> xs_;
  std::vector<std::optional<Extended>> ys_;
};

// A result formula over one run's buffer, compiled once. The buffer and the
// watch list must outlive the curve.
class TBufferCurve : public ICurve {
 public:
  TBufferCurve(const engine::TDataBuffer& run, const std::string& formula, const engine::TWatchList& watches);
  TBufferCurve(const TBufferCurve&) = delete;  // the cache refers to the formula member
  TBufferCurve& operator=(const TBufferCurve&) = delete;
  bool Compiles() const { return compiles_; }
  int32_t Count() const override { return run_->Count(); }
  Extended X(int32_t i) const override { return run_->Point(i).X; }
  std::optional<Extended> Y(int32_t i) const override;
  int32_t FindIndex(Extended x) const override { return run_->FindIndex(x); }

 private:
  const engine::TDataBuffer* run_;
  std::vector<std::string> formula_;
  mutable engine::TFormulaCache cache_;
  bool compiles_ = false;
};

}  // namespace nodra::results
