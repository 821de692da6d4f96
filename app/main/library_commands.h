#pragma once
// The main window's library and colour commands: the program's library
// holder and the single "Biblioteki" and "Tablica kolorów" dialogs.

#include <QObject>
#include <QPointer>
#include <string>

#include "app/main/action_registry.h"
#include "modelapi/library_setup.h"

class QWidget;

namespace nodra {
class IUserInterface;
}

namespace nodra::app {

class TdlgLibraries;
class TdlgColorTbl;

class TLibraryCommands : public QObject {
  Q_OBJECT

 public:
  // form: parent of the dialogs and the windows repainted after a colour
  // change. The holder loads the program-wide known-library list.
  TLibraryCommands(QWidget& form, IUserInterface& ui, const std::string& programFolder);
  ~TLibraryCommands() override;

  // "Biblioteki..." and "Tablica kolorów..."; false for other commands.
  bool Run(TCmd cmd);

  // Refreshed once the settings have put the list in place, and by the dialog.
  modelapi::TLibrariesSetup& Libraries() { return setup_; }
  // Created on first use and kept with their state.
  TdlgLibraries& LibrariesDialog();
  TdlgColorTbl& ColorsDialog();

 signals:
  // The colour table was applied: windows that style themselves from it do so again.
  void ColorsApplied();

 private:
  QWidget& form_;
  IUserInterface& ui_;
  modelapi::TLibrariesSetup setup_;
  QPointer<TdlgLibraries> dlgLibraries_;
  QPointer<TdlgColorTbl> dlgColors_;
};

}  // namespace nodra::app
