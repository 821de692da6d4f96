#pragma once
// The settings file "P.ini" beside a project: window places, variable lists,
// the analysis defaults and one section per graph window ("R0", "R1", ...)
// and schematic window ("G0", ...). Plain structs with load, save and ==;
// the reader is tolerant: a missing or unreadable value takes its default.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/simulation_data.h"
#include "ntl/extended.h"
#include "project/ini_file.h"

namespace nodra {
class IUserInterface;
}

namespace nodra::project {

// left, top, width, height
struct TRect {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TRect&) const = default;
};
// Four integers separated by blanks; anything else gives nullopt.
std::optional<TRect> ParseRect(const std::string& text);
std::string FormatRect(const TRect& r);

// Analysis defaults of the project ("Simulation Defaults").
struct TSimulationDefaults {
  std::string TransXStart = "0", TransXStop = "1";
  std::string FreqXStart = "1", FreqXStop = "100M";
  std::string ParamXStart = "0", ParamXStop = "10";
  engine::TSimulationData DefaultTask;

  void Load(const TIniFile& ini, const std::string& section);
  void Save(TIniFile& ini, const std::string& section) const;
  bool operator==(const TSimulationDefaults&) const = default;
};

// One graph window's section.
struct TGraphWindowSettings {
  TRect Coord{10, 10, 460, 300};
  int32_t AnType = 1;
  Extended XDiv = 0.05, YDiv = 0.1;  // double values: what a file gives back
  Extended XPos = 0, YPos = 0;
  // Missing: the window derives them from its plot size.
  std::optional<int32_t> XDivCount, YDivCount;
  bool WindowLogXAxis = false;
  engine::TSimulationData Task;
  bool IsOldWindow = false;
  Extended CursorX1 = 0, CursorY1 = 0, CursorX2 = 0, CursorY2 = 0;
  int32_t SelectedGraph = -1;
  int32_t TaskRelationKey = 0;
  std::vector<std::string> VarNames;
  // As many as VarNames after loading; an empty label shows its formula.
  std::vector<std::string> VarLabels;

  void Load(const TIniFile& ini, const std::string& section);
  void Save(TIniFile& ini, const std::string& section) const;
  bool operator==(const TGraphWindowSettings&) const = default;
};

// A schematic window's section: its place; its own keys are kept as they were read.
struct TSchematicWindowSettings {
  TRect Coord{10, 10, 460, 300};
  std::vector<std::pair<std::string, std::string>> Keys;

  bool operator==(const TSchematicWindowSettings&) const = default;
};

enum class TEditMode : uint8_t { Text = 1, Graphics = 2 };

struct TProjectSettings {
  TEditMode EditMode = TEditMode::Graphics;
  std::vector<std::string> DCDefaultVarList, ACDefaultVarList, DCVarList;
  std::string SaveAsModelStr, SaveAsGraphicStr, DefGraphicStr, DefModelStr, DefNameStr;
  bool DCWatchVisible = false;
  TRect DCWatchWnd{200, 50, 380, 116};
  bool ClassDefCompressed = false;
  std::optional<TRect> TextWnd;  // written only while a text window exists
  TSimulationDefaults Defaults;
  std::vector<TGraphWindowSettings> ResultWindows;      // sections R0, R1, ...
  std::vector<TSchematicWindowSettings> GraphEditWindows;  // sections G0, G1, ...

  // Graph windows come from the sections ResultWindows names (missing
  // sections are skipped). A window of a kind no analysis makes could never
  // get its task computed: it is dropped, and its text ("R0 (AnType=5)")
  // returned for the message.
  std::vector<std::string> Load(const TIniFile& ini);
  // Rewrites the sections this record owns; other sections and unknown keys stay.
  void Save(TIniFile& ini) const;
  bool operator==(const TProjectSettings&) const = default;
};

// The project's settings file P.ini.
std::string SettingsFileOf(const std::string& projectFile);

// Whether a graph window or a task of this analysis kind can exist (1-4, 6).
bool IsAnalysisKind(int32_t kind);

// Reads P.ini; nullopt when there is none (the project then opens in text mode).
// Dropped graph windows are shown through ui; without one, quietly.
std::optional<TProjectSettings> LoadProjectSettings(const std::string& settingsFile, IUserInterface* ui = nullptr);
// Updates P.ini in place, keeping what this program does not know; the
// error text, or nullopt.
std::optional<std::string> SaveProjectSettings(const std::string& settingsFile, const TProjectSettings& settings);

}  // namespace nodra::project
