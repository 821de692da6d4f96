// Pre-scan, class look-up and the declaration pass.
#include "ntl/class_loader.h"

#include <algorithm>
#include <exception>

#include "ntl/compile_hooks.h"
#include "ntl/custom_element.h"
#include "ntl/include.h"
#include "ntl/loader_internal.h"
#include "ntl/same_text.h"

namespace nodra::ntl {

// A name starts with one of # $ % & . @ _ or an ASCII letter; a digit or any other character never
// starts one.
bool IsNameStart(char c) {
  return c == '#' || c == '$' || c == '%' || c == '&' || c == '.' || c == '@' || c == '_' ||
         (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The same set without '.', which in the paths the value pass writes stands for one step up to the
// parent list.
bool IsNameStartNoDot(char c) { return c != '.' && IsNameStart(c); }

namespace loader {

// The tokens that end one item of a declaration or assignment list; the end of the text (empty
// token) is not among them, so callers test for it separately.
bool IsTerminator(std::string_view tok) { return tok == "," || tok == ";" || tok == "}"; }

// End of the range reported for an unclosed group: the end of the text when the scan ran out,
// otherwise the start of the token the scan stopped on.
int32_t UnclosedEnd(const TCodeDiv& div) { return div.Token().empty() ? div.Length() : div.TokenStart(); }

bool StartsName(std::string_view tok) { return !tok.empty() && IsNameStart(tok[0]); }

// Counts the parents up to the root, but stops once past kMaxNesting, so the result is at most
// kMaxNesting + 1 even if the parent chain were to loop.
int NestingDepth(const TPropertyList& scope) {
  int depth = 0;
  for (const TPropertyList* s = scope.Parent; s && depth <= kMaxNesting; s = s->Parent) ++depth;
  return depth;
}

// A null divider clears Source but leaves CurrentFile at the last file used.
void UseSource(TPropertyList& scope, TCodeDiv* div) {
  scope.Source = div;
  if (div) scope.CurrentFile = div->FileName;
}

// The pointer list is copied before DetachEntries, then each entry is added to scope in the
// element's order.
void MoveEntries(TCustomElement& element, TPropertyList& scope) {
  if (!element.Properties) return;
  std::vector<TProperty*> entries = element.Properties->Items();
  element.Properties->DetachEntries();
  for (TProperty* e : entries) scope.Add(e);
}

void AdoptScope(TCustomElement& element, std::unique_ptr<TPropertyList> scope) {
  // The element's own list was emptied when its entries moved into scope.
  element.Properties = std::move(scope);
}

// A negative Start means the inner error has no place in the text; the current token, the class
// name just read, becomes its place while the inner token is kept.
void RepositionClassError(TPropertyList& scope, const TErrorInfo& inner) {
  if (inner.Start < 0) {
    // Class not found or containing itself: the class name just read is the place.
    scope.ErrorAtToken(inner.Code);
    scope.Error.Token = inner.Token;
  } else {
    scope.Error = inner;
  }
}

}  // namespace loader

using namespace loader;

// ---- pre-scan -------------------------------------------------------------

void Prescan(TPropertyList& scope, const std::string& fileName, bool noIncludes) {
  TSourceList& sources = *scope.Sources;
  // The file name is compared exactly, so names differing only in case are read as separate files.
  for (const auto& s : sources)
    if (s->FileName == fileName) return;  // every file is read once per compilation

  auto owned = std::make_unique<TCodeDiv>();
  try {
    owned->LoadFromFile(fileName);
  } catch (const std::exception&) {
    // Error 36 has no range: there is no text to point into.
    scope.SetError(36, fileName, -1, -1);
    return;
  }
  owned->FileName = fileName;
  TCodeDiv* div = owned.get();
  // The compilation's source list owns the divider; bookmarks and scope keep plain pointers to it.
  sources.push_back(std::move(owned));
  UseSource(scope, div);

  TClassList& classes = *scope.Classes;
  std::string tok = div->NextToken();
  while (!tok.empty()) {
    if (!noIncludes && SameText(tok, "include")) {
      ProcessInclude(scope, *div);
      // The outer file is made current again after the include before the error check and the rest
      // of the scan.
      UseSource(scope, div);
      if (scope.Error.Code != 0) return;
    } else if (SameText(tok, "sub") || SameText(tok, "subcircuit") || SameText(tok, "part") ||
               SameText(tok, "graphic") || SameText(tok, "model") || SameText(tok, "external")) {
      auto bm = std::make_unique<TBookmark>();
      bm->Position = div->TokenStart();
      // Kind 2 for `graphic` (either case of its first letter), 1 for every other keyword, so a
      // graphic and a subcircuit may share a name.
      bm->Kind = (tok[0] == 'g' || tok[0] == 'G') ? 2 : 1;
      if (SameText(tok, "external")) {
        // Only `external model` is accepted; any other word after `external` is error 57.
        if (!SameText(div->NextToken(), "model")) {
          scope.ErrorAtToken(57);
          return;
        }
        bm->External = true;
      }
      bm->Name = div->NextToken();
      bm->Source = div;
      // An empty name (text ended after the keyword) counts as known, so no nameless class is
      // registered.
      bool known = bm->Name.empty();
      for (const auto& c : classes)
        if (c->Kind == bm->Kind && SameText(c->Name, bm->Name)) known = true;
      // The first definition registered wins, also over later files.
      if (!known) classes.push_back(std::move(bm));
      // At the end of the text the loop stops here, before asking SkipItem for more.
      if (div->Token().empty()) break;
    }
    // The rest of the current item is skipped; the token returned is what the loop tests next.
    tok = div->SkipItem();
  }
}

// ---- class look-up ----------------------------------------------------------

TBookmark* FindBookmark(TPropertyList& scope, std::string_view name, int kind) {
  TPropertyList* root = scope.Root();
  // A root without a class list finds nothing.
  if (!root->Classes) return nullptr;
  for (const auto& c : *root->Classes)
    if (c->Kind == kind && SameText(c->Name, name)) return c.get();
  return nullptr;
}

TBookmark* FindClass(TPropertyList& scope, std::string_view name, int kind) {
  TPropertyList* root = scope.Root();
  // The root's list pointers are copied into scope so that later look-ups from this scope see the
  // shared lists.
  scope.Classes = root->Classes;
  scope.LibraryClasses = root->LibraryClasses;
  TBookmark* found = FindBookmark(scope, name, kind);
  if (!found && scope.LibraryClasses) {
    for (const auto& c : *scope.LibraryClasses)
      if (c->Kind == kind && SameText(c->Name, name)) {
        found = c.get();
        break;
      }
  }
  // A bookmark without a source has no text to read and counts as not found.
  if (!found || !found->Source) {
    scope.Source = nullptr;
    return nullptr;
  }
  UseSource(scope, found->Source);
  // Rewinds the divider to the definition's keyword; callers read the keyword, then the name, with
  // NextToken.
  found->Source->Position = found->Position;
  return found;
}

// ---- declaration pass -------------------------------------------------------

std::unique_ptr<TCustomElement> TakeBuiltIn(TPropertyList& scope) {
  // Ownership goes from the raw pointer back to a unique_ptr; a scope without a built-in yields
  // null.
  std::unique_ptr<TCustomElement> element(scope.BuiltIn);
  scope.BuiltIn = nullptr;
  return element;
}

namespace {

// Pops the class name again however LoadClass ends.
struct TStackGuard {
  // Pushing in the constructor and popping in the destructor keeps loadStack unchanged on every
  // return after the guard is made.
  TStringList& stack;
  explicit TStackGuard(TStringList& s, const std::string& name) : stack(s) { stack.push_back(name); }
  ~TStackGuard() { stack.pop_back(); }
};

bool OnStack(const TStringList& stack, std::string_view name) {
  // Case-insensitive, so "Amp" and "AMP" count as the same class on the stack.
  return std::any_of(stack.begin(), stack.end(), [&](const std::string& s) { return SameText(s, name); });
}

// Adds the name to the root's shared list at most once, compared without case; nothing happens if
// the root has no list.
void RememberClassName(TPropertyList& scope, const std::string& name) {
  TPropertyList* root = scope.Root();
  scope.ClassNames = root->ClassNames;
  if (!scope.ClassNames) return;
  for (const auto& n : *scope.ClassNames)
    if (SameText(n, name)) return;
  scope.ClassNames->push_back(name);
}

void AddBuiltIn(TPropertyList& scope, std::unique_ptr<TCustomElement> element) {
  MoveEntries(*element, scope);
  scope.BuiltIn = element.release();  // the caller takes it with TakeBuiltIn
}

}  // namespace

void LoadClass(TPropertyList& scope, const std::string& name, int kind, TStringList& loadStack) {
  TPropertyList* root = scope.Root();
  scope.UndoSink = root->UndoSink;
  scope.ClassKind = kind;
  scope.Error.Clear();
  ICompileHooks& hooks = HooksOf(scope);

  // Built-ins are asked for before the class list, so an NTL definition of the same name is never
  // read.
  if (std::unique_ptr<TCustomElement> builtIn = hooks.CreateBuiltIn(name, kind)) {
    // Built-in names cannot be redefined in NTL.
    AddBuiltIn(scope, std::move(builtIn));
    return;
  }

  TBookmark* bm = FindClass(scope, name, kind);
  if (!bm) {
    scope.SetError(25, name, -1, -1);
    return;
  }
  if (OnStack(loadStack, name)) {
    scope.SetError(31, name, -1, -1);
    return;
  }
  // Counts both the classes being read and the scope's depth; e.g. three names on the stack and a
  // scope two levels below the root give 5, compared with kMaxNesting.
  if (static_cast<int>(loadStack.size()) + NestingDepth(scope) > kMaxNesting) {
    scope.SetError(kErrNestingTooDeep, name, -1, -1);  // a chain of classes deeper than any real project
    return;
  }
  TStackGuard guard(loadStack, name);
  RememberClassName(scope, name);
  // The scope keeps a copy of the stack that already includes this class.
  scope.LoadStack = loadStack;

  TCodeDiv* div = scope.Source;
  div->NextToken();  // the keyword
  bool external = SameText(div->Token(), "external");
  if (external) div->NextToken();  // model
  div->NextToken();                // the class name

  if (external) {
    // An external model's element comes from the hooks, given the root's libraries; null is error
    // 25.
    std::unique_ptr<TCustomElement> element = hooks.CreateExternalModel(div->Token(), root->Libraries);
    if (!element) {
      scope.ErrorAtToken(25);
      return;
    }
    AddBuiltIn(scope, std::move(element));
  }

  div->NextToken();
  // `external model NAME;` ends here; every other definition needs `= ... { ... }`.
  if (external && div->Token() == ";") return;
  if (div->Token() != "=") {
    scope.ErrorAtToken(11);
    return;
  }
  div->NextToken();
  if (!external && StartsName(div->Token())) {
    std::string base = div->Token();
    div->PushState();
    // The base is read into the same scope first, so its entries exist before this class's own.
    LoadClass(scope, base, kind, loadStack);
    div->PopState();
    UseSource(scope, div);
    // PopState restores the position, not the token: read the base name again.
    div->Position = div->TokenEnd - static_cast<int32_t>(base.size());
    div->NextToken();
    if (scope.Error.Code != 0) {
      // A copy is passed because RepositionClassError overwrites scope.Error while reading the
      // inner error.
      if (scope.Error.Start < 0) RepositionClassError(scope, TErrorInfo(scope.Error));
      return;
    }
    scope.BaseClass = base;
    // The recursive call left LoadStack holding the base's view of the stack; these restore this
    // class's.
    scope.ClassKind = kind;
    scope.LoadStack = loadStack;
    div->NextToken();
  }
  if (div->Token() != "{") {
    scope.ErrorAtToken(12);
    return;
  }
  ParseDeclarations(scope, loadStack);
  if (scope.Error.Code != 0) return;
  div->NextToken();
  // After the body's `}` a `;` must close the definition, else error 7.
  if (div->Token() != ";") scope.ErrorAtToken(7);
}

namespace {

enum class TDeclType { Node, Float, Int, Str, Obj, None };

TDeclType DeclTypeOf(std::string_view tok) {
  if (SameText(tok, "node")) return TDeclType::Node;
  if (SameText(tok, "float")) return TDeclType::Float;
  if (SameText(tok, "int")) return TDeclType::Int;
  if (SameText(tok, "str") || SameText(tok, "descr")) return TDeclType::Str;
  if (SameText(tok, "obj")) return TDeclType::Obj;
  return TDeclType::None;
}

// Error for a bad name after the type keyword: 21 for node, 20 for obj, 18 for the others.
int NameErrorOf(TDeclType t) {
  switch (t) {
    case TDeclType::Node: return 21;
    case TDeclType::Obj: return 20;
    default: return 18;
  }
}

// obj NAME = CLASS { BODY } or obj NAME = { BODY }; the current token is NAME
// (already checked). Ends on the body's `}`.
void DeclareObject(TPropertyList& scope, TStringList& loadStack) {
  TCodeDiv* div = scope.Source;
  std::string name = div->Token();
  // The entry is added first, with no element, to hold its index; fail removes it again.
  int32_t entryIndex = scope.Add(TProperty::NewElement(name, nullptr));
  auto fail = [&] { scope.Delete(entryIndex); };

  if (div->NextToken() != "=") {
    scope.ErrorAtToken(11);
    fail();
    return;
  }
  ICompileHooks& hooks = HooksOf(scope);
  auto child = std::make_unique<TPropertyList>();
  // The body shares the root's compilation data and hangs below this scope.
  child->ShareCompilation(*scope.Root());
  child->Parent = &scope;
  child->UndoSink = scope.Root()->UndoSink;
  std::unique_ptr<TCustomElement> element;

  std::string peek = div->PeekToken(0);
  if (StartsName(peek)) {
    div->PushState();
    LoadClass(*child, peek, scope.ClassKind, loadStack);
    div->PopState();
    child->BaseClass = peek;
    div->NextToken();  // the class name
    // The built-in is taken before the error check so that on failure the unique_ptr frees it on
    // return.
    element = TakeBuiltIn(*child);
    if (child->Error.Code != 0) {
      RepositionClassError(scope, child->Error);
      fail();
      return;  // element and child go here
    }
    // An NTL class leaves no built-in; its entries then live in a container made for the scope's
    // kind.
    if (!element) element = hooks.CreateContainer(scope.ClassKind);
  } else if (peek == "{") {
    element = hooks.CreateContainer(scope.ClassKind);
  } else {
    div->NextToken();
    scope.ErrorAtToken(24);
    fail();
    return;
  }
  if (!element) {
    scope.ErrorAtToken(24);
    fail();
    return;
  }

  child->ClassKind = scope.ClassKind;
  child->InstanceName = name;
  UseSource(*child, div);
  // A plain pointer is kept because the child list moves into the element, which moves into the
  // entry.
  TPropertyList* body = child.get();
  element->Name = name;
  AdoptScope(*element, std::move(child));
  scope.At(entryIndex)->SetElement(element.release());

  if (div->NextToken() != "{") {
    scope.ErrorAtToken(12);
    return;
  }
  ParseDeclarations(*body, loadStack);
  // The body's error is copied into this scope so callers need check only one error.
  if (body->Error.Code != 0) scope.Error = body->Error;
}

// After `=` of a float or int declaration: one or more items up to `,`, `;` or `}`.
bool SkipValueItems(TPropertyList& scope) {
  TCodeDiv* div = scope.Source;
  div->NextToken();
  if (IsTerminator(div->Token()) || div->Token().empty()) {
    scope.ErrorAtToken(23);
    return false;
  }
  // One or more items are skipped; e.g. `= 2 * 1k,` skips items up to the `,`.
  while (!IsTerminator(div->Token()) && !div->Token().empty()) {
    div->SkipItem();
    if (div->Unclosed) {
      scope.ErrorAtToken(54);
      return false;
    }
  }
  return true;
}

// One list `TYPE NAME [= VALUE], ...` after its type keyword; ends on its `;` or `}`.
void ParseDeclarationList(TPropertyList& scope, TDeclType type, TStringList& loadStack) {
  TCodeDiv* div = scope.Source;
  for (;;) {
    const std::string& name = div->NextToken();
    if (!StartsName(name)) {
      scope.ErrorAtToken(name.empty() ? 13 : NameErrorOf(type));
      return;
    }
    // Only this scope's names are checked; a second declaration of the same name is error 4.
    if (scope.IndexOfName(name) >= 0) {
      scope.ErrorAtToken(4);
      return;
    }
    if (type == TDeclType::Obj) {
      DeclareObject(scope, loadStack);
      if (scope.Error.Code != 0) return;
      // DeclareObject ends on the body's `}`; this reads the separator after it.
      div->NextToken();
    } else {
      std::string entryName = name;
      switch (type) {
        case TDeclType::Node: scope.AddNode(entryName); break;
        case TDeclType::Float: scope.AddFloat(entryName, 0); break;
        case TDeclType::Int: scope.AddInt(entryName, 0); break;
        default: scope.AddString(entryName, "\"\""); break;
      }
      // Values are only checked here; the value pass assigns them later.
      if (div->NextToken() == "=") {
        if (type == TDeclType::Node) {
          // The first token says whether a node value can follow; a formula
          // is refused by the value pass (error 42), not here.
          const std::string& v = div->PeekToken(0);
          // E.g. `n1`, `-5` and `3` are accepted as a first token; `(` is error 23.
          bool ok = !v.empty() && (IsNameStart(v[0]) || v[0] == '-' || (v[0] >= '0' && v[0] <= '9'));
          if (!ok) {
            div->NextToken();
            scope.ErrorAtToken(23);
            return;
          }
          if (!SkipValueItems(scope)) return;
        } else if (type == TDeclType::Str) {
          const std::string& v = div->NextToken();
          // A string value must be a quoted text or a brace group, else error 12.
          if (v != "\"" && v != "{") {
            scope.ErrorAtToken(12);
            return;
          }
          int32_t start = div->TokenStart();
          std::string opener = v;
          div->SkipItem();
          if (div->Unclosed) {
            // The range runs from the opening token to where the scan stopped.
            scope.SetError(54, opener, start, UnclosedEnd(*div));
            return;
          }
        } else if (!SkipValueItems(scope)) {
          return;
        }
      }
    }
    const std::string& sep = div->Token();
    if (sep == "," ) continue;
    if (sep == ";" || sep == "}") return;
    // The end of the text is error 13; any other token between items is error 19.
    scope.ErrorAtToken(sep.empty() ? 13 : 19);
    return;
  }
}

// NAME = VALUE, ... ; checked and stepped over; ends on its `;` or `}`.
void SkipAssignment(TPropertyList& scope) {
  TCodeDiv* div = scope.Source;
  if (div->NextToken() != "=") {
    scope.ErrorAtToken(11);
    return;
  }
  div->NextToken();
  // Nothing between `=` and a terminator is error 23.
  if (IsTerminator(div->Token())) {
    scope.ErrorAtToken(23);
    return;
  }
  while (div->Token() != ";" && div->Token() != "}") {
    // The end of the text before `;` or `}` is error 7.
    if (div->Token().empty()) {
      scope.ErrorAtToken(7);
      return;
    }
    div->SkipItem();
    if (div->Unclosed) {
      scope.ErrorAtToken(54);
      return;
    }
  }
}

}  // namespace

void ParseDeclarations(TPropertyList& scope, TStringList& loadStack) {
  TCodeDiv* div = scope.Source;
  // Checked on every body, so objects nested in objects count too.
  if (NestingDepth(scope) + static_cast<int>(loadStack.size()) > kMaxNesting) {
    scope.ErrorAtToken(kErrNestingTooDeep);
    return;
  }
  div->NextToken();
  for (;;) {
    const std::string& tok = div->Token();
    if (tok == "}") return;
    if (tok.empty()) {
      scope.ErrorAtToken(13);
      return;
    }
    TDeclType type = DeclTypeOf(tok);
    if (type != TDeclType::None) {
      ParseDeclarationList(scope, type, loadStack);
    } else if (IsNameStart(tok[0])) {
      SkipAssignment(scope);
    } else {
      scope.ErrorAtToken(8);
    }
    if (scope.Error.Code != 0) return;
    if (div->Token() == "}") return;
    // Lists and assignments end on `;` unless they closed the body with `}`; this steps past the
    // `;`.
    div->NextToken();  // after the `;`
  }
}

}  // namespace nodra::ntl
