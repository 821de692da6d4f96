/*
 * Keeps the program-wide list of known libraries as "FILE*NAME" strings split at the first '*'.
 * Name and file lookups skip disabled entries and return the first match in list order.
 * RegisterStandardLibrary seeds an empty list with StdLibrary.ntl, found in the program folder
 * from /proc/self/exe or the current folder.
 */
#include "ntl/library_list.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "ntl/loader_messages.h"
#include "ntl/messages.h"
#include "ntl/text_utils.h"
#include "ntl/user_interface.h"

namespace nodra::ntl {

// "a/std.ntl*StdLibrary" gives file "a/std.ntl" and name "StdLibrary"; an entry with no '*' is all
// file and has an empty name.
std::string TKnownLibraryList::FileOf(std::string_view entry) {
  auto star = entry.find('*');
  return std::string(star == std::string_view::npos ? entry : entry.substr(0, star));
}

std::string TKnownLibraryList::NameOf(std::string_view entry) {
  auto star = entry.find('*');
  return star == std::string_view::npos ? std::string() : std::string(entry.substr(star + 1));
}

void TKnownLibraryList::Add(const std::string& file, const std::string& name) {
  Entries.push_back(file + "*" + name);
}

std::optional<std::string> TKnownLibraryList::FileOfName(std::string_view name) const {
  for (const auto& e : Entries) {
    // An entry "f**X" has name "*X" and is skipped.
    if (IsDisabled(e)) continue;
    if (SameText(NameOf(e), name)) return FileOf(e);
  }
  return std::nullopt;
}

std::optional<std::string> TKnownLibraryList::NameOfFile(std::string_view fileName) const {
  for (const auto& e : Entries) {
    if (IsDisabled(e)) continue;
    if (SameText(FileOf(e), fileName)) return NameOf(e);
  }
  return std::nullopt;
}

TKnownLibraryList& KnownLibraries() {
  static TKnownLibraryList list;
  return list;
}

std::string ProgramFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return exe.parent_path().string();
}

bool RegisterStandardLibrary(TKnownLibraryList& list, IUserInterface& ui,
                             const std::string& programFolder,
                             const std::string& currentFolder) {
  // Only an empty list is seeded, so a second call never adds another entry.
  if (!list.Empty()) return false;
  namespace fs = std::filesystem;
  // The first folder holding the file wins; an empty folder string is skipped.
  for (const std::string& folder : {programFolder, currentFolder}) {
    if (folder.empty()) continue;
    std::error_code ec;
    fs::path file = fs::absolute(fs::path(folder) / "StdLibrary.ntl", ec);
    if (ec || !fs::is_regular_file(file, ec)) continue;
    list.Add(file.lexically_normal().string(), "StdLibrary");
    return true;
  }
  ui.ShowMessage(Msg(kMsgStdLibraryMissing), TMsgKind::Error);
  return false;
}

}  // namespace nodra::ntl
