#pragma once
// TGraphWindows: the graph windows and the DC value window of one open
// project in the main window's multiple-document area, one view per plot
// window record of the project's run; and TAnalysisCommands, the analysis
// commands of the desktop program over the project's run (compile, dialog,
// task, window).

#include <QMdiArea>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "app/graph/analysis_dialogs.h"
#include "engine/sim_thread.h"
#include "project/desktop.h"

namespace nodra {
class IUserInterface;
}

namespace nodra::app {

class TAddWatchDialog;
class TMDIChildGraphic;
class TWatchDialog;

class TGraphWindows {
 public:
  TGraphWindows(QMdiArea& mdi, TAddWatchDialog& editor);
  ~TGraphWindows();
  TGraphWindows(const TGraphWindows&) = delete;
  TGraphWindows& operator=(const TGraphWindows&) = delete;

  // Hooks the run's observer (windows the run closes, the operating point command).
  void Attach(project::TDesktop& desktop);

  // A view for every plot window of the run that has none.
  void OpenGraphWindows(project::TDesktop& desktop);
  void OpenWatchWindow(project::TDesktop& desktop);
  // Every graph window reads its buffers again (full: formulas evaluated anew).
  void RefreshGraphWindows(bool full = true);
  void RefreshWatchWindow();
  void CloseAll();
  // Places and views back into the desktop's records.
  void StoreStates(project::TDesktop& desktop);
  void SetCaptions(const project::TDesktopCaptions& captions);
  // The display refresh: windows whose buffers grew redraw when their task
  // completes, or on a long tick while it runs.
  void RefreshFromProgress(const engine::TSimProgress& progress, bool longTick);
  void SetDivisionWidths(int x, int y);

  bool Owns(const QMdiSubWindow* window) const;
  TMDIChildGraphic* Find(const QMdiSubWindow* window) const;
  TMDIChildGraphic* Find(const project::TPlotWindow* plot) const;
  std::vector<TMDIChildGraphic*> Windows() const;
  TWatchDialog* WatchWindow() const;

  // Set by the main window.
  std::function<void(TMDIChildGraphic&)> GraphOpened;
  std::function<void(const QString&)> StatusText;
  std::function<void()> MenusChanged;
  int XDivWidth = 50, YDivWidth = 30;

 private:
  void Forget(TMDIChildGraphic* window, bool deleteIt);

  QMdiArea& mdi_;
  TAddWatchDialog& editor_;
  project::TDesktop* desktop_ = nullptr;
  std::vector<QPointer<TMDIChildGraphic>> graphs_;
  QPointer<TWatchDialog> watch_;
  TMDIChildGraphic* closing_ = nullptr;
};

class TAnalysisCommands {
 public:
  TAnalysisCommands(QWidget* parent, IUserInterface& ui);

  // "&Wykonaj" and "Aktualizuj wyniki": compile, then run every task.
  bool RunProject(project::TDesktop& desktop, TGraphWindows& views);
  // An analysis command from the Analiza menu; active: the active graph window of the project, if any.
  bool Analysis(project::TDesktop& desktop, TGraphWindows& views, TMDIChildGraphic* active,
                project::TAnalysisCommand command);
  // "&Ponów...": the active graph window's analysis again.
  bool Repeat(project::TDesktop& desktop, TGraphWindows& views, TMDIChildGraphic& active);
  // "&Rozszerz zakres...".
  bool Extend(project::TDesktop& desktop, TGraphWindows& views, TMDIChildGraphic& active);

  TSweepSetup* Sweep;
  TFourierSetup* Fourier;
  TExtendRangeDialog* ExtendDialog;
  TDialogExec Exec = ExecDialog;

 private:
  IUserInterface& ui_;
};

}  // namespace nodra::app
