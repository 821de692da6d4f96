/*
 * TSeriesCurve validates its arrays and searches them with binary search. TBufferCurve compiles
 * once through its cache and evaluates per point.
 */
#include "results/plot_curve.h"

#include <algorithm>
#include <stdexcept>

namespace nodra::results {

TSeriesCurve::TSeriesCurve(std::vector<Extended> xs, std::vector<std::optional<Extended>> ys)
    : xs_(std::move(xs)), ys_(std::move(ys)) {
  if (xs_.size() != ys_.size()) throw std::invalid_argument("a curve needs one Y per X");
}

int32_t TSeriesCurve::FindIndex(Extended x) const {
  const auto after = std::upper_bound(xs_.begin(), xs_.end(), x);
  const int32_t i = static_cast<int32_t>(after - xs_.begin()) - 1;
  // With xs {0,1,2,3}: 2.5 gives 2, −1 clamps to 0, and 5 clamps to 2.
  return std::clamp(i, 0, std::max(Count() - 2, 0));
}

TBufferCurve::TBufferCurve(const engine::TDataBuffer& run, const std::string& formula,
                           const engine::TWatchList& watches)
    : run_(&run), formula_{formula}, cache_(formula_, watches) {
  // A null compile result marks the formula as failing, and Y then always returns nullopt.
  compiles_ = cache_.Get(0, run) != nullptr;
}

std::optional<Extended> TBufferCurve::Y(int32_t i) const {
  if (!compiles_) return std::nullopt;
  try {
    return cache_.Evaluate(0, *run_, i);
  } catch (const std::exception&) {
    return std::nullopt;  // arithmetic faults break the curve like any failed evaluation
  }
}

}  // namespace nodra::results
