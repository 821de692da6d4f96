#pragma once
// The two bases of the standard models: TRootModel (description and default
// symbol texts) and T2Node (two pins sharing one branch current), plus the
// small helpers every model's Derivative uses.

#include <string>

#include "partica/abstract_element.h"

namespace nodra::partica {

inline constexpr Extended kPi = 3.141592653589793238462643383279502884L;
inline constexpr Extended kTwoPi = 2 * kPi;

// Sums the contributions of one derivative: every term whose cell is the
// unknown asked for is added. Nothing matched gives the structural zero, so
// the structure follows from which cells the terms name, never from values;
// two pins on one node (the same cell) give the sum of their terms.
class TDerivativeSum {
 public:
  explicit TDerivativeSum(const Extended* unknown) : unknown_(unknown) {}
  TDerivativeSum& Add(const Extended* cell, Extended slope) {
    if (cell && cell == unknown_) {
      sum_ += slope;
      found_ = true;
    }
    return *this;
  }
  Extended Result() const { return found_ ? sum_ : kStructuralZero; }

 private:
  const Extended* unknown_;
  Extended sum_ = 0;
  bool found_ = false;
};

class TRootModel : public TAbstractElement {
 public:
  void Declare() override;

  // 2*pi*frequency of the current frequency analysis.
  Extended Omega() { return kTwoPi * CurrentFrequency(); }

  std::string DefGraphic;
  std::string Description;
};

// Two pins "#1", "#2" with one branch current flowing from #1 through the
// element to #2.
class T2Node : public TRootModel {
 public:
  void Declare() override;

  // Voltage across the element, real and imaginary part.
  Extended U() const { return *V1 - *V2; }
  Extended UIm() const { return *V1Im - *V2Im; }

  Extended* I = nullptr;
  Extended* IIm = nullptr;
  Extended* V1 = nullptr;
  Extended* V1Im = nullptr;
  Extended* V2 = nullptr;
  Extended* V2Im = nullptr;
};

}  // namespace nodra::partica
