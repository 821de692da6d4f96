#pragma once
// The main window's five toolbars: each docks on the top or the bottom bar
// or floats, and its dock, position and visibility go to the settings.

#include <QObject>
#include <array>
#include <memory>
#include <string>

#include "app/settings/program_settings.h"

class QMainWindow;
class QAction;
class QToolBar;

namespace nodra::app {

class TMainForm;
class TSymbolIcons;

class TMainToolbars : public QObject {
  Q_OBJECT

 public:
  // Builds the bars from the form's commands; the View menu's toolbar
  // commands show and hide them. The symbol buttons' icons are drawn from
  // the standard library in programFolder.
  TMainToolbars(TMainForm& form, const std::string& programFolder);
  ~TMainToolbars() override;

  QToolBar* Bar(TToolbar bar) const { return bars_[static_cast<int>(bar)]; }

  // Docks, orders and shows the bars as stored; the window's own layout
  // record, when there is one, then restores floating bars and exact places.
  void Apply(const TProgramSettings& settings);
  // The bars' current places into the settings.
  void Capture(TProgramSettings& settings) const;

 private:
  TMainForm& form_;
  std::unique_ptr<TSymbolIcons> icons_;
  std::array<QToolBar*, kToolbarCount> bars_{};
  std::array<QAction*, kToolbarCount> views_{};  // the View menu's switches
};

}  // namespace nodra::app
