#pragma once
// Reading the program settings at start and writing them at a normal close.
// While the program runs the store holds the crash marker "ErrorLevel"; a
// start that finds it asks whether the stored settings are to be trusted.

class QSettings;

namespace nodra {
class IUserInterface;
}

namespace nodra::app {

struct TProgramSettings;

enum class TSettingsStart {
  FirstStart,  // nothing stored: the defaults apply
  Loaded,      // values read, the marker set
  Declined,    // the last run ended abnormally and the user kept the defaults
};

// `settings` holds the defaults on entry; it is filled from the store unless
// the user declines after an abnormal end. Nothing is written on Declined.
TSettingsStart ReadStartSettings(QSettings& store, IUserInterface& ui, TProgramSettings& settings);

// Writes every value and removes the marker: the program ended normally.
void WriteCloseSettings(QSettings& store, const TProgramSettings& settings);

}  // namespace nodra::app
