#pragma once
// TMainSettings: the main window's program settings at work. It reads them at
// start (crash marker question, working folder, library list, the projects
// of the last session, toolbars), applies them to every text window, runs
// the settings dialogs of the Options menu and writes everything at close.

#include <QObject>
#include <QStringList>
#include <memory>

#include "app/main/action_registry.h"
#include "app/settings/program_settings.h"
#include "app/startup/settings_start.h"

class QSettings;

namespace nodra {
class IUserInterface;
}

namespace nodra::app {

class TMainForm;
class TMainToolbars;
class TAlgorithmSetup;
class TGraphSetup;
class TSchematicSetup;
struct TSchematicSetupValues;
class TPathsSetup;
class TTextEditorSetup;

class TMainSettings : public QObject {
  Q_OBJECT

 public:
  TMainSettings(TMainForm& form, IUserInterface& ui, std::string programFolder);
  ~TMainSettings() override;

  const TProgramSettings& Settings() const { return settings_; }
  TMainToolbars& Toolbars() { return *toolbars_; }

  // Reads the settings from `store` (kept for the close) and applies them.
  // projectGiven: a project was named on the command line, so the projects
  // of the last session are not reopened.
  TSettingsStart Start(std::unique_ptr<QSettings> store, bool projectGiven);
  // At a normal close, with the open project files, the active one first.
  // Nothing is written when Start never ran.
  void Close(const QStringList& openFiles);
  // The project files of the open windows, the active one first.
  QStringList OpenProjectFiles() const;

  // Runs an Options command or a toolbar switch; false for other commands.
  bool Run(TCmd cmd);
  // Changes the settings as a dialog's OK would, and applies them.
  void SetTextEditor(const TTextEditorSettings& settings);
  void SetSimulation(const engine::TConfiguration& config);
  void SetGraphDivisions(int xDivWidth, int yDivWidth);
  void SetWorkDir(const QString& folder);
  // The schematic editor setup: stored and given to every schematic window.
  void SetSchematicEditor(const TSchematicSetupValues& values);

  // The dialogs, created on first use and kept with their last values.
  TTextEditorSetup& TextEditorDialog();
  TAlgorithmSetup& AlgorithmDialog();
  TGraphSetup& GraphDialog();
  TPathsSetup& PathsDialog();
  TSchematicSetup& SchematicDialog();

 signals:
  void GraphSettingsChanged();  // graph windows redraw

 private:
  // all: the look changed, every text window is styled again; otherwise
  // only windows not yet styled.
  void StyleTextWindows(bool all);

  TMainForm& form_;
  IUserInterface& ui_;
  std::string programFolder_;
  TProgramSettings settings_;
  std::unique_ptr<QSettings> store_;
  TMainToolbars* toolbars_;
  int styleGeneration_ = 1;  // text windows carry the generation they were styled with
  TTextEditorSetup* textDialog_ = nullptr;
  TAlgorithmSetup* algorithmDialog_ = nullptr;
  TGraphSetup* graphDialog_ = nullptr;
  TPathsSetup* pathsDialog_ = nullptr;
  TSchematicSetup* schematicDialog_ = nullptr;
};

}  // namespace nodra::app
