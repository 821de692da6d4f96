/*
 * Saves a drawn project into an NTL library file as a model or graphic class. SaveProjectAsClass
 * checks the file (offering to create it) and the name, prescans the library and asks before
 * overwriting a class. It then writes the project's generated lines to a TTempFile and rejects a
 * class that names itself. Its Main header is renamed and given default-partner fields.
 * MergeIntoLibrary blanks every class the new text redefines, unites the include lines and appends
 * the text, which is written atomically. TFlagsKept restores the desktop's flags on every return.
 */
#include "project/save_as_class.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "ntl/atomic_file.h"
#include "ntl/class_loader.h"
#include "ntl/code_div.h"
#include "ntl/compile_hooks.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"
#include "ntl/same_text.h"
#include "ntl/scaled.h"
#include "ntl/user_interface.h"
#include "ntl/writer.h"
#include "project/desktop.h"

namespace nodra::project {

namespace fs = std::filesystem;
using ntl::TStringList;

namespace {

// Strips spaces, tabs, CR and LF at both ends; a text of only those gives an empty string.
std::string Trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  const auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

// Empty lines and lines of only spaces, tabs or CR count as blank; LF is absent because SplitLines
// has removed it.
bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

bool IsIncludeLine(const std::string& line) { return ntl::StartsWithText(Trimmed(line), "include"); }

// The items of `include A, "b.dll";` as written.
void AddIncludeItems(const std::string& line, TStringList& items) {
  // The first 7 characters are the word include; the rest up to the first ';' is split at commas,
  // so `include A, "b.dll";` gives A and "b.dll", quotes kept, and empty items such as those of
  // `A,,B` are dropped.
  std::string rest = Trimmed(line).substr(7);
  if (auto end = rest.find(';'); end != std::string::npos) rest.resize(end);
  size_t start = 0;
  // The `<=` still reads the piece after the last comma when it is empty; the loop ends by the
  // break at the last piece.
  while (start <= rest.size()) {
    size_t comma = rest.find(',', start);
    std::string item = Trimmed(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!item.empty()) items.push_back(item);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

// Splits at LF and drops one trailing CR per line; a final LF adds no empty line, so "a\n\nb\n"
// gives "a", "", "b" and an empty text gives no lines.
TStringList SplitLines(const std::string& text) {
  TStringList lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Names compare with SameText, not byte for byte.
bool Contains(const TStringList& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return ntl::SameText(n, name); });
}

// The text of one class definition ends where the writer's copy of it ends:
// the `;` after its body (or its header).
int32_t DefinitionEnd(const ntl::TBookmark& bm) {
  // The code division is shared, so its reading state is saved and restored around the scan; the
  // end is where the token after the header's `;` or the body's `{...}` ends, or the whole length
  // if the tokens run out.
  ntl::TCodeDiv& div = *bm.Source;
  div.PushState();
  div.Position = bm.Position;
  const std::string* tok = &div.NextToken();
  while (!tok->empty() && *tok != ";" && *tok != "{") tok = &div.NextToken();
  if (*tok == "{") tok = &div.SkipItem();
  int32_t end = tok->empty() ? div.Length() : div.TokenEnd;
  div.PopState();
  return end;
}

// The project's flags come back as they were, whatever happens in between.
class TFlagsKept {
 public:
  // The flags are copied at construction and written back in the destructor, so every return of
  // SaveProjectAsClass restores them, whatever the calls in between did to them.
  explicit TFlagsKept(TDesktop& d) : d_(d), modified_(d.Modified), stale_(d.NetlistStale) {}
  ~TFlagsKept() {
    d_.Modified = modified_;
    d_.NetlistStale = stale_;
  }
  TFlagsKept(const TFlagsKept&) = delete;
  TFlagsKept& operator=(const TFlagsKept&) = delete;

 private:
  TDesktop& d_;
  bool modified_, stale_;
};

// A file of a name no other file has, removed when it goes out of scope.
class TTempFile {
 public:
  // The name joins the temporary folder (or /tmp when none is known), the process id and six
  // random characters that mkstemps fills while keeping the 4-character ".ntl" suffix; on failure
  // the name stays empty, which callers test.
  TTempFile() {
    std::error_code ec;
    folder_ = fs::temp_directory_path(ec).string();
    if (ec) folder_ = "/tmp";
    std::string pattern =
        (fs::path(folder_) / ("nodra-class-" + std::to_string(::getpid()) + "-XXXXXX.ntl")).string();
    int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0) return;
    ::close(fd);
    // Only the name is needed; each Write reopens the file and truncates it.
    name_ = pattern;
  }
  ~TTempFile() {
    std::error_code ec;
    if (!name_.empty()) fs::remove(name_, ec);
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Folder() const { return folder_; }
  // False when the joined lines could not be flushed to the file.
  bool Write(const TStringList& lines) const {
    std::ofstream out(name_, std::ios::binary | std::ios::trunc);
    out << ntl::JoinLines(lines);
    return static_cast<bool>(out.flush());
  }

 private:
  std::string folder_, name_;
};

// The classes of kind that the file defines (read without its includes).
ntl::TErrorInfo ClassesDefinedIn(const std::string& file, int kind, TStringList& names) {
  // Libraries is null, so included files are not read and only the file's own classes of that kind
  // are listed; the scope's error is returned for the caller to test.
  ntl::TPropertyList scope;
  scope.Libraries = nullptr;
  ntl::Prescan(scope, file, true);
  for (const auto& bm : *scope.Classes)
    if (bm->Kind == kind) names.push_back(bm->Name);
  return scope.Error;
}

void ShowDatabaseError(IUserInterface& ui, const ntl::TErrorInfo& error) {
  // An error code of -1 shows no message here.
  if (error.Code != -1) ui.ShowMessage(ErrorMessage(error.Code, error.Token), TMsgKind::Error);
}

}  // namespace

// Only the library's first source is rewritten; with no source the old text is empty and the
// result is just the include line and the new lines.
TStringList MergeIntoLibrary(ntl::TPropertyList& library, int kind, const TStringList& definedNames,
                             const TStringList& newLines, const TStringList& extraIncludes,
                             const std::string& ownName) {
  ntl::TCodeDiv* div = library.Sources->empty() ? nullptr : library.Sources->front().get();
  TStringList lines;
  if (div) {
    // Every range is found on the text as read, before any of it is blanked; each range runs from
    // the class's start to one before DefinitionEnd, the last character inclusive.
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (const auto& bm : *library.Classes)
      if (bm->Kind == kind && bm->Source == div && Contains(definedNames, bm->Name))
        ranges.emplace_back(bm->Position, DefinitionEnd(*bm) - 1);
    for (const auto& [first, last] : ranges) div->BlankRange(first, last);
    lines = SplitLines(div->Text());
  }

  TStringList includes;
  TStringList kept;
  for (const std::string& line : lines) {
    if (IsIncludeLine(line)) {
      AddIncludeItems(line, includes);
      continue;
    }
    // One blank line between definitions, none at the start.
    if (IsBlank(line) && (kept.empty() || kept.back().empty())) continue;
    // A line of only spaces is kept as an empty string, so the collapse above sees it as blank.
    kept.push_back(IsBlank(line) ? std::string() : line);
  }
  while (!kept.empty() && kept.back().empty()) kept.pop_back();

  // Only the first of the new lines may be an include; it is merged, and one blank line after it
  // is skipped as well.
  size_t first = 0;
  if (!newLines.empty() && IsIncludeLine(newLines.front())) {
    AddIncludeItems(newLines.front(), includes);
    first = 1;
    if (first < newLines.size() && IsBlank(newLines[first])) ++first;
  }
  includes.insert(includes.end(), extraIncludes.begin(), extraIncludes.end());
  // Sorting folds case, and duplicates are then removed by SameText keeping the first seen, so
  // "b", "A", "a" end as one of A or a, then b; the library's own name is left out, so it never
  // includes itself.
  std::sort(includes.begin(), includes.end(),
            [](const std::string& a, const std::string& b) { return ntl::FoldText(a) < ntl::FoldText(b); });
  TStringList items;
  for (const std::string& item : includes)
    if (!ntl::SameText(item, ownName) && !Contains(items, item)) items.push_back(item);

  TStringList result;
  if (!items.empty()) {
    std::string line = "include ";
    // Items are joined with "," and no space: A and "x.dll" give `include A,"x.dll";`, followed by
    // an empty line.
    for (size_t i = 0; i < items.size(); ++i) line += (i ? "," : "") + items[i];
    result.push_back(line + ";");
    result.emplace_back();
  }
  result.insert(result.end(), kept.begin(), kept.end());
  // The empty line between the old body and the new class appears only when old lines remain.
  if (!kept.empty()) result.emplace_back();
  result.insert(result.end(), newLines.begin() + static_cast<std::ptrdiff_t>(first), newLines.end());
  return result;
}

TSaveAsClassOutcome SaveProjectAsClass(TDesktop& d, const TSaveAsClassRequest& request, IUserInterface& ui) {
  using O = TSaveAsClassOutcome;
  // Only graphics mode with a netlist circuit can be saved; otherwise nothing is asked or shown.
  if (d.EditMode != kModeGraphics || !d.NetlistCircuit) return O::Ended;
  TFlagsKept kept(d);
  // Any kind but 2 is treated as a model.
  const int kind = request.Kind == 2 ? 2 : 1;
  const std::string name = Trimmed(request.ClassName);
  const std::string file = Trimmed(request.LibraryFile);

  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) {
    if (ui.Ask(Msg(kMsgFileNotFound) + file + ". " + Msg(kMsgAskCreateLibrary), TButtons::YesNo) != TAnswer::Yes)
      return O::BackToDialog;
    // Append mode creates an empty file without truncating an existing one; the temporary stream
    // closes at once.
    if (!file.empty()) std::ofstream(file, std::ios::binary | std::ios::app);
    if (file.empty() || !fs::is_regular_file(file, ec)) {
      ui.ShowMessage(MsgWith(kMsgCannotCreateFile, file), TMsgKind::Error);
      return O::BackToDialog;
    }
  }

