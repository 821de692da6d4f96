#pragma once
// A named scope of typed entries in declaration order: the top-level circuit,
// a class being loaded, or an object inside another object. Lookups are
// linear scans; a large scope keeps a case-insensitive name index beside the
// list that answers exactly as the scan would.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ntl/code_div.h"
#include "ntl/error_info.h"
#include "ntl/extended.h"
#include "ntl/property.h"

namespace nodra::ntl {

class ICompileHooks;
class IUndoSink;
class TCustomElement;

// A model library loaded by `include`; the engine's library class derives from
// it. Libraries are freed after every entry of the scope that owns them,
// because model objects' destructors live in the library.
class TLoadedLibrary {
 public:
  virtual ~TLoadedLibrary() = default;
};

using TSourceList = std::vector<std::unique_ptr<TCodeDiv>>;
using TClassList = std::vector<std::unique_ptr<TBookmark>>;
using TLibraryList = std::vector<std::unique_ptr<TLoadedLibrary>>;
using TStringList = std::vector<std::string>;

// Result of a path lookup.
struct TPathResult {
  TProperty* Entry = nullptr;      // nullptr on failure
  TPropertyList* Owner = nullptr;  // scope holding Entry
  int32_t Index = -1;              // Entry's index in Owner
  int32_t PathPos = 0;             // how far the path was understood (the dot for code 5)
  int32_t ErrorCode = 0;           // 0, 1 (not found) or 5 (dot after a node or parameter)
};

// An entry together with where it lives.
struct TEntryRef {
  TProperty* Entry = nullptr;
  TPropertyList* Owner = nullptr;
  int32_t Index = -1;
};

class TPropertyList {
 public:
  // An empty scope owning its own shared lists (a root until told otherwise).
  TPropertyList();
  // DestroyAll: every entry with its value, then the owned lists; libraries last.
  ~TPropertyList();
  TPropertyList(const TPropertyList&) = delete;
  TPropertyList& operator=(const TPropertyList&) = delete;

  // The three ways to end a scope (nullptr is allowed).
  static void DestroyAll(TPropertyList* list);      // entries and values
  static void DestroyShallow(TPropertyList* list);  // entries without their values
  static void Destroy(TPropertyList* list);         // the scope only; entries stay with whoever holds them

  // Entries.
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TProperty* At(int32_t index) const;  // nullptr outside the list
  TProperty* operator[](int32_t index) const { return At(index); }
  int32_t IndexOf(const TProperty* entry) const;
  // Appends (takes ownership) and returns the index. The entry must not be held by another list.
  int32_t Add(std::unique_ptr<TProperty> entry);
  int32_t Add(TProperty* entry);
  void Insert(int32_t index, std::unique_ptr<TProperty> entry);
  void Delete(int32_t index);                       // destroys the entry with its value
  std::unique_ptr<TProperty> Extract(int32_t index);  // removes without destroying
  void Clear();                                     // destroys every entry with its value
  void ClearShallow();                              // destroys every entry, leaving the values
  void DetachEntries();                             // forgets every entry without destroying it
  const std::vector<TProperty*>& Items() const { return items_; }

  TPropertyList* Root();
  const TPropertyList* Root() const;
  // Points Sources, Classes, Libraries and ClassNames at those of `root`.
  void ShareCompilation(TPropertyList& root);

  // Lookup.
  TPathResult FindPath(std::string_view path, int32_t pathPos = 0);
  TProperty* Find(std::string_view path);          // aliases not followed
  TProperty* FindResolved(std::string_view path);  // aliases followed
  TProperty* ResolveProperty(int32_t index);       // follows aliases from entry index; nullptr past the end
  TEntryRef ResolveRef(int32_t index);             // the same, with the owner and index of the result
  TProperty* FindOwnerEntry(const void* object);
  // First entry of this scope named `name` (case-insensitive), or -1.
  int32_t IndexOfName(std::string_view name) const;

