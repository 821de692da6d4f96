#include "app/schematic/schematic_scripts.h"

#include <QAction>
#include <QMdiArea>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <cmath>

#include "app/main/main_form.h"
#include "app/main/main_settings.h"
#include "app/main/main_toolbars.h"
#include "app/schematic/mdi_child_schematic.h"
#include "app/schematic/place_dialog.h"
#include "app/schematic/schematic_view.h"
#include "project/desktop.h"
#include "schematic/graph_editor_core.h"

namespace nodra::app {

bool IsSchematicScript(std::string_view name) {
  return name == "drag" || name == "wire" || name == "select" || name == "place" || name == "insert";
}

bool RunSchematicScript(TMainForm& form, std::string_view name) {
  auto* window = qobject_cast<TMDIChildSchematic*>(form.MdiArea().activeSubWindow());
  if (!window || !window->View().Editor()) return false;
  TSchematicView& view = window->View();
  // Close enough to see the bands.
  view.ZoomToFit();
  schematic::TGraphEditorCore& core = *view.Editor();
  const auto at = [&](Extended x, Extended y, schematic::TKeys keys, int kind) {
    const int sx = view.ScreenX(x), sy = view.ScreenY(y);
    if (kind == 0) core.MouseMove(sx, sy, keys);
    if (kind == 1) core.MouseDown(sx, sy, keys);
    if (kind == 2) core.MouseUp(sx, sy, keys);
  };
  if (name == "drag") {
    at(2.5L, 4, {}, 0);  // the resistor's left lead
    at(2.5L, 4, {}, 1);
    at(2.5L, 5, {}, 0);
    at(2.6L, 6, {}, 0);
  } else if (name == "select") {
    at(2.5L, 4, {}, 1);  // a click on the resistor's lead
    at(2.5L, 4, {}, 2);
  } else if (name == "wire") {
    const schematic::TKeys shift{true, false, false};
    at(-4, 4, shift, 0);
    at(-4, 4, shift, 1);
    at(-4, 3, {}, 0);
    at(-3, 1, {}, 0);
    at(-1.2L, 0.1L, {}, 0);
  }
  if (name == "place") {
    // A resistor from its button, turned, following the cursor right of the drawing.
    project::TDesktop* desktop = form.ActiveDesktop();
    if (!desktop) return false;
    // Every symbol bar whole in the picture: they go on a row of their own.
    form.insertToolBarBreak(form.Settings().Toolbars().Bar(TToolbar::Symbols));
    view.ZoomOut();
    desktop->Drawing.RecomputeBounds();
    const schematic::TRect box = desktop->Drawing.Bounds;
    const Extended x = std::round(static_cast<double>(box.X2)) + 4, y = std::round(static_cast<double>(box.CentreY()));
    form.Action(TCmd::InsertResistor)->trigger();
    at(x - 1, y, {}, 0);
    desktop->EditSession.Rotate();
    at(x, y, {}, 0);
  }
  if (name == "insert") {
    // "Inny element..." with an op-amp chosen among the symbols. The dialog
    // is modal: it opens once this script has returned.
    QTimer::singleShot(0, &form, [&form] { form.Action(TCmd::InsertOther)->trigger(); });
    QTimer::singleShot(100, &form, [&form] {
      TdlgPlaceElement& dialog = form.PlaceDialog();
      if (!dialog.isVisible()) return;
      dialog.GraphicsButton().click();
      dialog.TypeName(QStringLiteral("OpAmp"));
    });
  }
  view.viewport()->update();
  // The picture's program closes afterwards: a scripted edit asks no save question.
  if (project::TDesktop* desktop = form.ActiveDesktop()) desktop->Modified = false;
  return true;
}

}  // namespace nodra::app