  if (!ntl::IsValidName(name)) {
    ui.ShowMessage(Msg(kMsgInvalidClassName), TMsgKind::Error);
    return O::BackToDialog;
  }

  ntl::TPropertyList library;
  library.Libraries = nullptr;
  // The library is read without its includes; any error code ends the saving after it is shown.
  ntl::Prescan(library, file, true);
  if (library.Error.Code != 0) {
    ShowDatabaseError(ui, library.Error);
    return O::Ended;
  }
  TStringList libraryClasses;
  for (const auto& bm : *library.Classes)
    if (bm->Kind == kind) libraryClasses.push_back(bm->Name);
  // The question comes only when a class of the same kind has that name; a No ends without saving.
  if (Contains(libraryClasses, name) && ui.Ask(Msg(kMsgAskOverwriteClass), TButtons::YesNo) != TAnswer::Yes)
    return O::Ended;

  // A class made of itself: the project's own copy of the classes it uses names it.
  TTempFile temp;
  if (temp.Name().empty()) {
    ui.ShowMessage(MsgWith(kMsgNoTempFile, temp.Folder()), TMsgKind::Error);
    return O::Ended;
  }
  TStringList plain;
  // The plain form holds the project's own copies of the classes it uses; if one of them has the
  // chosen name, the new class would be defined in terms of itself.
  ntl::TErrorInfo error = d.GeneratedPartLines(kind, plain, false);
  if (error.Code != 0) {
    ShowDatabaseError(ui, error);
    return O::Ended;
  }
  TStringList defined;
  if (!temp.Write(plain) || ClassesDefinedIn(temp.Name(), kind, defined).Code != 0) {
    ui.ShowMessage(MsgWith(kMsgNoTempFile, temp.Folder()), TMsgKind::Error);
    return O::Ended;
  }
  if (Contains(defined, name)) {
    ui.ShowMessage(Msg(kMsgClassRefersToItself), TMsgKind::Error);
    return O::Ended;
  }

