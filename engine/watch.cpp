/*
 * Sums a watch's terms over one point's values. Each term adds its share into a complex sum, and
 * any index outside the values makes the whole watch undefined. Copying a watch clones every term.
 */
#include "engine/watch.h"

namespace nodra::engine {

namespace {

// The negative test comes before the cast, which would turn -1 into a huge size.
bool InRange(const std::vector<Extended>& values, int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < values.size();
}

}  // namespace

bool TVariableWatch::AddTo(const std::vector<Extended>& values, TComplexValue& sum) const {
  if (!InRange(values, Index)) return false;
  sum.Re += values[Index];
  return true;
}

bool TCurrentWatch::AddTo(const std::vector<Extended>& values, TComplexValue& sum) const {
  if (!InRange(values, RealIndex)) return false;
  // Both indices are checked before either value is added.
  if (ImagIndex != -1 && !InRange(values, ImagIndex)) return false;
  sum.Re += Sign * values[RealIndex];
  if (ImagIndex != -1) sum.Im += Sign * values[ImagIndex];
  return true;
}

bool TConstantWatch::AddTo(const std::vector<Extended>&, TComplexValue& sum) const {
  sum.Re += Value;
  return true;
}

TWatch::TWatch(const TWatch& other) : Name(other.Name) {
  Terms.reserve(other.Terms.size());
  for (const auto& t : other.Terms) Terms.push_back(t->Clone());
}

TWatch& TWatch::operator=(const TWatch& other) {
  if (this != &other) {
    TWatch copy(other);
    *this = std::move(copy);
  }
  return *this;
}

std::optional<TComplexValue> TWatch::ValueOf(const std::vector<Extended>& values) const {
  TComplexValue sum;
  for (const auto& t : Terms)
    if (!t->AddTo(values, sum)) return std::nullopt;
  return sum;
}

}  // namespace nodra::engine
