#pragma once
// Writing a compiled scope back as NTL text: a class definition copied from
// its source, the assignments and declarations that make a scope differ from
// its class, and the whole generated project file (with the library classes
// replaced by `include` lines when compression is on).

#include <string>
#include <vector>

#include "ntl/error_info.h"
#include "ntl/property_list.h"

namespace nodra {
class IUserInterface;
}

namespace nodra::ntl {

// Flags of WriteDifferences.
inline constexpr int kCompareWithBase = 1;  // compare with the scope's base class
inline constexpr int kWriteNodes = 2;       // write nodes and expand objects
inline constexpr int kExpandObjects = 4;    // expand objects

// Appends the definition of class `name` (of the root's ClassKind) to lines;
// for "Main" the root's own differences from its base class. With compress,
// a class of a known library is not copied: includeName names the library.
// An external model copied also names the model library that makes it.
// False with root.Error set when a base class fails to load.
bool WriteClassDefinition(TPropertyList& root, const std::string& name, TStringList& lines,
                          std::string& includeName, bool compress);

// Appends what makes scope differ from its class. valueScope (default: scope)
// is the scope the written paths are relative to; baseScope (default: the
// base class loaded into the root's cache) is what is compared with.
bool WriteDifferences(TPropertyList& scope, TStringList& lines, TPropertyList* valueScope, int flags,
                      TPropertyList* baseScope);

// Destroys the base-class scopes the writer cached in the root.
void FreeLibraryCache(TPropertyList& root);

// The text of a generated project: one include line for every library or
// model library named, then the netlist's classes (Main first, then every
// class it uses) and the drawing's. libraryClasses: the classes of the known
// libraries, searched first when compress is on. Returns the first error.
TErrorInfo WriteProjectLines(TPropertyList* netlist, TPropertyList* drawing, bool compress,
                             TClassList* libraryClasses, TStringList& lines);

// Writes the generated project to fileName (atomically). On an error the
// user is told and, when compress was on, it is switched off and the file
// written again without it. False when nothing could be written.
bool SaveGeneratedProject(const std::string& fileName, TPropertyList* netlist, TPropertyList* drawing,
                          bool& compress, TClassList* libraryClasses, IUserInterface& ui);

// The six lines of a new project.
TStringList NewProjectLines();

// Lines as a project or library file holds them: each ended by CR LF (a line
// comment of NTL ends only at a carriage return).
std::string JoinLines(const TStringList& lines);

}  // namespace nodra::ntl
