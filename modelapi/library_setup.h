#pragma once
// The program's libraries, loaded: the classes of every enabled NTL library
// pre-scanned into one scope, and the model libraries of the list, which stay
// loaded until the program ends. Answers the questions other windows ask
// about libraries (the file behind a name, the classes a library offers).

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modelapi/dll.h"
#include "ntl/compile_hooks.h"
#include "ntl/library_list.h"
#include "ntl/property_list.h"

namespace nodra::modelapi {

// First item of the insert dialog's library box.
inline constexpr int kMsgAllLibraries = 70300;

// What a disabled entry's name becomes: the separator and ten stars.
inline constexpr std::string_view kDisabledMark = "***********";

// The two class scopes of one open project.
struct TProjectScopes {
  ntl::TPropertyList* Netlist = nullptr;  // model classes
  ntl::TPropertyList* Drawing = nullptr;  // graphic classes
};

class TLibrariesSetup {
 public:
  // list: the known-library list the settings read and write (not owned).
  // programFolder: where `include` inside a library looks second.
  TLibrariesSetup(ntl::TKnownLibraryList& list, IUserInterface& ui,
                  std::string programFolder = ntl::ProgramFolder());
  ~TLibrariesSetup();
  TLibrariesSetup(const TLibrariesSetup&) = delete;
  TLibrariesSetup& operator=(const TLibrariesSetup&) = delete;

  ntl::TKnownLibraryList& LibraryList;
  // Root scope of the NTL libraries' classes. It has no model-library list:
  // a `.dll` included by an NTL library is not loaded here.
  ntl::TPropertyList LibraryScope;
  // Loaded model libraries in load order, never unloaded before the end.
  std::vector<std::unique_ptr<TDLL>> ModelLibraries;
  // Called after every refresh: the views that show the list or its classes.
  std::vector<std::function<void()>> RefreshViews;

  // Re-reads the NTL libraries, loads new model libraries and disables the
  // entries whose file is missing or does not load.
  void RefreshLibraries();
  // RefreshLibraries, then every schematic project re-reads its library classes.
  void ReloadLibraries(std::span<const TProjectScopes> schematicProjects);

  // The source read for the enabled entry named `name`; null when none.
  ntl::TCodeDiv* FindLibrarySource(std::string_view name);
  // The loaded model library of the enabled entry named `name`; null when none.
  TDLL* FindModelLibrary(std::string_view name);
  // Name of entry index; empty outside the list.
  std::string LibraryName(int index) const;
  // Classes of kind (1 model, 2 graphic) that library `name` registered, in
  // registration order; for kind 1 also the names its model library lists.
  void LibraryClassNames(std::string_view name, int kind, std::vector<std::string>& list);
  // Everything a project can place of kind: its own classes but Main, those
  // of every library, and for graphic kinds the drawing primitives. Runs of
  // equal neighbours keep one item.
  void ClassNamesOfKind(const TProjectScopes& project, int kind, std::vector<std::string>& list);

  // The insert dialog's library box: "all libraries", then every enabled name.
  std::vector<std::string> InsertDialogLibraries() const;
  // The model libraries the class compiler asks by name, in load order.
  std::vector<TDLL*> ActiveLibraries() const;

 private:
  // `include` by name inside a library resolves through this setup's list.
  class THooks : public ntl::TDefaultCompileHooks {
   public:
    THooks(TLibrariesSetup& owner, std::string programFolder)
        : owner_(owner), programFolder_(std::move(programFolder)) {}
    std::string ProgramFolder() override { return programFolder_; }
    const ntl::TKnownLibraryList& KnownLibraryList() override { return owner_.LibraryList; }

   private:
    TLibrariesSetup& owner_;
    std::string programFolder_;
  };

  TDLL* LoadedLibraryOfFile(const std::string& file) const;

  IUserInterface& ui_;
  THooks hooks_;
};

// Re-reads the sources of a project's drawing scope in their order and makes
// the first one current in both scopes, so library classes saved meanwhile
// are seen.
void ReloadDrawingScope(const TProjectScopes& project);

}  // namespace nodra::modelapi
