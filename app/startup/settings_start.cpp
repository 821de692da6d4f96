/*
 * Reads the program settings at start behind a crash marker and writes them back at a normal
 * close. ReadStartSettings sets the marker before loading and WriteCloseSettings removes it after
 * saving, so a marker still present at the next start means the run in between never reached
 * WriteCloseSettings.
 */
#include "app/startup/settings_start.h"

#include <QSettings>

#include "app/settings/program_settings.h"
#include "app/settings/settings_messages.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"

namespace nodra::app {

namespace {

const QString kErrorLevel = QStringLiteral("ErrorLevel");

}  // namespace

TSettingsStart ReadStartSettings(QSettings& store, IUserInterface& ui, TProgramSettings& settings) {
  // An empty store counts as a first start: nothing is read and no marker is written.
  if (store.allKeys().isEmpty()) return TSettingsStart::FirstStart;
  // Any answer but Yes returns before the marker is touched, so the store keeps its old values and
  // marker, and the next start asks again.
  if (store.contains(kErrorLevel) && ui.Ask(Msg(kMsgAbnormalEnd), TButtons::YesNo) != TAnswer::Yes)
    return TSettingsStart::Declined;
  // Set before anything else is read, so a crash while reading is caught too.
  store.setValue(kErrorLevel, 1);
  // sync() writes the marker to storage now, so it is already there if Load crashes.
  store.sync();
  settings.Load(store);
  return TSettingsStart::Loaded;
}

void WriteCloseSettings(QSettings& store, const TProgramSettings& settings) {
  settings.Save(store);
  store.remove(kErrorLevel);
  store.sync();
}

}  // namespace nodra::app