  TStringList text;
  // The include form is used unless a standalone class is asked for, and falls back to the plain
  // lines when generating it fails.
  if (request.Standalone || d.GeneratedPartLines(kind, text, true).Code != 0) text = plain;
  const std::string header = kind == 2 ? "graphic Main = " : "model Main = ";
  // Main is found by StartsWithText; when it is missing the saving ends without a message.
  auto main = std::find_if(text.begin(), text.end(), [&](const std::string& l) { return ntl::StartsWithText(l, header); });
  if (main == text.end()) return O::Ended;  // the writer always writes Main
  // Main is renamed: for class Amp with partner AmpSym a model gets `model Amp = RootModel {` and
  // then `  DefGraphic = "AmpSym";`, a graphic gets the Symbol header with DefName and DefModel
  // lines.
  if (kind == 1) {
    *main = "model " + name + " = RootModel {";
    text.insert(main + 1, "  DefGraphic = \"" + Trimmed(request.DefaultPartner) + "\";");
  } else {
    *main = "graphic " + name + " = Symbol {";
    text.insert(main + 1, {"  DefName = \"" + Trimmed(request.DefaultName) + "\";",
                           "  DefModel = \"" + Trimmed(request.DefaultPartner) + "\";"});
  }
  // The classes are read again from the final text, so the merge blanks in the library every class
  // this text redefines, the new name included.
  defined.clear();
  if (!temp.Write(text) || ClassesDefinedIn(temp.Name(), kind, defined).Code != 0) {
    ui.ShowMessage(MsgWith(kMsgNoTempFile, temp.Folder()), TMsgKind::Error);
    return O::Ended;
  }

