/*
 * Reads a circuit or subcircuit definition from its source text into a property list. ParseCircuit
 * finds the text by file name or by class bookmark, and a TCircuitReader then reads the header,
 * the node, float and text declarations, and the element section. The element section is read in
 * two passes. The first pass creates and registers every element, and parses only the syntax of
 * its parameters. The second pass rewinds and assigns each parameter, so a value may name any
 * element of the section. A subcircuit class reached from an element is read by a nested
 * ParseCircuit on a child list, with loadStack holding the chain of class names being read.
 */
#include "ntl/circuit_reader.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "ntl/class_loader.h"
#include "ntl/compile_hooks.h"
#include "ntl/custom_element.h"
#include "ntl/expression.h"
#include "ntl/loader_internal.h"
#include "ntl/same_text.h"
#include "ntl/scaled.h"
#include "ntl/text_utils.h"

namespace nodra::ntl {

using namespace loader;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Allowed characters of every declared or element name; ValidName rejects a name with any other
// character.
bool IsCircuitNameChar(char c) {
  return c == '#' || c == '$' || c == '%' || c == '&' || c == '.' || c == '@' || c == '_' ||
         IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsName(std::string_view tok) { return !tok.empty() && IsNameStartNoDot(tok[0]); }

bool IsValueStart(char c) { return c == '(' || c == '+' || c == '-' || c == '{' || IsDigit(c) || IsNameStart(c); }

bool IsNodeKind(uint8_t k) {
  return k == pkNode || k == pkNodeRef || k == pkFixedNode || k == pkFixedNodeRef;
}

// True when following alias targets from `from` arrives at entry, so aliasing entry to `from`
// would close a cycle; a chain longer than 100000 steps is also answered true and refused.
bool ChainReaches(TProperty* from, const TProperty* entry) {
  // Only an entry some alias points to can lie on a chain (a chain of
  // 50,000 parameters was walked once per parameter).
  if (from != entry && !entry->Targeted) return false;
  for (int steps = 0; from && steps < 100000; ++steps) {
    if (from == entry) return true;
    if (!IsAliasKind(from->Kind)) return false;
    from = from->Target();
  }
  return true;
}

// Pushes a name on the load stack for the lifetime of the guard, and pops it on every return path
// of ParseCircuit.
struct TStackGuard {
  TStringList& stack;
  TStackGuard(TStringList& s, std::string name) : stack(s) { stack.push_back(std::move(name)); }
  ~TStackGuard() { stack.pop_back(); }
};

// One reading of a header and its body from div_ into scope_; the callers keep the order
// ReadHeader, ReadDeclarations, ReadElementSection.
class TCircuitReader {
 public:
  TCircuitReader(TPropertyList& scope, TCodeDiv* div, TStringList& loadStack, bool subMode)
      : scope_(scope), div_(div), hooks_(HooksOf(scope)), loadStack_(loadStack), subMode_(subMode) {}

  // Finds the header; returns false with an error, or when it is not found.
  bool ReadHeader(const std::string* name);
  bool ReadDeclarations();
  void ReadElementSection();

 private:
  bool ValidName(const std::string& tok);
  bool ReadDeclarationList();
  bool FirstPassElement();
  bool SkipFirstPassParams();
  bool SecondPassElement(int32_t entryIndex);
  bool AssignParameter(TPropertyList& element);
  std::unique_ptr<TCustomElement> MakeSubcircuit(const std::string& cls, TBookmark* bm);

  TPropertyList& scope_;
  TCodeDiv* div_;
  ICompileHooks& hooks_;
  TStringList& loadStack_;
  // True when some circuit is already being read (the load stack is not empty): the header must
  // then be a subcircuit or part, and floats and texts may omit their values.
  bool subMode_;
  // Set by a part header; a part has no declarations and exactly one element, which starts at the
  // header name.
  bool isPart_ = false;
  // Indices in scope_ of the elements in text order, so the second pass meets them in the same
  // order as the first.
  std::vector<int32_t> elements_;
};

// Checks the character set first, then the four reserved words, which are compared without regard
// to case.
bool TCircuitReader::ValidName(const std::string& tok) {
  if (!std::all_of(tok.begin(), tok.end(), IsCircuitNameChar)) {
    scope_.ErrorAtToken(3);
    return false;
  }
  if (SameText(tok, "node") || SameText(tok, "float") || SameText(tok, "circuit") ||
      SameText(tok, "subcircuit")) {
    scope_.ErrorAtToken(30);
    return false;
  }
  return true;
}

bool TCircuitReader::ReadHeader(const std::string* name) {
  for (;;) {
    const std::string& tok = div_->NextToken();
    if (tok.empty()) {
      scope_.SetError(6, "", div_->TokenEnd, div_->TokenEnd);
      return false;
    }
    // Any word starting with these letters counts, abbreviations included.
    bool keyword = subMode_ ? (StartsWithText(tok, "sub") || SameText(tok, "part")) : StartsWithText(tok, "cir");
    if (!keyword) continue;
    bool part = subMode_ && SameText(tok, "part");
    const std::string& headerName = div_->NextToken();
    if (!IsName(headerName)) {
      scope_.ErrorAtToken(27);
      return false;
    }
    // The name is validated before it is compared, so a bad name in another subcircuit's header
    // also stops the search.
    if (!ValidName(headerName)) return false;
    if (subMode_ && name && !SameText(headerName, *name)) continue;  // another subcircuit's header
    isPart_ = part;
    break;
  }
  // Only a circuit or subcircuit header ends with a semicolon; a part header runs straight into
  // its element.
  if (!isPart_ && div_->NextToken() != ";") {
    scope_.ErrorAtToken(7);
    return false;
  }
  return true;
}

// Reads declaration lists until the `{` that opens the element section; each list ends on its `;`,
// and the next token starts the following list.
bool TCircuitReader::ReadDeclarations() {
  if (isPart_) return true;  // a part header is followed by its element
  div_->NextToken();
  while (div_->Token() != "{") {
    if (!ReadDeclarationList()) return false;
    div_->NextToken();
  }
  return true;
}

// TYPE NAME [= VALUE], ... ; ends on the `;`.
bool TCircuitReader::ReadDeclarationList() {
  const std::string& word = div_->Token();
  enum { Node, Float, Text } type;
  if (SameText(word, "node")) {
    type = Node;
  } else if (SameText(word, "float")) {
    type = Float;
  } else if (word == "descr" || word == "str") {  // these two only in lower case
    type = Text;
  } else {
    scope_.ErrorAtToken(word.empty() ? 13 : 8);
    return false;
  }
  // At top level a float or text must have a value; in a subcircuit it may be left for each
  // instance to supply.
  bool top = !subMode_;
  for (;;) {
    const std::string& tok = div_->NextToken();
    if (!IsName(tok)) {
      scope_.ErrorAtToken(tok.empty() ? 13 : type == Node ? 21 : 18);
      return false;
    }
    if (!ValidName(tok)) return false;
    if (scope_.IndexOfName(tok) >= 0) {
      scope_.ErrorAtToken(4);
      return false;
    }
    std::string entryName = tok;
    bool hasValue = div_->NextToken() == "=";
    if (type == Node) {
      if (hasValue) {
        const std::string& v = div_->NextToken();
        // A fixed node value must begin with a sign or digit, so a name cannot make a node fixed;
        // for example "node vdd = 5" adds a fixed node at 5.
        if (v.empty() || !(v[0] == '+' || v[0] == '-' || IsDigit(v[0]))) {
          scope_.ErrorAtToken(10);
          return false;
        }
        std::optional<Extended> voltage = ParseScaled(v);
        if (!voltage) {
          scope_.ErrorAtToken(16);
          return false;
        }
        scope_.AddFixedNode(entryName, *voltage);
        div_->NextToken();
      } else {
        scope_.AddNode(entryName);
      }
    } else if (type == Float) {
      if (hasValue) {
        std::optional<Extended> value = ParseScaled(div_->NextToken());
        if (!value) {
          scope_.ErrorAtToken(10);
          return false;
        }
        scope_.AddFloat(entryName, *value);
        div_->NextToken();
      } else if (top) {
        scope_.ErrorAtToken(33);
        return false;
      } else {
        // SecondPassElement reports any instance that leaves this value undefined.
        scope_.AddFloat(entryName, kUndefined);  // every element must give it a value
      }
    } else {
      std::string text;
      if (hasValue) {
        if (div_->NextToken() != "{") {
          scope_.ErrorAtToken(12);
          return false;
        }
        text = ReadBraceText(scope_);
        if (scope_.Error.Code != 0) return false;
        div_->NextToken();
      } else if (top) {
        scope_.ErrorAtToken(33);
        return false;
      }
      // The text is stored in the entry's Text field, not passed to AddString.
      int32_t index = scope_.AddString(entryName, "");
      scope_.At(index)->Text = text;
    }
    const std::string& sep = div_->Token();
    if (sep == ",") continue;
    if (sep == ";") return true;
    scope_.ErrorAtToken(sep.empty() ? 13 : 19);
    return false;
  }
}

std::unique_ptr<TCustomElement> TCircuitReader::MakeSubcircuit(const std::string& cls, TBookmark* bm) {
  TPropertyList* root = scope_.Root();
  auto child = std::make_unique<TPropertyList>();
  child->ShareCompilation(*root);
  child->Parent = &scope_;
  child->ClassKind = 1;
  child->UndoSink = root->UndoSink;
  // The nested reading repositions the source, which may be this same file, so the reader's state
  // is saved and restored around it.
  div_->PushState();
  ParseCircuit(*child, &cls, bm ? bm->Source->FileName : std::string(), loadStack_);
  div_->PopState();
  UseSource(scope_, div_);
  // Read the class name again so that errors can point at it.
  div_->Position = div_->TokenEnd - static_cast<int32_t>(cls.size());
  div_->NextToken();
  if (child->Error.Code != 0) {
    scope_.Error = child->Error;
    return nullptr;
  }
  if (child->Count() == 0) {
    scope_.ErrorAtToken(25);  // no definition of that name
    return nullptr;
  }
  if (child->Count() == 1 && child->At(0)->Kind == pkPartElement) {
    // A part: its single element stands for the subcircuit element.
    return std::unique_ptr<TCustomElement>(static_cast<TCustomElement*>(child->At(0)->DetachValue()));
  }
  std::unique_ptr<TCustomElement> element = hooks_.CreateContainer(1);
  if (!element) {
    scope_.ErrorAtToken(24);
    return nullptr;
  }
  AdoptScope(*element, std::move(child));
  return element;
}

// Reads "name = class {" and creates the element: a built-in class first, then an external model,
// then a subcircuit read from its definition. It ends by checking the parameter syntax up to the
// element's `}`.
bool TCircuitReader::FirstPassElement() {
  const std::string& tok = div_->Token();
  if (!IsName(tok)) {
    scope_.ErrorAtToken(20);
    return false;
  }
  if (!ValidName(tok)) return false;
  if (scope_.IndexOfName(tok) >= 0) {
    scope_.ErrorAtToken(4);
    return false;
  }
  std::string name = tok;
  int32_t nameStart = div_->TokenStart();
  int32_t nameEnd = div_->TokenEnd;
  if (div_->NextToken() != "=") {
    scope_.ErrorAtToken(11);
    return false;
  }
  std::string cls = div_->NextToken();
  TPropertyList* root = scope_.Root();
  // Built-in classes are looked up by the upper-cased class name.
  std::unique_ptr<TCustomElement> element = hooks_.CreateBuiltIn(UpperText(cls), 1);
  if (!element) {
    if (!IsName(cls)) {
      scope_.ErrorAtToken(24);
      return false;
    }
    TBookmark* bm = nullptr;
    for (const auto& c : *root->Classes)
      if (SameText(c->Name, cls)) {
        bm = c.get();
        break;
      }
    if (bm && bm->External) {
      // A model the standard library declares: bound as the class syntax binds it.
      element = hooks_.CreateExternalModel(bm->Name, root->Libraries);
      if (!element) {
        scope_.ErrorAtToken(25);
        return false;
      }
    } else {
      // A class already on the load stack is still being read, so using it here would nest it
      // inside itself.
      if (std::any_of(loadStack_.begin(), loadStack_.end(),
                      [&](const std::string& s) { return SameText(s, cls); })) {
        scope_.ErrorAtToken(31);
        return false;
      }
      element = MakeSubcircuit(cls, bm);
      if (!element) return false;
    }
  }
  element->Name = name;
  if (!element->Properties) element->Properties = std::make_unique<TPropertyList>();
  TPropertyList& own = *element->Properties;
  own.ShareCompilation(*root);
  own.Parent = &scope_;
  // Kind and instance name are only filled in when the created element has not set them itself.
  if (own.ClassKind == 0) own.ClassKind = 1;
  if (own.InstanceName.empty()) own.InstanceName = name;
  hooks_.SetSourcePosition(*element, div_->FileName, nameStart, nameEnd);
  // The entry is added now, before its parameters are read, so the second pass can resolve a
  // reference to any element of the section.
  elements_.push_back(scope_.Add(TProperty::NewElement(name, std::move(element), isPart_ ? pkPartElement : pkObject)));

  if (div_->NextToken() != "{") {
    scope_.ErrorAtToken(12);
    return false;
  }
  return SkipFirstPassParams();
}

// PARAM = VALUE, ... } checked only; ends on the element's `}`.
bool TCircuitReader::SkipFirstPassParams() {
  div_->NextToken();
  while (div_->Token() != "}") {
    const std::string& param = div_->Token();
    if (param.empty()) {
      scope_.ErrorAtToken(13);
      return false;
    }
    if (!IsNameStart(param[0])) {
      scope_.ErrorAtToken(22);
      return false;
    }
    if (div_->NextToken() != "=") {
      scope_.ErrorAtToken(11);
      return false;
    }
    const std::string& v = div_->NextToken();
    if (v.empty() || !IsValueStart(v[0])) {
      scope_.ErrorAtToken(v.empty() ? 13 : 9);
      return false;
    }
    // A brace value is consumed as one text; any other value is skipped up to a separator, a `{`,
    // or a `)` that has no matching `(`.
    if (v == "{") {
      ReadBraceText(scope_);
      if (scope_.Error.Code != 0) return false;
      div_->NextToken();
    } else {
      int depth = 0;
      for (;;) {
        const std::string& t = div_->Token();
        if (t.empty() || t == "," || t == ";" || t == "}" || t == "{") break;
        if (t == "(") ++depth;
        // An unmatched `)` ends the scan and is then rejected below as a bad separator.
        if (t == ")" && depth-- == 0) break;
        div_->NextToken();
      }
    }
    const std::string& sep = div_->Token();
    if (sep == "}") break;
    if (sep != ",") {
      scope_.ErrorAtToken(sep.empty() ? 13 : 15);
      return false;
    }
    div_->NextToken();
  }
  return true;
}

void TCircuitReader::ReadElementSection() {
  int32_t sectionStart;
  if (isPart_) {
    // The header name was the last token read: the part's single element starts there.
    sectionStart = div_->TokenStart();
    if (!FirstPassElement()) return;
  } else {
    sectionStart = div_->Position;  // just after `{`
    for (;;) {
      const std::string& tok = div_->NextToken();
      if (tok == "}") break;
      if (tok.empty()) {
        scope_.ErrorAtToken(13);
        return;
      }
      if (!FirstPassElement()) return;
    }
    if (elements_.empty()) {
      scope_.ErrorAtToken(14);
      return;
    }
  }
  // The first pass ends just after the closing `}` of the section (or of the part's element); the
  // reader returns there once the second pass is done.
  int32_t sectionEnd = div_->Position;

  div_->Position = sectionStart;
  for (int32_t index : elements_)
    if (!SecondPassElement(index)) return;
  div_->Position = sectionEnd;
  // Set only when both passes succeed; any error returns earlier and leaves the flag untouched.
  scope_.CircuitComplete = true;
}

bool TCircuitReader::SecondPassElement(int32_t entryIndex) {
  TCustomElement* element = scope_.At(entryIndex)->Element();
  // Re-reads the four tokens the first pass already checked; the element section must not change
  // between the passes.
  for (int i = 0; i < 4; ++i) div_->NextToken();  // name = class {
  div_->NextToken();
  while (div_->Token() != "}") {
    if (!AssignParameter(*element->Properties)) return false;
    const std::string& sep = div_->Token();
    if (sep == "}") break;
    if (sep != ",") {
      scope_.ErrorAtToken(15);
      return false;
    }
    div_->NextToken();
  }
  if (isPart_) return true;
  // A subcircuit parameter declared without a value must get one here.
  TPropertyList& own = *element->Properties;
  // Points at the element's closing `}`, so the error marks the end of the instance that missed
  // the value.
  int32_t at = div_->TokenEnd - 1;
  for (int32_t i = 0; i < own.Count(); ++i) {
    TProperty* e = own.At(i);
    // Only floats that still hold the kUndefined placeholder from their declaration are reported.
    if (e->Kind == pkFloat && e->FloatCell() && IsUndefined(*e->FloatCell())) {
      scope_.SetError(32, e->Name(), at, at);
      return false;
    }
  }
  return true;
}

// PARAM = VALUE with PARAM the current token; ends on the token after the value.
bool TCircuitReader::AssignParameter(TPropertyList& element) {
  std::string param = div_->Token();
  int32_t paramStart = div_->TokenStart();
  // The parameter name is resolved in the element's own list, while names in the value are
  // resolved in the circuit being read.
  TPathResult p = element.FindPath(param);
  if (!p.Entry) {
    scope_.SetError(p.ErrorCode == 5 ? 5 : 26, param, paramStart, div_->TokenEnd);
    return false;
  }
  div_->NextToken();  // `=`, checked by the first pass
  const std::string& first = div_->NextToken();
  std::string token = first;
  int32_t start = div_->TokenStart();
  int32_t end = div_->TokenEnd;

  enum { Number, Alias, Expression, Brace, Other } type = Other;
  Extended number = 0;
  TPathResult target;
  std::unique_ptr<TExpression> expression;
  std::string text;
  // A brace value is read as a whole by ReadBraceText, so no peek is needed there.
  std::string peek = first == "{" ? std::string() : div_->PeekToken(0);
  if (first == "{") {
    type = Brace;
    text = ReadBraceText(scope_);
    if (scope_.Error.Code != 0) return false;
    token = text;
    end = div_->TokenEnd;
    div_->NextToken();
  } else if (peek == "," || peek == "}") {
    char c = first[0];
    if (c == '+' || c == '-' || IsDigit(c)) {
      std::optional<Extended> value = ParseScaled(first);
      if (!value) {
        scope_.ErrorAtToken(16);
        return false;
      }
      type = Number;
      number = *value;
    } else if (IsNameStart(c)) {
      // Names on the right belong to the circuit being read, not the element.
      target = scope_.FindPath(first);
      if (!target.Entry) {
        scope_.SetError(target.ErrorCode == 0 ? 1 : target.ErrorCode, first, start, end);
        return false;
      }
      if (target.Entry == p.Entry) {
        scope_.ErrorAtToken(28);
        return false;
      }
      type = Alias;
    }
    div_->NextToken();
  } else {
    // The tokens joined back with the blanks between them, so offsets in the
    // text map one to one onto the file.
    int depth = 0;
    int32_t prevEnd = start;
    std::string source;
    for (;;) {
      const std::string& t = div_->Token();
      if (t.empty() || t == "," || t == ";" || t == "}") break;
      if (t == "(") ++depth;
      if (t == ")" && depth-- == 0) break;
      // Pads the gap before each token with blanks; for example, "a + b" read from offset 10 keeps
      // `+` at offset 2 of the text, so an error offset of 2 maps back to 12.
      source.append(static_cast<size_t>(std::max(0, div_->TokenStart() - prevEnd)), ' ');
      source += t;
      prevEnd = div_->TokenEnd;
      div_->NextToken();
    }
    end = prevEnd;
    token = source;
    expression = TExpression::CreateFromText(source, nullptr, nullptr, &scope_);
    const TErrorInfo& e = expression->Error;
    if (e.Code != 0) {
      // A negative Start is passed through as it is; otherwise both bounds are shifted by the
      // value's start in the file.
      scope_.SetError(e.Code, e.Token, e.Start < 0 ? e.Start : e.Start + start,
                      e.Start < 0 ? e.End : e.End + start);
      return false;
    }
    type = Expression;
  }

  TProperty* entry = p.Entry;
  uint8_t k = entry->Kind;
  auto fail = [&](int code) {
    scope_.SetError(code, token, start, end);
    return false;
  };
  if (IsFloatKind(k)) {
    switch (type) {
      case Number:
        entry->SetFloatCell(new Extended(number));
        entry->Kind = pkFloat;
        return true;
      case Expression:
        entry->SetFormula(expression.release());
        entry->Kind = pkFormula;
        return true;
      case Alias:
        if (!IsFloatKind(target.Entry->Kind)) return fail(17);
        if (ChainReaches(target.Entry, entry)) return fail(28);
        entry->SetTarget(target.Owner, target.Index);
        // The alias kind follows the kind of its target: a plain or referenced float gives a float
        // reference, and anything later in the kind order gives a formula reference.
        entry->Kind = target.Entry->Kind <= pkFloatRef ? pkFloatRef : pkFormulaRef;
        return true;
      default: return fail(23);
    }
  }
  if (IsNodeKind(k)) {
    switch (type) {
      case Number:
        // A numeric value makes the node fixed, so it is first unlinked from any node it was
        // joined to.
        p.Owner->UnlinkNode(entry);
        entry->SetFloatCell(new Extended(number));
        entry->Kind = pkFixedNode;
        return true;
      case Expression: return fail(42);
      case Alias:
        if (!IsNodeKind(target.Entry->Kind)) return fail(17);
        if (ChainReaches(target.Entry, entry)) return fail(29);
        // A node alias joins the two nodes through the target's owner rather than storing a
        // reference target.
        target.Owner->LinkNode(target.Index, entry);
        return true;
      default: return fail(17);
    }
  }
  if (k == pkString || k == pkStringRef) {
    switch (type) {
      case Brace:
        // The string value is cleared and the brace text is kept in Text, the same way
        // declarations store their texts.
        entry->SetStringValue("");
        entry->Kind = pkString;
        entry->Text = text;
        return true;
      case Alias:
        if (target.Entry->Kind != pkString && target.Entry->Kind != pkStringRef) return fail(53);
        if (ChainReaches(target.Entry, entry)) return fail(28);
        entry->SetTarget(target.Owner, target.Index);
        entry->Kind = pkStringRef;
        return true;
      default: return fail(53);
    }
  }
  // Integers and objects take no value in this syntax: the previous one stays.
  return true;
}

}  // namespace

// Reads the circuit of fileName when name is null, or else the class of that name found by its
// bookmark. Errors are left in scope.Error.
void ParseCircuit(TPropertyList& scope, const std::string* name, const std::string& fileName,
                  TStringList& loadStack) {
  // The top-level call starts with an empty stack, and its guard then pushes an empty name, so
  // every nested call sees a non-empty stack and reads a subcircuit.
  bool subMode = !loadStack.empty();
  TCodeDiv* div = nullptr;
  if (!name) {
    for (const auto& s : *scope.Sources)
      if (s->FileName == fileName) {
        div = s.get();
        break;
      }
    if (!div) return;
    div->Position = 0;
  } else {
    TBookmark* bm = nullptr;
    for (const auto& c : *scope.Root()->Classes)
      if (SameText(c->Name, *name)) {
        bm = c.get();
        break;
      }
    // An unknown class returns with no error and adds nothing; the caller detects this from the
    // empty list.
    if (!bm || !bm->Source) return;
    div = bm->Source;
    div->Position = bm->Position;
  }
  UseSource(scope, div);
  scope.Error.Clear();

  TCircuitReader reader(scope, div, loadStack, subMode);
  if (!reader.ReadHeader(name)) return;
  // Checked after the header, so the error points at this subcircuit's name.
  if (static_cast<int>(loadStack.size()) > kMaxNesting) {
    scope.ErrorAtToken(kErrNestingTooDeep);  // subcircuits nested deeper than any real circuit
    return;
  }
  TStackGuard guard(loadStack, name ? *name : std::string());
  if (!reader.ReadDeclarations()) return;
  reader.ReadElementSection();
}

}  // namespace nodra::ntl
