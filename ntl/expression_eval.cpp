/*
 * Computes the value of a compiled formula tree by recursion from the root. Leaves read a
 * constant, a parameter's number or formula, or a circuit variable summed from its components at
 * SampleIndex. Operator and function nodes evaluate Left then Right and combine their Value
 * fields. Arithmetic is real unless the results come from a frequency-domain analysis and an
 * operand is complex; such a node then keeps its real and imaginary parts in Value and ImagValue
 * and returns the modulus. The Busy flag, held for each call, makes a formula that reaches itself
 * through parameters error 56.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ntl/code_div.h"
#include "ntl/expression.h"
#include "ntl/property_list.h"
#include "ntl/result_source.h"

// Evaluation of compiled formulas, real and complex.

namespace nodra::ntl {
namespace {

constexpr Extended kPi = std::numbers::pi_v<Extended>;
// Degrees per radian: trigonometric functions divide their degree argument by this and inverse
// ones multiply their result by it, so ASIN(1) gives 90.
constexpr Extended kDegrees = 180.0L / kPi;

struct TComplex {
  Extended re = 0;
  Extended im = 0;
};

// Phase in radians; an exactly imaginary or zero value gets pi/2, -pi/2 or 0.
Extended PhaseOf(TComplex z) {
  // On the imaginary axis the result is chosen directly without atan2: (0, -3) gives -pi/2 and (0,
  // 0) gives 0.
  if (z.re == 0) return z.im > 0 ? kPi / 2 : (z.im < 0 ? -kPi / 2 : 0);
  return std::atan2(z.im, z.re);
}

Extended Modulus(TComplex z) { return std::hypot(z.re, z.im); }

// A power of a non-negative base; false when it is undefined (0 to a negative power).
bool PowerOfBase(Extended base, Extended exponent, Extended& result) {
  // A zero base is handled apart: 0^0 is 1, 0^y for y > 0 is 0, and a negative exponent is
  // reported as undefined instead of producing an infinity.
  if (base == 0) {
    if (exponent < 0) return false;
    result = exponent == 0 ? 1 : 0;
    return true;
  }
  result = std::pow(base, exponent);
  return true;
}

// A negative base takes only an integer exponent; the power is computed on -x and negated for odd
// exponents, so (-2)^3 gives -8, (-2)^2 gives 4 and (-2)^0.5 fails.
bool RealPower(Extended x, Extended y, Extended& result) {
  if (x >= 0) return PowerOfBase(x, y, result);
  if (y != std::trunc(y)) return false;
  result = std::pow(-x, y);
  if (std::fmod(y, 2.0L) != 0) result = -result;
  return true;
}

// Applies function `code` (6..20) to a real argument; false on a domain error.
bool RealFunction(int code, Extended x, Extended& r) {
  switch (code) {
    case 6:  // EXP
      // Arguments above 30 are refused as a domain error, so EXP never goes beyond e^30.
      if (x > 30) return false;
      r = std::exp(x);
      return true;
    case 7:  // LN
      if (x <= 0) return false;
      r = std::log(x);
      return true;
    case 8:  // SQRT
      if (x < 0) return false;
      r = std::sqrt(x);
      return true;
    case 9:  // SQR
      r = x * x;
      return true;
    case 10:  // LOG
      if (x <= 0) return false;
      r = std::log10(x);
      return true;
    // SIN, COS and TAN take degrees: SIN(30) is sin(pi/6), 0.5.
    case 11: r = std::sin(x / kDegrees); return true;
    case 12: r = std::cos(x / kDegrees); return true;
    case 13: r = std::tan(x / kDegrees); return true;
    case 14:  // ASIN
      if (x < -1 || x > 1) return false;
      r = std::asin(x) * kDegrees;
      return true;
    case 15:  // ACOS
      if (x < -1 || x > 1) return false;
      r = std::acos(x) * kDegrees;
      return true;
    case 16: r = std::atan(x) * kDegrees; return true;
    // Codes 17..20 are the complex-value functions; on a real argument the phase is 180 for
    // negatives and 0 otherwise, the modulus is fabs, the real part is the value itself and the
    // imaginary part 0.
    case 17: r = x < 0 ? 180 : 0; return true;  // ARG of a real value
    case 18: r = std::fabs(x); return true;
    case 19: r = x; return true;
    case 20: r = 0; return true;
    default: return false;
  }
}

bool RealOperation(int op, Extended a, Extended b, Extended& r) {
  switch (op) {
    case 1: r = a + b; return true;
    case 2: r = a - b; return true;
    case 3: r = a * b; return true;
    case 4:
      // Division by exactly zero is a domain error; operator codes outside 1..5 also return false.
      if (b == 0) return false;
      r = a / b;
      return true;
    case 5: return RealPower(a, b, r);
    default: return false;
  }
}

bool ComplexOperation(int op, TComplex a, TComplex b, TComplex& r) {
  switch (op) {
    case 1: r = {a.re + b.re, a.im + b.im}; return true;
    case 2: r = {a.re - b.re, a.im - b.im}; return true;
    case 3: r = {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; return true;
    // Multiplies by the conjugate of b over |b|^2: (1+2i)/(3+4i) gives d = 25 and ((3+8)/25,
    // (6-4)/25) = (0.44, 0.08); a zero divisor fails.
    case 4: {
      Extended d = b.re * b.re + b.im * b.im;
      if (d == 0) return false;
      r = {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
      return true;
    }
    case 5: {
      // The right operand's modulus is the (real) exponent.
      Extended n = Modulus(b);
      Extended m = 0;
      if (!PowerOfBase(Modulus(a), n, m)) return false;
      // Works in polar form: the base's modulus is raised to n and its phase multiplied by n, so
      // i^2 has m = 1 and phi = pi, giving about (-1, 0).
      Extended phi = PhaseOf(a) * n;
      r = {m * std::cos(phi), m * std::sin(phi)};
      return true;
    }
    default: return false;
  }
}

bool ComplexFunction(int code, TComplex z, TComplex& r) {
  switch (code) {
    // Only ARG (in degrees), ABS, RE and IM are defined on complex values; any other code fails
    // here and the caller reports error 51. Each result has a zero imaginary part but the caller
    // still marks the node complex.
    case 17: r = {PhaseOf(z) * kDegrees, 0}; return true;
    case 18: r = {Modulus(z), 0}; return true;
    case 19: r = {z.re, 0}; return true;
    case 20: r = {z.im, 0}; return true;
    default: return false;
  }
}

// Clears a flag when the evaluation that set it ends.
class TBusyGuard {
 public:
  // Set on construction and cleared by the destructor, so every return path of EvaluateAt, early
  // error returns included, leaves the node free again.
  explicit TBusyGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~TBusyGuard() { flag_ = false; }
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

Extended TExpression::Evaluate() { return EvaluateAt(0); }

Extended TExpression::EvaluateAt(int depth) {
  // Records the error with this node's span (at least one character wide) and text, and zeroes the
  // result fields so a failed node reads as a real 0.
  auto fail = [&](int32_t code) {
    SetErrorAt(code, Start, std::max(Start, End + 1), GetText());
    Value = 0;
    ImagValue = 0;
    IsComplex = false;
    return Extended(0);
  };
  // Checked before the guard is made: a node already being evaluated is reached again through a
  // parameter formula, and failing here leaves the outer call's flag for that call's guard to
  // clear.
  if (Busy) return fail(56);  // the formula refers to itself
  if (depth > kMaxEvalDepth) return fail(41);
  TBusyGuard busy(Busy);
  // Resets the previous result so a node never reports a stale error or complex part.
  Error.Clear();
  IsComplex = false;
  Value = 0;
  ImagValue = 0;

  switch (NodeKind) {
    case nkZero:
      return 0;
    case nkNumber:
      Value = Constant;
      return Value;
    case nkParameter: {
      // The entry is resolved through the holding list and index at each evaluation. A stored
      // number is used directly; otherwise the entry's formula is evaluated one level deeper and
      // its error copied up unchanged; an entry with neither is error 17.
      TProperty* entry = ParamList ? ParamList->ResolveProperty(TargetIndex) : nullptr;
      if (!entry) return fail(1);
      if (entry->Kind == pkFloat && entry->FloatCell()) {
        Value = *entry->FloatCell();
        return Value;
      }
      if (TExpression* formula = entry->Formula()) {
        Extended v = formula->EvaluateAt(depth + 1);
        if (formula->Error.Code != 0) {
          Error = formula->Error;
          return 0;
        }
        Value = v;
        return Value;
      }
      return fail(17);
    }
    case nkVarReal:
    case nkVarPhase:
    case nkVarModulus:
    case nkVarComplex:
    case nkVarRe:
    case nkVarIm: {
      // A variable leaf needs results and a sample index below PointCount, else error 41. Its
      // value sums the components at that sample: plain values and constants add to the real part,
      // currents add coefficient-weighted real and imaginary parts.
      if (!Results || !Variable || SampleIndex < 0 || SampleIndex >= Results->PointCount()) return fail(41);
      TComplex z;
      for (int32_t i = 0; i < Variable->ComponentCount(); ++i) {
        TWatchComponent c = Variable->Component(i);
        switch (c.Type) {
          case TWatchComponent::kValue:
            if (c.Index >= 0) z.re += Results->ValueAt(SampleIndex, c.Index);
            break;
          case TWatchComponent::kCurrent:
            if (c.Index >= 0) z.re += c.Coefficient * Results->ValueAt(SampleIndex, c.Index);
            if (c.ImagIndex >= 0) z.im += c.Coefficient * Results->ValueAt(SampleIndex, c.ImagIndex);
            break;
          case TWatchComponent::kConstant:
            z.re += c.Constant;
            break;
        }
      }
      // The leaf kind picks the result; only nkVarComplex marks the node complex, keeping the real
      // part in Value and returning the modulus, so 3 + 4i returns 5. Phase is in degrees.
      switch (NodeKind) {
        case nkVarReal: Value = z.re; return Value;
        case nkVarPhase: Value = PhaseOf(z) * kDegrees; return Value;
        case nkVarModulus: Value = Modulus(z); return Value;
        case nkVarRe: Value = z.re; return Value;
        case nkVarIm: Value = z.im; return Value;
        default:
          Value = z.re;
          ImagValue = z.im;
          IsComplex = true;
          return Modulus(z);
      }
    }
    case nkOperator:
      break;
    default:
      return fail(41);
  }

  // Operator and function nodes: children first, sample passed down.
  TExpression* children[2] = {Left.get(), Right.get()};
  // Each child gets this node's sample before evaluation so every variable leaf below reads the
  // same point; the first child error is copied up and ends the evaluation.
  for (TExpression* child : children) {
    if (!child) continue;
    child->SampleIndex = SampleIndex;
    child->EvaluateAt(depth + 1);
    if (child->Error.Code != 0) {
      Error = child->Error;
      Value = 0;
      return 0;
    }
  }
  if (!Left) return fail(41);
  // Complex arithmetic is used only for frequency-domain results with at least one complex
  // operand; otherwise each child's Value is taken as a real number.
  bool frequency = Results && IsFrequencyDomain(Results->AnalysisType());
  bool complex = frequency && (Left->IsComplex || (Right && Right->IsComplex));

  if (!complex) {
    Extended r = 0;
    // Codes 6 and above are functions of Left alone; binary operators need Right, and a missing
    // one fails as error 51 like a domain error.
    bool ok = Operation >= 6 ? RealFunction(Operation, Left->Value, r)
                             : (Right && RealOperation(Operation, Left->Value, Right->Value, r));
    if (!ok) return fail(51);
    Value = r;
    return Value;
  }

  // A child that is not complex contributes its Value as a real number with zero imaginary part.
  TComplex a{Left->Value, Left->IsComplex ? Left->ImagValue : 0};
  TComplex r;
  bool ok = false;
  if (Operation >= 6) {
    ok = ComplexFunction(Operation, a, r);
  } else if (Right) {
    TComplex b{Right->Value, Right->IsComplex ? Right->ImagValue : 0};
    ok = ComplexOperation(Operation, a, b, r);
  }
  if (!ok) return fail(51);
  Value = r.re;
  ImagValue = r.im;
  IsComplex = true;
  return Modulus(r);
}

}  // namespace nodra::ntl
