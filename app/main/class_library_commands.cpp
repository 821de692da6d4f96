/*
 * Handles the three File commands that act on a drawn project's library class. Toggling
 * compression saves the project at once. The two save commands fill a dialog, made on first use
 * and then reused, with the enabled NTL libraries and loop on it until the save succeeds, fails or
 * is cancelled. After a successful save every desktop drops its cached library classes and the
 * library setup is reloaded.
 */
#include "app/main/class_library_commands.h"

#include <string>
#include <utility>
#include <vector>

#include "app/main/library_commands.h"
#include "app/main/main_form.h"
#include "app/schematic/add_to_library_dialog.h"
#include "modelapi/library_setup.h"
#include "ntl/include.h"
#include "ntl/library_list.h"
#include "project/desktop.h"
#include "project/save_as_class.h"

namespace nodra::app {

TClassLibraryCommands::TClassLibraryCommands(TMainForm& form, IUserInterface& ui) : form_(form), ui_(ui) {
  RunDialog = [](TdlgAddToLibrary& dialog) { return dialog.exec() == QDialog::Accepted; };
}

// The form, as the dialog's parent, may destroy it first; the QPointer then reads null and delete
// does nothing.
TClassLibraryCommands::~TClassLibraryCommands() { delete dialog_.data(); }

TdlgAddToLibrary& TClassLibraryCommands::Dialog() {
  if (!dialog_) dialog_ = new TdlgAddToLibrary(&form_);
  return *dialog_;
}

bool TClassLibraryCommands::CompressionMarked(const project::TDesktop* desktop) {
  return desktop && desktop->EditMode == project::kModeGraphics && desktop->ClassDefCompressed;
}

bool TClassLibraryCommands::Run(TCmd cmd) {
  if (cmd != TCmd::FileSaveModel && cmd != TCmd::FileSaveGraphic && cmd != TCmd::FileCompression) return false;
  project::TDesktop* d = form_.ActiveDesktop();
  // Still reports the command as handled when there is no project or it is not in graphics mode.
  if (!d || d->EditMode != project::kModeGraphics) return true;
  if (cmd == TCmd::FileCompression) {
    d->ClassDefCompressed = !d->ClassDefCompressed;
    d->SaveProject();
  } else {
    // FileSaveModel passes 1 and FileSaveGraphic passes 2; Fill and the dialog's request carry
    // that kind on to the save.
    SaveAsClass(*d, cmd == TCmd::FileSaveModel ? 1 : 2);
  }
  return true;
}

void TClassLibraryCommands::SaveAsClass(project::TDesktop& desktop, int kind) {
  modelapi::TLibrariesSetup& setup = form_.LibraryCommands().Libraries();
  // Classes go into NTL libraries only.
  std::vector<std::pair<std::string, std::string>> libraries;
  for (const std::string& entry : setup.LibraryList.Entries) {
    const std::string file = ntl::TKnownLibraryList::FileOf(entry);
    // Skips disabled entries and model-library files, leaving name and file pairs of NTL libraries
    // for the dialog to offer.
    if (!ntl::TKnownLibraryList::IsDisabled(entry) && !ntl::IsModelLibraryFile(file))
      libraries.emplace_back(ntl::TKnownLibraryList::NameOf(entry), file);
  }
  TdlgAddToLibrary& dialog = Dialog();
  dialog.Fill(kind, desktop, libraries);
  while (RunDialog(dialog)) {
    const project::TSaveAsClassOutcome outcome = project::SaveProjectAsClass(desktop, dialog.Request(), ui_);
    // BackToDialog reopens the dialog with what was typed still in it; any other outcome ends the
    // loop.
    if (outcome == project::TSaveAsClassOutcome::BackToDialog) continue;
    if (outcome == project::TSaveAsClassOutcome::Saved) {
      // Every drawn project sees the new class at once.
      std::vector<modelapi::TProjectScopes> scopes;
      for (project::TDesktop* d : form_.Desktops()) {
        d->ForgetLibraryClasses();
        // Every desktop forgets its classes, but only graphics-mode desktops with a main model add
        // scopes to the reload.
        if (d->EditMode == project::kModeGraphics && d->ModelMain())
          scopes.push_back({d->ModelMain(), d->Drawing.Elements.get()});
      }
      setup.ReloadLibraries(scopes);
    }
    break;
  }
}

}  // namespace nodra::app
