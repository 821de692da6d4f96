/*
 * Resolves and carries out the items of an include statement. ProcessInclude reads the items one
 * by one: a quoted name is looked for on disk through FindIncludeFile, a bare name through the
 * known library list of the compile hooks. IncludeFile then either prescans an NTL file into the
 * same scope or loads a model library into the root scope's library list. A failure is left in
 * scope.Error and ends the statement at that item.
 */
#include "ntl/include.h"

#include <filesystem>
#include <system_error>

#include "ntl/class_loader.h"
#include "ntl/compile_hooks.h"
#include "ntl/library_list.h"
#include "ntl/same_text.h"
#include "ntl/text_utils.h"

namespace nodra::ntl {
namespace fs = std::filesystem;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

// A path counts as present when it is a regular file, or when it names a model library whose ".so"
// sibling exists, so "x.dll" is accepted with only "x.so" on disk. The error_code overload makes
// unreadable paths count as absent instead of throwing.
bool FileExists(const fs::path& p) {
  std::error_code ec;
  if (fs::is_regular_file(p, ec)) return true;
  if (!IsModelLibraryFile(p.string())) return false;
  fs::path so = p;
  so.replace_extension(".so");
  return fs::is_regular_file(so, ec);
}

// For example "lib/../a.ntl" under current folder "/w" gives "/w/a.ntl"; when absolute() fails the
// given path is only normalized.
std::string Normal(const fs::path& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return (ec ? p : a).lexically_normal().string();
}

// A token beginning with '.' never names a library, whatever IsNameStart says of it.
bool IsLibraryNameStart(char c) { return c != '.' && IsNameStart(c); }

// One item found: read an NTL file into the compilation or load a model
// library. [start, end) is the item's range for errors.
void IncludeFile(TPropertyList& scope, TCodeDiv& div, const std::string& file, const std::string& item,
                 int32_t start, int32_t end) {
  if (!IsModelLibraryFile(file)) {
    Prescan(scope, file, false);
    // Source is pointed back at div after the prescan, so later token reads and error ranges refer
    // to the include statement's text.
    scope.Source = &div;
    // An error that already has a position is kept as the prescan left it; only a positionless one
    // becomes code 36 on the item's range.
    if (scope.Error.Code != 0 && scope.Error.Start < 0) {
      // The file exists but could not be read.
      scope.SetError(36, item, start, end);
    }
    return;
  }
  TLibraryList* libraries = scope.Root()->Libraries;
  if (!libraries) return;  // a scope without a library list ignores model libraries
  std::unique_ptr<TModelLibrary> library = HooksOf(scope).LoadModelLibrary(file);
  if (!library) {
    // The loader has shown why already.
    scope.SetError(-1, item, start, end);
    return;
  }
  // The new library is compared with each model library already held: by module handle when it has
  // one, otherwise by file name among those that have none.
  for (const auto& held : *libraries) {
    auto* other = dynamic_cast<TModelLibrary*>(held.get());
    if (!other) continue;
    bool same = library->Module() ? other->Module() == library->Module()
                                  : !other->Module() && other->FileName() == library->FileName();
    if (same) return;  // the same module twice: keep the first
  }
  libraries->push_back(std::move(library));
}

}  // namespace

bool IsModelLibraryFile(const std::string& fileName) {
  return EndsWithText(fileName, ".dll") || EndsWithText(fileName, ".so");
}

std::optional<std::string> FindIncludeFile(const std::string& name, const std::string& includingFile,
                                           const std::string& programFolder) {
  if (name.empty()) return std::nullopt;
  fs::path n(name);
  if (!n.is_absolute()) {
    fs::path here = fs::path(includingFile).parent_path() / n;
    if (FileExists(here)) return Normal(here);
    if (!programFolder.empty()) {
      fs::path program = fs::path(programFolder) / n;
      if (FileExists(program)) return Normal(program);
    }
  }
  // The last try is only the final name component, relative to the working folder: "sub/a.ntl" and
  // "/x/a.ntl" both fall back to "a.ntl".
  fs::path bare = n.filename();
  if (!bare.empty() && FileExists(bare)) return Normal(bare);
  return std::nullopt;
}

void ProcessInclude(TPropertyList& scope, TCodeDiv& div) {
  ICompileHooks& hooks = HooksOf(scope);
  for (;;) {
    const std::string& tok = div.NextToken();
    std::string item;
    std::optional<std::string> file;
    int32_t start = div.TokenStart();
    int32_t end = div.TokenEnd;
    // A quoted name is read from the raw text up to the next '"' or carriage return, then trimmed,
    // rather than from tokens.
    if (tok == "\"") {
      int32_t nameStart = div.Position;
      int32_t nameEnd = nameStart;
      const std::string& text = div.Text();
      while (nameEnd < div.Length() && text[nameEnd] != '"' && text[nameEnd] != '\r') ++nameEnd;
      item = Trim(std::string_view(text).substr(nameStart, nameEnd - nameStart));
      div.SkipItem();  // the current token is now the one after the closing quote
      if (div.Unclosed) {
        scope.SetError(54, "\"", start, nameEnd);
        return;
      }
      end = div.TokenEnd;
      file = FindIncludeFile(item, div.FileName, hooks.ProgramFolder());
      if (!file) {
        scope.SetError(36, item, start, end);
        return;
      }
    } else if (!tok.empty() && IsLibraryNameStart(tok[0])) {
      item = tok;
      file = hooks.KnownLibraryList().FileOfName(item);
      if (!file) {
        scope.ErrorAtToken(36);
        return;
      }
      // Steps past the name, so both branches reach the separator check with the separator as
      // current token.
      div.NextToken();
    } else {
      scope.ErrorAtToken(37);
      return;
    }

    IncludeFile(scope, div, *file, item, start, end);
    if (scope.Error.Code != 0) return;

    const std::string& sep = div.Token();
    if (sep == ";") return;
    // Only ',' goes on to another item; anything else gives code 19.
    if (sep != ",") {
      scope.ErrorAtToken(19);
      return;
    }
  }
}

}  // namespace nodra::ntl