  // Naming.
  std::string NameOf(const void* object);
  std::string FullInstanceName() const;
  static std::string UniqueName(const TPropertyList& list, std::string_view prefix);

  // Adding entries.
  TProperty* AddNode(std::string name);
  TProperty* AddFixedNode(std::string name, Extended voltage);
  int32_t AddFloat(std::string name, Extended value);
  int32_t AddInt(std::string name, int64_t value);
  int32_t AddString(std::string name, std::string text);

  // Values. Getters resolve aliases; setters report to UndoSink first.
  Extended GetFloat(std::string_view path);
  Extended GetFloatAt(int32_t index);
  int64_t GetIntAt(int32_t index);
  std::string GetString(std::string_view path);
  std::string GetStringAt(int32_t index);
  std::string GetValueText(std::string_view path);
  void SetFloat(std::string_view path, Extended value);
  void SetFloatAt(int32_t index, Extended value);
  void SetInt(std::string_view path, int64_t value);
  void SetIntAt(int32_t index, int64_t value);
  void SetString(std::string_view path, std::string_view text);
  void SetStringAt(int32_t index, std::string_view text);

  // Node aliases.
  void LinkNode(int32_t targetIndex, TProperty* entry);
  void UnlinkNode(TProperty* entry);

  // Errors.
  void SetError(int32_t code, std::string_view token, int32_t start, int32_t end);
  void ErrorAtToken(int32_t code);

  // Shared by every scope of one compilation; they point at the root's own
  // lists unless re-pointed (a desktop may lend its library list).
  TSourceList* Sources;
  TClassList* Classes;
  TClassList* LibraryClasses = nullptr;  // searched after Classes; set only by the writer
  TLibraryList* Libraries;
  TStringList* ClassNames;

  TCodeDiv* Source = nullptr;  // text being read (owned by Sources)
  bool CircuitComplete = false;
  TPropertyList* Parent = nullptr;
  std::string InstanceName;
  std::string BaseClass;
  TErrorInfo Error;
  int ClassKind = 0;  // 1 model, 2 graphic
  bool TextMode = false;
  bool IgnoreUnknown = false;
  TStringList LoadStack;
  TCustomElement* BuiltIn = nullptr;  // not owned: it is the element whose Properties this scope is
  IUndoSink* UndoSink = nullptr;      // not owned
  std::string ProjectFile;
  std::string CompileCopy;  // the root's temporary copy of the project text, if any
  bool Naming = false;
  std::string CurrentFile;
  // Where the class loader gets engine and drawing objects; set on the root (not owned).
  ICompileHooks* Hooks = nullptr;
  // Base-class scopes cached by class name for the writer (owned).
  std::vector<std::pair<std::string, std::unique_ptr<TPropertyList>>> LibraryCache;

  // A scope of more entries than this keeps a name index.
  static constexpr int32_t kIndexThreshold = 64;

 private:
  friend class TProperty;
  struct TOwnedLists {
    TLibraryList libraries;  // first member: destroyed last
    TSourceList sources;
    TClassList classes;
    TStringList classNames;
  };

  std::string NameOfImpl(const void* object);
  // Calls visit(index) for the entries named `name` in index order until it returns true.
  template <typename F>
  void ForEachNamed(std::string_view name, F&& visit) const;
  void EntryRenamed(TProperty* entry, const std::string& oldName);
  void InvalidateIndex() { indexValid_ = false; }
  void EnsureIndex() const;
  void Report(TProperty* entry, TPropertyList* owner, const std::string& newText, const std::string& oldText);
  void SetFloatRef(TEntryRef ref, Extended value);
  void SetIntRef(TEntryRef ref, int64_t value);
  void SetStringRef(TEntryRef ref, std::string_view text);
  TEntryRef FindResolvedRef(std::string_view path);

  TOwnedLists own_;
  std::vector<TProperty*> items_;  // owned
  mutable std::unordered_map<std::string, std::vector<int32_t>> index_;  // folded name -> indices, ascending
  mutable bool indexValid_ = false;
};

}  // namespace nodra::ntl
