#include "ntl/expression.h"

#include "ntl/code_div.h"

// Stub: the implementation follows.

namespace nodra::ntl {

struct TExpression::TCompiler {};

TExpression::~TExpression() = default;

std::unique_ptr<TExpression> TExpression::CreateFromText(std::string_view, const IResultSource*,
                                                         const IVariableList*, TPropertyList*) {
  return std::unique_ptr<TExpression>(new TExpression());
}
std::unique_ptr<TExpression> TExpression::CreateFromRange(const char*, int32_t, const IResultSource*,
                                                          const IVariableList*, TPropertyList*) {
  return std::unique_ptr<TExpression>(new TExpression());
}
std::unique_ptr<TExpression> TExpression::CreateOnSource(TCodeDiv*, int32_t, int32_t, const IResultSource*,
                                                         const IVariableList*, TPropertyList*) {
  return std::unique_ptr<TExpression>(new TExpression());
}
Extended TExpression::Evaluate() { return EvaluateAt(0); }
Extended TExpression::EvaluateAt(int) { return 0; }
std::string TExpression::GetText() const { return ""; }
std::string TExpression::GetTextIn(TPropertyList*) const { return ""; }
TProperty* TExpression::ReferenceAt(int32_t) const { return nullptr; }
int TExpression::FunctionCode(std::string_view) { return -1; }
int TExpression::Precedence(char) { return -1; }

}  // namespace nodra::ntl
