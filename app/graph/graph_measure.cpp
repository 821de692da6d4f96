/*
 * Connects the main window's coordinates bar, export dialog and printer to the graph windows in
 * the MDI area. The constructor puts the bar into the Coordinates tool bar and follows two
 * signals, the tool bar's visibility and subwindow activation, so that while the bar is shown it
 * points at one graph window's cursor helper. Each graph window is hooked once, so its popup
 * print, export and copy actions reach this object. Export collects the desktop's plot windows and
 * holds the project run while the export reads its buffers.
 */
#include "app/graph/graph_measure.h"

#include <QComboBox>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QToolBar>

#include "app/graph/coordinates_bar.h"
#include "app/graph/export_dialog.h"
#include "app/graph/graph_cursors.h"
#include "app/graph/graph_messages.h"
#include "app/graph/mdi_child_graphic.h"
#include "app/graph/plot_output.h"
#include "app/main/main_form.h"
#include "app/main/main_settings.h"
#include "app/main/main_toolbars.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "results/graph_model.h"
#include "results/measure_messages.h"

namespace nodra::app {

TGraphMeasure::TGraphMeasure(TMainForm& form, IUserInterface& ui)
    : QObject(&form), form_(form), ui_(ui), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  QToolBar* toolbar = form.Settings().Toolbars().Bar(TToolbar::Coordinates);
  bar_ = new TCoordinates(ui, toolbar);
  toolbar->addWidget(bar_);
  export_ = new TdlgExportResults(&form);
  // Showing the bar switches cursor mode on in its target, hiding it off.
  connect(toolbar, &QToolBar::visibilityChanged, this, [this](bool visible) {
    if (visible) {
      FindGraphWnd();
    } else {
      ClearTarget();
    }
  });
  // Every activated graph window is hooked, even while the bar is hidden. While the bar is shown,
  // a graph window taking over clears the old target first, because FindGraphWnd does nothing
  // while a target is set. Activating a non-graph window keeps the current target.
  connect(&form.MdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    if (auto* graph = qobject_cast<TMDIChildGraphic*>(w)) Hook(*graph);
    if (!BarVisible()) return;
    if (qobject_cast<TMDIChildGraphic*>(w)) ClearTarget();
    FindGraphWnd();
  });
}

TGraphMeasure::~TGraphMeasure() = default;

bool TGraphMeasure::BarVisible() const {
  const QToolBar* toolbar = form_.Settings().Toolbars().Bar(TToolbar::Coordinates);
  return toolbar && !toolbar->isHidden();
}

TMDIChildGraphic* TGraphMeasure::ActiveGraph() const {
  return qobject_cast<TMDIChildGraphic*>(form_.MdiArea().activeSubWindow());
}

std::vector<TMDIChildGraphic*> TGraphMeasure::GraphWindows(const project::TDesktop* desktop) const {
  std::vector<TMDIChildGraphic*> windows;
  for (QMdiSubWindow* w : form_.MdiArea().subWindowList())
    if (auto* g = qobject_cast<TMDIChildGraphic*>(w); g && (!desktop || &g->Desktop() == desktop))
      windows.push_back(g);
  return windows;
}

// Only a TGraphCursors target has its cursor mode switched off, but the bar is detached in every
// case.
void TGraphMeasure::ClearTarget() {
  if (auto* target = dynamic_cast<TGraphCursors*>(bar_->Target())) target->SetCursorMode(false);
  bar_->SetTarget(nullptr);
}

// Cursor mode is first switched off in every graph window, so only the chosen window ends up in
// cursor mode here. When no graph window is active, the target is the first graph window of the
// active desktop, or else the first one of the desktop that owns the last listed graph window.
// With no graph windows at all, the bar is left without a target.
void TGraphMeasure::FindGraphWnd() {
  if (!BarVisible() || bar_->Target()) return;
  const std::vector<TMDIChildGraphic*> all = GraphWindows();
  for (TMDIChildGraphic* g : all)
    if (TGraphCursors* c = TGraphCursors::Find(*g)) c->SetCursorMode(false);
  TMDIChildGraphic* target = ActiveGraph();
  if (!target) {
    const project::TDesktop* desktop = form_.ActiveDesktop();
    std::vector<TMDIChildGraphic*> own = desktop ? GraphWindows(desktop) : std::vector<TMDIChildGraphic*>{};
    if (own.empty() && !all.empty()) own = GraphWindows(&all.back()->Desktop());
    if (!own.empty()) target = own.front();
  }
  if (!target) {
    bar_->SetTarget(nullptr);
    return;
  }
  Hook(*target);
  TGraphCursors& cursors = TGraphCursors::Of(*target, bar_);
  // Changed is replaced each time a window becomes the target. The QPointer copy keeps a deleted
  // bar from being refreshed.
  cursors.Changed = [bar = QPointer<TCoordinates>(bar_)] {
    if (bar) bar->Refresh();
  };
  bar_->SetTarget(&cursors);
  cursors.SetCursorMode(true);
}

