/*
 * Keeps the libraries of the known-library list loaded. NTL libraries are pre-scanned into one
 * shared scope, and model libraries are opened once and kept in ModelLibraries. The lookups find
 * an entry by name in the list, then match its file against the scanned sources or the loaded
 * modules. Entries whose file is missing or fails to load are rewritten as disabled in the list
 * itself.
 */
#include "modelapi/library_setup.h"

#include <filesystem>
#include <system_error>

#include "ntl/class_loader.h"
#include "ntl/include.h"
#include "ntl/messages.h"
#include "ntl/same_text.h"

namespace nodra::modelapi {
namespace {

using ntl::TKnownLibraryList;

// Error 36 reads "library "%s" not found", which is the refresh's warning too.
constexpr int kLibraryNotFound = 36;

constexpr const char* kPrimitives[] = {"Arc", "Dot", "EmptyDot", "FramedText", "Line", "Pin", "Text", "Wire"};

bool FileExists(const std::string& file) {
  std::error_code ec;
  return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

void ClearScope(ntl::TPropertyList& scope) {
  // Bookmarks point into the sources: they go first.
  scope.Classes->clear();
  scope.Sources->clear();
  scope.Source = nullptr;
  scope.CurrentFile.clear();
  scope.Error = {};
}

// Only bookmarks of the requested kind are listed, and classes named Main are left out.
void AddClassesOfKind(ntl::TPropertyList& scope, int kind, std::vector<std::string>& list) {
  for (const auto& bm : *scope.Classes)
    if (bm->Kind == kind && !ntl::SameText(bm->Name, "Main")) list.push_back(bm->Name);
}

}  // namespace

TLibrariesSetup::TLibrariesSetup(TKnownLibraryList& list, IUserInterface& ui, std::string programFolder)
    : LibraryList(list), ui_(ui), hooks_(*this, std::move(programFolder)) {
  LibraryScope.Libraries = nullptr;
  // The hooks make `include` inside a library resolve through LibraryList and the program folder.
  ntl::SetHooks(LibraryScope, &hooks_);
}

TLibrariesSetup::~TLibrariesSetup() {
  // The scope's texts first; the model libraries unload last.
  ClearScope(LibraryScope);
}

TDLL* TLibrariesSetup::LoadedLibraryOfFile(const std::string& file) const {
  // A TDLL stores the resolved path, so an entry "m.dll" loaded as "m.so" is found through the
  // resolved name; the raw name is compared as well.
  const std::string resolved = ResolveLibraryPath(file);
  for (const auto& dll : ModelLibraries)
    if (ntl::SameText(dll->FileName, resolved) || ntl::SameText(dll->FileName, file)) return dll.get();
  return nullptr;
}

void TLibrariesSetup::RefreshLibraries() {
  ClearScope(LibraryScope);
  for (std::string& entry : LibraryList.Entries) {
    if (TKnownLibraryList::IsDisabled(entry)) continue;
    const std::string file = TKnownLibraryList::FileOf(entry);
    const bool model = ntl::IsModelLibraryFile(file);
    // Model files are checked at their resolved path. A missing file brings a warning and a
    // rewrite of the entry in place with the disabled mark.
    if (!FileExists(model ? ResolveLibraryPath(file) : file)) {
      ui_.ShowMessage(ErrorMessage(kLibraryNotFound, file), TMsgKind::Warning);
      entry = file + std::string(kDisabledMark);
      continue;
    }
    if (!model) {
      // A library with errors still offers the classes read before them.
      ntl::Prescan(LibraryScope, file, false);
      LibraryScope.Error = {};
      continue;
    }
    // A module that is already loaded is not opened again, so repeated refreshes add no repeats to
    // ModelLibraries.
    if (LoadedLibraryOfFile(file)) continue;
    // Only a failed load disables the entry. On a Duplicate result the entry stays enabled and the
    // extra TDLL is destroyed.
    if (AppendLibrary(ModelLibraries, std::make_unique<TDLL>(file, ui_)) == TAppendResult::Failed)
      entry = file + std::string(kDisabledMark);
  }
  for (const auto& view : RefreshViews)
    if (view) view();
}

void TLibrariesSetup::ReloadLibraries(std::span<const TProjectScopes> schematicProjects) {
  RefreshLibraries();
  for (const TProjectScopes& project : schematicProjects) ReloadDrawingScope(project);
}

ntl::TCodeDiv* TLibrariesSetup::FindLibrarySource(std::string_view name) {
  // Null when the name is not in the list or when no scanned source has its file.
  auto file = LibraryList.FileOfName(name);
  if (!file) return nullptr;
  for (const auto& source : *LibraryScope.Sources)
    if (ntl::SameText(source->FileName, *file)) return source.get();
  return nullptr;
}

TDLL* TLibrariesSetup::FindModelLibrary(std::string_view name) {
  auto file = LibraryList.FileOfName(name);
  if (!file || !ntl::IsModelLibraryFile(*file)) return nullptr;
  return LoadedLibraryOfFile(*file);
}

std::string TLibrariesSetup::LibraryName(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= LibraryList.Entries.size()) return "";
  return TKnownLibraryList::NameOf(LibraryList.Entries[index]);
}

void TLibrariesSetup::LibraryClassNames(std::string_view name, int kind, std::vector<std::string>& list) {
  list.clear();
  if (name.empty() || name.starts_with('*')) return;  // disabled entries offer nothing
  if (ntl::TCodeDiv* source = FindLibrarySource(name)) {
    for (const auto& bm : *LibraryScope.Classes)
      if (bm->Kind == kind && bm->Source == source) list.push_back(bm->Name);
  }
  // Graphic classes come only from NTL sources. Every other kind also gets the names the model
  // library reports, skipping null ones.
  if (kind == 2) return;
  if (TDLL* dll = FindModelLibrary(name)) {
    const int32_t count = dll->GetModelCount();
    for (int32_t i = 0; i < count; ++i) {
      const char* model = dll->GetModelName(i);
      if (model) list.emplace_back(model);
    }
  }
}

void TLibrariesSetup::ClassNamesOfKind(const TProjectScopes& project, int kind, std::vector<std::string>& list) {
  list.clear();
  // Kind 1 reads the project's netlist scope; every other kind reads its drawing scope.
  ntl::TPropertyList* own = kind == 1 ? project.Netlist : project.Drawing;
  if (own) AddClassesOfKind(*own->Root(), kind, list);
  std::vector<std::string> offered;
  for (int i = 0; i < static_cast<int>(LibraryList.Entries.size()); ++i) {
    // LibraryClassNames clears offered on each call, so each library's names are appended once, in
    // list order.
    LibraryClassNames(LibraryName(i), kind, offered);
    list.insert(list.end(), offered.begin(), offered.end());
  }
  // The primitives come last. The loop below removes only equal neighbours: [R, R, C, R] becomes
  // [R, C, R], so equal names that are apart both stay.
  if (kind != 1) list.insert(list.end(), std::begin(kPrimitives), std::end(kPrimitives));
  // From the end: an item equal to the kept one after it goes.
  for (size_t i = list.size(); i-- > 1;)
    if (list[i - 1] == list[i]) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i - 1));
}

