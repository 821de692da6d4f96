#pragma once
// TMainForm: the program's frame, a multiple-document window whose children
// are the project windows. It builds its menus from the action registry,
// routes commands to the active window and keeps the enabling current.

#include <QMainWindow>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main/action_registry.h"
#include "ntl/error_info.h"

class QAction;
class QMenu;
class QMdiArea;
class QMdiSubWindow;

namespace nodra {
class IUserInterface;
}
namespace nodra::engine {
class TCircuitMgr;
class TSimThread;
}  // namespace nodra::engine
namespace nodra::project {
class TDesktop;
class TDesktopList;
}  // namespace nodra::project

namespace nodra::app {

class TMDIChildText;
class TMDIChildGraphic;
class TGraphMeasure;
class TAddWatchDialog;
class TAnalysisCommands;
class TTextCommands;
class THelpWindow;
class TAboutBox;
struct TSchematicSettings;
class TLibraryCommands;
class TClassLibraryCommands;
class TMainSettings;
class TPropertyChanger;
class TPropertyEditor;
class TdlgPlaceElement;
class TStatusLine;
class TDisplayRefresh;
class TQtUserInterface;
class TGuiThreadUserInterface;

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  // ui: where messages and questions go (null: message boxes of this
  // window). programFolder: where the standard library and the model
  // libraries are looked for.
  explicit TMainForm(IUserInterface* ui, std::string programFolder, QWidget* parent = nullptr);
  ~TMainForm() override;

  QAction* Action(TCmd cmd) const;
  TStatusLine& StatusLine() { return *status_; }
  engine::TSimThread& SimThread() { return *simThread_; }
  // Progress and plot refresh ten times a second.
  TDisplayRefresh& DisplayRefresh() { return *display_; }
  QMdiArea& MdiArea() { return *mdi_; }
  TMDIChildText* ActiveText() const;
  TTextCommands& TextCommands() { return *textCommands_; }
  // The help window (made on first use) and the about box.
  THelpWindow& Help();
  TAboutBox& AboutBox();
  // Program settings, toolbars and the settings dialogs.
  TMainSettings& Settings() { return *settings_; }
  // The program's libraries and the library and colour table dialogs.
  TLibraryCommands& LibraryCommands() { return *libraryCommands_; }

  // Opens a file in a plain text window without a desktop (a file an error
  // points into), or brings its window to the front when it is open; null
  // when the file cannot be read (shown).
  TMDIChildText* OpenTextFile(const QString& fileName);
  // Writes the template of a new project and opens it through its desktop
  // in text mode; its text window.
  TMDIChildText* NewProject(const QString& fileName);
  bool SaveActive();
  bool SaveActiveAs(const QString& fileName);
  // Compiles the active project and solves it once; true when ready.
  bool CheckProject();
  // Selects the offending range in the window of the error's file (opened
  // when needed) and shows the message.
  void ShowError(const ntl::TErrorInfo& error);
  // The window part of ShowError: the file's window (opened when needed)
  // with the range selected, and the status text.
  void SelectError(const ntl::TErrorInfo& error);
  void UpdateMenuItems();
  // Opens a project through its desktop: text or schematic windows as its
  // settings file left them, text mode without one; its first window, or
  // null when it cannot be opened (shown).
  QMdiSubWindow* OpenProject(const QString& fileName);
  // The desktop of the active window, or null.
  project::TDesktop* ActiveDesktop() const;
  // The desktops of all open projects.
  std::vector<project::TDesktop*> Desktops() const;
  // Saving the active drawn project as a library class.
  TClassLibraryCommands& ClassLibraryCommands() { return *classLibraryCommands_; }
  // True when no open project has a task left to compute.
  bool SimulationDone();
  // Every graph window of every project reads its buffers again.
  void RefreshGraphWindows();
  // The active graph window, or null.
  TMDIChildGraphic* ActiveGraph() const;
  // The formula editor every window shares, and the analysis commands with their dialogs.
  TAddWatchDialog& FormulaEditor() { return *formulaEditor_; }
  TAnalysisCommands& AnalysisCommands() { return *analysis_; }
  // "Zatrzymaj obliczenia" (a toggle of the main tool bar).
  QAction* PauseAction() const { return pauseAction_; }
  // The coordinates bar, export, printing and copying of plots.
  TGraphMeasure& Measure() { return *measure_; }
  // Schematic settings the schematic windows draw with.
  TSchematicSettings& SchematicSettings() { return *schematicSettings_; }
  // The schematic settings changed: every drawing takes them and its windows repaint.
  void SchematicSettingsChanged();
  // The tool window "Właściwości" and the value dialog it and the drawings share.
  TPropertyEditor& PropertyEditor() { return *propertyEditor_; }
  TPropertyChanger& PropertyChanger() { return *changer_; }
  // "Wstaw obiekt", made on first use; the property editor's browse button uses it too.
  TdlgPlaceElement& PlaceDialog();

