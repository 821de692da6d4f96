/*
 * Compiles a formula's text into a tree of TExpression nodes and turns the tree back into text.
 * TCompiler cuts the range into tokens once and records, for each '(', the index of its ')'.
 * Compile then peels off enclosing parentheses, splits at the operator that binds last and
 * recurses into both sides. CompileOperand turns a single token into a number, a function call, a
 * scope parameter or a result variable. A child's error is copied into its parent, so the root
 * carries the first failure. Render rebuilds the text and can rename parameters through a target
 * scope.
 */
#include "ntl/expression.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "ntl/code_div.h"
#include "ntl/property_list.h"
#include "ntl/result_source.h"
#include "ntl/same_text.h"
#include "ntl/scaled.h"

// Compilation and text of formulas; evaluation lives in expression_eval.cpp.

namespace nodra::ntl {
namespace {

// Entry i has code kFirstFunction + i, so EXP is 6 and IM is 20; codes 1 to 5 are taken by the
// binary operators from OperationOf.
constexpr std::array<const char*, 15> kFunctionNames = {"EXP", "LN",   "SQRT", "SQR",  "LOG",
                                                        "SIN", "COS",  "TAN",  "ASIN", "ACOS",
                                                        "ATAN", "ARG", "ABS",  "RE",   "IM"};
constexpr int kFirstFunction = 6;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Accepts the same non-alphanumeric name characters that the divider counts as identifier
// characters.
bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '#' || c == '$' || c == '%' ||
         c == '&' || c == '.' || c == ':' || c == '@';
}

// Returns the operator code that also indexes kOperatorChars; any other token, including a longer
// one, gives 0.
int OperationOf(std::string_view token) {
  if (token.size() != 1) return 0;
  switch (token[0]) {
    case '+': return 1;
    case '-': return 2;
    case '*': return 3;
    case '/': return 4;
    case '^': return 5;
    default: return 0;
  }
}

// Indexed by operation code 1 to 5; the blank at index 0 keeps the codes aligned.
constexpr char kOperatorChars[] = " +-*/^";

struct TToken {
  int32_t start;      // offset in the source
  int32_t end;        // just after
  char single = 0;    // the character of a one-character token
  // Stays -1 when no later ')' closes it.
  int match = -1;     // for '(': index of its ')'
};

}  // namespace

// Builds a tree over the tokens of the root's range, cut once.
struct TExpression::TCompiler {
  TCodeDiv* source;
  TPropertyList* scope;
  const IVariableList* variables;
  const IResultSource* results;
  std::vector<TToken> tokens;

  std::string_view Text(int i) const {
    const TToken& t = tokens[static_cast<size_t>(i)];
    return std::string_view(source->Text()).substr(static_cast<size_t>(t.start),
                                                   static_cast<size_t>(t.end - t.start));
  }
  bool Is(int i, char c) const { return tokens[static_cast<size_t>(i)].single == c; }

  void Cut(int32_t start, int32_t end) {
    // A scratch divider over a copy of the range: the caller's divider keeps
    // its scan state, and no token runs past the range.
    TCodeDiv scratch;
    scratch.LoadFromText(std::string_view(source->Text()).substr(static_cast<size_t>(start),
                                                                 static_cast<size_t>(end - start + 1)));
    // With signs as operators, "-2" is cut into '-' and '2', and Compile's split turns the sign
    // into 0 - 2.
    scratch.SignsAreOperators = true;
    std::vector<int> open;
    while (!scratch.NextToken().empty()) {
      const std::string& token = scratch.Token();
      // Scratch offsets count from the copy, so start is added back: a token at 0..3 in a range
      // beginning at 10 is stored as 10..13.
      TToken t{start + scratch.TokenStart(), start + scratch.TokenEnd, token.size() == 1 ? token[0] : '\0', -1};
      if (t.single == '(') open.push_back(static_cast<int>(tokens.size()));
      // A ')' with no open '(' is still stored as a token but pairs with nothing.
      if (t.single == ')' && !open.empty()) {
        tokens[static_cast<size_t>(open.back())].match = static_cast<int>(tokens.size());
        open.pop_back();
      }
      tokens.push_back(t);
    }
  }

