#include "ntl/compiler.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "ntl/atomic_file.h"
#include "ntl/circuit_reader.h"
#include "ntl/class_loader.h"
#include "ntl/custom_element.h"
#include "ntl/loader_messages.h"
#include "ntl/messages.h"
#include "ntl/property_list.h"
#include "ntl/same_text.h"
#include "ntl/user_interface.h"

namespace nodra::ntl {

namespace {

// The compile copy: a file beside the project (relative includes resolve from
// its folder) under a name no file had before, so that neither the project
// itself (x.$$$) nor a user's own file is ever overwritten or removed.
class TScratchCopy {
 public:
  TScratchCopy(const std::string& projectFile, std::string_view text) {
    std::filesystem::path p(projectFile);
    pattern_ = (p.parent_path() / (p.stem().string() + ".XXXXXX.$$$")).string();
    std::vector<char> name(pattern_.begin(), pattern_.end());
    name.push_back('\0');
    int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) return;
    name_ = name.data();
    bool written = true;
    for (size_t done = 0; written && done < text.size();) {
      ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) written = false;
      else done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) written = false;
    if (!written) Remove();
  }
  ~TScratchCopy() { Remove(); }
  TScratchCopy(const TScratchCopy&) = delete;
  TScratchCopy& operator=(const TScratchCopy&) = delete;

  bool Made() const { return !name_.empty(); }
  const std::string& Name() const { return name_; }
  const std::string& Pattern() const { return pattern_; }

 private:
  void Remove() {
    if (!name_.empty()) ::unlink(name_.c_str());
    name_.clear();
  }
  std::string pattern_, name_;
};

}  // namespace

TErrorInfo CompileProject(const std::string& projectFile, std::string_view projectText, TPropertyList& root,
                          IUserInterface& ui) {
  root.Error.Clear();
  root.ProjectFile = projectFile;
  TScratchCopy scratch(projectFile, projectText);
  if (!scratch.Made()) {
    ui.ShowMessage(MsgWith(kMsgCannotWriteFile, scratch.Pattern()), TMsgKind::Error);
    root.Error.Code = -1;
    root.Error.FileName = projectFile;
    return root.Error;
  }
  const std::string& copy = scratch.Name();
  root.CompileCopy = copy;

  Prescan(root, copy, false);
  // Errors and elements refer to the file the user edits, not the copy.
  if (!root.Sources->empty()) root.Sources->front()->FileName = projectFile;
  if (root.Error.Code == 0) {
    TStringList stack;
    LoadClass(root, "main", 1, stack);
    // A class main that is a library model leaves an element no entry holds.
    TakeBuiltIn(root);
    if (root.Error.Code == 25 && SameText(root.Error.Token, "main") && root.Error.Start < 0) {
      root.Error.Clear();
      ParseCircuit(root, nullptr, projectFile, stack);
    } else if (root.Error.Code == 0) {
      ApplyClass(root, "main", 1);
    }
  }
  if (root.Error.Code != 0 && root.Error.FileName.empty()) root.Error.FileName = projectFile;
  return root.Error;
}

TErrorInfo CompileProjectFile(const std::string& projectFile, TPropertyList& root, IUserInterface& ui) {
  std::ifstream in(projectFile, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    ui.ShowMessage(MsgWith(kMsgCannotReadFile, projectFile), TMsgKind::Error);
    root.Error.Clear();
    root.Error.Code = -1;
    root.Error.FileName = projectFile;
    return root.Error;
  }
  return CompileProject(projectFile, text.str(), root, ui);
}

}  // namespace nodra::ntl
