#pragma once
// Saving a drawn project as a class of an NTL library: its netlist as a
// model class, or its drawing as a graphic class (a symbol). The library
// file is rewritten once, atomically, after every check has passed; the
// questions and messages go through the user interface.

#include <string>

#include "ntl/property_list.h"

namespace nodra {
class IUserInterface;
}

namespace nodra::project {

class TDesktop;

inline constexpr int kMsgAskCreateLibrary = 72725;
inline constexpr int kMsgInvalidClassName = 72726;
inline constexpr int kMsgAskOverwriteClass = 72727;
inline constexpr int kMsgClassRefersToItself = 72728;
inline constexpr int kMsgModelSaved = 72729;
inline constexpr int kMsgGraphicSaved = 72730;
inline constexpr int kMsgLibraryNotWritten = 72731;
inline constexpr int kMsgNoTempFile = 72732;
inline constexpr int kMsgFileNotFound = 70133;    // "Nie można odnaleźć pliku: "
inline constexpr int kMsgCannotCreateFile = 71537;  // "Nie można utworzyć pliku: %s"

// What the dialog gives.
struct TSaveAsClassRequest {
  int Kind = 1;                // 1 model, 2 graphic
  std::string ClassName;
  std::string DefaultPartner;  // DefGraphic of a model, DefModel of a graphic
  std::string DefaultName;     // DefName of a graphic
  bool Standalone = true;      // copies of the library classes instead of `include`
  std::string LibraryFile;
};

enum class TSaveAsClassOutcome {
  Saved,
  BackToDialog,  // the user corrects the input (no new library wanted, a bad name, a file not made)
  Ended,         // nothing saved (declined, refused or failed; the user has been told)
};

// Saves the project (graphics mode) as a class into request.LibraryFile. On
// success the inputs are remembered in the desktop, the status line tells
// and the desktop reads the library classes again when next needed; the
// caller reloads the program's libraries. The desktop's modified and
// netlist flags are as before in every case.
TSaveAsClassOutcome SaveProjectAsClass(TDesktop& desktop, const TSaveAsClassRequest& request, IUserInterface& ui);

// The library text part of the saving, on lines: blanks the definitions of
// the classes of `kind` in `definedNames` out of libraryText (as the
// prescan `library` found them), collapses blank lines, merges every
// include line of the library and of newLines into one sorted line without
// duplicates (plus extraIncludes, less ownName, the library's own name), and
// appends newLines. The lines of the new library file.
ntl::TStringList MergeIntoLibrary(ntl::TPropertyList& library, int kind, const ntl::TStringList& definedNames,
                                  const ntl::TStringList& newLines, const ntl::TStringList& extraIncludes,
                                  const std::string& ownName);

}  // namespace nodra::project
