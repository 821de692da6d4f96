// "Inny element..." (Ins): the insert dialog over the active project.
#include <QMdiArea>

#include "app/main/library_commands.h"
#include "app/main/main_form.h"
#include "app/schematic/place_dialog.h"
#include "project/desktop.h"

namespace nodra::app {

// Made on first use with the form's library holder and parented to the form, so later calls reuse
// the same dialog and its state.
TdlgPlaceElement& TMainForm::PlaceDialog() {
  if (!placeDialog_) placeDialog_ = new TdlgPlaceElement(libraryCommands_->Libraries(), this);
  return *placeDialog_;
}

// Only for an active project in graphics mode; the dialog passes the chosen graphic and model
// classes on to PlaceSymbol.
void TMainForm::InsertOther() {
  project::TDesktop* d = ActiveDesktop();
  if (!d || d->EditMode != project::kModeGraphics) return;
  PlaceDialog().Insert(*d, [this](const std::string& graphic, const std::string& model) {
    PlaceSymbol(graphic, model);
  });
}

}  // namespace nodra::app