  // Every node of one tree shares the compiler's source, scope, variables and results; NoScope
  // records that no scope was given.
  std::unique_ptr<TExpression> NewNode(int32_t start, int32_t end) const {
    std::unique_ptr<TExpression> node(new TExpression());
    node->Source = source;
    node->Scope = scope;
    node->NoScope = scope == nullptr;
    node->Variables = variables;
    node->Results = results;
    node->Start = start;
    node->End = end;
    return node;
  }

  // Index of the ')' matching the '(' at open when it lies before last, else -1.
  int Matching(int open, int last) const {
    // Reads the pairing recorded by Cut instead of rescanning; a ')' at or beyond last lies
    // outside the current slice.
    int match = tokens[static_cast<size_t>(open)].match;
    return match >= 0 && match < last ? match : -1;
  }

  // The error spans exactly the offending token and quotes its text.
  void Fail(TExpression& node, int32_t code, int tokenIndex) const {
    const TToken& t = tokens[static_cast<size_t>(tokenIndex)];
    node.SetErrorAt(code, t.start, t.end, std::string(Text(tokenIndex)));
  }

  // Compiles tokens [first, last) into node, whose Start/End are set.
  void Compile(TExpression& node, int first, int last, int depth, bool checkParens) {
    // End -1 marks the empty left side made for a leading sign, and that side compiles to the
    // constant zero.
    if (node.End == -1) {
      node.NodeKind = nkZero;
      return;
    }
    // Nesting beyond kMaxDepth is error 41, covering the node's whole range.
    if (depth > kMaxDepth) {
      node.SetErrorAt(41, node.Start, node.End + 1, "");
      return;
    }
    // Only the root built by CreateFromText checks parentheses. A premature ')' is error 39 at
    // that token, and an unclosed '(' is error 40 just past the range.
    if (checkParens) {
      int open = 0;
      for (int i = first; i < last; ++i) {
        if (Is(i, '(')) ++open;
        if (Is(i, ')') && --open < 0) return Fail(node, 39, i);
      }
      if (open > 0) {
        node.SetErrorAt(40, node.End + 1, node.End + 1, "");
        return;
      }
    }
    int32_t workStart = node.Start;
    int32_t workEnd = node.End;
    // Removes parentheses that wrap the whole slice: "((a+b))" loses both pairs and parens_
    // becomes 2. In "(a)+(b)" the first '(' matches before the last token, so nothing is removed.
    // workStart and workEnd shrink to the inner text.
    while (last - first >= 2 && Is(first, '(') && Matching(first, last) == last - 1) {
      workStart = tokens[static_cast<size_t>(first)].end;
      workEnd = tokens[static_cast<size_t>(last - 1)].start - 1;
      ++first;
      --last;
      ++node.parens_;
    }
    // An empty slice such as "()" is error 44; the range end is never before its start.
    if (first >= last) {
      node.SetErrorAt(44, node.Start, std::max(node.Start, node.End + 1), "");
      return;
    }
    // '*', '/' or '^' cannot begin an operand; only '+' and '-' may lead, as signs.
    if (Is(first, '*') || Is(first, '/') || Is(first, '^')) return Fail(node, 38, first);

    // The operator that binds last: lowest precedence, rightmost among equals.
    int split = -1, splitPrecedence = 3, open = 0;
    // Only operators outside parentheses are considered. splitPrecedence starts above every real
    // precedence, and '<=' lets the later of equal operators win. So "a-b-c" splits at the second
    // '-' and groups as (a-b)-c, and "a^b^c" likewise groups as (a^b)^c.
    for (int i = first; i < last; ++i) {
      if (Is(i, '(')) ++open;
      else if (Is(i, ')')) --open;
      else if (open == 0 && Precedence(tokens[static_cast<size_t>(i)].single) >= 0) {
        int p = Precedence(tokens[static_cast<size_t>(i)].single);
        if (p <= splitPrecedence) {
          split = i;
          splitPrecedence = p;
        }
      }
    }
    if (split >= 0) return CompileOperator(node, first, last, split, workStart, workEnd, depth);
    CompileOperand(node, first, last, workEnd, depth);
  }