  // The name "Projekt<n>.ntl" proposed for a new project in folder.
  static QString ProposedNewName(const QString& folder);
  // Gives a new window its place: cascaded after the open ones, a share of the area.
  QMdiSubWindow* PlaceNewWindow(QMdiSubWindow& window);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void Run(TCmd cmd);
  // Commands of an active schematic window; false when they are not its.
  bool RunSchematic(TCmd cmd);
  // A new element of the class follows the cursor in the active project's schematic.
  void PlaceSymbol(const std::string& graphicClass, const std::string& modelClass = {});
  // "Inny element...": the insert dialog, then the chosen element follows the cursor.
  void InsertOther();
  TMDIChildText* FindText(const QString& fileName) const;
  bool AskSave(TMDIChildText& window);

  void FileNewItemClick();
  void FileOpenItemClick();
  void FileSaveAsItemClick();

  struct TOpenProject;
  TOpenProject* ProjectOf(const QMdiSubWindow* window) const;
  // The project's first window closing closes the project; false keeps it.
  bool CloseProjectWindow(TOpenProject& project, QMdiSubWindow& window);
  bool CloseAllProjects();
  void DropProject(TOpenProject& project);
  void SwitchMode(bool graphics);
  void UpdateTitle();
  // Cascades (or tiles) the windows that are not minimised over the area.
  void ArrangeWindows(bool tile);
  // The open windows at the end of the Window menu.
  void FillWindowMenu();
  void ToggleDisplaySwitch(TCmd cmd);
  void RunAnalysisCommand(TCmd cmd);
  void WindowActivated(QMdiSubWindow* window);

  QMdiArea* mdi_;
  std::unique_ptr<TStatusLine> status_;
  std::unique_ptr<TDisplayRefresh> display_;
  std::unique_ptr<TQtUserInterface> ownUi_;
  IUserInterface* ui_;
  std::string programFolder_;
  std::map<TCmd, QAction*> actions_;
  QMenu* windowMenu_ = nullptr;
  std::vector<QAction*> windowList_;  // the Window menu's entries of open windows
  // The program's one simulation thread and the circuits it runs, from start
  // to close; declared before the projects, which leave it first.
  std::unique_ptr<engine::TCircuitMgr> circuits_;
  std::unique_ptr<TGuiThreadUserInterface> threadUi_;  // the worker's messages
  std::unique_ptr<engine::TSimThread> simThread_;
  std::unique_ptr<TTextCommands> textCommands_;
  std::unique_ptr<THelpWindow> help_;
  std::unique_ptr<TAboutBox> about_;
  std::unique_ptr<TSchematicSettings> schematicSettings_;
  std::unique_ptr<project::TDesktopList> desktops_;
  std::vector<std::unique_ptr<TOpenProject>> projects_;
  std::unique_ptr<TMainSettings> settings_;
  std::unique_ptr<TLibraryCommands> libraryCommands_;
  std::unique_ptr<TClassLibraryCommands> classLibraryCommands_;
  std::unique_ptr<TAddWatchDialog> formulaEditor_;
  std::unique_ptr<TAnalysisCommands> analysis_;
  QAction* pauseAction_ = nullptr;
  TGraphMeasure* measure_ = nullptr;  // a child of this window
  TPropertyChanger* changer_ = nullptr;       // a child of this window
  TPropertyEditor* propertyEditor_ = nullptr;  // a child of this window
  TdlgPlaceElement* placeDialog_ = nullptr;    // a child of this window
};

}  // namespace nodra::app
