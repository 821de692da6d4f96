/*
 * Turns compiled scopes back into NTL text. WriteProjectLines drives it: for the netlist and then
 * the drawing it walks the root's ClassNames from "Main" onward. WriteClassDefinition then writes
 * Main as the root's differences from its base, names an include, or copies a class's source text
 * verbatim. WriteDifferences compares each entry with the same-named entry of a base class scope
 * that CachedBase loads once per root into LibraryCache, and it writes only the declarations and
 * assignments that differ. The cache is freed after each root, and SaveGeneratedProject adds a
 * retry without compression and an atomic write.
 */
#include "ntl/writer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ntl/atomic_file.h"
#include "ntl/class_loader.h"
#include "ntl/compile_hooks.h"
#include "ntl/custom_element.h"
#include "ntl/expression.h"
#include "ntl/library_list.h"
#include "ntl/loader_messages.h"
#include "ntl/messages.h"
#include "ntl/same_text.h"
#include "ntl/scaled.h"
#include "ntl/user_interface.h"

namespace nodra::ntl {

namespace {

std::string FormatValue(Extended v) { return FormatScaled(v, 8); }

// "A.B." for a scope two objects below valueScope; "" for valueScope itself.
std::string PathPrefix(const TPropertyList* valueScope, const TPropertyList* scope) {
  // Walks up from scope until valueScope is reached, so the names are collected innermost first
  // and reversed below. Example: valueScope R, scope R.A.B gives "A.B.". If valueScope is not an
  // ancestor, the walk runs to the top and every name is used.
  std::vector<const std::string*> names;
  for (const TPropertyList* s = scope; s && s != valueScope; s = s->Parent) names.push_back(&s->InstanceName);
  std::string prefix;
  for (auto it = names.rbegin(); it != names.rend(); ++it) prefix += **it + ".";
  return prefix;
}

// The path by which `from` reaches entry `name` of targetList: one leading
// dot per step up to the common scope, then the objects down to the list.
std::string RelativePath(const TPropertyList* from, const TPropertyList* targetList, const std::string& name) {
  // Tries each ancestor of from, from itself upward, as the common scope. Example: from X under P,
  // targetList P.Y: a=X fails, a=P succeeds with ups 1, giving ".Y.name". A target inside from
  // itself gets no dot, and with no common ancestor the bare name is returned.
  int ups = 0;
  for (const TPropertyList* a = from; a; a = a->Parent, ++ups) {
    std::vector<const std::string*> names;
    const TPropertyList* t = targetList;
    while (t && t != a) {
      names.push_back(&t->InstanceName);
      t = t->Parent;
    }
    // The continue still runs ++ups, so the dot count matches the number of steps up.
    if (t != a) continue;
    std::string path(static_cast<size_t>(ups), '.');
    for (auto it = names.rbegin(); it != names.rend(); ++it) path += **it + ".";
    return path + name;
  }
  return name;
}

std::string TargetPath(const TPropertyList* from, const TProperty& alias) {
  const TProperty* target = alias.Target();
  // An alias without a target yields "", which the callers treat as nothing to write or compare.
  return target ? RelativePath(from, alias.TargetList(), target->Name()) : std::string();
}

// The text of a text entry as NTL writes it: with its quotes or braces.
std::string TextOf(const TProperty& e) {
  // A non-empty StringValue is written as it stands. Otherwise an empty Text becomes the empty
  // literal, and any other Text is wrapped in braces.
  if (const std::string* s = e.StringValue(); s && !s->empty()) return *s;
  return e.Text.empty() ? std::string("\"\"") : "{" + e.Text + "}";
}

const char* AliasKeyword(uint8_t kind) {
  switch (kind) {
    case pkNodeRef:
    case pkFixedNodeRef: return "node ";
    case pkFloatRef:
    case pkFormulaRef: return "float ";
    case pkIntRef: return "int ";
    default: return "descr ";
  }
}

// Two checks: the relative test rejects values more than 1e-4 apart, and the +1e-4 keeps it
// defined when b is 0. Past that, a graphic scope accepts the near value, while a model scope
// needs exact equality. Example: v=1000, b=1000.05 gives a ratio off by about 5e-5, so it counts
// as the same only when graphic. An undefined base never matches, so such values are always
// written.
bool SameFloat(Extended v, Extended b, bool graphic) {
  if (IsUndefined(b)) return false;
  if (Sign(v) != Sign(b)) return false;
  if (std::fabs((std::fabs(v) + 1e-4L) / (std::fabs(b) + 1e-4L) - 1) > 1e-4L) return false;
  return v == b || graphic;
}

// The base class of scope, loaded once per root and kept in its cache.
TPropertyList* CachedBase(TPropertyList& scope, const std::string& className, bool& ok) {
  ok = true;
  TPropertyList* root = scope.Root();
  for (auto& [name, cached] : root->LibraryCache)
    if (SameText(name, className)) return cached.get();
  // A miss builds the base in a fresh list that shares the root's compilation. The first scope to
  // load a class becomes its Parent.
  auto base = std::make_unique<TPropertyList>();
  base->ShareCompilation(*root);
  base->Parent = &scope;
  // The class kind comes from scope, else from the root, else 1 (model).
  int kind = scope.ClassKind ? scope.ClassKind : (root->ClassKind ? root->ClassKind : 1);
  TStringList stack;
  LoadClass(*base, className, kind, stack);
  TakeBuiltIn(*base);  // its entries are all the writer needs
  if (base->Error.Code == 0) ApplyClass(*base, className, kind);
  // A failed load is not cached: base is destroyed, its error is copied to scope and ok is
  // cleared, so the next call tries the load again.
  if (base->Error.Code != 0) {
    scope.Error = base->Error;
    ok = false;
    return nullptr;
  }
  root->LibraryCache.emplace_back(className, std::move(base));
  return root->LibraryCache.back().second.get();
}

TProperty* BaseEntryOf(TPropertyList* baseScope, int32_t index, const std::string& name, int32_t& baseIndex) {
  baseIndex = -1;
  if (!baseScope) return nullptr;
  // Tries the same index first because entries usually keep their base order; only on a mismatch
  // does it search by name. baseIndex is -1 when neither finds the entry.
  TProperty* same = baseScope->At(index);
  if (same && SameText(same->Name(), name)) {
    baseIndex = index;
    return same;
  }
  baseIndex = baseScope->IndexOfName(name);
  return baseIndex >= 0 ? baseScope->At(baseIndex) : nullptr;
}

// Lines of a verbatim copy: split at every line break, the breaks dropped.
void AppendLines(TStringList& lines, std::string_view text) {
  // A CR LF pair counts as one break, while a lone CR or LF each break. Example: "a\r\nb\nc" gives
  // "a","b","c". Text that ends in a break adds a final empty line, and empty text adds one empty
  // line.
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.emplace_back(text.substr(start));
}

void CopyDefinition(const TBookmark& bm, TStringList& lines) {
  TCodeDiv& div = *bm.Source;
  // The source's reading state is saved here and restored below, so copying does not disturb
  // whoever else is reading that source.
  div.PushState();
  div.Position = bm.Position;
  const std::string* tok = &div.NextToken();
  while (!tok->empty() && *tok != ";" && *tok != "{") tok = &div.NextToken();
  if (*tok == "{") tok = &div.SkipItem();
  // At the end of text the copy runs to the end of the source. The max keeps the length from going
  // negative.
  int32_t end = tok->empty() ? div.Length() : div.TokenEnd;
  AppendLines(lines, std::string_view(div.Text()).substr(bm.Position, std::max(0, end - bm.Position)));
  div.PopState();
  // An empty line separates each copied definition from the next.
  lines.emplace_back();
}

TBookmark* FindIn(TClassList* list, const std::string& name, int kind) {
  if (!list) return nullptr;
  for (const auto& c : *list)
    if (c->Kind == kind && SameText(c->Name, name)) return c.get();
  return nullptr;
}

std::string FileNameOnly(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

bool WriteDifferences(TPropertyList& scope, TStringList& lines, TPropertyList* valueScope, int flags,
                      TPropertyList* baseScope) {
  // Written paths are relative to valueScope, so with the default scope they have no prefix.
  if (!valueScope) valueScope = &scope;
  if ((flags & kCompareWithBase) && !scope.BaseClass.empty() && !baseScope) {
    bool ok;
    baseScope = CachedBase(scope, scope.BaseClass, ok);
    if (!ok) return false;
  }
  // An empty base holds nothing to compare with, so every entry is declared as new.
  if (baseScope && baseScope->Count() == 0) baseScope = nullptr;
  const bool graphic = scope.ClassKind == 2;
  const bool nodes = flags & kWriteNodes;
  const bool expand = flags & (kWriteNodes | kExpandObjects);
  const std::string prefix = PathPrefix(valueScope, &scope);

  for (int32_t i = 0; i < scope.Count(); ++i) {
    TProperty& e = *scope.At(i);
    int32_t baseIndex;
    TProperty* base = BaseEntryOf(baseScope, i, e.Name(), baseIndex);
    const std::string path = prefix + e.Name();
    // An entry the base already has is only assigned ("A.x"); a new one is declared with its
    // keyword ("float A.x").
    auto declareOr = [&](const char* keyword) { return base ? path : keyword + path; };

    switch (e.Kind) {
      case pkObject: {
        TCustomElement* element = e.Element();
        if (!element || element->Marked || !element->Properties) break;
        TPropertyList& object = *element->Properties;
        // An object the base already has is not re-declared. Its changed entries are written
        // inline as paths from valueScope, for example "A.B.x = 1;", and it is compared with the
        // base's own object.
        if (base) {
          if (!expand) break;
          TCustomElement* baseElement = base->Element();
          TPropertyList* baseObject = baseElement ? baseElement->Properties.get() : nullptr;
          if (!WriteDifferences(object, lines, valueScope, flags, baseObject)) {
            scope.Error = object.Error;
            return false;
          }
          break;
        }
        // A new object is declared with its class. Unexpanded, it is written empty, as "obj A = R
        // {};".
        std::string header = "obj " + path + " = " + (object.BaseClass.empty() ? "" : object.BaseClass + " ") + "{";
        if (!expand) {
          lines.push_back(header + "};");
          break;
        }
        TStringList inner;
        // Inner entries are relative to the object itself, and with kCompareWithBase they are
        // compared with the object's own base class. They are indented by two spaces.
        if (!WriteDifferences(object, inner, &object, flags, nullptr)) {
          scope.Error = object.Error;
          return false;
        }
        lines.push_back(header);
        for (const auto& l : inner) lines.push_back("  " + l);
        lines.push_back("};");
        break;
      }
      case pkNode:
        // Plain nodes carry no value, so a node is written only when it is declared new.
        if (nodes && !base) lines.push_back("node " + path + ";");
        break;
      case pkFloat:
      case pkFixedNode:
      case pkSupplyNode: {
        // Fixed and supply nodes are written only with kWriteNodes; floats are always written.
        if (e.Kind != pkFloat && !nodes) break;
        Extended v = e.Kind == pkSupplyNode ? HooksOf(scope).SupplyVoltage(e)
                                            : (e.FloatCell() ? *e.FloatCell() : kUndefined);
        if (base) {
          Extended b = kUndefined;
          if (e.Kind == pkFloat) {
            b = baseScope->GetFloatAt(baseIndex);
          } else if (TProperty* r = baseScope->ResolveProperty(baseIndex); r && r->Kind == pkFixedNode) {
            b = *r->FloatCell();
          }
          if (SameFloat(v, b, graphic)) break;
        }
        lines.push_back(declareOr(e.Kind == pkFloat ? "float " : "node ") + " = " + FormatValue(v) + ";");
        break;
      }
      case pkFormula: {
        TExpression* f = e.Formula();
        if (!f) break;
        // A formula is skipped only when the base has a formula with the same text. It is written
        // with its names relative to valueScope.
        if (base && base->Kind == pkFormula && base->Formula() && base->Formula()->GetText() == f->GetText()) break;
        lines.push_back(declareOr("float ") + " = " + f->GetTextIn(valueScope) + ";");
        break;
      }
      case pkString: {
        std::string text = TextOf(e);
        if (base && base->Kind == pkString && TextOf(*base) == text) break;
        lines.push_back(declareOr("str ") + " = " + text + ";");
        break;
      }
      case pkInt: {
        // An int without a value is written and compared as 0.
        int64_t v = e.IntValue() ? *e.IntValue() : 0;
        if (base && base->Kind == pkInt && base->IntValue() && *base->IntValue() == v) break;
        lines.push_back(declareOr("int ") + " = " + std::to_string(v) + ";");
        break;
      }
      case pkNodeRef:
      case pkFixedNodeRef:
      case pkFloatRef:
      case pkFormulaRef:
      case pkStringRef:
      case pkIntRef: {
        if (IsNodeAliasKind(e.Kind) && !nodes) break;
        if (!e.Target()) break;
        // Each target path is taken relative to its own scope, so an alias that points at the
        // matching place in base and in scope counts as unchanged.
        if (base && IsAliasKind(base->Kind) && TargetPath(baseScope, *base) == TargetPath(&scope, e)) break;
        std::string target = TargetPath(valueScope, e);
        if (!base && e.Kind == pkStringRef) {
          // A text declaration takes only a literal: declare, then assign.
          lines.push_back("descr " + path + "; " + path + " = " + target + ";");
        } else {
          lines.push_back(declareOr(AliasKeyword(e.Kind)) + " = " + target + ";");
        }
        break;
      }
      default:
        break;  // part elements and engine-only kinds are not written
    }
  }
  return true;
}

bool WriteClassDefinition(TPropertyList& root, const std::string& name, TStringList& lines,
                          std::string& includeName, bool compress) {
  includeName.clear();
  // Any ClassKind other than 2 is written as a model.
  int kind = root.ClassKind == 2 ? 2 : 1;
  const std::string keyword = kind == 2 ? "graphic" : "model";
  if (SameText(name, "Main")) {
    TStringList inner;
    // Main is written as the root's own differences, with nodes and expanded objects, wrapped in a
    // class header and followed by an empty line.
    if (!WriteDifferences(root, inner, nullptr, kCompareWithBase | kWriteNodes, nullptr)) return false;
    lines.push_back(keyword + " Main = " + (root.BaseClass.empty() ? "" : root.BaseClass + " ") + "{");
    for (const auto& l : inner) lines.push_back("  " + l);
    lines.push_back("};");
    lines.emplace_back();
    return true;
  }

  // Classes is searched first. inClasses records a hit there, which is the list WriteProjectLines
  // points at the known library classes when compress is on.
  TBookmark* bm = FindIn(root.Classes, name, kind);
  bool inClasses = bm != nullptr;
  if (!bm) bm = FindIn(root.LibraryClasses, name, kind);
  if (!bm || !bm->Source) return true;  // a built-in class has no text

  // The current file is the first of Sources when there are any, else Source. A class from the
  // current file is always copied.
  const TCodeDiv* current = root.Sources && !root.Sources->empty() ? root.Sources->front().get() : root.Source;
  if (inClasses && compress && bm->Source != current) {
    if (auto library = HooksOf(root).KnownLibraryList().NameOfFile(bm->Source->FileName)) {
      includeName = *library;
      return true;
    }
  }
  // An external model is still copied below. Its includeName names, in quotes and without
  // directories, the first model library that can create it.
  if (bm->External && root.Libraries) {
    for (const auto& held : *root.Libraries) {
      auto* library = dynamic_cast<TModelLibrary*>(held.get());
      if (library && library->CanCreate(bm->Name)) {
        includeName = "\"" + FileNameOnly(library->FileName()) + "\"";
        break;
      }
    }
  }
  CopyDefinition(*bm, lines);
  return true;
}

void FreeLibraryCache(TPropertyList& root) { root.LibraryCache.clear(); }

TErrorInfo WriteProjectLines(TPropertyList* netlist, TPropertyList* drawing, bool compress,
                             TClassList* libraryClasses, TStringList& lines) {
  TStringList includes, body;
  TErrorInfo error;
  for (TPropertyList* root : {netlist, drawing}) {
    if (!root || error.Code != 0) continue;
    TClassList* classes = root->Classes;
    TClassList* libraryList = root->LibraryClasses;
    // The root's lists are swapped for this pass: its own classes become the second search list,
    // and with compress the known library classes are searched first. Both are restored below,
    // even after an error.
    root->LibraryClasses = root->Classes;
    if (compress && libraryClasses) root->Classes = libraryClasses;
    root->Error.Clear();
    // ClassNames restarts with just "Main" so each root writes its Main first.
    root->ClassNames->clear();
    root->ClassNames->push_back("Main");
    for (size_t i = 0; i < root->ClassNames->size(); ++i) {
      // Indexed on purpose and copied by value, because push_back during loading may reallocate
      // the list and a reference into it would dangle.
      std::string name = (*root->ClassNames)[i];  // the list grows while classes load
      std::string include;
      if (!WriteClassDefinition(*root, name, body, include, compress)) {
        error = root->Error;
        break;
      }
      // Includes are kept once each, compared case-insensitively, in the order they were first
      // named.
      if (!include.empty() && std::none_of(includes.begin(), includes.end(),
                                           [&](const std::string& s) { return SameText(s, include); }))
        includes.push_back(include);
    }
    root->Classes = classes;
    root->LibraryClasses = libraryList;
    // Cached base scopes belong to this root's pass and are dropped before the next root.
    FreeLibraryCache(*root);
  }
  // On an error lines is left untouched.
  if (error.Code != 0) return error;
  if (!includes.empty()) {
    std::string line = "include ";
    // Example: two libraries give "include A, B;", followed by an empty line.
    for (size_t i = 0; i < includes.size(); ++i) line += (i ? ", " : "") + includes[i];
    lines.push_back(line + ";");
    lines.emplace_back();
  }
  lines.insert(lines.end(), body.begin(), body.end());
  return error;
}

bool SaveGeneratedProject(const std::string& fileName, TPropertyList* netlist, TPropertyList* drawing,
                          bool& compress, TClassList* libraryClasses, IUserInterface& ui) {
  TStringList lines;
  TErrorInfo error = WriteProjectLines(netlist, drawing, compress, libraryClasses, lines);
  if (error.Code != 0) {
    ui.ShowMessage(Msg(kMsgWriterLibraryError), TMsgKind::Info);
    // Code -1 gets only the general notice, with no specific error message.
    if (error.Code != -1) ui.ShowMessage(ErrorMessage(error.Code, error.Token), TMsgKind::Error);
    if (!compress) return false;
    // The caller sees compress switched off through the reference, and the project is rebuilt
    // without includes.
    compress = false;
    lines.clear();
    error = WriteProjectLines(netlist, drawing, false, libraryClasses, lines);
    if (error.Code != 0) {
      if (error.Code != -1) ui.ShowMessage(ErrorMessage(error.Code, error.Token), TMsgKind::Error);
      return false;
    }
  }
  try {
    WriteFileAtomically(fileName, JoinLines(lines));
  } catch (const std::exception&) {
    std::string message = Msg(kMsgCannotWriteFile);
    // Only the first "%s" is replaced with the file name.
    if (auto p = message.find("%s"); p != std::string::npos) message.replace(p, 2, fileName);
    ui.ShowMessage(message, TMsgKind::Error);
    return false;
  }
  return true;
}

TStringList NewProjectLines() {
  return {"// Nodra 2.0 NTL Modeling Script", "graphic Main = {", "};", "", "model Main = {", "};"};
}

std::string JoinLines(const TStringList& lines) {
  std::string text;
  // Every line, the last included, ends with CR LF. Example: {"a",""} gives "a\r\n\r\n".
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

}  // namespace nodra::ntl
