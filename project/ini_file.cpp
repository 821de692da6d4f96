/*
 * Reads and writes INI-style settings text, kept as an ordered vector of sections, each holding an
 * ordered vector of key/value entries. Hash maps keyed by folded names give positions in those
 * vectors: one map for sections, and one map per section for its keys. Parse passes each
 * recognised pair through Write, so loaded and programmatic data merge by the same rules. Text
 * renders the vectors back, and Save hands that text to an atomic file writer.
 */
#include "project/ini_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "ntl/atomic_file.h"
#include "ntl/same_text.h"

namespace nodra::project {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool Quoted(std::string_view s) { return s.size() >= 2 && s.front() == '"' && s.back() == '"'; }

// Blanks at a value's ends would be trimmed away when read: such a value,
// and one that is itself in quotes, is written in quotes, which reading strips.
std::string FileValue(const std::string& value) {
  // An empty value stays bare, and so does "a b", since only the ends matter. A value with a blank
  // at either end, or one that is already in quotes, gets a further pair of quotes.
  if (value.empty() || (!IsBlank(value.front()) && !IsBlank(value.back()) && !Quoted(value))) return value;
  return '"' + value + '"';
}

// Keys and values are single lines; line breaks inside a value would start new entries.
std::string OneLine(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch == '\r' || ch == '\n') ch = ' ';
  return out;
}

}  // namespace

void TIniFile::Parse(std::string_view text) {
  sections_.clear();
  index_.clear();
  TSection* current = nullptr;
  while (!text.empty()) {
    // Lines end with LF, CR LF or a bare CR alike.
    size_t end = text.find_first_of("\r\n");
    std::string_view line = Trim(text.substr(0, end));
    // The line is cut before the break, then one character is skipped, or two for CR LF. For
    // "a=1\r\nb=2" the first pass takes "a=1" and leaves "b=2", while "\r\r" gives two empty
    // lines.
    if (end == std::string_view::npos)
      text = {};
    else
      text.remove_prefix(end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1));
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      // A "[" line with no closing bracket is dropped and keeps the current section, so the keys
      // below it land in the previous section.
      if (close == std::string_view::npos) continue;
      std::string_view name = Trim(line.substr(1, close - 1));
      // A section name that repeats, in any case, continues the first section instead of making a
      // second one; the first spelling is kept.
      current = Find(name);
      if (!current) {
        index_.emplace(ntl::FoldText(name), sections_.size());
        current = &sections_.emplace_back(TSection{std::string(name), {}, {}});
      }
      continue;
    }
    size_t eq = line.find('=');
    // Lines before any section header, and lines without "=", are dropped.
    if (!current || eq == std::string_view::npos) continue;
    std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) continue;
    std::string_view value = Trim(line.substr(eq + 1));
    // Only one pair of quotes is removed, so a value stored with two pairs reads back with one
    // pair, and FileValue quotes it again on writing.
    if (Quoted(value)) value = value.substr(1, value.size() - 2);
    // A key that repeats within a section overwrites the earlier value but keeps the earlier place
    // and spelling.
    Write(current->Name, key, value);
  }
}

std::string TIniFile::Text() const {
  std::string out;
  for (const TSection& s : sections_) {
    out += '[' + s.Name + "]\r\n";
    for (const TEntry& e : s.Entries) out += e.Key + '=' + FileValue(e.Value) + "\r\n";
    out += "\r\n";
  }
  return out;
}

bool TIniFile::Load(const std::string& fileName) {
  // Cleared before opening, so a file that cannot be opened or read leaves the object empty rather
  // than holding the previous content.
  sections_.clear();
  index_.clear();
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return false;
  Parse(bytes.str());
  return true;
}

std::optional<std::string> TIniFile::Save(const std::string& fileName) const {
  try {
    ntl::WriteFileAtomically(fileName, Text());
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

TIniFile::TSection* TIniFile::Find(std::string_view section) {
  auto it = index_.find(ntl::FoldText(section));
  return it == index_.end() ? nullptr : &sections_[it->second];
}

const TIniFile::TSection* TIniFile::Find(std::string_view section) const {
  auto it = index_.find(ntl::FoldText(section));
  return it == index_.end() ? nullptr : &sections_[it->second];
}

std::optional<std::string> TIniFile::Read(std::string_view section, std::string_view key) const {
  if (const TSection* s = Find(section)) {
    auto it = s->Index.find(ntl::FoldText(key));
    if (it != s->Index.end()) return s->Entries[it->second].Value;
  }
  return std::nullopt;
}

void TIniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  TSection* s = Find(section);
  if (!s) {
    const std::string name = OneLine(section);
    index_.emplace(ntl::FoldText(name), sections_.size());
    s = &sections_.emplace_back(TSection{name, {}, {}});
  }
  const std::string name = OneLine(key);
  // emplace keeps an existing mapping, so added is false exactly when the key is already present
  // in any case; the stored spelling then stays unchanged.
  auto [it, added] = s->Index.emplace(ntl::FoldText(name), s->Entries.size());
  if (!added) {
    s->Entries[it->second].Value = OneLine(value);
    return;
  }
  s->Entries.push_back({name, OneLine(value)});
}

bool TIniFile::HasSection(std::string_view section) const { return Find(section) != nullptr; }

void TIniFile::EraseSection(std::string_view section) {
  if (!Find(section)) return;
  const std::string folded = ntl::FoldText(section);
  EraseSections([&](const std::string& name) { return ntl::FoldText(name) == folded; });
}

void TIniFile::EraseSections(const std::function<bool(const std::string& name)>& erase) {
  std::erase_if(sections_, [&](const TSection& s) { return erase(s.Name); });
  // Erasing shifts the later sections down, so the stored positions may be stale and the map is
  // rebuilt.
  index_.clear();
  for (size_t i = 0; i < sections_.size(); ++i) index_.emplace(ntl::FoldText(sections_[i].Name), i);
}

std::vector<std::string> TIniFile::Sections() const {
  std::vector<std::string> names;
  for (const TSection& s : sections_) names.push_back(s.Name);
  return names;
}

std::vector<std::pair<std::string, std::string>> TIniFile::Entries(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  if (const TSection* s = Find(section))
    for (const TEntry& e : s->Entries) entries.emplace_back(e.Key, e.Value);
  return entries;
}

}  // namespace nodra::project
