#pragma once
// Compiling a project as the run pipeline does: the text is written to a
// new temporary copy beside the project (PROJECT.XXXXXX.$$$), the copy and its includes
// are pre-scanned, class main is loaded and its values applied, or, when the
// project has no class main, the circuit syntax is read. Errors in the copy
// are reported against the project's .ntl name; the copy is removed again.

#include <string>
#include <string_view>

#include "ntl/error_info.h"

namespace nodra {
class IUserInterface;
}

namespace nodra::ntl {

class TPropertyList;

// root: a fresh root scope whose Hooks (and Libraries, when the project lends
// its list) the caller has set. Returns root.Error (Code 0 on success). A copy
// that cannot be written is shown through ui and returned as Code -1.
TErrorInfo CompileProject(const std::string& projectFile, std::string_view projectText, TPropertyList& root,
                          IUserInterface& ui);

// The same with the project's text read from its file.
TErrorInfo CompileProjectFile(const std::string& projectFile, TPropertyList& root, IUserInterface& ui);

}  // namespace nodra::ntl
