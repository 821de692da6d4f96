/*
 * Exercises TExpression, which compiles formula text into a tree and computes it with Evaluate.
 * Problems are reported through Error as a code, a byte range and the offending token. Names in a
 * formula resolve in one of three ways: with no scope they are errors, against a TPropertyList
 * they read parameters, and with an IResultSource and a TVariableVector they read result samples,
 * which may be complex. For complex results, Evaluate returns the modulus and leaves the parts in
 * Value and ImagValue. Tests build the scopes or fake results first, then compile, then evaluate,
 * since evaluation reads the cells at that moment.
 */
#include "ntl/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ntl/code_div.h"
#include "ntl/custom_element.h"
#include "ntl/property_list.h"
#include "ntl/result_source.h"

namespace nodra::ntl {
namespace {

constexpr Extended kTol = 1e-12L;

TEST(Expression, ComputesRealFormulas) {
  // Each case is evaluated with no scope and no results, so only numbers and functions apply. "^"
  // groups from the left, so 2^3^2 is (2^3)^2 = 64. A leading sign applies after the power, so
  // -2^2 gives -4. Trigonometric functions take and give degrees, and a leading "!" is passed
  // over.
  struct Case {
    const char* name;
    const char* text;
    Extended expected;
  } cases[] = {
      {"product binds before sum", "2+3*4", 14},
      {"sum after product", "2*3+4", 10},
      {"division is left-associative", "8/4/2", 1},
      {"subtraction is left-associative", "10-4-3", 3},
      {"power is left-associative", "2^3^2", 64},
      {"parentheses", "(2+3)*4", 20},
      {"nested parentheses", "((5))", 5},
      {"two groups", "((1+2)*(3+4))", 21},
      {"leading minus", "-3+5", 2},
      {"leading plus", "+4", 4},
      {"sign binds loosest", "-2^2", -4},
      {"sign inside parentheses", "2*(-3)", -6},
      {"blanks around", "  2 +  3 ", 5},
      {"empty text is zero", "", 0},
      {"mark is skipped", "!2+3", 5},
      {"scaled numbers", "4.7k*2", 9400},
      {"exponent sign stays in the number", "1e-3*1k", 1},
      {"sine in degrees", "SIN(30)", 0.5},
      {"lower-case function", "sin(30)", 0.5},
      {"cosine", "COS(60)", 0.5},
      {"tangent", "TAN(45)", 1},
      {"arc tangent", "ATAN(1)", 45},
      {"arc sine", "ASIN(1)", 90},
      {"arc cosine", "ACOS(1)", 0},
      {"decimal log", "LOG(1000)", 3},
      {"natural log", "LN(1)", 0},
      {"exp", "EXP(0)", 1},
      {"square", "SQR(3)", 9},
      {"square root", "SQRT(16)", 4},
      {"function of a sum", "SQRT(9+16)", 5},
      {"abs of a real", "ABS(-3)", 3},
      {"re of a real", "RE(-3)", -3},
      {"im of a real", "IM(5)", 0},
      {"arg of a negative real", "ARG(-2)", 180},
      {"arg of a positive real", "ARG(2)", 0},
      {"odd integral power of a negative base", "(-2)^3", -8},
      {"even integral power of a negative base", "(-2)^2", 4},
      {"zero to a positive power", "0^2", 0},
      {"zero to the zero", "0^0", 1},
  };
  for (const Case& c : cases) {
    auto e = TExpression::CreateFromText(c.text, nullptr, nullptr, nullptr);
    ASSERT_EQ(e->Error.Code, 0) << c.name;
    Extended v = e->Evaluate();
    EXPECT_EQ(e->Error.Code, 0) << c.name;
    // Values are compared as double within 1e-12, which the Extended results must match.
    EXPECT_NEAR(static_cast<double>(v), static_cast<double>(c.expected), 1e-12) << c.name;
    EXPECT_FALSE(e->IsComplex) << c.name;
  }
}

TEST(Expression, ReportsCompileErrorsWithTheirRange) {
  // Start and End are byte offsets with End exclusive, and an empty token marks an error at a
  // point rather than on a token. "(1+2" is reported at 4..4, the end of the text. Offsets also
  // count a leading "!" that the parser skips, so in "!1+*" the "*" is at 3..4.
  struct Case {
    const char* name;
    const char* text;
    int code;
    int start, end;
    const char* token;
  } cases[] = {
      {"starts with an operator", "*2", 38, 0, 1, "*"},
      {"sign right after an operator", "2*-3", 44, 2, 2, ""},
      {"missing right operand", "2+", 44, 2, 2, ""},
      {"blanks only", "   ", 44, 0, 3, ""},
      {"closes more than opened", "1+2)", 39, 3, 4, ")"},
      {"unclosed parenthesis", "(1+2", 40, 4, 4, ""},
      {"function without parenthesis", "SIN 30", 12, 4, 6, "30"},
      {"function name alone", "SIN", 12, 3, 3, ""},
      {"text after the function", "SIN(30)2", 41, 7, 8, "2"},
      {"empty argument", "SIN()", 44, 4, 4, ""},
      {"two numbers", "2 3", 41, 2, 3, "3"},
      {"comma in a formula", "2,3", 41, 1, 2, ","},
      {"bad number", "1.2.3", 16, 0, 5, "1.2.3"},
      {"unit after a scaled number", "10kV", 41, 3, 4, "V"},
      {"quote", "\"a\"", 16, 0, 1, "\""},
      {"name without scope or variables", "x+1", 1, 0, 1, "x"},
      {"error inside the right operand", "1+(2*)", 44, 5, 5, ""},
      {"offsets count the skipped mark", "!1+*", 38, 3, 4, "*"},
  };
  for (const Case& c : cases) {
    auto e = TExpression::CreateFromText(c.text, nullptr, nullptr, nullptr);
    EXPECT_EQ(e->Error.Code, c.code) << c.name;
    EXPECT_EQ(e->Error.Start, c.start) << c.name;
    EXPECT_EQ(e->Error.End, c.end) << c.name;
    EXPECT_EQ(e->Error.Token, c.token) << c.name;
  }
}

TEST(Expression, DomainErrorsGiveCode51AndZero) {
  struct Case {
    const char* name;
    const char* text;
    int start, end;
  } cases[] = {
      {"exp above 30", "EXP(31)", 0, 7},        {"ln of zero", "LN(0)", 0, 5},
      {"log of a negative", "LOG(-1)", 0, 7},    {"sqrt of a negative", "SQRT(-1)", 0, 8},
      {"asin outside -1..1", "ASIN(2)", 0, 7},  {"acos outside -1..1", "ACOS(-1.5)", 0, 10},
      {"division by zero", "1/0", 0, 3},         {"fractional power of a negative", "(-8)^0.5", 0, 8},
      {"zero to a negative power", "0^(-1)", 0, 6}, {"inner node fails", "1+1/0", 2, 5},
  };
  // Domain errors are caught only by Evaluate, never by compiling. Evaluate then returns 0 with
  // code 51, and the range is that of the failing node: in "1+1/0" it is 2..5, the "1/0" part.
  for (const Case& c : cases) {
    auto e = TExpression::CreateFromText(c.text, nullptr, nullptr, nullptr);
    ASSERT_EQ(e->Error.Code, 0) << c.name;
    EXPECT_EQ(e->Evaluate(), 0) << c.name;
    EXPECT_EQ(e->Error.Code, 51) << c.name;
    EXPECT_EQ(e->Error.Start, c.start) << c.name;
    EXPECT_EQ(e->Error.End, c.end) << c.name;
  }
  // A successful evaluation clears the last error.
  TPropertyList scope;
  // AddFloat returns the index that SetFloatAt later uses to change the cell the compiled formula
  // reads.
  int32_t x = scope.AddFloat("x", 0);
  auto e = TExpression::CreateFromText("1/x", nullptr, nullptr, &scope);
  e->Evaluate();
  EXPECT_EQ(e->Error.Code, 51);
  scope.SetFloatAt(x, 4);
  EXPECT_EQ(e->Evaluate(), 0.25L);
  EXPECT_EQ(e->Error.Code, 0);
}

TEST(Expression, HelpersAnswerByTable) {
  // Function names are matched without regard to case, and an unknown name gives -1. Precedence
  // ranks "^" above "*" and "/", those above "+" and "-", and anything else gets -1.
  EXPECT_EQ(TExpression::FunctionCode("exp"), 6);
  EXPECT_EQ(TExpression::FunctionCode("Sqrt"), 8);
  EXPECT_EQ(TExpression::FunctionCode("ATAN"), 16);
  EXPECT_EQ(TExpression::FunctionCode("IM"), 20);
  EXPECT_EQ(TExpression::FunctionCode("SINH"), -1);
  EXPECT_EQ(TExpression::Precedence('^'), 2);
  EXPECT_EQ(TExpression::Precedence('/'), 1);
  EXPECT_EQ(TExpression::Precedence('-'), 0);
  EXPECT_EQ(TExpression::Precedence('('), -1);
}

TEST(Expression, HostileInputIsRefusedNotCrashed) {
  // A chain deeper than the nesting limit is an error, a long but shallow one is fine.
  std::string deep = "1";
  // 1100 chained additions exceed the nesting limit and give code 41 at compile time, while 499
  // pass and evaluate to 500.
  for (int i = 0; i < 1100; ++i) deep += "+1";
  EXPECT_EQ(TExpression::CreateFromText(deep, nullptr, nullptr, nullptr)->Error.Code, 41);
  std::string chain = "1";
  for (int i = 0; i < 499; ++i) chain += "+1";
  auto e = TExpression::CreateFromText(chain, nullptr, nullptr, nullptr);
  ASSERT_EQ(e->Error.Code, 0);
  EXPECT_EQ(e->Evaluate(), 500);
  // 3000 nested parentheses around one number still compile and evaluate.
  std::string parens(3000, '(');
  parens += "7" + std::string(3000, ')');
  e = TExpression::CreateFromText(parens, nullptr, nullptr, nullptr);
  ASSERT_EQ(e->Error.Code, 0);
  EXPECT_EQ(e->Evaluate(), 7);
  for (const char* junk : {"/*", "//", "((((", "))))", "^^^", "SIN(", "1+(", "\x01\x02", "?"}) {
    auto j = TExpression::CreateFromText(junk, nullptr, nullptr, nullptr);
    EXPECT_NE(j->Error.Code, 0) << junk;
  }
  // With no source text, CreateOnSource reports code 44.
  EXPECT_EQ(TExpression::CreateOnSource(nullptr, 0, 3, nullptr, nullptr, nullptr)->Error.Code, 44);
}

// A scope with a number, formulas, a node, a text, an alias and an object.
class NetlistFormula : public ::testing::Test {
 protected:
  // The order matters. "a" must exist before "b" is compiled against the scope, and the alias "c"
  // is tied to the index of "a". The formula for "b" is added empty and then given a released
  // expression, so the property owns it.
  void SetUp() override {
    a = scope.AddFloat("a", 2);
    scope.AddNode("n");
    scope.AddString("s", "\"x\"");
    b = scope.Add(TProperty::NewFormula("b", nullptr));
    scope.At(b)->SetFormula(TExpression::CreateFromText("a*3", nullptr, nullptr, &scope).release());
    scope.Add(TProperty::NewAlias("c", pkFloatRef, &scope, a));
    auto element = std::make_unique<TCustomElement>();
    // The pointer is taken before the element is moved into the scope. Moving the unique_ptr does
    // not move the element, so the pointer stays usable.
    inner = element->Properties.get();
    // Setting Parent is what lets a leading dot inside the inner list reach the outer scope.
    inner->Parent = &scope;
    inner->InstanceName = "X1";
    inner->AddFloat("r", 5);
    scope.Add(TProperty::NewElement("X1", std::move(element)));
  }
  // Compiles against the outer scope unless another list is given.
  std::unique_ptr<TExpression> Compile(const char* text, TPropertyList* in = nullptr) {
    return TExpression::CreateFromText(text, nullptr, nullptr, in ? in : &scope);
  }
  TPropertyList scope;
  TPropertyList* inner = nullptr;
  int32_t a = 0, b = 0;
};

TEST_F(NetlistFormula, NamesAreParametersOfTheScope) {
  struct Case {
    const char* name;
    const char* text;
    bool inInner;
    Extended expected;
  } cases[] = {
      {"number entry", "a+1", false, 3},
      {"formula entry", "b+1", false, 7},
      {"alias followed at evaluation", "c*2", false, 4},
      {"path into an object", "X1.r*2", false, 10},
      {"leading dot goes to the parent", ".a+r", true, 7},
      {"names in any case", "A+B", false, 8},
  };
  for (const Case& c : cases) {
    auto e = Compile(c.text, c.inInner ? inner : nullptr);
    ASSERT_EQ(e->Error.Code, 0) << c.name;
    EXPECT_EQ(e->Evaluate(), c.expected) << c.name;
  }
  auto e = Compile("c*2");
  scope.SetFloatAt(a, 10);
  // After a becomes 10, the alias yields 20 and "b" yields 30, showing that values are read when
  // evaluated, not when compiled.
  EXPECT_EQ(e->Evaluate(), 20);  // reads the cell each time
  EXPECT_EQ(scope.GetFloat("b"), 30);
}

TEST_F(NetlistFormula, LookupErrorsName) {
  struct Case {
    const char* name;
    const char* text;
    int code;
    int start, end;
    const char* token;
  } cases[] = {
      {"unknown name", "1+zz", 1, 2, 4, "zz"},
      {"node is not a float", "n*2", 17, 0, 1, "n"},
      {"text is not a float", "s", 17, 0, 1, "s"},
      {"dot after a float", "a.y", 5, 0, 3, "a.y"},
      {"unknown member", "X1.q", 1, 0, 4, "X1.q"},
      {"probe suffix on a parameter", "a:V", 16, 0, 3, "a:V"},
      {"parameter followed by a number", "a 2", 41, 2, 3, "2"},
  };
  for (const Case& c : cases) {
    auto e = Compile(c.text);
    EXPECT_EQ(e->Error.Code, c.code) << c.name;
    EXPECT_EQ(e->Error.Start, c.start) << c.name;
    EXPECT_EQ(e->Error.End, c.end) << c.name;
    EXPECT_EQ(e->Error.Token, c.token) << c.name;
  }
}

TEST_F(NetlistFormula, SelfReferenceIsError56) {
  int32_t p = scope.Add(TProperty::NewFormula("p", nullptr));
  int32_t q = scope.Add(TProperty::NewFormula("q", nullptr));
  int32_t self = scope.Add(TProperty::NewFormula("self", nullptr));
  // p and q refer to each other and self refers to itself. Each evaluation must fail with code 56,
  // return 0 and leave Busy cleared for later evaluations.
  scope.At(p)->SetFormula(Compile("q+1").release());
  scope.At(q)->SetFormula(Compile("p*2").release());
  scope.At(self)->SetFormula(Compile("1+self").release());
  for (int32_t i : {p, q, self}) {
    TExpression* f = scope.At(i)->Formula();
    EXPECT_EQ(f->Evaluate(), 0) << scope.At(i)->Name();
    EXPECT_EQ(f->Error.Code, 56) << scope.At(i)->Name();
    EXPECT_FALSE(f->Busy);
  }
  // A long chain of parameters is refused, not a stack overflow.
  TPropertyList chain;
  chain.AddFloat("v0", 1);
  // Each v_i is v_(i-1)+1, so v100 is 101. Evaluating v3000 nests formula evaluations past the
  // depth limit and gives code 41.
  for (int i = 1; i <= 3000; ++i) {
    // Built by appending: "v" + std::to_string(...) trips a false -Wrestrict of GCC 12 at -O2.
    std::string text = "v";
    text += std::to_string(i - 1);
    text += "+1";
    std::string name = "v";
    name += std::to_string(i);
    chain.Add(TProperty::NewFormula(name, TExpression::CreateFromText(text, nullptr, nullptr, &chain)));
  }
  EXPECT_EQ(chain.GetFloat("v100"), 101);
  TExpression* last = chain.FindResolved("v3000")->Formula();
  last->Evaluate();
  EXPECT_EQ(last->Error.Code, 41);
}

TEST_F(NetlistFormula, TextForAnotherScopeAndReferences) {
  auto e = Compile("a*(b+1) - SIN(X1.r) + 4.7k");
  ASSERT_EQ(e->Error.Code, 0);
  // GetText returns the source as written. GetTextIn rebuilds the formula with blanks around
  // binary operators and with names relative to the given scope. From the inner list, outer names
  // get a leading dot and "X1.r" shrinks to "r".
  EXPECT_EQ(e->GetText(), "a*(b+1) - SIN(X1.r) + 4.7k");
  EXPECT_EQ(e->GetTextIn(&scope), "a * (b + 1) - SIN(X1.r) + 4.7k");
  EXPECT_EQ(e->GetTextIn(inner), ".a * (.b + 1) - SIN(r) + 4.7k");
  EXPECT_EQ(e->GetTextIn(nullptr), e->GetText());
  EXPECT_EQ(Compile("-a")->GetTextIn(&scope), "- a");
  EXPECT_EQ(Compile("(c)")->GetTextIn(inner), "(.c)");
  EXPECT_EQ(Compile("(((a)))*((b))")->GetTextIn(inner), "(((.a))) * ((.b))");
  const std::string deep = std::string(5000, '(') + "c" + std::string(5000, ')');
  EXPECT_EQ(Compile(deep.c_str())->GetTextIn(inner), std::string(5000, '(') + ".c" + std::string(5000, ')'));

  // ReferenceAt takes a byte offset into the text. Offset 0 is "a", 3 is "b" and 14 starts "X1.r",
  // which resolves to the first entry of the inner list. Offset 1 is "*" and 22 is the number
  // 4.7k, so both give nullptr.
  EXPECT_EQ(e->ReferenceAt(0), scope.At(a));
  EXPECT_EQ(e->ReferenceAt(3), scope.At(b));
  EXPECT_EQ(e->ReferenceAt(14), inner->At(0));
  EXPECT_EQ(e->ReferenceAt(1), nullptr);
  EXPECT_EQ(e->ReferenceAt(22), nullptr);  // a number
}

TEST_F(NetlistFormula, CompilesInPlaceOnAParsersText) {
  TCodeDiv source;
  source.LoadFromText("R = 2*a + 1;  S = 2*zz;");
  source.NextToken();
  source.NextToken();
  int32_t position = source.Position;
  // The source range is inclusive: bytes 4 to 10 are "2*a + 1", which evaluates to 2*2+1 = 5.
  auto e = TExpression::CreateOnSource(&source, 4, 10, nullptr, nullptr, &scope);
  ASSERT_EQ(e->Error.Code, 0);
  EXPECT_EQ(e->Evaluate(), 5);
  EXPECT_EQ(e->GetText(), "2*a + 1");
  // The parser's scan state and current token are untouched.
  EXPECT_EQ(source.Position, position);
  EXPECT_EQ(source.Token(), "=");
  // Error offsets are in the parser's text with an exclusive end, so "zz" at bytes 20 and 21 is
  // reported as 20..22.
  auto bad = TExpression::CreateOnSource(&source, 18, 21, nullptr, nullptr, &scope);
  EXPECT_EQ(bad->Error.Code, 1);
  EXPECT_EQ(bad->Error.Start, 20);
  EXPECT_EQ(bad->Error.End, 22);
  // An end before the start compiles to a node of kind nkZero.
  EXPECT_EQ(TExpression::CreateOnSource(&source, 4, -1, nullptr, nullptr, &scope)->NodeKind, nkZero);
}

// Samples of unknowns, one vector per point.
class TFakeResults : public IResultSource {
 public:
  // Each inner vector holds the unknowns of one sample point.
  TFakeResults(int type, std::vector<std::vector<Extended>> points) : type_(type), points_(std::move(points)) {}
  int32_t PointCount() const override { return static_cast<int32_t>(points_.size()); }
  Extended ValueAt(int32_t sample, int32_t index) const override {
    const auto& p = points_[static_cast<size_t>(sample)];
    // An index outside the point's vector reads as 0, and so does the index -1 used for a real
    // component's missing imaginary part.
    return index >= 0 && index < static_cast<int32_t>(p.size()) ? p[static_cast<size_t>(index)] : 0;
  }
  int AnalysisType() const override { return type_; }

