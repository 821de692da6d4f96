#pragma once
// Watches name the stored values: for every node and pin of a circuit, which
// unknowns (with which sign) make up its voltage (":V") or current (":I").
// Result formulas and the plot windows read samples through them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_buffer.h"
#include "ntl/extended.h"

namespace nodra::engine {

struct TComplexValue {
  Extended Re = 0;
  Extended Im = 0;
  bool operator==(const TComplexValue&) const = default;
};

// One term of a watch. Type() is the number the results file stores.
class TWatchTerm {
 public:
  virtual ~TWatchTerm() = default;
  virtual int32_t Type() const = 0;
  // Adds this term's share of `values`; false when an index is outside them.
  virtual bool AddTo(const std::vector<Extended>& values, TComplexValue& sum) const = 0;
  virtual std::unique_ptr<TWatchTerm> Clone() const = 0;
};

class TVariableWatch : public TWatchTerm {
 public:
  static constexpr int32_t kType = 1;
  explicit TVariableWatch(int32_t index = 0) : Index(index) {}
  int32_t Type() const override { return kType; }
  bool AddTo(const std::vector<Extended>& values, TComplexValue& sum) const override;
  std::unique_ptr<TWatchTerm> Clone() const override { return std::make_unique<TVariableWatch>(*this); }
  int32_t Index;
};

class TCurrentWatch : public TWatchTerm {
 public:
  static constexpr int32_t kType = 2;
  TCurrentWatch(int32_t realIndex = 0, int32_t imagIndex = -1, int32_t sign = 1)
      : RealIndex(realIndex), ImagIndex(imagIndex), Sign(sign) {}
  int32_t Type() const override { return kType; }
  bool AddTo(const std::vector<Extended>& values, TComplexValue& sum) const override;
  std::unique_ptr<TWatchTerm> Clone() const override { return std::make_unique<TCurrentWatch>(*this); }
  int32_t RealIndex;
  int32_t ImagIndex;  // -1: the quantity has no imaginary unknown in this system
  int32_t Sign;       // +1 or -1
};

class TConstantWatch : public TWatchTerm {
 public:
  static constexpr int32_t kType = 3;
  explicit TConstantWatch(Extended value = 0) : Value(value) {}
  int32_t Type() const override { return kType; }
  bool AddTo(const std::vector<Extended>& values, TComplexValue& sum) const override;
  std::unique_ptr<TWatchTerm> Clone() const override { return std::make_unique<TConstantWatch>(*this); }
  Extended Value;
};

class TWatch {
 public:
  TWatch() = default;
  explicit TWatch(std::string name) : Name(std::move(name)) {}
  TWatch(TWatch&&) = default;
  TWatch& operator=(TWatch&&) = default;
  TWatch(const TWatch& other);
  TWatch& operator=(const TWatch& other);

  template <class T, class... Args>
  T& AddTerm(Args&&... args) {
    auto term = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *term;
    Terms.push_back(std::move(term));
    return ref;
  }

  // Sum of the terms over one point's values; nullopt when a term's index
  // lies outside them (a buffer of another equation system).
  std::optional<TComplexValue> ValueOf(const std::vector<Extended>& values) const;
  std::optional<TComplexValue> ValueAt(const TDataPoint& point) const { return ValueOf(point.Values); }

  std::string Name;
  std::vector<std::unique_ptr<TWatchTerm>> Terms;
};

using TWatchList = std::vector<TWatch>;

// A float parameter of the circuit that a task may sweep: its full name and
// the cell the property database owns.
struct TParameterWatch {
  std::string Name;
  Extended* Cell = nullptr;
};

using TParameterList = std::vector<TParameterWatch>;

}  // namespace nodra::engine
