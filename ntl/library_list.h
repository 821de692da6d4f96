#pragma once
// The program-wide list of known libraries (NTL class libraries and model
// libraries). Each entry is "FILE*NAME": projects name the library in
// `include`, the file is what gets read. A NAME starting with '*' marks an
// entry that was disabled because its file was missing or failed to load.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nodra {
class IUserInterface;
}

namespace nodra::ntl {

class TKnownLibraryList {
 public:
  std::vector<std::string> Entries;

  static std::string FileOf(std::string_view entry);  // text before the first '*'
  static std::string NameOf(std::string_view entry);  // text after the first '*'
  static bool IsDisabled(std::string_view entry) { return NameOf(entry).starts_with('*'); }

  bool Empty() const { return Entries.empty(); }
  void Add(const std::string& file, const std::string& name);
  // File of the enabled entry with that name (case-insensitive); nullopt when none.
  std::optional<std::string> FileOfName(std::string_view name) const;
  // Name of the enabled entry whose file equals fileName (case-insensitive); nullopt when none.
  std::optional<std::string> NameOfFile(std::string_view fileName) const;
};

// The one list shared by every project of the program.
TKnownLibraryList& KnownLibraries();

// Folder of the running executable (no trailing slash); "" when unknown.
std::string ProgramFolder();

// Registers StdLibrary.ntl when the list is empty: the copy beside the
// program first, then the one in currentFolder. Shows the "standard library
// not found" message when neither exists. Returns true when an entry was added.
bool RegisterStandardLibrary(TKnownLibraryList& list, IUserInterface& ui,
                             const std::string& programFolder,
                             const std::string& currentFolder);

}  // namespace nodra::ntl