 private:
  int type_;
  std::vector<std::vector<Extended>> points_;
};

TVariableVector Variables(bool complex) {
  TVariableVector v;
  TVariableRecord out;
  out.VarName = "out:V";
  out.Components.push_back({TWatchComponent::kCurrent, 0, complex ? 1 : -1, 1, 0});
  TVariableRecord r1;
  r1.VarName = "R1:I";
  r1.Components.push_back({TWatchComponent::kCurrent, 2, complex ? 3 : -1, -1, 0});
  TVariableRecord vcc;
  vcc.VarName = "vcc:V";
  vcc.Components.push_back({TWatchComponent::kConstant, -1, -1, 1, 5});
  TVariableRecord sum;
  sum.VarName = "X1.p:V";
  sum.Components.push_back({TWatchComponent::kValue, 0, -1, 1, 0});
  sum.Components.push_back({TWatchComponent::kValue, 2, -1, 1, 0});
  v.Items = {out, r1, vcc, sum};
  return v;
}

TEST(ResultFormula, ComplexValuesAndSuffixes) {
  // Sample 0 makes out:V = 3+4i and R1:I = -(1-2i) = -1+2i. Samples 1 and 2 make out:V purely
  // imaginary, +2i and -2i.
  TFakeResults results(3, {{3, 4, 1, -2}, {0, 2, 0, 0}, {0, -2, 0, 0}});
  TVariableVector vars = Variables(true);
  struct Case {
    const char* name;
    const char* text;
    int sample;
    Extended value, re, im;
    bool complex;
  } cases[] = {
      {"complex value", "out:V", 0, 5, 3, 4, true},
      {"modulus suffix", "out:VABS", 0, 5, 5, 0, false},
      {"abs function equals the suffix", "ABS(out:V)", 0, 5, 5, 0, true},
      {"real part suffix", "out:VRE", 0, 3, 3, 0, false},
      {"imaginary part suffix", "out:VIM", 0, 4, 4, 0, false},
      {"lower-case suffix", "out:vim", 0, 4, 4, 0, false},
      {"re function", "RE(out:V)", 0, 3, 3, 0, true},
      {"im function", "IM(out:V)", 0, 4, 4, 0, true},
      {"scaled", "out:V*2", 0, 10, 6, 8, true},
      {"sum with a real", "out:V+1", 0, std::sqrt(32.0L), 4, 4, true},
      {"quotient", "out:V/R1:I", 0, std::sqrt(5.0L), 1, -2, true},
      {"power uses the right modulus", "out:V^2", 0, 25, -7, 24, true},
      {"current with sign", "R1:IRE", 0, -1, -1, 0, false},
      {"constant component", "vcc:V", 0, 5, 5, 0, true},
      {"phase of a positive imaginary", "out:VARG", 1, 90, 90, 0, false},
      {"arg function of a positive imaginary", "ARG(out:V)", 1, 90, 90, 0, true},
      {"phase of a negative imaginary", "out:VARG", 2, -90, -90, 0, false},
      {"real functions of real parts", "SIN(out:VIM*7.5)", 0, 0.5, 0.5, 0, false},
  };
  for (const Case& c : cases) {
    auto e = TExpression::CreateFromText(c.text, &results, &vars, nullptr);
    ASSERT_EQ(e->Error.Code, 0) << c.name;
    e->SampleIndex = c.sample;
    Extended v = e->Evaluate();
    ASSERT_EQ(e->Error.Code, 0) << c.name;
    EXPECT_NEAR(static_cast<double>(v), static_cast<double>(c.value), 1e-12) << c.name;
    EXPECT_NEAR(static_cast<double>(e->Value), static_cast<double>(c.re), 1e-12) << c.name;
    EXPECT_NEAR(static_cast<double>(e->ImagValue), static_cast<double>(c.im), 1e-12) << c.name;
    EXPECT_EQ(e->IsComplex, c.complex) << c.name;
  }
  auto phase = TExpression::CreateFromText("out:VARG", &results, &vars, nullptr);
  // The phase is in degrees, here atan2(4,3) converted from radians.
  EXPECT_NEAR(static_cast<double>(phase->Evaluate()), std::atan2(4.0, 3.0) * 180 / std::numbers::pi, 1e-12);
}

TEST(ResultFormula, RealAnalysesAndErrors) {
  TFakeResults results(2, {{-3, 0, -2, 0}});
  TVariableVector vars = Variables(false);
  struct Case {
    const char* name;
    const char* text;
    Extended value;
  } cases[] = {
      {"voltage", "out:V", -3},
      {"abs of a real voltage", "ABS(out:V)", 3},
      {"current with sign", "R1:I", 2},
      {"sum of value components", "X1.p:V", -5},
      {"mixed formula", "out:V+vcc:V*R1:I", 7},
  };
  for (const Case& c : cases) {
    auto e = TExpression::CreateFromText(c.text, &results, &vars, nullptr);
    ASSERT_EQ(e->Error.Code, 0) << c.name;
    EXPECT_EQ(e->Evaluate(), c.value) << c.name;
    EXPECT_FALSE(e->IsComplex) << c.name;
  }
  struct ErrCase {
    const char* name;
    const char* text;
    int code;
  } errors[] = {
      {"unknown variable", "in:V", 1},
      {"unknown suffix", "out:VXY", 16},
      {"variable followed by a number", "out:V 2", 41},
  };
  for (const ErrCase& c : errors)
    EXPECT_EQ(TExpression::CreateFromText(c.text, &results, &vars, nullptr)->Error.Code, c.code) << c.name;

  auto e = TExpression::CreateFromText("out:V+1", &results, &vars, nullptr);
  // Evaluating past the last sample returns 0 with code 41.
  e->SampleIndex = 1;  // past the last sample
  EXPECT_EQ(e->Evaluate(), 0);
  EXPECT_EQ(e->Error.Code, 41);

  TFakeResults frequency(3, {{3, 4, 0, 0}});
  TVariableVector complexVars = Variables(true);
  auto sine = TExpression::CreateFromText("SIN(out:V)", &frequency, &complexVars, nullptr);
  sine->Evaluate();
  // Division by the complex zero out:V-out:V is also a domain error, code 51.
  EXPECT_EQ(sine->Error.Code, 51);  // only ARG, ABS, RE, IM take a complex value
  auto zero = TExpression::CreateFromText("out:V/(out:V-out:V)", &frequency, &complexVars, nullptr);
  zero->Evaluate();
  EXPECT_EQ(zero->Error.Code, 51);
}

}  // namespace
}  // namespace nodra::ntl
