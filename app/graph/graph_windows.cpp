/*
 * Keeps the graph windows and the DC value window of one project's run in step with the run's plot
 * window records, and carries out the analysis commands that change those records. TGraphWindows
 * gives each record without a view a TMDIChildGraphic and wires that view's callbacks back to
 * itself. It removes a view either when the user closes it or when the run drops the record
 * through its observer. TAnalysisCommands compiles the project, fills a setup dialog, hands the
 * request to the run, then asks TGraphWindows to open, redraw and refresh the views. Reads of the
 * run's circuit are bracketed by Hold and Wake.
 */
#include "app/graph/graph_windows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QCheckBox>
#include <map>

#include "app/graph/mdi_child_graphic.h"
#include "app/graph/watch_dialogs.h"
#include "ntl/user_interface.h"
#include "results/graph_model.h"

namespace nodra::app {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TGraphWindows::TGraphWindows(QMdiArea& mdi, TAddWatchDialog& editor) : mdi_(mdi), editor_(editor) {}

TGraphWindows::~TGraphWindows() { CloseAll(); }

void TGraphWindows::Attach(project::TDesktop& desktop) {
  desktop_ = &desktop;
  // Fires when the run drops a record. When the user closed the view, Forget has already erased it
  // from graphs_ and set closing_, so only records dropped by the run itself get their view
  // deleted here.
  desktop.Run.Observer.PlotWindowClosing = [this](project::TPlotWindow& plot) {
    TMDIChildGraphic* w = Find(&plot);
    if (w && w != closing_) Forget(w, true);
  };
  desktop.Run.Observer.OperatingPoint = [this, &desktop] {
    // An operating point command with no stored place for the watch window gets this default
    // rectangle before the window opens.
    if (!desktop.WatchWindow) desktop.WatchWindow = project::TRect{200, 50, 380, 116};
    OpenWatchWindow(desktop);
    if (watch_) {
      mdi_.setActiveSubWindow(watch_);
      watch_->raise();
    }
  };
}

void TGraphWindows::OpenGraphWindows(project::TDesktop& desktop) {
  desktop_ = &desktop;
  for (const auto& plot : desktop.Run.PlotWindows) {
    // Existing views are kept, so calling this after every run or analysis only adds windows for
    // new records.
    if (Find(plot.get())) continue;
    auto* w = new TMDIChildGraphic(desktop, *plot, editor_);
    // New views take the widths last given to SetDivisionWidths, so every window of the project
    // uses the same ones.
    w->SetDivisionWidths(XDivWidth, YDivWidth);
    mdi_.addSubWindow(w);
    graphs_.emplace_back(w);
    w->StatusText = [this](const QString& t) {
      if (StatusText) StatusText(t);
    };
    w->FormulasChanged = [this, w] {
      // The project's list of the window's kind follows the window.
      project::TDesktop& d = w->Desktop();
      const int32_t k = w->PlotWindow().Kind;
      const bool ac = k == engine::kKindFrequency || k == engine::kKindAcParametric || k == engine::kKindFourier;
      (ac ? d.Run.ACDefaultVarList : d.Run.DCDefaultVarList) = w->PlotWindow().Settings.VarNames;
      // The sender redraws itself right after calling FormulasChanged (see AddFormula), so only
      // the other windows are recomputed here.
      for (TMDIChildGraphic* other : Windows())
        if (other != w) other->Redraw(true);
      RefreshWatchWindow();
    };
    w->Closed = [this](TMDIChildGraphic& closed) { Forget(&closed, false); };
    // GraphOpened runs before show and the first Redraw, so the main window can hook the view
    // before it paints.
    if (GraphOpened) GraphOpened(*w);
    w->show();
    w->Redraw(true);
  }
  desktop.UpdateCaptions();
}

// deleteIt is false when the view reports its own close through Closed, and true when the run has
// already dropped the record.
void TGraphWindows::Forget(TMDIChildGraphic* window, bool deleteIt) {
  for (auto it = graphs_.begin(); it != graphs_.end(); ++it)
    if (*it == window) {
      graphs_.erase(it);
      break;
    }
  if (!deleteIt) {
    // Closed by the user: the run forgets its record; the buffers go at the next clean-up.
    closing_ = window;
    if (desktop_) desktop_->Run.ClosePlotWindow(&window->PlotWindow());
    closing_ = nullptr;
    mdi_.removeSubWindow(window);
    // This path is reached from the view's closeEvent through Closed, so the view is deleted
    // later; deleting it at once would free the object whose event handler is still running.
    window->deleteLater();
    if (desktop_) desktop_->UpdateCaptions();
  } else {
    mdi_.removeSubWindow(window);
    delete window;
  }
  if (MenusChanged) MenusChanged();
}

void TGraphWindows::OpenWatchWindow(project::TDesktop& desktop) {
  desktop_ = &desktop;
  if (!watch_) {
    auto* w = new TWatchDialog(desktop, editor_);
    mdi_.addSubWindow(w);
    // A stored rectangle with a positive height places the window, grown to at least 160 by 80;
    // otherwise the MDI area picks the place.
    if (desktop.WatchWindow && desktop.WatchWindow->Height > 0) {
      const project::TRect& r = *desktop.WatchWindow;
      w->setGeometry(r.Left, r.Top, std::max(r.Width, 160), std::max(r.Height, 80));
    }
    // Changing a watch formula recomputes every graph window in full.
    w->FormulasChanged = [this] { RefreshGraphWindows(true); };
    watch_ = w;
    w->show();
    desktop.UpdateCaptions();
  } else if (watch_->isHidden()) {
    // Closed by the user earlier: the same window comes back.
    watch_->show();
  }
  // The list is reread on every call, even when the window was already open.
  watch_->UpdateList();
}

void TGraphWindows::RefreshGraphWindows(bool full) {
  for (TMDIChildGraphic* w : Windows()) w->Redraw(full);
}

void TGraphWindows::RefreshWatchWindow() {
  if (watch_) watch_->UpdateList();
}

void TGraphWindows::CloseAll() {
  for (TMDIChildGraphic* w : Windows()) {
    // Closed is cleared first so no view can call back into Forget while everything is torn down;
    // the loop runs over the copy from Windows().
    w->Closed = nullptr;
    mdi_.removeSubWindow(w);
    delete w;
  }
  graphs_.clear();
  if (watch_) {
    mdi_.removeSubWindow(watch_);
    delete watch_.data();
  }
}

void TGraphWindows::StoreStates(project::TDesktop& desktop) {
  for (TMDIChildGraphic* w : Windows()) {
    // A maximised or minimised window stores its normal geometry, so the restored size is what
    // comes back; invalid rectangles leave the old record untouched.
    const QRect g = w->isMaximized() || w->isMinimized() ? w->normalGeometry() : w->geometry();
    if (g.isValid()) w->PlotWindow().Settings.Coord = project::TRect{g.x(), g.y(), g.width(), g.height()};
  }
  if (watch_) {
    const QRect g = watch_->geometry();
    desktop.WatchWindow = project::TRect{g.x(), g.y(), g.width(), g.height()};
  }
}

void TGraphWindows::SetCaptions(const project::TDesktopCaptions& captions) {
  if (!desktop_) return;
  const auto& plots = desktop_->Run.PlotWindows;
  // Captions pair with the run's records by index; the loop stops at the shorter list and skips
  // records without a view.
  for (size_t i = 0; i < plots.size() && i < captions.GraphWindows.size(); ++i)
    if (TMDIChildGraphic* w = Find(plots[i].get())) w->setWindowTitle(Q(captions.GraphWindows[i]));
  if (watch_ && !captions.WatchWindow.empty()) watch_->setWindowTitle(Q(captions.WatchWindow));
}

// Counts the points of every buffer of the window's task over all runs, the same sum Collect keeps
// in pointsDrawn_. Example: 100 points drawn, buffers now hold 150 and still running: a short tick
// leaves the window alone, a long tick redraws it. Once every buffer is complete or stopped, the
// window redraws even with an unchanged count, but only while AllComplete is still false.
void TGraphWindows::RefreshFromProgress(const engine::TSimProgress& progress, bool longTick) {
  for (TMDIChildGraphic* w : Windows()) {
    int32_t points = 0;
    bool complete = true, any = false;
    for (const auto& b : progress.Buffers) {
      if (b.TaskId != w->PlotWindow().TaskId) continue;
      any = true;
      points += b.Count;
      complete = complete && (b.Complete || b.Stopped);
    }
    if (!any) continue;
    const bool grew = points != w->PointsDrawn();
    const bool finished = complete && !w->AllComplete();
    // Redraw(false) keeps the cached formula results instead of clearing them.
    if ((grew && (complete || longTick)) || finished) w->Redraw(false);
  }
}

void TGraphWindows::SetDivisionWidths(int x, int y) {
  // The stored values also reach windows opened later.
  XDivWidth = x, YDivWidth = y;
  for (TMDIChildGraphic* w : Windows()) w->SetDivisionWidths(x, y);
}

bool TGraphWindows::Owns(const QMdiSubWindow* window) const {
  if (!window) return false;
  if (window == watch_) return true;
  return Find(window) != nullptr;
}

TMDIChildGraphic* TGraphWindows::Find(const QMdiSubWindow* window) const {
  for (const auto& w : graphs_)
    if (w && w == window) return w;
  return nullptr;
}

TMDIChildGraphic* TGraphWindows::Find(const project::TPlotWindow* plot) const {
  for (const auto& w : graphs_)
    if (w && &w->PlotWindow() == plot) return w;
  return nullptr;
}

TWatchDialog* TGraphWindows::WatchWindow() const { return watch_.data(); }

// A snapshot without views Qt has already destroyed; callers loop over the copy, so a Forget
// during the loop cannot disturb it.
std::vector<TMDIChildGraphic*> TGraphWindows::Windows() const {
  std::vector<TMDIChildGraphic*> list;
  for (const auto& w : graphs_)
    if (w) list.push_back(w);
  return list;
}

// ---- commands --------------------------------------------------------------------

TAnalysisCommands::TAnalysisCommands(QWidget* parent, IUserInterface& ui) : ui_(ui) {
  // The dialogs are created with the given parent widget, which owns them under Qt.
  Sweep = new TSweepSetup(ui, parent);
  Fourier = new TFourierSetup(ui, parent);
  ExtendDialog = new TExtendRangeDialog(parent);
}

bool TAnalysisCommands::RunProject(project::TDesktop& desktop, TGraphWindows& views) {
  const bool ok = desktop.Recompile(project::TRecompileSender::Run, false);
  if (ok) desktop.Run.Run();
  // Views are opened and refreshed even when compiling fails, so the windows still match the run's
  // records; the result reports only the compilation.
  views.OpenGraphWindows(desktop);
  views.RefreshGraphWindows(true);
  views.RefreshWatchWindow();
  return ok;
}

namespace {

std::vector<std::string> ParameterNames(project::TProjectRun& run) {
  std::vector<std::string> names;
  // Wake follows every Hold attempt, failed or not. The list is empty when there is no circuit or
  // the run cannot be held.
  if (!run.Circuit || !run.Hold()) {
    run.Wake();
    return names;
  }
  for (const auto& p : run.Circuit->Parameters) names.push_back(p.Name);
  run.Wake();
  return names;
}

}  // namespace

bool TAnalysisCommands::Analysis(project::TDesktop& desktop, TGraphWindows& views, TMDIChildGraphic* activeWindow,
                                 project::TAnalysisCommand command) {
  // Held as a QPointer because compiling or a modal dialog can close the window; later uses check
  // it.
  QPointer<TMDIChildGraphic> active = activeWindow;
  project::TProjectRun& run = desktop.Run;
  run.ActiveWindow = active ? &active->PlotWindow() : nullptr;
  if (!desktop.Recompile(project::TRecompileSender::None, false)) return false;
  // The compilation may have closed the window.
  if (!active) run.ActiveWindow = nullptr;
  project::TAnalysisRequest request;
  request.Command = command;
  const uint8_t kind = project::KindOf(command);
  bool fromTransient = false;
  if (command == project::TAnalysisCommand::Fourier) {
    if (!active || !run.Circuit) return false;
    project::TPlotWindow& w = active->PlotWindow();
    fromTransient = w.Kind == engine::kKindTransient;
    if (!fromTransient && w.Kind != engine::kKindFourier) return false;
    if (!run.Hold()) {
      run.Wake();
      return false;
    }
    engine::TCircuit& c = *run.Circuit;
    engine::TDataBuffer* source = nullptr;
    engine::TSimulationData& record = fromTransient ? run.Defaults.DefaultTask : w.Record;
    if (fromTransient) {
      // For a transient window the source is the run chosen in its run list, or run 0 when the
      // list is hidden; a -1 index is clamped to 0. The dialog then starts from the default task
      // and the result goes to a separate window.
      const int chosen = std::max(0, active->RunList()->isVisible() ? active->RunList()->currentIndex() : 0);
      source = const_cast<engine::TDataBuffer*>(results::FindWindowBuffer(*c.Buffers, w.TaskId, chosen));
    } else {
      // A Fourier window reuses its own record and looks up its source from it.
      source = results::FindFourierDialogSource(*c.Buffers, record.Int(1));
    }
    // The unknown count is read while the run is held, so the dialog can be filled and run after
    // Wake with the worker free.
    const int32_t unknowns = c.DCUnknownCount;
    run.Wake();
    Fourier->Fill(record, source, fromTransient, unknowns);
    if (!Fourier->Run(Exec)) return false;
    request.Record = record;
    request.SeparateWindow = fromTransient;
  } else if (command != project::TAnalysisCommand::OperatingPoint) {
    // The sweep dialog starts from the active window's record only when that window shows the same
    // kind; otherwise from the defaults.
    const engine::TSimulationData* activeRecord =
        active && active->PlotWindow().Kind == kind ? &active->PlotWindow().Record : nullptr;
    const project::TSimulationDefaults& d = run.Defaults;
    // Start and stop defaults come from the transient, the frequency, or for any other kind the
    // parameter sweep settings.
    const std::string& start = kind == engine::kKindTransient ? d.TransXStart
                               : kind == engine::kKindFrequency ? d.FreqXStart
                                                                : d.ParamXStart;
    const std::string& stop = kind == engine::kKindTransient ? d.TransXStop
                              : kind == engine::kKindFrequency ? d.FreqXStop
                                                               : d.ParamXStop;
    Sweep->Exec = Exec;
    Sweep->Fill(kind, activeRecord, d.DefaultTask, start, stop, ParameterNames(run));
    if (!Sweep->Run(Exec)) return false;
    request.Record = Sweep->Record;
    request.StartText = Sweep->Start->text().trimmed().toStdString();
    request.StopText = Sweep->Stop->text().trimmed().toStdString();
    // A separate window is forced when no window is active or the active one shows another kind.
    request.SeparateWindow = Sweep->SeparateWindow->isChecked() || !active || active->PlotWindow().Kind != kind;
  }
  std::vector<std::string> sourceFormulas;
  // A Fourier analysis from a transient window carries that window's formulas into the result
  // window, but only if the result window has no view yet.
  if (fromTransient && active) sourceFormulas = active->PlotWindow().Settings.VarNames;
  if (!request.SeparateWindow && active) {
    // The reused window shows the new task fitted, with a fresh history.
    active->Model().History.Clear();
    active->PlotWindow().Settings.IsOldWindow = false;
  }
  // Set again from the QPointer, since the window may have closed while the dialog was open.
  run.ActiveWindow = active ? &active->PlotWindow() : nullptr;
  const project::TAnalysisResult result = project::RunAnalysis(run, request, ui_);
  if (result.Window && fromTransient && !sourceFormulas.empty() && !views.Find(result.Window)) {
    result.Window->Settings.VarNames = sourceFormulas;
    result.Window->Settings.VarLabels = sourceFormulas;
  }
  views.OpenGraphWindows(desktop);
  views.RefreshGraphWindows(true);
  views.RefreshWatchWindow();
  if (result.Window)
    if (TMDIChildGraphic* w = views.Find(result.Window)) {
      // Called after the views are opened and refreshed, so the model records the view fitted to
      // the new data.
      w->Model().Record();
    }
  return result.Started;
}

bool TAnalysisCommands::Repeat(project::TDesktop& desktop, TGraphWindows& views, TMDIChildGraphic& active) {
  const std::optional<project::TAnalysisCommand> command = project::CommandForKind(active.PlotWindow().Kind);
  // A kind with no matching command cannot be repeated.
  if (!command) return false;
  return Analysis(desktop, views, &active, *command);
}

bool TAnalysisCommands::Extend(project::TDesktop& desktop, TGraphWindows& views, TMDIChildGraphic& activeWindow) {
  QPointer<TMDIChildGraphic> active = &activeWindow;
  if (!desktop.Recompile(project::TRecompileSender::None, false) || !active) return false;
  ExtendDialog->Fill(active->PlotWindow().Stop);
  // On an error the message is shown and the dialog reopens with the user's text, since Fill is
  // not called again. Cancelling returns false. Each accept checks that the window still exists.
  while (Exec(*ExtendDialog)) {
    if (!active) return false;
    const std::optional<std::string> error =
        desktop.Run.ExtendRange(active->PlotWindow(), ExtendDialog->NewStop->text().toStdString());
    if (error) {
      ui_.ShowMessage(*error, TMsgKind::Error);
      continue;
    }
    // Extending adds points without changing formulas, so the cache is kept.
    views.RefreshGraphWindows(false);
    return true;
  }
  return false;
}

}  // namespace nodra::app