std::vector<std::string> TLibrariesSetup::InsertDialogLibraries() const {
  // Disabled entries are left out and the first item is not a library, so a position here need not
  // equal an index of LibraryList.Entries.
  std::vector<std::string> names{Msg(kMsgAllLibraries)};
  for (const auto& entry : LibraryList.Entries)
    if (!TKnownLibraryList::IsDisabled(entry)) names.push_back(TKnownLibraryList::NameOf(entry));
  return names;
}

std::vector<TDLL*> TLibrariesSetup::ActiveLibraries() const {
  std::vector<TDLL*> active;
  for (const auto& dll : ModelLibraries) active.push_back(dll.get());
  return active;
}

void ReloadDrawingScope(const TProjectScopes& project) {
  if (!project.Drawing) return;
  ntl::TPropertyList& drawing = *project.Drawing->Root();
  std::vector<std::string> files;
  // The file names are copied first because ClearScope destroys the sources that hold them.
  for (const auto& source : *drawing.Sources) files.push_back(source->FileName);
  ClearScope(drawing);
  for (const std::string& file : files) {
    ntl::Prescan(drawing, file, false);
    drawing.Error = {};
  }
  drawing.LibraryClasses = nullptr;
  ntl::TCodeDiv* first = drawing.Sources->empty() ? nullptr : drawing.Sources->front().get();
  // When no source was read back, both scopes get a null source and an empty current file.
  for (ntl::TPropertyList* scope : {&drawing, project.Netlist}) {
    if (!scope) continue;
    scope->Source = first;
    scope->CurrentFile = first ? first->FileName : std::string();
  }
}

}  // namespace nodra::modelapi