  void CompileOperator(TExpression& node, int first, int last, int split, int32_t workStart, int32_t workEnd,
                       int depth) {
    const TToken& op = tokens[static_cast<size_t>(split)];
    node.NodeKind = nkOperator;
    node.Operation = OperationOf(Text(split));
    node.HasRight = true;
    // The node's own token is the operator, which TokenText and ReferenceAt use.
    node.tokStart_ = op.start;
    node.tokEnd_ = op.end;
    // A leading sign has the constant zero as its left operand: -x is 0 - x.
    node.Left = NewNode(workStart, split == first ? -1 : op.start - 1);
    // For "-x" the split is the first token, so Left gets the End -1 range and becomes zero.
    Compile(*node.Left, first, split, depth + 1, false);
    // A failing left side stops the right side from being compiled, so only that first error
    // travels up.
    if (node.Left->Error.Code != 0) {
      node.Error = node.Left->Error;
      return;
    }
    // Never End -1 here (op.end > 0), so an empty right operand is error 44, not a zero.
    node.Right = NewNode(op.end, std::max(workEnd, op.end - 1));
    Compile(*node.Right, split + 1, last, depth + 1, false);
    if (node.Right->Error.Code != 0) node.Error = node.Right->Error;
  }

  void CompileOperand(TExpression& node, int first, int last, int32_t workEnd, int depth) {
    std::string_view text = Text(first);
    const TToken& t = tokens[static_cast<size_t>(first)];
    node.tokStart_ = t.start;
    node.tokEnd_ = t.end;
    char c = text[0];
    // A token starting with a digit must parse with ParseScaled (error 16 otherwise). It must also
    // be the slice's only token; otherwise error 41 is reported at the token after it.
    if (IsDigit(c)) {
      std::optional<Extended> value = ParseScaled(text);
      if (!value) return Fail(node, 16, first);
      if (first + 1 < last) return Fail(node, 41, first + 1);
      node.NodeKind = nkNumber;
      node.Constant = *value;
      return;
    }
    // A token that starts neither with a digit nor a name character, such as a stray ')', is error
    // 16.
    if (!IsNameStart(c)) return Fail(node, 16, first);

    // A function name needs '(' right after it and its matching ')' as the slice's last token.
    // "SIN(x)" gives Operation 11 with Left over x. "SIN x" is error 12 at x, and "SIN(x) y" is
    // error 41 at y.
    int code = FunctionCode(text);
    if (code > 0) {
      if (first + 1 >= last) {
        node.SetErrorAt(12, workEnd + 1, workEnd + 1, "");
        return;
      }
      if (!Is(first + 1, '(')) return Fail(node, 12, first + 1);
      int close = Matching(first + 1, last);
      if (close < 0) {
        node.SetErrorAt(40, workEnd + 1, workEnd + 1, "");
        return;
      }
      if (close + 1 < last) return Fail(node, 41, close + 1);
      node.NodeKind = nkOperator;
      node.Operation = code;
      // The argument's range runs from just after '(' to just before the matching ')'.
      node.Left = NewNode(tokens[static_cast<size_t>(first + 1)].end, tokens[static_cast<size_t>(close)].start - 1);
      Compile(*node.Left, first + 2, close, depth + 1, false);
      if (node.Left->Error.Code != 0) node.Error = node.Left->Error;
      return;
    }

    // With a scope, the token is looked up as a path there. It must resolve to a float-kind entry,
    // or error 17 follows; an unknown name falls back to error 1 when FindPath gives no code. The
    // node keeps the owning list and index, not the entry pointer.
    if (scope) {
      TPathResult found = scope->FindPath(text, 0);
      if (!found.Entry) {
        node.SetErrorAt(found.ErrorCode != 0 ? found.ErrorCode : 1, t.start, t.end, std::string(text));
        return;
      }
      // "x:V" or "x@" are not parameter names: the lookup understood only part of the token.
      if (found.PathPos != static_cast<int32_t>(text.size())) return Fail(node, 16, first);
      if (!IsFloatKind(found.Entry->Kind)) return Fail(node, 17, first);
      if (first + 1 < last) return Fail(node, 41, first + 1);
      node.NodeKind = nkParameter;
      node.ParamList = found.Owner;
      node.TargetIndex = found.Index;
      return;
    }

    // Without a scope, result variables are tried in order, and the first whose prefix begins the
    // token wins; case is ignored.
    const IVariableRecord* variable = nullptr;
    std::string_view rest;
    int32_t count = variables ? variables->Count() : 0;
    for (int32_t i = 0; i < count && !variable; ++i) {
      const IVariableRecord* v = variables->At(i);
      if (!v) continue;
      std::string_view name = v->Name();
      // The name up to and including the character after its ':' ("out:V").
      size_t colon = name.find(':');
      // For the name "out:V" the prefix is "out:V", so the token "out:VARG" leaves the rest "ARG".
      // A name without ':' is used whole.
      std::string_view prefix = colon == std::string_view::npos ? name : name.substr(0, colon + 2);
      if (!prefix.empty() && StartsWithText(text, prefix)) {
        variable = v;
        rest = text.substr(prefix.size());
      }
    }
    if (!variable) {
      node.SetErrorAt(1, t.start, t.end, std::string(text));
      return;
    }
    // A bare variable is complex in a frequency-domain analysis and real otherwise. The suffixes
    // ARG, ABS, RE and IM select one part, ignoring case; any other suffix is error 16.
    bool complex = results && IsFrequencyDomain(results->AnalysisType());
    if (rest.empty()) node.NodeKind = complex ? nkVarComplex : nkVarReal;
    else if (SameText(rest, "ARG")) node.NodeKind = nkVarPhase;
    else if (SameText(rest, "ABS")) node.NodeKind = nkVarModulus;
    else if (SameText(rest, "RE")) node.NodeKind = nkVarRe;
    else if (SameText(rest, "IM")) node.NodeKind = nkVarIm;
    else return Fail(node, 16, first);
    if (first + 1 < last) return Fail(node, 41, first + 1);
    node.Variable = variable;
  }
};

