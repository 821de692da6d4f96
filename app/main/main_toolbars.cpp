#include "app/main/main_toolbars.h"

#include <QAction>
#include <QToolBar>
#include <algorithm>

#include "app/main/main_form.h"
#include "ntl/messages.h"

namespace nodra::app {

namespace {

constexpr int kLayoutVersion = 1;

struct TBarDef {
  TToolbar Bar;
  int CaptionMsg;  // the View menu's caption of the bar
  TCmd ViewCmd;
  std::initializer_list<TCmd> Buttons;
};

// The place commands of the symbol bars arrive with the schematic editor;
// until then those bars hold nothing.
const TBarDef kBars[] = {
    {TToolbar::Main, 70062, TCmd::ViewToolbarMain,
     {TCmd::FileOpen, TCmd::FileSave, TCmd::EditCut, TCmd::EditCopy, TCmd::EditPaste, TCmd::AnalysisRepeat,
      TCmd::AnalysisRun}},
    {TToolbar::Primitives, 70063, TCmd::ViewToolbarPrimitives,
     {TCmd::InsertLine, TCmd::InsertArc, TCmd::InsertText, TCmd::InsertOther}},
    {TToolbar::Coordinates, 70066, TCmd::ViewToolbarCoordinates, {}},
    {TToolbar::Symbols, 70064, TCmd::ViewToolbarAnalog, {}},
    {TToolbar::Digital, 70065, TCmd::ViewToolbarDigital, {}},
};

Qt::ToolBarArea AreaOf(int dockSite) { return dockSite == 2 ? Qt::BottomToolBarArea : Qt::TopToolBarArea; }

}  // namespace

TMainToolbars::TMainToolbars(TMainForm& form) : QObject(&form), form_(form) {
  for (const TBarDef& def : kBars) {
    auto* bar = new QToolBar(QString::fromStdString(Msg(def.CaptionMsg)), &form);
    bar->setObjectName(QLatin1String(ToolbarStem(def.Bar)) + QStringLiteral("TB"));
    bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    bar->setFloatable(true);
    bar->setMovable(true);
    for (TCmd cmd : def.Buttons)
      if (QAction* action = form.Action(cmd)) bar->addAction(action);
    bars_[static_cast<int>(def.Bar)] = bar;
    form.addToolBar(Qt::TopToolBarArea, bar);
    if (QAction* view = form.Action(def.ViewCmd)) {
      views_[static_cast<int>(def.Bar)] = view;
      view->setCheckable(true);
      view->setChecked(true);
      // The menu item both shows the state and changes it.
      connect(view, &QAction::toggled, bar, &QToolBar::setVisible);
      connect(bar, &QToolBar::visibilityChanged, view, [view, bar] {
        // A hidden main window hides its bars too; only the bar's own state counts.
        view->setChecked(!bar->isHidden());
      });
    }
  }
}

void TMainToolbars::Apply(const TProgramSettings& settings) {
  // Each area gets its bars in the stored order: by row, then from the left.
  std::array<int, kToolbarCount> order{};
  for (int i = 0; i < kToolbarCount; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const TToolbarPlace& pa = settings.Toolbars[a];
    const TToolbarPlace& pb = settings.Toolbars[b];
    return std::pair(pa.Top, pa.Left) < std::pair(pb.Top, pb.Left);
  });
  int lastTop[2] = {INT32_MIN, INT32_MIN};
  for (int i : order) {
    const TToolbarPlace& place = settings.Toolbars[i];
    QToolBar* bar = bars_[i];
    const Qt::ToolBarArea area = AreaOf(place.DockSite);
    const int side = area == Qt::BottomToolBarArea ? 1 : 0;
    form_.removeToolBar(bar);
    if (lastTop[side] != INT32_MIN && place.Top != lastTop[side]) form_.addToolBarBreak(area);
    form_.addToolBar(area, bar);
    lastTop[side] = place.Top;
    bar->setVisible(place.Visible);
  }
  if (!settings.ToolbarLayout.isEmpty()) form_.restoreState(settings.ToolbarLayout, kLayoutVersion);
  // restoreState may change visibility; the stored switch wins. A window
  // not shown yet sends no visibility signals, so the menu is set here.
  for (int i = 0; i < kToolbarCount; ++i) {
    bars_[i]->setVisible(settings.Toolbars[i].Visible);
    if (views_[i]) views_[i]->setChecked(settings.Toolbars[i].Visible);
  }
}

void TMainToolbars::Capture(TProgramSettings& settings) const {
  for (int i = 0; i < kToolbarCount; ++i) {
    QToolBar* bar = bars_[i];
    TToolbarPlace& place = settings.Toolbars[i];
    place.DockSite = form_.toolBarArea(bar) == Qt::BottomToolBarArea ? 2 : 1;
    const QPoint at = bar->isFloating() ? bar->pos() : bar->geometry().topLeft();
    place.Left = at.x();
    place.Top = at.y();
    place.Visible = !bar->isHidden();
  }
  settings.ToolbarLayout = form_.saveState(kLayoutVersion);
}

}  // namespace nodra::app
