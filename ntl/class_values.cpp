// The value pass: assignments of class bodies, applied texts and brace texts.
#include <cmath>
#include <limits>
#include <memory>

#include "ntl/class_loader.h"
#include "ntl/compile_hooks.h"
#include "ntl/custom_element.h"
#include "ntl/expression.h"
#include "ntl/loader_internal.h"
#include "ntl/same_text.h"
#include "ntl/scaled.h"
#include "ntl/undo_sink.h"

namespace nodra::ntl {

using namespace loader;

namespace {

bool IsTypeKeyword(std::string_view tok) {
  return SameText(tok, "node") || SameText(tok, "float") || SameText(tok, "int") ||
         SameText(tok, "str") || SameText(tok, "descr") || SameText(tok, "obj");
}

bool IsNodeKind(uint8_t k) {
  return k == pkNode || k == pkNodeRef || k == pkFixedNode || k == pkFixedNodeRef;
}
bool IsTextKind(uint8_t k) { return k == pkString || k == pkStringRef; }
bool IsIntKind(uint8_t k) { return k == pkInt || k == pkIntRef; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// True when following the aliases from `from` arrives at `entry`.
bool ChainReaches(TProperty* from, const TProperty* entry) {
  // Only an entry some alias points to can lie on a chain (a chain of
  // 50,000 parameters was walked once per parameter).
  if (from != entry && !entry->Targeted) return false;
  for (int steps = 0; from && steps < 100000; ++steps) {
    if (from == entry) return true;
    if (!IsAliasKind(from->Kind)) return false;
    from = from->Target();
  }
  return true;  // a chain this long is a loop already
}

// A value as the value pass reads it.
struct TValue {
  enum Type { Number, Alias, Expression, Text } type = Number;
  Extended number = 0;
  TPathResult target;                      // Alias
  std::unique_ptr<TExpression> expression;  // Expression
  std::string text;                        // Text
  int32_t start = 0, end = 0;              // range in the source
  std::string token;                       // first value token
};

// Reads the value after `=`. Ends with the statement's terminator (or the end
// of the text) as the current token. False with scope.Error set on failure.
bool ReadValue(TPropertyList& scope, TValue& value) {
  TCodeDiv* div = scope.Source;
  const std::string& first = div->NextToken();
  value.start = div->TokenStart();
  value.end = div->TokenEnd;
  value.token = first;
  if (first.empty() || IsTerminator(first)) {
    scope.SetError(23, "", value.start, value.start);
    return false;
  }
  if (first == "\"" || first == "{") {
    std::string opener = first;
    div->SkipItem();
    if (div->Unclosed) {
      scope.SetError(54, opener, value.start, UnclosedEnd(*div));
      return false;
    }
    int32_t stop = div->Token().empty() ? div->Length() : div->TokenStart();
    while (stop > value.start && IsBlank(div->Text()[stop - 1])) --stop;
    value.type = TValue::Text;
    value.text = div->Text().substr(value.start, stop - value.start);
    value.end = stop;
    return true;
  }
  std::string peek = div->PeekToken(0);
  if (peek.empty() || IsTerminator(peek)) {
    if (IsNameStart(first[0])) {
      value.type = TValue::Alias;
      value.target = scope.FindPath(first);
      if (!value.target.Entry) {
        scope.SetError(value.target.ErrorCode == 0 ? 1 : value.target.ErrorCode, first, value.start,
                       value.end);
        return false;
      }
    } else {
      std::optional<Extended> number = ParseScaled(first);
      if (!number) {
        scope.ErrorAtToken(16);
        return false;
      }
      value.type = TValue::Number;
      value.number = *number;
    }
    div->NextToken();
    return true;
  }

  // An expression: every item up to `,`, `;` or `}` outside parentheses.
  int depth = 0;
  int32_t lastEnd = value.end;
  for (const std::string* tok = &div->Token();; tok = &div->NextToken()) {
    if (tok->empty()) break;
    if (depth == 0 && IsTerminator(*tok)) break;
    if (*tok == "(") ++depth;
    if (*tok == ")" && depth > 0) --depth;
    lastEnd = div->TokenEnd;
  }
  int32_t termStart = div->Token().empty() ? div->Length() : div->TokenStart();
  value.end = lastEnd;
  value.type = TValue::Expression;
  value.token = div->Text().substr(value.start, lastEnd - value.start);
  int32_t shift = 0;
  if (scope.TextMode) {
    value.expression = TExpression::CreateFromRange(div->Text().data() + value.start, lastEnd - value.start,
                                                    nullptr, nullptr, &scope);
    shift = value.start;
  } else {
    value.expression = TExpression::CreateOnSource(div, value.start, lastEnd - 1, nullptr, nullptr, &scope);
  }
  // The compiler scanned the same text: read the terminator again.
  div->SignsAreOperators = false;
  div->Position = termStart;
  div->NextToken();
  const TErrorInfo& e = value.expression->Error;
  if (e.Code != 0) {
    scope.SetError(e.Code, e.Token, e.Start < 0 ? e.Start : e.Start + shift,
                   e.Start < 0 ? e.End : e.End + shift);
    return false;
  }
  return true;
}

void StoreFloatCell(TProperty* entry, Extended v, uint8_t kind) {
  entry->SetFloatCell(new Extended(v));
  entry->Kind = kind;
}

void StoreAlias(TProperty* entry, const TPathResult& target, uint8_t kind) {
  entry->SetTarget(target.Owner, target.Index);
  entry->Kind = kind;
}

// The path by which `from` reaches entry `name` of targetList, as the writer
// spells it: a leading dot per step up, then the objects down.
std::string PathFrom(const TPropertyList* from, const TPropertyList* targetList, const std::string& name) {
  int ups = 0;
  for (const TPropertyList* a = from; a; a = a->Parent, ++ups) {
    std::string down;
    const TPropertyList* t = targetList;
    while (t && t != a) {
      down = t->InstanceName + "." + down;
      t = t->Parent;
    }
    if (t == a) return std::string(static_cast<size_t>(ups), '.') + down + name;
  }
  return name;
}

// An entry's value as NTL text that assigns it again in owner; empty for
// values no text restores (an unbound node, an object).
std::string ValueTextOf(TProperty* entry, TPropertyList* owner) {
  switch (entry->Kind) {
    case pkFloat:
    case pkFixedNode:
      return entry->FloatCell() ? FormatGeneral(*entry->FloatCell()) : std::string();
    case pkFormula: return entry->Formula() ? entry->Formula()->GetTextIn(owner) : std::string();
    case pkInt: return entry->IntValue() ? std::to_string(*entry->IntValue()) : std::string();
    case pkString: return entry->StringValue() ? *entry->StringValue() : std::string();
    default:
      if (IsAliasKind(entry->Kind) && entry->Target())
        return PathFrom(owner, entry->TargetList(), entry->Target()->Name());
      return {};
  }
}

// The value pass reports what it assigned, like the setters, so that undo
// can take back a text applied to an edited element.
void ReportValue(TPropertyList& scope, TProperty* entry, TPropertyList* owner, const TValue& value,
                 const std::string& oldText) {
  if (!scope.UndoSink) return;
  std::string newText;
  switch (value.type) {
    case TValue::Number: newText = FormatGeneral(value.number); break;
    case TValue::Expression: newText = value.token; break;
    case TValue::Text: newText = value.text; break;
    case TValue::Alias:
      if (value.target.Entry) newText = PathFrom(owner, value.target.Owner, value.target.Entry->Name());
      break;
  }
  if (newText.empty() || oldText.empty()) return;
  scope.UndoSink->Record({TUndoKind::PropertyChange, owner, entry->Name(), oldText, newText});
}

// Stores value into entry (owned by owner) by the entry's kind.
void StoreValue(TPropertyList& scope, TProperty* entry, TPropertyList* owner, TValue& value) {
  uint8_t k = entry->Kind;
  auto failAtValue = [&](int code) { scope.SetError(code, value.token, value.start, value.end); };
  auto failEmpty = [&](int code) { scope.SetError(code, "", value.end, value.end); };
  TProperty* target = value.type == TValue::Alias ? value.target.Entry : nullptr;

  if (IsNodeKind(k)) {
    switch (value.type) {
      case TValue::Number:
        owner->UnlinkNode(entry);
        StoreFloatCell(entry, value.number, pkFixedNode);
        return;
      case TValue::Expression: return failAtValue(42);
      case TValue::Text: return failAtValue(17);
      case TValue::Alias:
        if (!IsNodeKind(target->Kind)) return failAtValue(17);
        if (ChainReaches(target, entry)) return failAtValue(29);
        value.target.Owner->LinkNode(value.target.Index, entry);
        return;
    }
  }
  if (IsFloatKind(k)) {
    switch (value.type) {
      case TValue::Number: StoreFloatCell(entry, value.number, pkFloat); return;
      case TValue::Expression:
        entry->SetFormula(value.expression.release());
        entry->Kind = pkFormula;
        return;
      case TValue::Text: return failEmpty(23);
      case TValue::Alias:
        if (!IsFloatKind(target->Kind)) return failAtValue(17);
        if (ChainReaches(target, entry)) return failAtValue(28);
        StoreAlias(entry, value.target, (target->Kind <= pkFloatRef) ? pkFloatRef : pkFormulaRef);
        return;
    }
  }
  if (IsTextKind(k)) {
    switch (value.type) {
      case TValue::Number:
      case TValue::Expression: return failEmpty(23);
      case TValue::Text:
        entry->SetStringValue(value.text);
        entry->Kind = pkString;
        return;
      case TValue::Alias:
        if (!IsTextKind(target->Kind)) return failAtValue(17);
        if (ChainReaches(target, entry)) return failAtValue(28);
        StoreAlias(entry, value.target, pkStringRef);
        return;
    }
  }
  if (IsIntKind(k)) {
    switch (value.type) {
      case TValue::Number: {
        // Halves round to even: the default rounding mode of nearbyint.
        Extended r = std::nearbyint(value.number);
        if (!(std::fabs(r) < 9.2e18L)) return failAtValue(16);
        entry->SetIntValue(static_cast<int64_t>(r));
        entry->Kind = pkInt;
        return;
      }
      case TValue::Expression: return failAtValue(42);
      case TValue::Text: return failEmpty(23);
      case TValue::Alias:
        if (!IsIntKind(target->Kind)) return failAtValue(17);
        if (ChainReaches(target, entry)) return failAtValue(28);
        StoreAlias(entry, value.target, pkIntRef);
        return;
    }
  }
  failAtValue(17);
}

// `obj NAME = [CLASS] { BODY }` addressing an existing object; the current
// token is NAME. Ends with the token after the body's `}`.
void ApplyObject(TPropertyList& scope, TProperty* entry) {
  TCodeDiv* div = scope.Source;
  TCustomElement* element = entry->Element();
  if (!element || !element->Properties) {
    scope.ErrorAtToken(43);
    return;
  }
  TPropertyList& object = *element->Properties;
  if (div->NextToken() != "=") {
    scope.ErrorAtToken(11);
    return;
  }
  std::string peek = div->PeekToken(0);
  if (StartsName(peek)) {
    int kind = object.ClassKind ? object.ClassKind : scope.ClassKind;
    div->PushState();
    ApplyClass(object, peek, kind);
    div->PopState();
    div->NextToken();  // the class name
    if (object.Error.Code != 0) {
      RepositionClassError(scope, object.Error);
      object.Error.Clear();
      return;
    }
  }
  if (div->NextToken() != "{") {
    scope.ErrorAtToken(12);
    return;
  }
  UseSource(object, div);
  bool textMode = object.TextMode;
  object.TextMode = scope.TextMode;
  ParseAssignments(object);
  object.TextMode = textMode;
  if (object.Error.Code != 0) {
    scope.Error = object.Error;
    return;
  }
  div->NextToken();
}

// Steps over the rest of a statement that names nothing known.
void SkipStatement(TCodeDiv* div) {
  while (!div->Token().empty() && !IsTerminator(div->Token())) div->SkipItem();
}

}  // namespace

void ApplyClass(TPropertyList& scope, const std::string& name, int kind) {
  // A built-in class has nothing to apply, even where NTL defines its name too.
  if (HooksOf(scope).IsBuiltIn(name, kind)) return;
  TBookmark* bm = FindClass(scope, name, kind);
  if (!bm) return;
  TCodeDiv* div = scope.Source;
  div->NextToken();  // keyword
  if (SameText(div->Token(), "external")) return;
  div->NextToken();  // class name
  if (div->NextToken() != "=") {
    scope.ErrorAtToken(11);
    return;
  }
  div->NextToken();
  if (StartsName(div->Token())) {
    std::string base = div->Token();
    div->PushState();
    ApplyClass(scope, base, kind);
    div->PopState();
    UseSource(scope, div);
    if (scope.Error.Code != 0) return;
    div->NextToken();
  }
  if (div->Token() != "{") {
    scope.ErrorAtToken(12);
    return;
  }
  ParseAssignments(scope);
}

void ParseAssignments(TPropertyList& scope) {
  TCodeDiv* div = scope.Source;
  if (!div) return;
  if (NestingDepth(scope) > kMaxNesting) {
    scope.ErrorAtToken(kErrNestingTooDeep);
    return;
  }
  div->NextToken();
  for (;;) {
    bool isObj = false;
    while (div->Token() == "," || div->Token() == ";" || IsTypeKeyword(div->Token())) {
      if (SameText(div->Token(), "obj")) isObj = true;
      div->NextToken();
    }
    if (div->Token().empty() || div->Token() == "}") return;

    std::string name = div->Token();
    int32_t nameStart = div->TokenStart();
    int32_t nameEnd = div->TokenEnd;
    TPathResult found = scope.FindPath(name);
    if (!found.Entry) {
      if (!scope.IgnoreUnknown) {
        scope.SetError(found.ErrorCode == 5 ? 5 : 26, name, nameStart, nameEnd);
        return;
      }
      SkipStatement(div);
    } else if (found.Entry->Kind == pkObject) {
      if (!isObj) {
        scope.SetError(43, name, nameStart, nameEnd);
        return;
      }
      ApplyObject(scope, found.Entry);
      if (scope.Error.Code != 0) return;
    } else {
      div->NextToken();
      // A declaration without a value has nothing to apply.
      if (!div->Token().empty() && !IsTerminator(div->Token())) {
        TValue value;
        if (!ReadValue(scope, value)) return;
        std::string oldText = scope.UndoSink ? ValueTextOf(found.Entry, found.Owner) : std::string();
        StoreValue(scope, found.Entry, found.Owner, value);
        if (scope.Error.Code != 0) return;
        ReportValue(scope, found.Entry, found.Owner, value, oldText);
      }
    }

    const std::string& tok = div->Token();
    if (tok == "}" || tok.empty()) return;
    if (tok != "," && tok != ";") {
      scope.ErrorAtToken(19);
      return;
    }
    div->NextToken();
  }
}

void ApplyText(TPropertyList& scope, TCodeDiv& divider) {
  bool textMode = scope.TextMode;
  scope.TextMode = true;
  UseSource(scope, &divider);
  ParseAssignments(scope);
  scope.TextMode = textMode;
}

std::string ReadBraceText(TPropertyList& scope) {
  TCodeDiv* div = scope.Source;
  std::string out;
  if (!div) return "\xFF";
  int32_t prevEnd = div->Position;
  int depth = 1;
  for (;;) {
    const std::string& tok = div->NextToken();
    if (tok.empty()) {
      scope.SetError(54, "", div->TokenEnd, div->TokenEnd);
      return "\xFF";
    }
    if (tok == "{") ++depth;
    if (tok == "}" && --depth == 0) return out;
    out.append(static_cast<size_t>(std::max(0, div->TokenStart() - prevEnd)), ' ');
    out += tok;
    prevEnd = div->TokenEnd;
  }
}

}  // namespace nodra::ntl
