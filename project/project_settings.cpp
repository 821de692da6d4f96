/*
 * Reads and writes a project's INI settings: the Global section, the simulation defaults section,
 * and numbered sections for result windows (R0, R1, …) and schematic windows (G0, …), whose names
 * are listed in Global. Small reader and writer wrappers bind one section and convert values; a
 * reader leaves a field unchanged when its key is missing or does not parse. Load starts from
 * default settings and reports result windows of an unknown analysis kind, which it leaves out.
 * Save first erases the numbered sections, then writes them again numbered from zero.
 */
#include "project/project_settings.h"

#include <charconv>
#include <filesystem>

#include "engine/data_buffer.h"
#include "ntl/messages.h"
#include "ntl/same_text.h"
#include "ntl/scaled.h"
#include "ntl/user_interface.h"
#include "project/run_messages.h"

namespace nodra::project {
namespace {

constexpr const char* kGlobal = "Global";
constexpr const char* kDefaults = "Simulation Defaults";

using engine::FormatIniDouble;
using engine::ParseIniBool;
using engine::ParseIniDouble;
using engine::ParseIniInt;

// Readers of one section: a missing or bad value leaves the default.
struct TSectionReader {
  // Both members are references: ini and the section string must outlive the reader.
  const TIniFile& ini;
  const std::string& section;
  std::optional<std::string> Text(const char* key) const { return ini.Read(section, key); }
  void Get(const char* key, std::string& v) const {
    if (auto t = Text(key)) v = *t;
  }
  void Get(const char* key, bool& v) const {
    if (auto t = Text(key))
      if (auto b = ParseIniBool(*t)) v = *b;
  }
  void Get(const char* key, int32_t& v) const {
    if (auto t = Text(key))
      if (auto i = ParseIniInt(*t)) v = *i;
  }
  // A parsed value engages the optional; a missing key leaves it as it was, unset by default,
  // which Save uses to omit the key.
  void Get(const char* key, std::optional<int32_t>& v) const {
    if (auto t = Text(key))
      if (auto i = ParseIniInt(*t)) v = *i;
  }
  void Get(const char* key, Extended& v) const {
    if (auto t = Text(key))
      if (auto d = ParseIniDouble(*t)) v = *d;
  }
  void Get(const char* key, TRect& v) const {
    if (auto t = Text(key))
      if (auto r = ParseRect(*t)) v = *r;
  }
  // One value holding the whole list, split on '@'.
  void Get(const char* key, std::vector<std::string>& v) const {
    if (auto t = Text(key)) v = ntl::SplitList(*t, '@');
  }
  // The lambda captures this, so it must be used while the reader lives; the Load calls use it at
  // once.
  engine::TSimulationData::TKeyReader Keys() const {
    return [this](const std::string& key) { return ini.Read(section, key); };
  }
};

struct TSectionWriter {
  TIniFile& ini;
  const std::string& section;
  void Put(const char* key, const std::string& v) const { ini.Write(section, key, v); }
  void Put(const char* key, bool v) const { ini.Write(section, key, v ? "1" : "0"); }
  void Put(const char* key, int32_t v) const { ini.Write(section, key, std::to_string(v)); }
  void Put(const char* key, Extended v) const { ini.Write(section, key, FormatIniDouble(v)); }
  void Put(const char* key, const TRect& v) const { ini.Write(section, key, FormatRect(v)); }
  void Put(const char* key, const std::vector<std::string>& v) const { ini.Write(section, key, ntl::JoinList(v)); }
  // Captures this like the reader's Keys, so it must be used while the writer lives.
  engine::TSimulationData::TKeyWriter Keys() const {
    return [this](const std::string& key, const std::string& value) { ini.Write(section, key, value); };
  }
};

// "R0", "G12": a window section this program numbers itself.
bool IsWindowSection(const std::string& name, char letter) {
  // The letter matches in either case (letter plus 32 gives the lower case of an upper-case
  // letter), followed by one or more digits. "R0" and "g12" match; "R", "RX1" and "Result" do not.
  if (name.size() < 2 || (name[0] != letter && name[0] != letter + ('a' - 'A'))) return false;
  for (size_t i = 1; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

}  // namespace

// Exactly four integers are read, each after optional spaces or tabs and an optional '+', which
// from_chars itself does not accept. "10 20 300 200" gives {10,20,300,200}; "10,20,300,200" fails
// at the comma, and trailing text fails the end check.
std::optional<TRect> ParseRect(const std::string& text) {
  int32_t values[4];
  const char* p = text.data();
  const char* end = p + text.size();
  for (int32_t& v : values) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p < end && *p == '+') ++p;
    auto [next, ec] = std::from_chars(p, end, v);
    // Overflow or no digits at all rejects the whole text.
    if (ec != std::errc() || next == p) return std::nullopt;
    p = next;
  }
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  if (p != end) return std::nullopt;
  return TRect{values[0], values[1], values[2], values[3]};
}

// Left Top Width Height separated by spaces, which ParseRect reads back.
std::string FormatRect(const TRect& r) {
  return std::to_string(r.Left) + ' ' + std::to_string(r.Top) + ' ' + std::to_string(r.Width) + ' ' +
         std::to_string(r.Height);
}

// The default task record reads its own keys from the same section through Keys.
void TSimulationDefaults::Load(const TIniFile& ini, const std::string& section) {
  TSectionReader r{ini, section};
  r.Get("TransXStart", TransXStart);
  r.Get("TransXStop", TransXStop);
  r.Get("FreqXStart", FreqXStart);
  r.Get("FreqXStop", FreqXStop);
  r.Get("ParamXStart", ParamXStart);
  r.Get("ParamXStop", ParamXStop);
  DefaultTask.Load(r.Keys());
}

void TSimulationDefaults::Save(TIniFile& ini, const std::string& section) const {
  TSectionWriter w{ini, section};
  w.Put("TransXStart", TransXStart);
  w.Put("TransXStop", TransXStop);
  w.Put("FreqXStart", FreqXStart);
  w.Put("FreqXStop", FreqXStop);
  w.Put("ParamXStart", ParamXStart);
  w.Put("ParamXStop", ParamXStop);
  DefaultTask.Save(w.Keys());
}

// After the lists are read, VarLabels is cut or padded to the length of VarNames, and blank labels
// take the variable's name.
void TGraphWindowSettings::Load(const TIniFile& ini, const std::string& section) {
  TSectionReader r{ini, section};
  r.Get("Coord", Coord);
  r.Get("AnType", AnType);
  r.Get("XDiv", XDiv);
  r.Get("YDiv", YDiv);
  r.Get("XPos", XPos);
  r.Get("YPos", YPos);
  r.Get("XDivCount", XDivCount);
  r.Get("YDivCount", YDivCount);
  r.Get("WindowLogXAxis", WindowLogXAxis);
  Task.Load(r.Keys());
  r.Get("IsOldWindow", IsOldWindow);
  r.Get("CursorX1", CursorX1);
  r.Get("CursorY1", CursorY1);
  r.Get("CursorX2", CursorX2);
  r.Get("CursorY2", CursorY2);
  r.Get("SelectedGraph", SelectedGraph);
  r.Get("TaskRelationKey", TaskRelationKey);
  r.Get("VarNames", VarNames);
  r.Get("VarLabels", VarLabels);
  VarLabels.resize(VarNames.size());
  for (size_t i = 0; i < VarNames.size(); ++i)
    if (VarLabels[i].empty()) VarLabels[i] = VarNames[i];
  // For example, VarNames [V1,V2] with VarLabels ["Out"] gives ["Out","V2"]; a SelectedGraph of 2
  // then resets to -1.
  if (SelectedGraph < -1 || SelectedGraph >= static_cast<int32_t>(VarNames.size())) SelectedGraph = -1;
}

void TGraphWindowSettings::Save(TIniFile& ini, const std::string& section) const {
  TSectionWriter w{ini, section};
  w.Put("Coord", Coord);
  w.Put("AnType", AnType);
  w.Put("XDiv", XDiv);
  w.Put("YDiv", YDiv);
  w.Put("XPos", XPos);
  w.Put("YPos", YPos);
  // An unset count writes no key, so it reads back unset.
  if (XDivCount) w.Put("XDivCount", *XDivCount);
  if (YDivCount) w.Put("YDivCount", *YDivCount);
  w.Put("WindowLogXAxis", WindowLogXAxis);
  Task.Save(w.Keys());
  w.Put("IsOldWindow", IsOldWindow);
  w.Put("CursorX1", CursorX1);
  w.Put("CursorY1", CursorY1);
  w.Put("CursorX2", CursorX2);
  w.Put("CursorY2", CursorY2);
  w.Put("SelectedGraph", SelectedGraph);
  w.Put("TaskRelationKey", TaskRelationKey);
  w.Put("VarNames", VarNames);
  w.Put("VarLabels", VarLabels);
}

bool IsAnalysisKind(int32_t kind) { return engine::IsTaskKind(kind); }

// Resetting first means values from an earlier load cannot survive missing keys. EditMode is Text
// only for "Text", case ignored; any other present value means Graphics. A TextWnd that does not
// parse falls back to the rectangle 0 0 350 480. The result lists the dropped windows with their
// raw AnType text.
std::vector<std::string> TProjectSettings::Load(const TIniFile& ini) {
  *this = TProjectSettings{};
  std::vector<std::string> dropped;
  // A named string, because TSectionReader keeps a reference to its section.
  const std::string global = kGlobal;
  TSectionReader r{ini, global};
  if (auto mode = r.Text("EditMode")) EditMode = ntl::SameText(*mode, "Text") ? TEditMode::Text : TEditMode::Graphics;
  r.Get("DCDefaultVarList", DCDefaultVarList);
  r.Get("ACDefaultVarList", ACDefaultVarList);
  r.Get("DCVarList", DCVarList);
  r.Get("SaveAsModelStr", SaveAsModelStr);
  r.Get("SaveAsGraphicStr", SaveAsGraphicStr);
  r.Get("DefGraphicStr", DefGraphicStr);
  r.Get("DefModelStr", DefModelStr);
  r.Get("DefNameStr", DefNameStr);
  r.Get("DCWatchVisible", DCWatchVisible);
  r.Get("DCWatchWnd", DCWatchWnd);
  r.Get("ClassDefCompressed", ClassDefCompressed);
  if (auto t = r.Text("TextWnd")) TextWnd = ParseRect(*t).value_or(TRect{0, 0, 350, 480});
  Defaults.Load(ini, kDefaults);

  std::vector<std::string> names;
  r.Get("ResultWindows", names);
  for (const std::string& name : names) {
    // A listed name without a section is skipped silently, unlike a window of unknown kind.
    if (!ini.HasSection(name)) continue;
    TGraphWindowSettings window;
    window.Load(ini, name);
    if (!IsAnalysisKind(window.AnType)) {
      dropped.push_back(name + " (AnType=" + ini.Read(name, "AnType").value_or("") + ")");
      continue;
    }
    ResultWindows.push_back(std::move(window));
  }
  names.clear();
  r.Get("GraphEditWindows", names);
  for (const std::string& name : names) {
    if (!ini.HasSection(name)) continue;
    TSchematicWindowSettings& g = GraphEditWindows.emplace_back();
    TSectionReader{ini, name}.Get("Coord", g.Coord);
    // Keys other than Coord belong to the schematic window; keep them as read.
    for (auto& entry : ini.Entries(name))
      if (!ntl::SameText(entry.first, "Coord")) g.Keys.push_back(std::move(entry));
  }
  return dropped;
}

void TProjectSettings::Save(TIniFile& ini) const {
  // Only names of the R-digits or G-digits form are erased, so sections with other names survive
  // the rewrite.
  ini.EraseSections([](const std::string& name) { return IsWindowSection(name, 'R') || IsWindowSection(name, 'G'); });
  const std::string global = kGlobal;
  TSectionWriter w{ini, global};
  w.Put("DCDefaultVarList", DCDefaultVarList);
  w.Put("ACDefaultVarList", ACDefaultVarList);
  w.Put("DCVarList", DCVarList);
  w.Put("DCWatchVisible", DCWatchVisible);
  w.Put("SaveAsModelStr", SaveAsModelStr);
  w.Put("SaveAsGraphicStr", SaveAsGraphicStr);
  w.Put("DefGraphicStr", DefGraphicStr);
  w.Put("DefModelStr", DefModelStr);
  w.Put("DefNameStr", DefNameStr);
  w.Put("ClassDefCompressed", ClassDefCompressed);
  w.Put("DCWatchWnd", DCWatchWnd);
  Defaults.Save(ini, kDefaults);

  std::vector<std::string> names;
  // Windows are renumbered in list order, and their names go into Global so Load finds them.
  for (size_t i = 0; i < ResultWindows.size(); ++i) {
    names.push_back("R" + std::to_string(i));
    ResultWindows[i].Save(ini, names.back());
  }
  w.Put("ResultWindows", names);
  // When TextWnd is unset, any TextWnd already in the file stays as it was.
  if (TextWnd) w.Put("TextWnd", *TextWnd);
  names.clear();
  for (size_t i = 0; i < GraphEditWindows.size(); ++i) {
    names.push_back("G" + std::to_string(i));
    const TSchematicWindowSettings& g = GraphEditWindows[i];
    TSectionWriter{ini, names.back()}.Put("Coord", g.Coord);
    for (const auto& [key, value] : g.Keys) ini.Write(names.back(), key, value);
  }
  w.Put("GraphEditWindows", names);
  w.Put("EditMode", std::string(EditMode == TEditMode::Text ? "Text" : "Graphics"));
}

// "amp.prj" gives "amp.ini"; a name without an extension gets ".ini" appended.
std::string SettingsFileOf(const std::string& projectFile) {
  return std::filesystem::path(projectFile).replace_extension(".ini").string();
}

// nullopt only when the file cannot be loaded. Each dropped window is shown as a warning when ui
// is given.
std::optional<TProjectSettings> LoadProjectSettings(const std::string& settingsFile, IUserInterface* ui) {
  TIniFile ini;
  if (!ini.Load(settingsFile)) return std::nullopt;
  TProjectSettings settings;
  for (const std::string& window : settings.Load(ini))
    if (ui) ui->ShowMessage(MsgWith(kMsgUnknownWindowKind, window), TMsgKind::Warning);
  return settings;
}

// Loading the existing file first keeps the keys and sections Save does not write; the result is
// whatever the INI file's Save reports.
std::optional<std::string> SaveProjectSettings(const std::string& settingsFile, const TProjectSettings& settings) {
  TIniFile ini;
  ini.Load(settingsFile);  // a missing file starts empty
  settings.Save(ini);
  return ini.Save(settingsFile);
}

}  // namespace nodra::project