TExpression::~TExpression() = default;

// The file name comes from the source divider and is empty when there is none.
void TExpression::SetErrorAt(int32_t code, int32_t start, int32_t end, std::string token) {
  Error.Code = code;
  Error.Start = start;
  Error.End = end;
  Error.Token = std::move(token);
  Error.FileName = Source ? Source->FileName : std::string();
}

// The root owns a private divider over a copy of the text, and a leading '!' is skipped. Empty
// text, or "!" alone, gives End -1, so no tokens are cut and the result is the constant zero.
std::unique_ptr<TExpression> TExpression::CreateFromText(std::string_view text, const IResultSource* results,
                                                         const IVariableList* variables, TPropertyList* scope) {
  auto source = std::make_unique<TCodeDiv>();
  source->LoadFromText(text);
  source->SignsAreOperators = true;
  int32_t start = (!text.empty() && text[0] == '!') ? 1 : 0;
  int32_t end = static_cast<int32_t>(text.size()) - 1;
  TCompiler compiler{source.get(), scope, variables, results, {}};
  auto root = compiler.NewNode(start, end < start ? -1 : end);
  root->OwnsSource = true;
  root->ownedSource_ = std::move(source);
  if (root->End >= root->Start) compiler.Cut(root->Start, root->End);
  compiler.Compile(*root, 0, static_cast<int>(compiler.tokens.size()), 0, true);
  return root;
}

std::unique_ptr<TExpression> TExpression::CreateFromRange(const char* chars, int32_t length,
                                                          const IResultSource* results,
                                                          const IVariableList* variables, TPropertyList* scope) {
  // A null pointer or a non-positive length compiles like empty text, giving the constant zero.
  if (!chars || length <= 0) return CreateFromText("", results, variables, scope);
  return CreateFromText(std::string_view(chars, static_cast<size_t>(length)), results, variables, scope);
}

// Compiles the inclusive range start..end of a divider the caller keeps; the tree does not own the
// source.
std::unique_ptr<TExpression> TExpression::CreateOnSource(TCodeDiv* source, int32_t start, int32_t end,
                                                         const IResultSource* results,
                                                         const IVariableList* variables, TPropertyList* scope) {
  TCompiler compiler{source, scope, variables, results, {}};
  auto root = compiler.NewNode(start, end);
  if (!source) {
    root->SetErrorAt(44, start, start, "");
    return root;
  }
  if (end == -1) return root;  // an empty range made for a leading sign: the constant zero
  // Keep the range inside the text.
  root->Start = std::max<int32_t>(0, std::min(start, source->Length()));
  root->End = std::min(end, source->Length() - 1);
  if (root->End < root->Start) {
    root->SetErrorAt(44, root->Start, root->Start, "");
    return root;
  }
  compiler.Cut(root->Start, root->End);
  // Unlike CreateFromText, parentheses are not checked in advance here.
  compiler.Compile(*root, 0, static_cast<int>(compiler.tokens.size()), 0, false);
  return root;
}

