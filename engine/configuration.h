#pragma once
// TConfiguration: the program settings record. It is created with its
// defaults, filled from stored settings or the command line, and handed to
// whoever needs it (the solver, the analyses, the dialogs).
//
// The simulation fields are also described by a table (SimulationSettings)
// so that storage, the command line and the dialog treat them alike: a new
// field is one member plus one table row.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ntl/extended.h"

namespace nodra::engine {

// "Dane zostały wprowadzone nieprawidłowo..." shown when a settings dialog
// rejects its input.
inline constexpr int kMsgSettingsInvalid = 65224;

struct TConfiguration {
  // Iteration limits of the solver.
  int32_t ITL1 = 100;  // DC operating point and the first points of every sweep
  int32_t ITL2 = 80;   // per point of a DC sweep
  int32_t ITL3 = 1;    // minimum per transient step
  int32_t ITL4 = 10;   // per transient, frequency and AC parametric point
  // Random restarts: spread and count.
  Extended SR = 10;
  int32_t TRL = 150;
  // Convergence and truncation error tolerances.
  Extended RELTOL = 0.0005L;
  Extended ABSTOL = 1e-13L;
  Extended RELLTE = 0.001L;
  Extended ABSLTE = 1e-12L;
  Extended MAXSC = 1e10L;  // sets the smallest step of sweeps
  // Damping of Newton steps in the same and in the reversed direction.
  bool ATTEN = true;
  Extended ATTEN_F = 2;
  Extended ATTEN_R = 0.55L;
  int32_t Discr = 2;  // 1 implicit Euler, 2 trapezoidal rule

  bool operator==(const TConfiguration&) const = default;
};

enum class TSettingType : uint8_t { Integer, Float, Boolean, Method };

// One simulation setting: its stored key and how its value is read and checked.
struct TSettingInfo {
  const char* Key;
  TSettingType Type;
  int32_t TConfiguration::*IntField = nullptr;  // Integer and Method settings
  Extended TConfiguration::*FloatField = nullptr;
  bool TConfiguration::*BoolField = nullptr;
  bool (*Accepts)(Extended value) = nullptr;  // nullptr: any value of the type
};

// Every simulation setting, in dialog order.
std::span<const TSettingInfo> SimulationSettings();
// Case-insensitive key lookup; nullptr for an unknown key.
const TSettingInfo* FindSetting(std::string_view key);

// Whether `value` is acceptable for the setting `key` (false for unknown keys
// and for non-integral values of integer settings).
bool Accepts(std::string_view key, Extended value);
// Key of the first field, in dialog order, that breaks its rule; nullopt when all pass.
std::optional<std::string> FirstInvalidSetting(const TConfiguration& config);

enum class TSetResult : uint8_t {
  Ok,
  UnknownKey,  // no setting of that name
  BadText,     // the text does not read as a value of the setting's type
  OutOfRange,  // readable, but the setting does not accept it
};

// Sets one field from its text, as a KEY=VALUE command line option gives it.
// Numbers read with scale prefixes (4.7k, 100n); integer settings need an
// integral value; ATTEN is 0 or 1; Discr is 1 (implicit Euler) or 2
// (trapezoidal). On any failure the record is unchanged.
TSetResult SetSetting(TConfiguration& config, std::string_view key, std::string_view text);
// A KEY=VALUE pair split at the first '=' and applied as above.
TSetResult SetSettingAssignment(TConfiguration& config, std::string_view assignment);
// The field's value as text that SetSetting reads back to the same value;
// nullopt for an unknown key.
std::optional<std::string> SettingText(const TConfiguration& config, std::string_view key);

}  // namespace nodra::engine