// The dynamic property marks a window as hooked, so repeated activations never connect its actions
// twice. Each lambda holds a QPointer and does nothing once the window is gone, and only the popup
// actions the window actually provides are enabled and connected.
void TGraphMeasure::Hook(TMDIChildGraphic& window) {
  if (window.property("nodraMeasureHooked").toBool()) return;
  window.setProperty("nodraMeasureHooked", true);
  QPointer<TMDIChildGraphic> w(&window);
  const std::pair<int, std::function<void()>> items[] = {
      {kMsgPrintGraph, [this, w] { if (w) PrintGraph(*w); }},
      {kMsgExportGraph, [this, w] { if (w) ExportResults(w); }},
      {kMsgCopyGraph, [this, w] { if (w) CopyGraph(*w); }},
  };
  for (const auto& [msg, run] : items)
    if (QAction* a = window.PopupAction(msg)) {
      a->setEnabled(true);
      connect(a, &QAction::triggered, this, run);
    }
}

// Copy returns false outside a graph window so that the command can go elsewhere. Print and export
// report the command as handled even when there is nothing to act on.
bool TGraphMeasure::Run(TCmd cmd) {
  switch (cmd) {
    case TCmd::FilePrinterSetup: {
      QPageSetupDialog setup(printer_.get(), &form_);
      setup.exec();
      return true;
    }
    case TCmd::FilePrintGraph:
      if (TMDIChildGraphic* g = ActiveGraph()) PrintGraph(*g);
      return true;
    case TCmd::AnalysisExport: ExportResults(ActiveGraph()); return true;
    case TCmd::EditCopy:
      if (TMDIChildGraphic* g = ActiveGraph()) {
        CopyGraph(*g);
        return true;
      }
      return false;
    default: return false;
  }
}

// The title is the print-title message followed by the project file's name without its directory.
// The window is redrawn afterwards whether or not printing succeeded.
bool TGraphMeasure::PrintGraph(TMDIChildGraphic& window) {
  const QString title = QString::fromStdString(Msg(results::kMsgPrintTitle)) + QStringLiteral(" - ") +
                        QFileInfo(QString::fromStdString(window.Desktop().ProjectFile)).fileName();
  const bool printed = PrintPlot(*printer_, window.Image().size(), title,
                                 [&window](QPainter& p, const QSize&, bool print) { window.Render(p, print); });
  window.Redraw();
  return printed;
}

void TGraphMeasure::CopyGraph(TMDIChildGraphic& window) {
  CopyPlot(window.Image(), window.Image().size(),
           [&window](QPainter& p, const QSize&, bool print) { window.Render(p, print); });
}

// There is one entry per plot window of the desktop, in the desktop's order, including plot
// windows with no open graph window. ChosenRun is set only for open windows: it uses the list's
// index when the list holds more than one run, otherwise run 0, and it is not set when that index
// falls outside the task's runs.
std::vector<results::TExportWindow> TGraphMeasure::ExportWindows(const project::TDesktop& desktop, int* active) const {
  std::vector<results::TExportWindow> windows;
  const std::vector<TMDIChildGraphic*> shown = GraphWindows(&desktop);
  const TMDIChildGraphic* activeGraph = ActiveGraph();
  if (active) *active = -1;
  const engine::TCircuit* circuit = desktop.Run.Circuit.get();
  for (const auto& pw : desktop.Run.PlotWindows) {
    results::TExportWindow w;
    w.TaskId = pw->TaskId;
    w.Formulas = pw->Settings.VarNames;
    w.Labels = pw->Settings.VarLabels;
    for (TMDIChildGraphic* g : shown)
      if (&g->PlotWindow() == pw.get()) {
        if (g == activeGraph && active) *active = static_cast<int>(windows.size());
        // The run chosen in the window's list is written last.
        if (circuit && circuit->Buffers) {
          const auto runs = results::TaskRuns(*circuit->Buffers, pw->TaskId);
          const int chosen = g->RunList() && g->RunList()->count() > 1 ? g->RunList()->currentIndex() : 0;
          if (chosen >= 0 && chosen < static_cast<int>(runs.size())) w.ChosenRun = runs[static_cast<size_t>(chosen)];
        }
      }
    windows.push_back(std::move(w));
  }
  return windows;
}

// Activating from first makes Prepare see it as the active graph window. The callback runs when OK
// is pressed and returns KeepOpen when there is no circuit or the run cannot be held. Windows are
// collected before Hold, and Wake follows the export.
void TGraphMeasure::ExportResults(TMDIChildGraphic* from) {
  project::TDesktop* desktop = from ? &from->Desktop() : form_.ActiveDesktop();
  if (!desktop) return;
  if (from) form_.MdiArea().setActiveSubWindow(from);
  export_->Prepare(desktop->ProjectFile, ActiveGraph() != nullptr);
  export_->SetExport([this, desktop](const results::TExportChoices& choices) {
    project::TProjectRun& run = desktop->Run;
    if (!run.Circuit) return results::TExportOutcome::KeepOpen;
    int active = -1;
    const std::vector<results::TExportWindow> windows = ExportWindows(*desktop, &active);
    if (!run.Hold()) return results::TExportOutcome::KeepOpen;  // the worker waits on the user
    const results::TExportOutcome outcome = results::RunExport(choices, *run.Circuit, windows, active, ui_);
    run.Wake();
    return outcome;
  });
  export_->exec();
}

}  // namespace nodra::app