  // The model libraries the project reads go with the class.
  TStringList extra;
  // Each model library the project holds is added as an include, by its quoted file name without
  // folders.
  for (const auto& held : d.Libraries)
    if (auto* model = dynamic_cast<ntl::TModelLibrary*>(held.get()))
      extra.push_back("\"" + fs::path(model->FileName()).filename().string() + "\"");
  const ntl::TKnownLibraryList& known = ntl::HooksOf(*d.ModelMain()).KnownLibraryList();
  // The library's known name is looked up by the file as given, then by its absolute path.
  auto ownName = known.NameOfFile(file);
  if (!ownName) ownName = known.NameOfFile(fs::absolute(file, ec).string());
  TStringList lines = MergeIntoLibrary(library, kind, defined, text, extra, ownName.value_or(""));
  try {
    // The library is written once, after every check; a failed write is reported and ends the
    // saving.
    ntl::WriteFileAtomically(file, ntl::JoinLines(lines));
  } catch (const std::exception&) {
    ui.ShowMessage(MsgWith(kMsgLibraryNotWritten, file), TMsgKind::Error);
    return O::Ended;
  }

  // The inputs are remembered for the next time the dialog opens.
  if (kind == 1) {
    d.SaveAsModelStr = name;
    d.DefGraphicStr = Trimmed(request.DefaultPartner);
  } else {
    d.SaveAsGraphicStr = name;
    d.DefModelStr = Trimmed(request.DefaultPartner);
    d.DefNameStr = Trimmed(request.DefaultName);
  }
  ui.SetStatus(Msg(kind == 1 ? kMsgModelSaved : kMsgGraphicSaved));
  // The desktop reads the library classes again when it next needs them.
  d.ForgetLibraryClasses();
  return O::Saved;
}

}  // namespace nodra::project