// Returns the node's inclusive range as written, clamped at the end of the text. The result is
// empty without a source, or for an empty range such as the zero of a leading sign.
std::string TExpression::GetText() const {
  if (!Source || End < Start || Start < 0) return "";
  const std::string& text = Source->Text();
  if (static_cast<size_t>(Start) >= text.size()) return "";
  size_t end = std::min(static_cast<size_t>(End) + 1, text.size());
  return text.substr(static_cast<size_t>(Start), end - static_cast<size_t>(Start));
}

// The node's own token, such as an operator, function name, number or name; empty when the node
// has none.
std::string TExpression::TokenText() const {
  if (!Source || tokEnd_ <= tokStart_ || static_cast<size_t>(tokEnd_) > Source->Text().size()) return "";
  return Source->Text().substr(static_cast<size_t>(tokStart_), static_cast<size_t>(tokEnd_ - tokStart_));
}

std::string TExpression::Render(TPropertyList* target) const {
  std::string text;
  RenderTo(text, target);
  return text;
}

// Appends to one string: copying the text once per dropped parenthesis pair
// or per level was quadratic in deeply nested values.
void TExpression::RenderTo(std::string& out, TPropertyList* target) const {
  // Re-emits the parenthesis pairs that were peeled off at this node, so the grouping survives
  // rendering.
  const size_t parens = static_cast<size_t>(std::max(parens_, 0));
  out.append(parens, '(');
  switch (NodeKind) {
    case nkZero:
      break;
    case nkParameter: {
      // The parameter is written under the name target gives its entry; the source token is used
      // when that name is empty.
      TProperty* entry = ParamList ? ParamList->At(TargetIndex) : nullptr;
      std::string name = entry ? target->NameOf(entry) : std::string();
      out += name.empty() ? TokenText() : name;
      break;
    }
    case nkOperator:
      // A function prints as its name, '(' and the argument. A binary operator is spaced on both
      // sides, but when the left side rendered nothing it comes first: "-x" becomes "- x" and
      // "a*b" becomes "a * b".
      if (Operation >= kFirstFunction) {
        out += TokenText();
        out += '(';
        if (Left) Left->RenderTo(out, target);
        out += ')';
      } else {
        const size_t before = out.size();
        if (Left) Left->RenderTo(out, target);
        const char op = kOperatorChars[Operation];
        if (out.size() == before) {
          out += op;
          out += ' ';
        } else {
          out += ' ';
          out += op;
          out += ' ';
        }
        if (Right) Right->RenderTo(out, target);
      }
      break;
    default:
      out += TokenText();
      break;
  }
  out.append(parens, ')');
}

std::string TExpression::GetTextIn(TPropertyList* target) const {
  // Renaming needs a tree compiled against a scope and a target scope; without either, or after an
  // error, the original text is returned.
  if (!Scope || !target) return GetText();
  if (Error.Code != 0) return GetText();
  return Render(target);
}

TProperty* TExpression::ReferenceAt(int32_t position) const {
  // Matches only a parameter whose token starts exactly at position. It checks this node, then the
  // left subtree, then the right.
  if (NodeKind == nkParameter && tokStart_ == position && ParamList) return ParamList->At(TargetIndex);
  if (Left)
    if (TProperty* found = Left->ReferenceAt(position)) return found;
  if (Right)
    if (TProperty* found = Right->ReferenceAt(position)) return found;
  return nullptr;
}

int TExpression::FunctionCode(std::string_view name) {
  // Ignores case; returns 6 to 20 for the listed names and -1 for anything else.
  for (size_t i = 0; i < kFunctionNames.size(); ++i)
    if (SameText(name, kFunctionNames[i])) return kFirstFunction + static_cast<int>(i);
  return -1;
}

int TExpression::Precedence(char op) {
  // A higher value binds tighter; -1 marks a character that is no binary operator, and Compile's
  // split skips it.
  switch (op) {
    case '^': return 2;
    case '*':
    case '/': return 1;
    case '+':
    case '-': return 0;
    default: return -1;
  }
}

}  // namespace nodra::ntl
