/*
 * Builds the main window's five toolbars from a fixed table. It sets tooltips and icons on the
 * form's actions (a theme icon with a drawn fallback, or the symbol an insert command places) and
 * ties each bar to its View menu switch in both directions. Apply puts the bars into top and
 * bottom rows from stored places, then lays the saved QMainWindow state over them; Capture reads
 * places, visibility and that state back. Both index bars_ and views_ by the TToolbar value.
 */
#include "app/main/main_toolbars.h"

#include <QAction>
#include <QToolBar>
#include <algorithm>

#include "app/main/main_form.h"
#include "app/schematic/place_messages.h"
#include "app/schematic/symbol_icons.h"
#include "ntl/messages.h"

namespace nodra::app {

namespace {

// Passed to saveState and restoreState; Qt rejects a stored layout saved under a different
// version.
constexpr int kLayoutVersion = 1;

struct TBarDef {
  TToolbar Bar;
  int CaptionMsg;  // the View menu's caption of the bar
  TCmd ViewCmd;
  std::initializer_list<TCmd> Buttons;
};

// Entries are indexed into bars_ by their TToolbar value, and Apply and Capture touch every index
// below kToolbarCount, so every such value needs an entry here. The coordinates bar gets no
// buttons here.
const TBarDef kBars[] = {
    {TToolbar::Main, 70062, TCmd::ViewToolbarMain,
     {TCmd::FileOpen, TCmd::FileSave, TCmd::EditCut, TCmd::EditCopy, TCmd::EditPaste, TCmd::AnalysisRepeat,
      TCmd::AnalysisRun}},
    {TToolbar::Primitives, 70063, TCmd::ViewToolbarPrimitives,
     {TCmd::InsertNodeName, TCmd::InsertVMarker, TCmd::InsertIMarker, TCmd::InsertLine, TCmd::InsertArc,
      TCmd::InsertText, TCmd::InsertOther}},
    {TToolbar::Coordinates, 70066, TCmd::ViewToolbarCoordinates, {}},
    {TToolbar::Symbols, 70064, TCmd::ViewToolbarAnalog,
     {TCmd::InsertVoltageSin, TCmd::InsertCurrentSin, TCmd::InsertGround, TCmd::InsertSupplyPin,
      TCmd::InsertResistor, TCmd::InsertCapacitor, TCmd::InsertInductor, TCmd::InsertDiode, TCmd::InsertNpn,
      TCmd::InsertPnp, TCmd::InsertOpAmp, TCmd::InsertOpAmpLim}},
    {TToolbar::Digital, 70065, TCmd::ViewToolbarDigital,
     {TCmd::InsertNot, TCmd::InsertAnd, TCmd::InsertNand, TCmd::InsertOr, TCmd::InsertNor, TCmd::InsertXor,
      TCmd::InsertNxor}},
};

// Button hints that differ from the menu captions.
const std::pair<TCmd, int> kHints[] = {
    {TCmd::InsertInductor, kMsgHintInductor}, {TCmd::InsertDiode, kMsgHintDiode},
    {TCmd::InsertText, kMsgHintText},         {TCmd::InsertArc, kMsgHintArc},
    {TCmd::InsertLine, kMsgHintLine},         {TCmd::InsertNodeName, kMsgHintNodeName},
    {TCmd::InsertVoltageSin, kMsgHintVoltageSin}, {TCmd::InsertCurrentSin, kMsgHintCurrentSin},
    {TCmd::InsertNpn, kMsgHintNpn},           {TCmd::InsertPnp, kMsgHintPnp},
    {TCmd::InsertOpAmp, kMsgHintOpAmp},       {TCmd::InsertOpAmpLim, kMsgHintOpAmpLim},
    {TCmd::InsertOther, kMsgHintOther},
};

// Commands whose icon is not a symbol: the theme's, else a drawn one.
struct TThemed {
  TCmd Cmd;
  // An empty name skips the theme lookup and uses the drawn icon directly.
  const char* Name;  // freedesktop icon name
  TDrawnIcon Fallback;
};
const TThemed kThemed[] = {
    {TCmd::FileOpen, "document-open", TDrawnIcon::Open},
    {TCmd::FileSave, "document-save", TDrawnIcon::Save},
    {TCmd::EditCut, "edit-cut", TDrawnIcon::Cut},
    {TCmd::EditCopy, "edit-copy", TDrawnIcon::Copy},
    {TCmd::EditPaste, "edit-paste", TDrawnIcon::Paste},
    {TCmd::EditUndo, "edit-undo", TDrawnIcon::Undo},
    {TCmd::EditRedo, "edit-redo", TDrawnIcon::Redo},
    {TCmd::AnalysisRepeat, "view-refresh", TDrawnIcon::Repeat},
    {TCmd::AnalysisRun, "media-playback-start", TDrawnIcon::Run},
    {TCmd::InsertLine, "draw-line", TDrawnIcon::Line},
    {TCmd::InsertArc, "draw-arc", TDrawnIcon::Arc},
    {TCmd::InsertText, "draw-text", TDrawnIcon::Text},
    {TCmd::InsertNodeName, "", TDrawnIcon::NodeName},
    {TCmd::InsertVMarker, "", TDrawnIcon::VoltageMarker},
    {TCmd::InsertIMarker, "", TDrawnIcon::CurrentMarker},
    {TCmd::InsertOther, "list-add", TDrawnIcon::Other},
};

// Example: a stored 2 means the bottom area; 1 or any other value means the top. Capture writes
// only 1 or 2.
Qt::ToolBarArea AreaOf(int dockSite) { return dockSite == 2 ? Qt::BottomToolBarArea : Qt::TopToolBarArea; }

}  // namespace

TMainToolbars::TMainToolbars(TMainForm& form, const std::string& programFolder)
    : QObject(&form), form_(form), icons_(std::make_unique<TSymbolIcons>(programFolder + "/StdLibrary.ntl")) {
  for (const auto& [cmd, hint] : kHints)
    if (QAction* action = form.Action(cmd)) action->setToolTip(QString::fromStdString(Msg(hint)));
  for (const TThemed& t : kThemed)
    if (QAction* action = form.Action(t.Cmd))
      action->setIcon(*t.Name ? ThemeIcon(t.Name, t.Fallback) : DrawnIcon(t.Fallback));
  // A symbol button shows the symbol it places.
  for (const TActionDef& def : MainActions())
    if (QAction* action = def.PlaceClass ? form.Action(def.Cmd) : nullptr; action && action->icon().isNull())
      action->setIcon(icons_->Symbol(def.PlaceClass));
  for (const TBarDef& def : kBars) {
    auto* bar = new QToolBar(QString::fromStdString(Msg(def.CaptionMsg)), &form);
    // saveState and restoreState identify bars by object name, so this stem-based name must stay
    // stable for stored layouts to apply.
    bar->setObjectName(QLatin1String(ToolbarStem(def.Bar)) + QStringLiteral("TB"));
    bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    bar->setFloatable(true);
    bar->setMovable(true);
    for (TCmd cmd : def.Buttons)
      if (QAction* action = form.Action(cmd)) bar->addAction(action);
    bars_[static_cast<int>(def.Bar)] = bar;
    // Every bar starts in the top area; Apply later moves it to its stored place.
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

TMainToolbars::~TMainToolbars() = default;

void TMainToolbars::Apply(const TProgramSettings& settings) {
  // Each area gets its bars in the stored order: by row, then from the left.
  std::array<int, kToolbarCount> order{};
  for (int i = 0; i < kToolbarCount; ++i) order[i] = i;
  // Sorted by (Top, Left); the stable sort keeps the table order for equal places.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const TToolbarPlace& pa = settings.Toolbars[a];
    const TToolbarPlace& pb = settings.Toolbars[b];
    return std::pair(pa.Top, pa.Left) < std::pair(pb.Top, pb.Left);
  });
  // Each side tracks its own last row, so a top-area row change never breaks a bottom row.
  int lastTop[2] = {INT32_MIN, INT32_MIN};
  for (int i : order) {
    const TToolbarPlace& place = settings.Toolbars[i];
    QToolBar* bar = bars_[i];
    const Qt::ToolBarArea area = AreaOf(place.DockSite);
    const int side = area == Qt::BottomToolBarArea ? 1 : 0;
    // Removing and re-adding appends the bar after those already placed in the area, so the sorted
    // order becomes the left-to-right order.
    form_.removeToolBar(bar);
    // Example: Main (0,0), Primitives (0,200) and Symbols (30,0), all at the top: Main and
    // Primitives share a row; Symbols' Top 30 differs from 0, so a break starts a new row.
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
    // A floating bar reports its window position, a docked one its place inside the main window.
    const QPoint at = bar->isFloating() ? bar->pos() : bar->geometry().topLeft();
    place.Left = at.x();
    place.Top = at.y();
    // isHidden rather than isVisible, because a hidden main window makes every bar invisible while
    // the bar's own switch is unchanged.
    place.Visible = !bar->isHidden();
  }
  settings.ToolbarLayout = form_.saveState(kLayoutVersion);
}

}  // namespace nodra::app
