/*
 * Opens a model library with dlopen and looks up its three entry points with dlsym. It keeps them
 * only when all three are found; any failure is shown to the user and leaves Handle null.
 * AppendLibrary then admits only loaded modules that are not yet held, so each kept TDLL's
 * destructor closes one open of its module.
 */
#include "modelapi/dll.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "ntl/messages.h"

namespace nodra::modelapi {
namespace {

std::string FormatMsg(int id, const std::string& path) {
  std::string text = Msg(id);
  auto pos = text.find("%s");
  if (pos != std::string::npos) text.replace(pos, 2, path);
  return text;
}

// The last four characters are compared lowercased, so "Model.DLL" counts too.
bool EndsWithDll(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".dll";
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// Suppose "lib/Model.dll" is absent but "lib/Model.so" exists: the result is "lib/Model.so". In
// every other case the name comes back unchanged.
std::string ResolveLibraryPath(const std::string& fileName) {
  if (!EndsWithDll(fileName) || FileExists(fileName)) return fileName;
  std::string so = fileName.substr(0, fileName.size() - 4) + ".so";
  return FileExists(so) ? so : fileName;
}

TDLL::TDLL(const std::string& fileName, IUserInterface& ui) : FileName(ResolveLibraryPath(fileName)) {
  // A bare name would make the loader search the system library folders;
  // the path always means a file.
  std::string path = FileName.find('/') == std::string::npos ? "./" + FileName : FileName;
  if (FileName.empty() || !FileExists(FileName)) {
    ui.ShowMessage(FormatMsg(kMsgInvalidLibrary, FileName), TMsgKind::Error);
    return;
  }
  // RTLD_NOW resolves every symbol at load, so a library with an unresolved symbol fails here
  // instead of at a later call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    ui.ShowMessage(FormatMsg(kMsgInvalidLibrary, FileName), TMsgKind::Error);
    return;
  }
  auto create = reinterpret_cast<TCreateElementProc>(dlsym(handle, kCreateElementName));
  auto count = reinterpret_cast<TGetModelCountProc>(dlsym(handle, kGetModelCountName));
  auto name = reinterpret_cast<TGetModelNameProc>(dlsym(handle, kGetModelNameName));
  if (!create || !count || !name) {
    dlclose(handle);
    ui.ShowMessage(FormatMsg(kMsgMissingEntryPoint, FileName), TMsgKind::Error);
    return;
  }
  // The fields are set only after all three lookups succeeded, so a non-null Handle implies all
  // three entry points.
  Handle = handle;
  CreateElement = create;
  GetModelCount = count;
  GetModelName = name;
}

TDLL::~TDLL() {
  if (Handle) dlclose(Handle);
}

TAppendResult AppendLibrary(std::vector<std::unique_ptr<TDLL>>& list, std::unique_ptr<TDLL> dll) {
  if (!dll || !dll->Handle) return TAppendResult::Failed;
  for (const auto& held : list) {
    // dlopen returns the same handle for a module that is already loaded, so equal handles mean
    // the same module.
    if (held && held->Handle == dll->Handle) return TAppendResult::Duplicate;
  }
  list.push_back(std::move(dll));
  return TAppendResult::Appended;
}

}  // namespace nodra::modelapi
