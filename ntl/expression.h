#pragma once
// A compiled arithmetic formula: one node of a tree, the root owning its
// children. Netlist formulas name parameters of a scope; result formulas name
// circuit variables ("R1:I", "out:VABS") and may be complex.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ntl/error_info.h"
#include "ntl/extended.h"

namespace nodra::ntl {

class TCodeDiv;
class TProperty;
class TPropertyList;
class IResultSource;
class IVariableList;
class IVariableRecord;

// Node kinds.
inline constexpr uint8_t nkZero = 1;       // constant zero (empty left operand of a sign)
inline constexpr uint8_t nkParameter = 2;  // parameter leaf
inline constexpr uint8_t nkOperator = 3;   // operator or function
inline constexpr uint8_t nkVarReal = 4;    // variable leaves: real value,
inline constexpr uint8_t nkVarPhase = 5;   // phase in degrees,
inline constexpr uint8_t nkVarModulus = 6; // modulus,
inline constexpr uint8_t nkVarComplex = 7; // complex value,
inline constexpr uint8_t nkVarRe = 8;      // real part,
inline constexpr uint8_t nkVarIm = 9;      // imaginary part
inline constexpr uint8_t nkNumber = 10;    // number constant

class TExpression {
 public:
  // Compiles a private copy of text (a leading '!' is skipped). Never nullptr:
  // check Error.Code, 0 on success. Offsets of errors are relative to text.
  static std::unique_ptr<TExpression> CreateFromText(std::string_view text, const IResultSource* results,
                                                     const IVariableList* variables, TPropertyList* scope);
  static std::unique_ptr<TExpression> CreateFromRange(const char* chars, int32_t length,
                                                      const IResultSource* results,
                                                      const IVariableList* variables, TPropertyList* scope);
  // Compiles source[start..end] (end inclusive) without copying the text into
  // the tree. The divider's scan state, current token and flags are left alone.
  static std::unique_ptr<TExpression> CreateOnSource(TCodeDiv* source, int32_t start, int32_t end,
                                                     const IResultSource* results,
                                                     const IVariableList* variables, TPropertyList* scope);
  ~TExpression();
  TExpression(const TExpression&) = delete;
  TExpression& operator=(const TExpression&) = delete;

  // The value (the modulus of a complex result); 0 with Error set on failure.
  Extended Evaluate();
  std::string GetText() const;
  // The formula rewritten for target: parameter names as NameOf gives them
  // there, a blank around every operator.
  std::string GetTextIn(TPropertyList* target) const;
  // The parameter named by the leaf whose first token starts at position.
  TProperty* ReferenceAt(int32_t position) const;

  static int FunctionCode(std::string_view name);  // 6..20, -1 otherwise
  static int Precedence(char op);                  // '^' 2, '*' '/' 1, '+' '-' 0, else -1

  bool OwnsSource = false;
  Extended Value = 0;
  Extended ImagValue = 0;
  bool IsComplex = false;
  int32_t Operation = 0;  // 0 leaf, 1 + 2 - 3 * 4 / 5 ^, 6..20 functions
  TPropertyList* Scope = nullptr;
  const IVariableList* Variables = nullptr;
  TCodeDiv* Source = nullptr;  // shared by the whole tree
  bool NoScope = true;
  bool Busy = false;
  int32_t TargetIndex = -1;               // parameter leaf: entry index in ParamList
  TPropertyList* ParamList = nullptr;     // parameter leaf: the list holding the entry
  const IVariableRecord* Variable = nullptr;  // variable leaf
  Extended Constant = 0;                  // number leaf
  std::unique_ptr<TExpression> Left;      // left operand or function argument
  std::unique_ptr<TExpression> Right;
  uint8_t NodeKind = nkZero;
  bool HasRight = false;
  TErrorInfo Error;
  int32_t Start = 0;
  int32_t End = -1;  // inclusive
  int32_t SampleIndex = 0;
  const IResultSource* Results = nullptr;

  // A formula nested deeper than this is refused (error 41) so bad input cannot exhaust the stack.
  static constexpr int kMaxDepth = 1000;
  // Nested evaluation (formulas through parameters through formulas) deeper than this is error 41.
  static constexpr int kMaxEvalDepth = 2000;

 private:
  struct TCompiler;
  friend struct TCompiler;
  TExpression() = default;
  Extended EvaluateAt(int depth);
  void SetErrorAt(int32_t code, int32_t start, int32_t end, std::string token);
  std::string TokenText() const;
  std::string Render(TPropertyList* target) const;
  void RenderTo(std::string& out, TPropertyList* target) const;
  std::unique_ptr<TCodeDiv> ownedSource_;
  int parens_ = 0;        // parenthesis pairs dropped around this node's text
  int32_t tokStart_ = 0;  // leaves and functions: the operand's (or function name's) token
  int32_t tokEnd_ = 0;
};

}  // namespace nodra::ntl
