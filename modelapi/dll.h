#pragma once
// One loaded model library: the module and its three entry points. Loading
// failures are shown to the user and leave Handle nil; every holder of a
// TDLL discards one whose Handle is nil.

#include <memory>
#include <string>
#include <vector>

#include "modelapi/model_api.h"
#include "ntl/user_interface.h"

namespace nodra::modelapi {

// Message numbers: invalid library (%s the path), a missing entry point (%s
// the path), and the caption of both error boxes.
inline constexpr int kMsgInvalidLibrary = 65400;
inline constexpr int kMsgMissingEntryPoint = 65401;
inline constexpr int kMsgErrorCaption = 65402;

class TDLL {
 public:
  // Loads fileName (see ResolveLibraryPath) and looks up the entry points.
  TDLL(const std::string& fileName, IUserInterface& ui);
  ~TDLL();
  TDLL(const TDLL&) = delete;
  TDLL& operator=(const TDLL&) = delete;

  void* Handle = nullptr;
  std::string FileName;
  TCreateElementProc CreateElement = nullptr;
  TGetModelCountProc GetModelCount = nullptr;
  TGetModelNameProc GetModelName = nullptr;
};

// The path given to the loader: a name ending in ".dll" (any case) that does
// not exist is replaced by the same name ending in ".so" when that exists,
// so libraries named the portable way are found.
std::string ResolveLibraryPath(const std::string& fileName);

enum class TAppendResult { Appended, Failed, Duplicate };

// Appends dll unless it failed to load (nil Handle) or the same module is
// already in list; a refused TDLL is destroyed, which releases its module.
TAppendResult AppendLibrary(std::vector<std::unique_ptr<TDLL>>& list, std::unique_ptr<TDLL> dll);

}  // namespace nodra::modelapi
