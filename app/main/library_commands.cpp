/*
 * Runs the library and colour commands and owns their two dialogs, each made on first use as a
 * child of the form. Applying the colour table repaints every widget under the form and then emits
 * ColorsApplied.
 */
#include "app/main/library_commands.h"

#include <QWidget>

#include "app/settings/color_table_dialog.h"
#include "app/settings/libraries_dialog.h"
#include "ntl/library_list.h"
#include "results/color_table.h"

namespace nodra::app {

TLibraryCommands::TLibraryCommands(QWidget& form, IUserInterface& ui, const std::string& programFolder)
    : form_(form), ui_(ui), setup_(ntl::KnownLibraries(), ui, programFolder) {}

// QPointer data is null once a dialog is gone, and deleting null does nothing, so each dialog is
// deleted at most once here.
TLibraryCommands::~TLibraryCommands() {
  // The list dialog shows the holder, which goes with this object.
  delete dlgLibraries_.data();
  delete dlgColors_.data();
}

TdlgLibraries& TLibraryCommands::LibrariesDialog() {
  if (!dlgLibraries_) dlgLibraries_ = new TdlgLibraries(setup_, ui_, &form_);
  return *dlgLibraries_;
}

TdlgColorTbl& TLibraryCommands::ColorsDialog() {
  if (!dlgColors_) {
    dlgColors_ = new TdlgColorTbl(results::ProgramColorTable(), &form_);
    connect(dlgColors_, &TdlgColorTbl::Applied, this, [this] {
      // update only schedules a repaint; each widget repaints on its next paint event.
      for (QWidget* w : form_.findChildren<QWidget*>()) w->update();
      emit ColorsApplied();
    });
  }
  return *dlgColors_;
}

bool TLibraryCommands::Run(TCmd cmd) {
  switch (cmd) {
    case TCmd::OptionsLibraries: {
      TdlgLibraries& dialog = LibrariesDialog();
      // The view is refilled before each showing, so it shows the holder's current list.
      dialog.FillLibraryView();
      dialog.exec();
      return true;
    }
    case TCmd::OptionsColors:
      ColorsDialog().exec();
      return true;
    default:
      // False lets the caller try its next handler.
      return false;
  }
}

}  // namespace nodra::app
