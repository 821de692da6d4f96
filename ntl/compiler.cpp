#include "ntl/compiler.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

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

void RemoveQuietly(const std::string& file) {
  std::error_code ec;
  std::filesystem::remove(file, ec);
}

}  // namespace

std::string TempCopyName(const std::string& projectFile) {
  std::filesystem::path p(projectFile);
  p.replace_extension(".$$$");
  return p.string();
}

TErrorInfo CompileProject(const std::string& projectFile, std::string_view projectText, TPropertyList& root,
                          IUserInterface& ui) {
  std::string copy = TempCopyName(projectFile);
  root.Error.Clear();
  root.ProjectFile = projectFile;
  try {
    WriteFileAtomically(copy, projectText);
  } catch (const std::exception&) {
    ui.ShowMessage(MsgWith(kMsgCannotWriteFile, copy), TMsgKind::Error);
    root.Error.Code = -1;
    root.Error.FileName = projectFile;
    return root.Error;
  }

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
  RemoveQuietly(copy);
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
