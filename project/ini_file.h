#pragma once
// A settings file in the plain INI form: "[Section]" lines and "key=value"
// lines below them. Section and key names compare case-insensitively; the
// order of sections and keys is kept, and so is everything the program does
// not know, so a rewrite loses nothing another version stored.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // Every section whose name passes, in one pass.
  void EraseSections(const std::function<bool(const std::string& name)>& erase);
  std::vector<std::string> Sections() const;
  // The key=value pairs of a section, in file order.
  std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

  bool operator==(const TIniFile& other) const { return sections_ == other.sections_; }

 private:
  struct TEntry {
    std::string Key, Value;
    bool operator==(const TEntry&) const = default;
  };
  // Names are looked up by their folded text: a damaged file with many keys
  // or sections would otherwise be read in quadratic time.
  struct TSection {
    std::string Name;
    std::vector<TEntry> Entries;
    std::unordered_map<std::string, size_t> Index;  // folded key → place in Entries
    bool operator==(const TSection& other) const { return Name == other.Name && Entries == other.Entries; }
  };
  TSection* Find(std::string_view section);
  const TSection* Find(std::string_view section) const;
  std::vector<TSection> sections_;
  std::unordered_map<std::string, size_t> index_;  // folded section name → place in sections_
};

}  // namespace nodra::project
