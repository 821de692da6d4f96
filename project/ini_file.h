#pragma once
// A settings file in the plain INI form: "[Section]" lines and "key=value"
// lines below them. Section and key names compare case-insensitively; the
// order of sections and keys is kept, and so is everything the program does
// not know, so a rewrite loses nothing another version stored.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nodra::project {

class TIniFile {
 public:
  // Lines end with LF, CR LF or CR. Lines that are neither sections nor
  // key=value pairs (comments too) are skipped. Blanks around names and
  // values are dropped; a value in double quotes loses them.
  void Parse(std::string_view text);
  // Lines end with CR LF. A value that would not read back as it is (blanks
  // at an end, or itself in quotes) is written in quotes.
  std::string Text() const;
  // False when the file cannot be read (the content is then empty).
  bool Load(const std::string& fileName);
  // Through a temporary file and a rename; the error text, or nullopt.
  std::optional<std::string> Save(const std::string& fileName) const;

  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  void Write(std::string_view section, std::string_view key, std::string_view value);
  bool HasSection(std::string_view section) const;
  void EraseSection(std::string_view section);
  std::vector<std::string> Sections() const;
  // The key=value pairs of a section, in file order.
  std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

  bool operator==(const TIniFile&) const = default;

 private:
  struct TEntry {
    std::string Key, Value;
    bool operator==(const TEntry&) const = default;
  };
  struct TSection {
    std::string Name;
    std::vector<TEntry> Entries;
    bool operator==(const TSection&) const = default;
  };
  TSection* Find(std::string_view section);
  const TSection* Find(std::string_view section) const;
  std::vector<TSection> sections_;
};

}  // namespace nodra::project
