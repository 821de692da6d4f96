#pragma once
// TSimulationData: what one analysis task computes. The project keeps a
// default record, every plot window one, and every result buffer its own copy.
// It is stored in configuration files as key/text pairs.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ntl/extended.h"

namespace nodra::engine {

// A task record has room for this many repeat values and no more.
inline constexpr int kMaxRepeatValues = 64;

struct TSimulationData {
  Extended XStart = 0;
  Extended XStop = 0;             // start = stop makes a DC task an operating point
  bool BiasPtStart = true;        // a transient starts from the DC operating point
  float MaxSampleCount = 1e11f;   // upper bound for what a dialog accepts as MinSampleCount
  float MinSampleCount = 50;      // normal step = span / this
  Extended Precision = 0.001L;    // kept for the dialogs; the analyses ignore it
  Extended VLimit = 0.01L;        // kept for the dialogs; the analyses ignore it
  Extended CrvLimit = 2;
  std::string Parameter;          // swept parameter (DC and AC parametric tasks)
  std::string SecParameter;       // repeat parameter; empty = no repetition
  // In a buffer's own copy, entry 0 holds that buffer's value.
  std::array<Extended, kMaxRepeatValues> SecParameterValue{};
  int32_t SecParameterCount = 0;
  int32_t SecParameterType = 0;   // stored and reloaded only
  int32_t SecParameterIndex = 0;  // in a buffer's copy: its position in the repeat list; never in ini files
  bool LogXAxis = false;
  Extended Frequency = 1000;      // of an AC parametric task
  // General fields; keys and the accessors below count from 1 (Int1..Int10).
  std::array<int32_t, 10> Ints{};
  std::array<Extended, 10> Exts{};
  std::array<bool, 5> Bools{};
  std::array<std::string, 5> Strs;

  int32_t& Int(int n) { return Ints.at(n - 1); }
  int32_t Int(int n) const { return Ints.at(n - 1); }
  Extended& Ext(int n) { return Exts.at(n - 1); }
  Extended Ext(int n) const { return Exts.at(n - 1); }
  bool& Bool(int n) { return Bools.at(n - 1); }
  bool Bool(int n) const { return Bools.at(n - 1); }
  std::string& Str(int n) { return Strs.at(n - 1); }
  const std::string& Str(int n) const { return Strs.at(n - 1); }

  // Repeat values in use: the first SecParameterCount entries (clamped to 0..64).
  std::vector<Extended> RepeatValues() const;

  using TKeyReader = std::function<std::optional<std::string>(const std::string& key)>;
  using TKeyWriter = std::function<void(const std::string& key, const std::string& value)>;

  // Missing or unreadable keys take the defaults above; the repeat index is
  // left as it is. Numbers are C-locale text; booleans "1"/"0" or "True"/"False".
  void Load(const TKeyReader& read);
  // Numbers as C-locale text that reads back to the same value, booleans as "1"/"0".
  void Save(const TKeyWriter& write) const;

  bool operator==(const TSimulationData&) const = default;
};

// Error text when `count` repeat values cannot be kept in a record, else nullopt.
std::optional<std::string> CheckRepeatValueCount(std::size_t count);

// Sets the repeat parameter and values of `data`; refuses (leaving `data`
// unchanged) when there are more values than a record holds.
std::optional<std::string> SetRepeatValues(TSimulationData& data, const std::string& parameter,
                                           const std::vector<Extended>& values);

// Rounds to single precision; magnitudes beyond its range become infinite.
float ToSingle(Extended value);

// Text helpers shared with the other key/text stores of the engine.
std::string FormatIniDouble(Extended value);
std::optional<double> ParseIniDouble(const std::string& text);
// Extended values read back exactly: a double's shortest text, or 21 digits.
std::string FormatIniExtended(Extended value);
std::optional<Extended> ParseIniExtended(const std::string& text);
std::optional<int32_t> ParseIniInt(const std::string& text);
std::optional<bool> ParseIniBool(const std::string& text);

}  // namespace nodra::engine
