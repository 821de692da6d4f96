/*
 * A scope of named entries held as owned raw pointers in insertion order, linked upward through
 * Parent and sharing the compilation's source, class and library lists with its root. Lookups by
 * name scan the list when it is small and otherwise use a case-folded name index built on demand
 * and patched or dropped as entries change. On top of this sit dotted path lookup, alias
 * resolution, reverse naming of objects, typed getters and setters that report changes to an undo
 * sink, node alias linking that carries probes along, and error recording.
 */
#include "ntl/property_list.h"

#include <algorithm>
#include <set>
#include <string>

#include "ntl/custom_element.h"
#include "ntl/expression.h"
#include "ntl/same_text.h"
#include "ntl/scaled.h"
#include "ntl/undo_sink.h"

namespace nodra::ntl {
namespace {

// Alias chains are short; a longer one can only be a cycle made by bad input.
constexpr int kMaxChain = 10000;

// A path segment is a run of these characters; a dot or any other character ends it.
bool IsSegmentChar(char c) {
  return c == '#' || c == '$' || c == '%' || c == '&' || c == '@' || c == '_' || (c >= '0' && c <= '9') ||
         (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Clears a flag when the scope that set it ends.
class TFlagGuard {
 public:
  // Sets the flag for the guard's lifetime; NameOfImpl uses one to keep a scope from being entered
  // twice in one naming walk.
  explicit TFlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFlagGuard() { flag_ = false; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// The shared-list pointers start at this scope's own storage; ShareCompilation points them at the
// root's lists.
TPropertyList::TPropertyList()
    : Sources(&own_.sources), Classes(&own_.classes), Libraries(&own_.libraries), ClassNames(&own_.classNames) {}

TPropertyList::~TPropertyList() {
  // Entries first (their elements may hold model objects of our libraries),
  // then cached scopes; the owned lists, libraries last, go with the members.
  Clear();
  LibraryCache.clear();
}

void TPropertyList::DestroyAll(TPropertyList* list) { delete list; }

// Entries are freed but their values survive for another owner.
void TPropertyList::DestroyShallow(TPropertyList* list) {
  if (!list) return;
  list->ClearShallow();
  delete list;
}

// Neither entries nor values are freed, only unlinked, so whoever else holds the entries keeps
// them intact.
void TPropertyList::Destroy(TPropertyList* list) {
  if (!list) return;
  list->DetachEntries();
  delete list;
}

// ---- entries -------------------------------------------------------------

TProperty* TPropertyList::At(int32_t index) const {
  // Any index outside [0, Count()), negative ones included, gives nullptr.
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
}

int32_t TPropertyList::IndexOf(const TProperty* entry) const {
  auto it = std::find(items_.begin(), items_.end(), entry);
  return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
}

int32_t TPropertyList::Add(std::unique_ptr<TProperty> entry) { return Add(entry.release()); }

// Takes ownership; a null entry gives -1 and is not stored. The new index is the largest, so
// appending it keeps its name bucket in ascending order and the index stays valid.
int32_t TPropertyList::Add(TProperty* entry) {
  if (!entry) return -1;
  items_.push_back(entry);
  entry->owner_ = this;
  int32_t index = Count() - 1;
  if (indexValid_) index_[FoldText(entry->Name())].push_back(index);
  return index;
}

// An index out of range appends; otherwise later entries shift one place, which would make every
// stored index stale, so the name index is dropped.
void TPropertyList::Insert(int32_t index, std::unique_ptr<TProperty> entry) {
  if (!entry) return;
  if (index < 0 || index >= Count()) {
    Add(std::move(entry));
    return;
  }
  entry->owner_ = this;
  items_.insert(items_.begin() + index, entry.release());
  InvalidateIndex();
}

// Only removing the last entry can patch the index cheaply, because its index is the last of its
// bucket; any other removal shifts later indices and drops the index. The caller gets ownership
// back, and the owner link is cleared only when it pointed here.
std::unique_ptr<TProperty> TPropertyList::Extract(int32_t index) {
  TProperty* entry = At(index);
  if (!entry) return nullptr;
  if (indexValid_ && index == Count() - 1) {
    auto it = index_.find(FoldText(entry->Name()));
    if (it != index_.end() && !it->second.empty() && it->second.back() == index) {
      it->second.pop_back();
      if (it->second.empty()) index_.erase(it);
    } else {
      InvalidateIndex();
    }
  } else {
    InvalidateIndex();
  }
  items_.erase(items_.begin() + index);
  if (entry->owner_ == this) entry->owner_ = nullptr;
  return std::unique_ptr<TProperty>(entry);
}

void TPropertyList::Delete(int32_t index) { Extract(index).reset(); }

void TPropertyList::Clear() {
  // Entries are destroyed in order; a value's destructor may still look at this scope.
  std::vector<TProperty*> items = std::move(items_);
  items_.clear();
  index_.clear();
  indexValid_ = false;
  for (TProperty* entry : items) {
    // The owner link is cut before the entry is deleted, so the entry no longer points at this
    // list while it goes.
    if (entry->owner_ == this) entry->owner_ = nullptr;
    delete entry;
  }
}

void TPropertyList::ClearShallow() {
  std::vector<TProperty*> items = std::move(items_);
  items_.clear();
  index_.clear();
  indexValid_ = false;
  for (TProperty* entry : items) {
    if (entry->owner_ == this) entry->owner_ = nullptr;
    TProperty::DestroyShallow(entry);
  }
}

// Neither entries nor values are freed; the caller keeps them.
void TPropertyList::DetachEntries() {
  for (TProperty* entry : items_)
    if (entry->owner_ == this) entry->owner_ = nullptr;
  items_.clear();
  index_.clear();
  indexValid_ = false;
}

// Climbs Parent links; a chain longer than kMaxChain, which only a cycle can make, ends at
// whatever list was reached.
TPropertyList* TPropertyList::Root() {
  TPropertyList* list = this;
  for (int steps = 0; list->Parent && steps < kMaxChain; ++steps) list = list->Parent;
  return list;
}

const TPropertyList* TPropertyList::Root() const { return const_cast<TPropertyList*>(this)->Root(); }

// From here on this scope reads and writes the root's lists, which stay owned where they were.
void TPropertyList::ShareCompilation(TPropertyList& root) {
  Sources = root.Sources;
  Classes = root.Classes;
  Libraries = root.Libraries;
  ClassNames = root.ClassNames;
}

// ---- name index ----------------------------------------------------------

void TPropertyList::EnsureIndex() const {
  // A full rebuild; buckets come out in ascending index order, the same order the linear scan
  // visits.
  if (indexValid_) return;
  index_.clear();
  for (int32_t i = 0; i < static_cast<int32_t>(items_.size()); ++i)
    index_[FoldText(items_[static_cast<size_t>(i)]->Name())].push_back(i);
  indexValid_ = true;
}

template <typename F>
void TPropertyList::ForEachNamed(std::string_view name, F&& visit) const {
  // Small lists are scanned with SameText; larger ones use the FoldText index. Both visit matches
  // in ascending index order, so the first match is the same as long as FoldText and SameText
  // agree on names.
  if (Count() <= kIndexThreshold) {
    for (int32_t i = 0; i < Count(); ++i)
      if (SameText(items_[static_cast<size_t>(i)]->Name(), name) && visit(i)) return;
    return;
  }
  EnsureIndex();
  auto it = index_.find(FoldText(name));
  if (it == index_.end()) return;
  // visit may not change the list, so the vector stays put while we walk it.
  for (int32_t i : it->second)
    if (visit(i)) return;
}

// Moves the entry's index from the old name's bucket to the new one, inserting it sorted to keep
// ascending order. When the old bucket does not hold it, the whole index is dropped and rebuilt on
// the next lookup.
void TPropertyList::EntryRenamed(TProperty* entry, const std::string& oldName) {
  if (!indexValid_) return;
  auto old = index_.find(FoldText(oldName));
  int32_t index = -1;
  if (old != index_.end()) {
    auto& v = old->second;
    auto it = std::find_if(v.begin(), v.end(),
                           [&](int32_t i) { return items_[static_cast<size_t>(i)] == entry; });
    if (it != v.end()) {
      index = *it;
      v.erase(it);
      if (v.empty()) index_.erase(old);
    }
  }
  if (index < 0) {
    InvalidateIndex();
    return;
  }
  auto& v = index_[FoldText(entry->Name())];
  v.insert(std::lower_bound(v.begin(), v.end(), index), index);
}

// The lowest index carrying the name, or -1.
int32_t TPropertyList::IndexOfName(std::string_view name) const {
  int32_t found = -1;
  ForEachNamed(name, [&](int32_t i) {
    found = i;
    return true;
  });
  return found;
}

// ---- lookup --------------------------------------------------------------

TPathResult TPropertyList::FindPath(std::string_view path, int32_t pathPos) {
  // Leading dots climb one Parent each, so "..x" looks x up two levels up, and NameOf's ".name"
  // results read back the same way. The last segment takes the first entry of that name as it
  // stands, alias or not. An inner segment is resolved through aliases and must be an object with
  // properties, whose scope is then entered. For "R1.val", R1 is resolved, its Properties entered,
  // and val returned with PathPos 6.
  TPathResult result;
  TPropertyList* scope = this;
  size_t pos = pathPos < 0 ? 0 : static_cast<size_t>(pathPos);
  // Every round consumes at least one character, so the loop ends.
  while (true) {
    if (pos < path.size() && path[pos] == '.') {
      // A dot with no parent left is error 1 at that dot.
      if (!scope->Parent) {
        result.PathPos = static_cast<int32_t>(pos);
        result.ErrorCode = 1;
        return result;
      }
      scope = scope->Parent;
      ++pos;
      continue;
    }
    size_t start = pos;
    while (pos < path.size() && IsSegmentChar(path[pos])) ++pos;
    std::string_view segment = path.substr(start, pos - start);
    bool dotAfter = pos < path.size() && path[pos] == '.';

    TPropertyList* next = nullptr;
    bool stop = false;
    // Visiting stops at the first same-named entry that decides the segment; entries that cannot
    // be entered let later entries of the same name be tried.
    scope->ForEachNamed(segment, [&](int32_t i) {
      if (!dotAfter) {
        result.Entry = scope->items_[static_cast<size_t>(i)];
        result.Owner = scope;
        result.Index = i;
        return true;
      }
      TEntryRef ref = scope->ResolveRef(i);
      if (!ref.Entry) return false;
      switch (ref.Entry->Kind) {
        case pkObject:
          if (TCustomElement* element = ref.Entry->Element(); element && element->Properties) {
            next = element->Properties.get();
            return true;
          }
          return false;
        case pkNode:
        case pkFloat:
        case pkFormula:
        case pkString:
          stop = true;  // a dot after a node or parameter name
          return true;
        default:
          return false;  // other kinds leave the name to later entries
      }
    });
    if (result.Entry) {
      result.PathPos = static_cast<int32_t>(pos);
      return result;
    }
    if (stop) {
      result.PathPos = static_cast<int32_t>(pos);
      result.ErrorCode = 5;
      return result;
    }
    // No entry of that name could be entered: error 1 at the segment's first character.
    if (!next) {
      result.PathPos = static_cast<int32_t>(start);
      result.ErrorCode = 1;
      return result;
    }
    scope = next;
    ++pos;  // past the dot
  }
}

TProperty* TPropertyList::Find(std::string_view path) { return FindPath(path, 0).Entry; }

// The alias found by path is resolved from its own list, so the result names the list that finally
// holds the value.
TEntryRef TPropertyList::FindResolvedRef(std::string_view path) {
  TPathResult r = FindPath(path, 0);
  if (!r.Entry) return {};
  return r.Owner->ResolveRef(r.Index);
}

TProperty* TPropertyList::FindResolved(std::string_view path) { return FindResolvedRef(path).Entry; }

// Follows alias kinds until a non-alias entry and returns it with its list and index. A missing
// entry, a missing target list or a chain longer than kMaxChain gives an empty ref.
TEntryRef TPropertyList::ResolveRef(int32_t index) {
  TPropertyList* list = this;
  for (int steps = 0; steps < kMaxChain; ++steps) {
    TProperty* entry = list->At(index);
    if (!entry) return {};
    if (!IsAliasKind(entry->Kind)) return {entry, list, index};
    TPropertyList* target = entry->TargetList();
    if (!target) return {};
    list = target;
    index = entry->TargetIndex;
  }
  return {};
}

TProperty* TPropertyList::ResolveProperty(int32_t index) { return ResolveRef(index).Entry; }

// Depth first through this scope and the properties of its objects, never its parents; the first
// entry whose Value is object wins.
TProperty* TPropertyList::FindOwnerEntry(const void* object) {
  if (!object) return nullptr;
  for (TProperty* entry : items_) {
    if (entry->Value == object) return entry;
    if (entry->Kind == pkObject)
      if (TCustomElement* element = entry->Element(); element && element->Properties)
        if (TProperty* inner = element->Properties->FindOwnerEntry(object)) return inner;
  }
  return nullptr;
}

// ---- naming --------------------------------------------------------------

std::string TPropertyList::NameOf(const void* object) {
  // Any name containing '&' anywhere is shown as "?".
  std::string name = NameOfImpl(object);
  if (name.find('&') != std::string::npos) return "?";
  return name;
}

std::string TPropertyList::NameOfImpl(const void* object) {
  // Naming is set while a walk is inside this scope. A child asks its parent, and the parent's
  // loop descends into that child again; the second visit returns "" here and the walk ends.
  if (Naming) return "";
  TFlagGuard guard(Naming);
  if (object == this) return "*";
  for (TProperty* entry : items_) {
    // The entry itself names too, so aliases can be named by their entry.
    if (entry == object || (object && entry->Value == object)) {
      if (entry->Kind == pkNode)
        if (TCustomElement* node = entry->Element(); node && !node->Name.empty()) return node->Name;
      return entry->Name();
    }
    switch (entry->Kind) {
      case pkNode:
      case pkSupplyNode:
        // The voltage of node "n1" is named "n1:V"; a probe on a node alias "n2" is named "n2:I".
        if (TCustomElement* node = entry->Element(); node && node->IsVoltageObject(object))
          return entry->Name() + ":V";
        break;
      case pkNodeRef:
      case pkFixedNodeRef:
        for (TProbe* probe : entry->AllProbes)
          if (probe && probe->RefersTo(object)) return entry->Name() + ":I";
        break;
      case pkObject:
        if (TCustomElement* element = entry->Element(); element && element->Properties) {
          // The child scope itself is named by its InstanceName; something inside it gets the
          // object entry's name in front, as in "R1.inner".
          if (element->Properties.get() == object) return element->Properties->InstanceName;
          std::string inner = element->Properties->NameOfImpl(object);
          if (!inner.empty()) return entry->Name() + "." + inner;
        }
        break;
      default:
        break;
    }
  }
  // A hit in the parent gets a leading dot, matching the dot FindPath climbs with.
  if (Parent) {
    std::string outer = Parent->NameOfImpl(object);
    if (!outer.empty()) return "." + outer;
  }
  return "";
}

std::string TPropertyList::FullInstanceName() const {
  std::string name = InstanceName;
  const TPropertyList* parent = Parent;
  // Parents are prefixed until one has an empty InstanceName: scopes "U1" above "R2" give "U1.R2".
  for (int steps = 0; parent && !parent->InstanceName.empty() && steps < kMaxChain; ++steps) {
    name = parent->InstanceName + "." + name;
    parent = parent->Parent;
  }
  return name;
}

// The result is the prefix with the smallest positive number not taken: with Net1, Net2 and Net4
// present, prefix "Net" gives "Net3".
std::string TPropertyList::UniqueName(const TPropertyList& list, std::string_view prefix) {
  // Numbers already taken, read back from the names (no leading zeros: "Net01" is not "Net1").
  std::set<int64_t> taken;
  for (const TProperty* entry : list.items_) {
    const std::string& name = entry->Name();
    // Only names with 1 to 12 characters after the prefix are read, so the number fits in int64_t.
    if (name.size() <= prefix.size() || name.size() - prefix.size() > 12) continue;
    if (!StartsWithText(name, prefix)) continue;
    std::string_view digits = std::string_view(name).substr(prefix.size());
    if (digits[0] == '0') continue;
    int64_t n = 0;
    bool ok = true;
    for (char c : digits) {
      if (c < '0' || c > '9') {
        ok = false;
        break;
      }
      n = n * 10 + (c - '0');
    }
    if (ok) taken.insert(n);
  }
  int64_t n = 1;
  for (int64_t t : taken) {
    if (t != n) break;
    ++n;
  }
  return std::string(prefix) + std::to_string(n);
}

// ---- adding entries ------------------------------------------------------

TProperty* TPropertyList::AddNode(std::string name) {
  // The returned entry stays owned by this list.
  TProperty* entry = TProperty::NewNode(std::move(name)).release();
  Add(entry);
  return entry;
}

TProperty* TPropertyList::AddFixedNode(std::string name, Extended voltage) {
  TProperty* entry = TProperty::NewFixedNode(std::move(name), voltage).release();
  Add(entry);
  return entry;
}

int32_t TPropertyList::AddFloat(std::string name, Extended value) {
  return Add(TProperty::NewFloat(std::move(name), value));
}

int32_t TPropertyList::AddInt(std::string name, int64_t value) {
  return Add(TProperty::NewInt(std::move(name), value));
}

int32_t TPropertyList::AddString(std::string name, std::string text) {
  return Add(TProperty::NewString(std::move(name), std::move(text)));
}

// ---- values --------------------------------------------------------------

namespace {

// Only pkFloat reads the cell, so a fixed node's voltage is not returned here; formulas are
// evaluated; everything else, null included, gives kUndefined.
Extended FloatOf(TProperty* entry) {
  if (!entry) return kUndefined;
  if (Extended* cell = entry->FloatCell(); cell && entry->Kind == pkFloat) return *cell;
  if (TExpression* formula = entry->Formula()) return formula->Evaluate();
  return kUndefined;
}

std::string StringOf(TProperty* entry) {
  if (entry)
    if (std::string* s = entry->StringValue()) return *s;
  return "";
}

}  // namespace

Extended TPropertyList::GetFloat(std::string_view path) { return FloatOf(FindResolved(path)); }

Extended TPropertyList::GetFloatAt(int32_t index) { return FloatOf(ResolveProperty(index)); }

// 0 when the resolved entry is missing or not an int.
int64_t TPropertyList::GetIntAt(int32_t index) {
  TProperty* entry = ResolveProperty(index);
  if (entry)
    if (int64_t* v = entry->IntValue()) return *v;
  return 0;
}

std::string TPropertyList::GetString(std::string_view path) { return StringOf(FindResolved(path)); }

std::string TPropertyList::GetStringAt(int32_t index) { return StringOf(ResolveProperty(index)); }

// Strings come back as stored, ints in decimal, floats and formulas through FormatScaled; other
// kinds give "".
std::string TPropertyList::GetValueText(std::string_view path) {
  TProperty* entry = FindResolved(path);
  if (!entry) return "";
  switch (entry->Kind) {
    case pkString:
      return StringOf(entry);
    case pkInt:
      return entry->IntValue() ? std::to_string(*entry->IntValue()) : "";
    case pkFloat:
    case pkFormula:
      return FormatScaled(FloatOf(entry), 8);
    default:
      return "";
  }
}

void TPropertyList::Report(TProperty* entry, TPropertyList* owner, const std::string& newText,
                           const std::string& oldText) {
  // The list that holds the entry is reported, so that replaying "name = old" there finds it.
  if (UndoSink) UndoSink->Record({TUndoKind::PropertyChange, owner, entry->Name(), oldText, newText});
}

// Only a plain float is changed. A missing cell is created holding kUndefined first, so the old
// text reported is that of kUndefined.
void TPropertyList::SetFloatRef(TEntryRef ref, Extended value) {
  if (!ref.Entry || ref.Entry->Kind != pkFloat) return;
  Extended* cell = ref.Entry->FloatCell();
  if (!cell) {
    ref.Entry->SetFloatCell(new Extended(kUndefined));
    cell = ref.Entry->FloatCell();
  }
  Report(ref.Entry, ref.Owner, FormatGeneral(value), FormatGeneral(*cell));
  *cell = value;  // in place: the engine points at this cell
}

// A missing int value is reported as old value 0.
void TPropertyList::SetIntRef(TEntryRef ref, int64_t value) {
  if (!ref.Entry || ref.Entry->Kind != pkInt) return;
  int64_t old = ref.Entry->IntValue() ? *ref.Entry->IntValue() : 0;
  Report(ref.Entry, ref.Owner, std::to_string(value), std::to_string(old));
  ref.Entry->SetIntValue(value);
}

void TPropertyList::SetStringRef(TEntryRef ref, std::string_view text) {
  if (!ref.Entry || ref.Entry->Kind != pkString) return;
  Report(ref.Entry, ref.Owner, std::string(text), StringOf(ref.Entry));
  ref.Entry->SetStringValue(std::string(text));
}

// The path and index setters resolve aliases first, so the change lands on the final entry and the
// report names the list holding it.
void TPropertyList::SetFloat(std::string_view path, Extended value) { SetFloatRef(FindResolvedRef(path), value); }
void TPropertyList::SetFloatAt(int32_t index, Extended value) { SetFloatRef(ResolveRef(index), value); }
void TPropertyList::SetInt(std::string_view path, int64_t value) { SetIntRef(FindResolvedRef(path), value); }
void TPropertyList::SetIntAt(int32_t index, int64_t value) { SetIntRef(ResolveRef(index), value); }
void TPropertyList::SetString(std::string_view path, std::string_view text) {
  SetStringRef(FindResolvedRef(path), text);
}
void TPropertyList::SetStringAt(int32_t index, std::string_view text) { SetStringRef(ResolveRef(index), text); }

// ---- node aliases --------------------------------------------------------

void TPropertyList::LinkNode(int32_t targetIndex, TProperty* entry) {
  // Makes entry an alias of this list's entry targetIndex; a missing entry or target, or linking
  // an entry to itself, does nothing. A target that is a fixed node or fixed node alias makes a
  // pkFixedNodeRef, any other a pkNodeRef. Probes already on entry move onto the target: as own
  // probes before CircuitComplete, otherwise into AllProbes only. PropagateOwn records which, so
  // UnlinkNode undoes it the same way.
  TProperty* target = At(targetIndex);
  if (!entry || !target || target == entry) return;
  // Any earlier link is undone first, so its probes leave the old target before they join the new
  // one.
  UnlinkNode(entry);
  // A node entry may already hold an engine node or a fixed voltage; it is an alias from now on.
  if (!IsNodeAliasKind(entry->Kind)) entry->ReleaseValue();
  entry->Kind = (target->Kind == pkFixedNode || target->Kind == pkFixedNodeRef) ? pkFixedNodeRef : pkNodeRef;
  entry->Value = static_cast<void*>(this);
  entry->TargetIndex = targetIndex;
  target->Targeted = true;
  for (TProbe* probe : entry->AllProbes) {
    if (!CircuitComplete)
      target->AttachProbe(probe);
    else
      AddProbeToChain(target, probe);
  }
  entry->PropagateOwn = !CircuitComplete;
}

// Entries that are not linked node aliases are left alone. The entry becomes a plain pkNode with
// no value; its own probe lists are kept.
void TPropertyList::UnlinkNode(TProperty* entry) {
  if (!entry || !IsNodeAliasKind(entry->Kind) || !entry->TargetList()) return;
  if (TProperty* target = entry->Target()) {
    for (TProbe* probe : entry->AllProbes) {
      if (entry->PropagateOwn)
        target->DetachProbe(probe);
      else
        RemoveProbeFromChain(target, probe);
    }
  }
  entry->Value = nullptr;
  entry->Kind = pkNode;
}

// ---- errors --------------------------------------------------------------

void TPropertyList::SetError(int32_t code, std::string_view token, int32_t start, int32_t end) {
  // The file is Source's file name, or CurrentFile when there is no Source; a file equal to the
  // root's compile copy is reported as the root's project file, or this scope's when the root has
  // none.
  Error.Code = code;
  Error.Token = std::string(token);
  Error.Start = start;
  Error.End = end;
  std::string file = Source ? Source->FileName : CurrentFile;
  // The temporary compile copy stands for the project file the user edits.
  const TPropertyList* root = Root();
  if (!file.empty() && file == root->CompileCopy)
    file = !root->ProjectFile.empty() ? root->ProjectFile : ProjectFile;
  Error.FileName = std::move(file);
}

// The range ends at Source->Position and starts the token's length earlier: token "foo" at
// position 12 gives [9, 12). Without a Source the error has no token and range [-1, -1].
void TPropertyList::ErrorAtToken(int32_t code) {
  if (!Source) {
    SetError(code, "", -1, -1);
    return;
  }
  const std::string& token = Source->Token();
  int32_t end = Source->Position;
  SetError(code, token, end - static_cast<int32_t>(token.size()), end);
}

}  // namespace nodra::ntl
