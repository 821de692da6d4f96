/*
 * Implements the main window. It builds the menus from the action table, sends every command
 * through Run to the first handler that takes it, and keeps the list of open projects, each a
 * desktop paired with its windows object. ProjectOf finds a sub-window's project by asking each
 * windows object, so every handler working on the active window depends on it. UpdateMenuItems
 * rebuilds a window-state snapshot and from it the enabled items, check marks, shortcuts, title
 * and status hint; it runs after nearly every command and window change. A closed project leaves
 * the list before its windows are deleted, and at shutdown the thread interface is closed before
 * the simulation thread ends.
 */
#include "app/main/main_form.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

#include "app/graph/graph_measure.h"
#include "app/graph/graph_messages.h"
#include "app/graph/graph_windows.h"
#include "app/graph/mdi_child_graphic.h"
#include "app/graph/watch_dialogs.h"
#include "app/main/about_box.h"
#include "app/main/analysis_info_dialog.h"
#include "app/main/app_messages.h"
#include "app/main/gui_thread_ui.h"
#include "app/main/help_window.h"
#include "app/main/class_library_commands.h"
#include "app/main/library_commands.h"
#include "app/main/display_refresh.h"
#include "app/main/desktop_windows.h"
#include "app/schematic/mdi_child_schematic.h"
#include "app/schematic/property_changer.h"
#include "app/schematic/place_dialog.h"
#include "app/schematic/property_editor.h"
#include "app/main/main_settings.h"
#include "app/main/main_toolbars.h"
#include "app/main/normal_geometry.h"
#include "app/main/window_places.h"
#include "app/text/mdi_child_text.h"
#include "app/main/nodra_application.h"
#include "app/main/qt_user_interface.h"
#include "app/schematic/place_messages.h"
#include "app/schematic/symbol_icons.h"
#include "app/schematic/schematic_messages.h"
#include "app/schematic/schematic_view.h"
#include "app/main/status_line.h"
#include "app/text/text_commands.h"
#include "engine/circuit_mgr.h"
#include "engine/sim_thread.h"
#include "ntl/atomic_file.h"
#include "ntl/loader_messages.h"
#include "ntl/messages.h"
#include "ntl/writer.h"
#include "project/desktop.h"
#include "project/project_settings.h"
#include "schematic/graphic_factory.h"

namespace nodra::app {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString M(int id) { return Q(Msg(id)); }

// Every %s in the message is replaced by the token.
QString WithToken(int id, const QString& token) {
  QString text = M(id);
  return text.replace(QStringLiteral("%s"), token);
}

// "Description (*.x)|*.x|..." to the file dialog's "Description (*.x);;...".
QString DialogFilter(int id) {
  const QStringList parts = M(id).split(QLatin1Char('|'));
  QStringList names;
  // Even parts are the descriptions, each with its pattern in parentheses; the odd parts, the bare
  // patterns, are dropped. "Text (*.txt)|*.txt|All (*.*)|*.*" gives "Text (*.txt);;All (*.*)".
  for (int i = 0; i < parts.size(); i += 2) names << parts[i];
  return names.join(QStringLiteral(";;"));
}

int MenuCaption(TMenu menu) {
  switch (menu) {
    case TMenu::File: return kMsgMenuFile;
    case TMenu::Edit: return kMsgMenuEdit;
    case TMenu::Insert: return kMsgMenuInsert;
    case TMenu::View: return kMsgMenuView;
    case TMenu::Analysis: return kMsgMenuAnalysis;
    case TMenu::Options: return kMsgMenuOptions;
    case TMenu::Window: return kMsgMenuWindow;
    case TMenu::Help: return kMsgMenuHelp;
  }
  // Reached only for a value outside the enum's cases.
  return kMsgMenuFile;
}

bool SameFile(const QString& a, const QString& b) {
  // Absolute paths compared without case, so a relative name and its absolute form, or names
  // differing only in letter case, count as one file.
  return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

}  // namespace


// A project opened through its desktop. The windows go last: the desktop
// closes them on its way out.
struct TMainForm::TOpenProject {
  std::unique_ptr<TDesktopWindows> Windows;
  std::unique_ptr<project::TDesktop> Desktop;
};

// Order matters in this constructor: the status line comes before the refresh timer and interface
// that write to it, the circuit manager and thread interface before the simulation thread, the
// property editor before the settings that restore its place, and the toolbars exist only once the
// settings are made, so the pause button is added after them.
TMainForm::TMainForm(IUserInterface* ui, std::string programFolder, QWidget* parent)
    : QMainWindow(parent), mdi_(new QMdiArea(this)), programFolder_(std::move(programFolder)) {
  setCentralWidget(mdi_);
  status_ = std::make_unique<TStatusLine>(*statusBar());
  display_ = std::make_unique<TDisplayRefresh>(*status_, this);
  display_->Start();
  schematicSettings_ = std::make_unique<TSchematicSettings>();
  desktops_ = std::make_unique<project::TDesktopList>();
  // The first project that has a thread supplies the snapshot; nullopt with no project or none
  // having one.
  display_->ProgressSource = [this]() -> std::optional<engine::TSimProgress> {
    // The simulation thread is the program's; every project that runs lends it.
    for (const auto& p : projects_)
      if (p->Desktop->Run.Thread) return p->Desktop->Run.Thread->Progress();
    return std::nullopt;
  };
  ownUi_ = std::make_unique<TQtUserInterface>(this, *status_);
  // An interface passed in is used in place of the form's own, which is built in either case.
  ui_ = ui ? ui : ownUi_.get();
  circuits_ = std::make_unique<engine::TCircuitMgr>();
  // The simulation thread speaks only through this wrapper, so its messages and questions reach
  // the windows' thread.
  threadUi_ = std::make_unique<TGuiThreadUserInterface>(*ui_, *this);
  simThread_ = std::make_unique<engine::TSimThread>(*circuits_, *threadUi_);
  textCommands_ = std::make_unique<TTextCommands>(this, *ui_);
  about_ = std::make_unique<TAboutBox>(this);
  BuildMenus();
  // Made before the settings are read: they restore the editor's place.
  changer_ = new TPropertyChanger(this);
  propertyEditor_ = new TPropertyEditor(*ui_, *changer_, this);
  addDockWidget(Qt::RightDockWidgetArea, propertyEditor_);
  // Hidden until a project in graphics mode is active; UpdateMenuItems shows it again then.
  propertyEditor_->HideTemporarily();
  // Its close button switches it off: the View menu's mark follows.
  connect(propertyEditor_, &QDockWidget::visibilityChanged, this, [this] {
    if (QAction* a = Action(TCmd::ViewPropertyEditor)) a->setChecked(propertyEditor_->Wanted());
  });
  // The class choice goes to the place dialog for the editor's project; with no project there is
  // nothing to choose and nullopt comes back.
  propertyEditor_->ChooseClass = [this](const std::string& current, bool graphic) -> std::optional<std::string> {
    project::TDesktop* d = propertyEditor_->Core().Project();
    return d ? PlaceDialog().ChooseClass(*d, current, graphic) : std::nullopt;
  };
  propertyEditor_->Changed = [this] {
    // Only the active project's schematic windows are redrawn after a property change.
    if (TOpenProject* p = ProjectOf(mdi_->activeSubWindow())) p->Windows->Redraw(*p->Desktop);
    UpdateMenuItems();
  };
  libraryCommands_ = std::make_unique<TLibraryCommands>(*this, *ui_, programFolder_);
  classLibraryCommands_ = std::make_unique<TClassLibraryCommands>(*this, *ui_);
  settings_ = std::make_unique<TMainSettings>(*this, *ui_, programFolder_);
  formulaEditor_ = std::make_unique<TAddWatchDialog>(this);
  analysis_ = std::make_unique<TAnalysisCommands>(this, *ui_);
  measure_ = new TGraphMeasure(*this, *ui_);
  // "Zatrzymaj obliczenia": the simulation thread stays parked while it is down.
  pauseAction_ = new QAction(GMsg(kMsgStopComputation), this);
  pauseAction_->setCheckable(true);
  pauseAction_->setIcon(ThemeIcon("media-playback-pause", TDrawnIcon::Pause));
  // Checked parks the simulation thread; unchecked lets it run again.
  connect(pauseAction_, &QAction::triggered, this, [this](bool on) {
    if (on)
      simThread_->Pause();
    else
      simThread_->Run();
  });
  if (QToolBar* bar = settings_->Toolbars().Bar(TToolbar::Main)) {
    // The bar's run button is "Aktualizuj wyniki": the same compile and run as F9.
    if (QWidget* button = bar->widgetForAction(Action(TCmd::AnalysisRun)))
      button->setToolTip(GMsg(kMsgUpdateResults));
    bar->addAction(pauseAction_);
  }
  display_->RefreshPlots = [this](const engine::TSimProgress& progress, bool longTick) {
    // A run started by any command unpauses the thread: the button follows.
    if (pauseAction_->isChecked() != simThread_->IsPaused()) pauseAction_->setChecked(simThread_->IsPaused());
    for (const auto& p : projects_)
      if (p->Windows->Graphs) p->Windows->Graphs->RefreshFromProgress(progress, longTick);
  };
  // Open projects get the new division widths at once; projects opened later read them from the
  // settings in OpenProject.
  connect(settings_.get(), &TMainSettings::GraphSettingsChanged, this, [this] {
    for (const auto& p : projects_)
      if (p->Windows->Graphs)
        p->Windows->Graphs->SetDivisionWidths(settings_->Settings().XDivWidth, settings_->Settings().YDivWidth);
  });
  // Activation first updates the project's run state, then the menus, which read it.
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    WindowActivated(w);
    UpdateMenuItems();
  });
  UpdateMenuItems();
}

TMainForm::~TMainForm() {
  // Projects still open give their circuits back while the thread can be
  // held, each out of the list before its windows go (others get activated).
  disconnect(mdi_, nullptr, this, nullptr);
  disconnect(mdi_, nullptr, measure_, nullptr);
  while (!projects_.empty()) DropProject(*projects_.back());
  // Close before Terminate: a question still waiting gets Cancel, so the thread can finish.
  threadUi_->Close();
  simThread_->Terminate();
}

void TMainForm::BuildMenus() {
  // One pass over the action table; menus appear in the order of their first action and each is
  // created on first use.
  std::map<TMenu, QMenu*> menus;
  std::map<int, QMenu*> submenus;
  QMenu* toolbars = nullptr;
  for (const TActionDef& def : MainActions()) {
    QMenu*& menu = menus[def.Menu];
    if (!menu) {
      menu = menuBar()->addMenu(M(MenuCaption(def.Menu)));
      if (def.Menu == TMenu::Window) {
        windowMenu_ = menu;
        // The Window menu's list of open windows is rebuilt each time it opens.
        connect(menu, &QMenu::aboutToShow, this, &TMainForm::FillWindowMenu);
      }
    }
    QMenu* target = menu;
    bool separator = def.Separator;
    if (def.InToolbarsSubmenu) {
      // Every toolbar item goes into one submenu, made on the first such item.
      if (!toolbars) toolbars = menu->addMenu(M(kMsgMenuToolbars));
      target = toolbars;
    } else if (def.SubmenuMsg) {
      // A submenu opens with its first item; that item's separator goes before it.
      QMenu*& sub = submenus[def.SubmenuMsg];
      if (!sub) {
        if (separator) menu->addSeparator();
        separator = false;
        sub = menu->addMenu(M(def.SubmenuMsg));
      }
      target = sub;
    }
    if (separator) target->addSeparator();
    QAction* action = target->addAction(M(def.CaptionMsg));
    action->setCheckable(def.Checkable);
    // Shortcuts are set from the table here and set again from ResolveShortcuts in
    // UpdateMenuItems.
    action->setShortcut(QKeySequence(QString::fromLatin1(def.Shortcut), QKeySequence::PortableText));
    const TCmd cmd = def.Cmd;
    // Each item runs its command through Guarded and Run; actions_ maps the command to its action,
    // a repeated command keeping the last one.
    connect(action, &QAction::triggered, this, [this, cmd] { Guarded([&] { Run(cmd); }); });
    actions_[cmd] = action;
  }
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // Taken before the projects close, so the settings can record which projects were open.
  const QStringList openFiles = settings_->OpenProjectFiles();
  // A Cancel to any save question keeps the program open.
  if (!CloseAllProjects()) {
    event->ignore();
    return;
  }
  // Every project window asks its own save question; one refusal keeps all.
  mdi_->closeAllSubWindows();
  // A sub-window that refused to close keeps the program open.
  if (!mdi_->subWindowList().isEmpty()) {
    event->ignore();
    return;
  }
  // The editor's place is stored as the user wants it, also when text mode hides it now.
  propertyEditor_->RevealForSaving();
  // Only after every window has closed are the settings written.
  settings_->Close(openFiles);
  // A question of the worker nobody will answer must not keep it from ending.
  threadUi_->Close();
  simThread_->Terminate();
  QMainWindow::closeEvent(event);
}

QAction* TMainForm::Action(TCmd cmd) const {
  // Null for a command with no menu item.
  auto it = actions_.find(cmd);
  return it == actions_.end() ? nullptr : it->second;
}

TMDIChildText* TMainForm::ActiveText() const {
  return qobject_cast<TMDIChildText*>(mdi_->activeSubWindow());
}

void TMainForm::UpdateMenuItems() {
  TWindowState state;
  TMDIChildText* text = ActiveText();
  state.Child = mdi_->activeSubWindow() != nullptr;
  // A text window counts as a desktop even when it belongs to no project.
  state.Desktop = text != nullptr;
  state.Text = text != nullptr;
  if (text) {
    QsciScintilla* ed = text->Editor();
    state.Selection = ed->hasSelectedText();
    state.CanUndo = ed->isUndoAvailable();
    state.CanRedo = ed->isRedoAvailable();
    // Scintilla's own paste check, as QsciScintilla has no wrapper for it.
    state.CanPaste = ed->SendScintilla(QsciScintilla::SCI_CANPASTE) != 0;
    state.SearchText = !text->Search.Text.isEmpty();
  }
  if (TMDIChildGraphic* graph = ActiveGraph()) {
    state.Graph = true;
    state.GraphKind = graph->PlotWindow().Kind;
  }
  if (const project::TDesktop* desktop = ActiveDesktop(); desktop && measure_)
    state.AnyGraph = !measure_->GraphWindows(desktop).empty();
  if (TOpenProject* p = ProjectOf(mdi_->activeSubWindow())) {
    state.Desktop = state.Project = true;
    if (qobject_cast<TMDIChildSchematic*>(mdi_->activeSubWindow())) {
      project::TDesktop& d = *p->Desktop;
      state.Schematic = true;
      // Undo and redo are off while the edit session is busy, even when the buffer holds steps.
      state.SchematicCanUndo = d.UndoBuffer.CanUndo() && !d.EditSession.IsBusy();
      state.SchematicCanRedo = d.UndoBuffer.CanRedo() && !d.EditSession.IsBusy();
      state.SchematicSelection = d.EditSession.CanTransform();
      state.DrawingClipboard = !schematic::GrClipboard().Objects.empty();
    }
    state.Graphics = p->Desktop->EditMode == project::kModeGraphics;
    state.Results = CanShowAnalysisInfo(p->Desktop.get());
    // The placing hint wins over the general schematic hint; line mode sets its own hints through
    // ShowHint.
    if (state.Graphics && p->Desktop->EditSession.Placing())
      status_->SetHelp(M(kMsgPlacingHint));
    else if (state.Graphics && !p->Desktop->EditSession.LineMode)
      status_->SetHelp(M(kMsgSchematicWindowHint));
    // Every window of a project shows whether the project has unsaved changes.
    p->Windows->ShowModified(p->Desktop->Modified);
  }
  UpdateTitle();
  // The property editor shows the active project while it is drawn.
  if (propertyEditor_) {
    project::TDesktop* drawn = ActiveDesktop();
    // A project in text mode counts as no project for the property editor.
    if (drawn && drawn->EditMode != project::kModeGraphics) drawn = nullptr;
    propertyEditor_->Follow(drawn);
    if (drawn)
      propertyEditor_->ShowAgain();
    else
      propertyEditor_->HideTemporarily();
    if (QAction* a = Action(TCmd::ViewPropertyEditor)) a->setChecked(propertyEditor_->Wanted());
  }
  // Check marks mirror the mode and the display switches.
  const schematic::TViewSwitches& sw = schematicSettings_->Switches;
  // Each pair is a command and whether its item shows checked; the mode marks come from the active
  // project, the rest from the program's switches.
  const std::pair<TCmd, bool> marks[] = {
      {TCmd::EditGraphicMode, state.Graphics}, {TCmd::EditTextMode, state.Project && !state.Graphics},
      {TCmd::ViewElementNames, sw.ElementNamesVisible}, {TCmd::ViewElementValues, sw.ElementValuesVisible},
      {TCmd::ViewModelNames, sw.ModelNamesVisible}, {TCmd::ViewPins, sw.PinsVisible},
      {TCmd::ViewVoltages, sw.VMarkersVisible}, {TCmd::ViewCurrents, sw.IMarkersVisible},
      {TCmd::FileCompression, TClassLibraryCommands::CompressionMarked(ActiveDesktop())}};
  for (const auto& [cmd, on] : marks)
    if (QAction* a = Action(cmd)) a->setChecked(on);
  const auto defs = MainActions();
  std::vector<bool> enabled;
  for (const TActionDef& def : defs) enabled.push_back(IsEnabled(def.Rule, state));
  // Each action's shortcut is recomputed from which actions are enabled, then set again together
  // with its enabled state.
  const std::vector<std::string> keys = ResolveShortcuts(defs, enabled);
  for (size_t i = 0; i < defs.size(); ++i) {
    QAction* action = actions_[defs[i].Cmd];
    action->setEnabled(enabled[i]);
    action->setShortcut(QKeySequence(Q(keys[i]), QKeySequence::PortableText));
  }
  // Hints in order: no window, graph window, watch window, text window; a schematic hint set above
  // is left as it was.
  if (!state.Child) {
    status_->SetHelp(M(kMsgNoWindowHint));
  } else if (state.Graph) {
    status_->SetHelp(GMsg(kMsgGraphStatusHint));
  } else if (qobject_cast<TWatchDialog*>(mdi_->activeSubWindow())) {
    status_->SetHelp(GMsg(kMsgWatchStatusHint));
  } else if (text) {
    status_->SetHelp(M(kMsgTextWindowHint));
    // Relative names in include resolve in the project's folder.
    if (!text->FileName().isEmpty()) QDir::setCurrent(QFileInfo(text->FileName()).absolutePath());
  }
}

void TMainForm::Run(TCmd cmd) {
  // Handlers are tried in order and the first that takes the command ends the search: settings,
  // measurement, libraries, class libraries, then schematic editing.
  if (settings_->Run(cmd)) {
    UpdateMenuItems();
    return;
  }
  if (measure_->Run(cmd)) {
    UpdateMenuItems();
    return;
  }
  if (libraryCommands_->Run(cmd)) {
    UpdateMenuItems();
    return;
  }
  if (classLibraryCommands_->Run(cmd)) {
    UpdateMenuItems();
    return;
  }
  // Schematic editing comes before the switch, so in a schematic window undo, redo, copy and paste
  // go to the drawing, not a text editor.
  if (RunSchematic(cmd)) {
    UpdateMenuItems();
    return;
  }
  TMDIChildText* text = ActiveText();
  QsciScintilla* ed = text ? text->Editor() : nullptr;
  switch (cmd) {
    case TCmd::FileNew: FileNewItemClick(); break;
    case TCmd::FileOpen: FileOpenItemClick(); break;
    case TCmd::FileSave: SaveActive(); break;
    case TCmd::FileSaveAs: FileSaveAsItemClick(); break;
    case TCmd::FileClose:
      // close() goes through the window's own close question, which may keep it open.
      if (QMdiSubWindow* w = mdi_->activeSubWindow()) w->close();
      break;
    case TCmd::FileExit: close(); break;
    case TCmd::EditUndo: if (ed) ed->undo(); break;
    case TCmd::EditRedo: if (ed) ed->redo(); break;
    case TCmd::EditCut: if (ed) ed->cut(); break;
    case TCmd::EditCopy: if (ed) ed->copy(); break;
    case TCmd::EditPaste: if (ed) ed->paste(); break;
    case TCmd::EditGraphicMode: SwitchMode(true); break;
    case TCmd::EditTextMode: SwitchMode(false); break;
    case TCmd::ViewElementNames:
    case TCmd::ViewElementValues:
    case TCmd::ViewModelNames:
    case TCmd::ViewPins:
    case TCmd::ViewVoltages:
    case TCmd::ViewCurrents: ToggleDisplaySwitch(cmd); break;
    case TCmd::ViewPropertyEditor: propertyEditor_->SetWanted(!propertyEditor_->Wanted()); break;
    case TCmd::EditFind: if (text) textCommands_->Find(*text); break;
    case TCmd::EditFindNext: if (text) textCommands_->FindNext(*text); break;
    case TCmd::EditReplace: if (text) textCommands_->Replace(*text); break;
    case TCmd::FilePrintNetlist: if (text) textCommands_->PrintNetlist(*text); break;
    case TCmd::HelpTopics: Help().ShowContents(); break;
    case TCmd::HelpModels: Help().ShowTopic(1); break;
    case TCmd::HelpAbout: about_->exec(); break;
    case TCmd::AnalysisCheck: CheckProject(); break;
    case TCmd::InsertOther: InsertOther(); break;
    case TCmd::AnalysisInfo: ShowAnalysisInfo(ActiveDesktop(), this); break;
    case TCmd::AnalysisRun:
    case TCmd::AnalysisRepeat:
    case TCmd::AnalysisExtend:
    case TCmd::AnalysisDc:
    case TCmd::AnalysisDcParam:
    case TCmd::AnalysisTransient:
    case TCmd::AnalysisFrequency:
    case TCmd::AnalysisAcParam:
    case TCmd::AnalysisFourier: RunAnalysisCommand(cmd); break;
    case TCmd::WindowCascade: ArrangeWindows(false); break;
    case TCmd::WindowTile: ArrangeWindows(true); break;
    case TCmd::WindowMinimizeAll:
      for (QMdiSubWindow* w : mdi_->subWindowList()) w->showMinimized();
      break;
    default:
      // Any other command places a symbol when it maps to a graphic class; the rest do nothing.
      if (const char* graphicClass = PlaceClassOf(cmd)) PlaceSymbol(graphicClass);
      break;  // commands still to come are disabled
  }
  UpdateMenuItems();
}

void TMainForm::PlaceSymbol(const std::string& graphicClass, const std::string& modelClass) {
  TOpenProject* p = ProjectOf(mdi_->activeSubWindow());
  project::TDesktop* d = p ? p->Desktop.get() : nullptr;
  // Only for an active project in graphics mode.
  if (!d || d->EditMode != project::kModeGraphics) return;
  // The element follows the cursor in the project's schematic windows.
  if (!qobject_cast<TMDIChildSchematic*>(mdi_->activeSubWindow()))
    for (QMdiSubWindow* w : mdi_->subWindowList())
      if (qobject_cast<TMDIChildSchematic*>(w) && ProjectOf(w) == p) {
        mdi_->setActiveSubWindow(w);
        break;
      }
  // The model class may be empty when the command gives only a graphic class.
  d->PlaceByClass(graphicClass, modelClass);
}

bool TMainForm::RunSchematic(TCmd cmd) {
  // False unless a schematic window of a project is active, so Run handles the command itself.
  if (!qobject_cast<TMDIChildSchematic*>(mdi_->activeSubWindow())) return false;
  project::TDesktop* d = ActiveDesktop();
  if (!d) return false;
  schematic::TEditSession& s = d->EditSession;
  switch (cmd) {
    case TCmd::EditUndo: s.Undo(); return true;
    case TCmd::EditRedo: s.Redo(); return true;
    case TCmd::EditRotate: s.Rotate(); return true;
    case TCmd::EditFlip: s.Flip(); return true;
    case TCmd::InsertLine: s.StartLineMode(); return true;
    case TCmd::EditCopy: d->CopySelection(); return true;
    case TCmd::EditPaste: d->Paste(); return true;
    default: return false;
  }
}

THelpWindow& TMainForm::Help() {
  // Made on first use, with the help file chosen by the language marker in use at that moment.
  if (!help_) help_ = std::make_unique<THelpWindow>(HelpFileName(Q(programFolder_)), *ui_, this);
  return *help_;
}

TAboutBox& TMainForm::AboutBox() { return *about_; }

TMDIChildText* TMainForm::FindText(const QString& fileName) const {
  // Project text windows count too; the match is by case-insensitive absolute path.
  for (QMdiSubWindow* w : mdi_->subWindowList())
    if (auto* t = qobject_cast<TMDIChildText*>(w); t && SameFile(t->FileName(), fileName)) return t;
  return nullptr;
}

TMDIChildText* TMainForm::OpenTextFile(const QString& fileName) {
  if (!QFileInfo::exists(fileName)) {
    ui_->ShowMessage(Msg(kMsgFileNotFound) + fileName.toStdString(), TMsgKind::Error);
    return nullptr;
  }
  // A file already open is brought forward instead of being loaded again.
  if (TMDIChildText* open = FindText(fileName)) {
    mdi_->setActiveSubWindow(open);
    open->raise();
    return open;
  }
  status_->SetActivity(M(kMsgOpeningFile) + QFileInfo(fileName).fileName() + QStringLiteral("..."));
  auto* window = new TMDIChildText();
  if (!window->Load(fileName)) {
    // A window that fails to load is deleted before it joins the area.
    delete window;
    ui_->ShowMessage(WithToken(kMsgCannotReadFile, fileName).toStdString(), TMsgKind::Error);
    status_->Clear();
    return nullptr;
  }
  // A plain file asks its own save question; project text windows get theirs through
  // CloseProjectWindow.
  window->CloseQuery = [this](TMDIChildText& w) { return AskSave(w); };
  connect(window, &TMDIChildText::StateChanged, this, &TMainForm::UpdateMenuItems);
  mdi_->addSubWindow(window);
  PlaceNewWindow(*window);
  TrackNormalGeometry(*window);
  window->show();
  mdi_->setActiveSubWindow(window);
  status_->Clear();
  UpdateMenuItems();
  return window;
}

QString TMainForm::ProposedNewName(const QString& folder) {
  // Takes the first numbered name, from 1 to 1000, that does not exist in folder; when all exist,
  // number 1000 is returned anyway.
  for (int n = 1; n <= 1000; ++n) {
    QString name = M(kMsgNewProjectStem) + QStringLiteral("%1.ntl").arg(n);
    if (!QFileInfo::exists(QDir(folder).filePath(name))) return name;
  }
  return M(kMsgNewProjectStem) + QStringLiteral("1000.ntl");
}

TMDIChildText* TMainForm::NewProject(const QString& fileName) {
  QString name = fileName;
  // .ntl is added only without a suffix: "a" gives "a.ntl", "a.txt" stays.
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".ntl");
  std::string text;
  // Each line of the new project ends in CR LF.
  for (const auto& line : ntl::NewProjectLines()) text += line + "\r\n";
  try {
    // A failed write shows an error and nothing is opened.
    ntl::WriteFileAtomically(name.toStdString(), text);
  } catch (const std::exception&) {
    ui_->ShowMessage(WithToken(kMsgCannotWriteFile, name).toStdString(), TMsgKind::Error);
    return nullptr;
  }
  // A new project is a project like any other: its desktop writes P.ini on closing.
  return qobject_cast<TMDIChildText*>(OpenProject(name));
}

bool TMainForm::SaveActive() {
  TMDIChildText* text = ActiveText();
  if (!text) {
    // A schematic window: its project, settings and drawing.
    project::TDesktop* desktop = ActiveDesktop();
    if (!desktop) return false;
    // A settings failure is reported but the project is still saved.
    if (auto error = desktop->SaveSettings()) ui_->ShowMessage(*error, TMsgKind::Error);
    const bool saved = desktop->SaveProject();
    UpdateMenuItems();
    return saved;
  }
  // A project's own text is saved by its desktop, which then knows it unchanged.
  TOpenProject* p = ProjectOf(text);
  // The project's own text is saved through its desktop, which then clears the window's modified
  // state.
  if (p && SameFile(text->FileName(), Q(p->Desktop->ProjectFile))) {
    if (!p->Desktop->SaveProject()) return false;
    text->SetModified(false);
    UpdateMenuItems();
    return true;
  }
  // Any other text file is saved under its own name.
  return SaveActiveAs(text->FileName());
}

bool TMainForm::SaveActiveAs(const QString& fileName) {
  TMDIChildText* text = ActiveText();
  TOpenProject* p = ProjectOf(mdi_->activeSubWindow());
  // A schematic window or the project's own text: the project takes the new name.
  const bool own = p && (!text || SameFile(text->FileName(), Q(p->Desktop->ProjectFile)));
  // Nothing to save when the active window is neither text nor part of a project.
  if (!text && !own) return false;
  QString name = fileName;
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".ntl");
  if (own && !text) {
    if (!p->Desktop->SaveProject(QFileInfo(name).absoluteFilePath().toStdString())) return false;
  } else if (!text->SaveAs(name).isEmpty()) {
    ui_->ShowMessage(WithToken(kMsgCannotWriteFile, name).toStdString(), TMsgKind::Error);
    return false;
  }
  // The desktop takes the new name: its settings file and run file follow, Modified is cleared and
  // every caption renewed.
  if (own) {
    project::TDesktop& d = *p->Desktop;
    d.ProjectFile = QFileInfo(name).absoluteFilePath().toStdString();
    d.SettingsFile = project::SettingsFileOf(d.ProjectFile);
    d.Run.ProjectFile = d.ProjectFile;
    d.Modified = false;
    d.UpdateCaptions();
  }
  UpdateMenuItems();
  return true;
}

bool TMainForm::AskSave(TMDIChildText& window) {
  // Unmodified windows close freely; Yes saves in place and keeps the window on a failed write; No
  // clears the modified state so it closes; Cancel or any other answer keeps it.
  if (!window.Modified()) return true;
  const QString question = WithToken(kMsgAskSave, window.FileName());
  switch (ui_->Ask(question.toStdString(), TButtons::YesNoCancel)) {
    case TAnswer::Yes: {
      if (!window.SaveAs(window.FileName()).isEmpty()) {
        ui_->ShowMessage(WithToken(kMsgCannotWriteFile, window.FileName()).toStdString(), TMsgKind::Error);
        return false;
      }
      return true;
    }
    case TAnswer::No:
      window.SetModified(false);
      return true;
    default:
      return false;
  }
}

bool TMainForm::CheckProject() {
  // A project check compiles what the project shows: the editor's text or the drawing's netlist.
  project::TDesktop* desktop = ActiveDesktop();
  if (!desktop) return false;
  // Relative names in include resolve in the project's folder.
  QDir::setCurrent(QFileInfo(Q(desktop->ProjectFile)).absolutePath());
  // The current simulation settings go into the run before it compiles.
  desktop->Run.Config = settings_->Settings().Simulation;
  desktop->Recompile(project::TRecompileSender::Check, true);
  // The compilation clears its status texts; a compile error's stays.
  if (desktop->Run.LastOutcome == project::TRecompileOutcome::CompileError && desktop->LastError.Code != -1)
    status_->SetActivity(M(kMsgSyntaxError) + QStringLiteral(" [%1]").arg(desktop->LastError.Code));
  UpdateMenuItems();
  // True only when the check passed; a compile error or any other outcome gives false.
  return desktop->Run.LastOutcome == project::TRecompileOutcome::CheckPassed;
}

void TMainForm::ShowError(const ntl::TErrorInfo& error) {
  SelectError(error);
  // Code -1 means the message was already shown; only its place is selected.
  if (error.Code == -1) return;  // already shown
  ui_->ShowMessage(ErrorMessage(error.Code, error.Token), TMsgKind::Error);
}

void TMainForm::SelectError(const ntl::TErrorInfo& error) {
  TMDIChildText* window = ActiveText();
  // A named file is taken from the open windows or opened; otherwise the active text window is
  // used; with neither, only the status text is set.
  if (!error.FileName.empty()) {
    const QString file = Q(error.FileName);
    window = FindText(file);
    if (!window) window = OpenTextFile(file);
  }
  if (window) {
    // To the front; a maximised window stays so.
    if (window->isMinimized()) window->showNormal();
    mdi_->setActiveSubWindow(window);
    window->raise();
    window->SelectRange(error.Start, error.End);
  }
  if (error.Code != -1) status_->SetActivity(M(kMsgSyntaxError) + QStringLiteral(" [%1]").arg(error.Code));
}

void TMainForm::FileNewItemClick() {
  const QString folder = QDir::currentPath();
  // The first free numbered name in the current folder is proposed without its suffix; NewProject
  // adds .ntl when the user gives none.
  const QString proposed = ProposedNewName(folder);
  const QString name = QFileDialog::getSaveFileName(this, M(kMsgNewFileTitle), QDir(folder).filePath(
                                                        QFileInfo(proposed).completeBaseName()),
                                                    DialogFilter(kMsgSaveFilter));
  if (!name.isEmpty()) NewProject(name);
}

void TMainForm::FileOpenItemClick() {
  const QString name = QFileDialog::getOpenFileName(this, QString(), QString(), DialogFilter(kMsgOpenFilter));
  if (!name.isEmpty()) OpenProject(name);
}

QMdiSubWindow* TMainForm::OpenProject(const QString& fileName) {
  const QString absolute = QFileInfo(fileName).absoluteFilePath();
  const std::string file = absolute.toStdString();
  const std::string settingsFile = project::SettingsFileOf(file);
  if (!QFileInfo::exists(absolute)) {
    ui_->ShowMessage(Msg(kMsgFileNotFound) + fileName.toStdString(), TMsgKind::Error);
    return nullptr;
  }
  // A project already open is not opened again; its first window is activated, and null comes back
  // when it shows none.
  for (const auto& p : projects_)
    if (SameFile(Q(p->Desktop->ProjectFile), absolute)) {
      QMdiSubWindow* first = p->Windows->FirstWindow();
      if (first) mdi_->setActiveSubWindow(first);
      return first;
    }
  status_->SetActivity(M(kMsgOpeningFile) + QFileInfo(absolute).fileName() + QStringLiteral("..."));
  // Schematics follow the program's settings; the View menu's switches hold while projects are open.
  ApplyProgramSettings(*schematicSettings_, settings_->Settings(), projects_.empty());
  auto opened = std::make_unique<TOpenProject>();
  TOpenProject* p = opened.get();
  // The windows object is made and given every hook before the desktop exists, since the desktop
  // takes it as its views and may open windows at once.
  p->Windows = std::make_unique<TDesktopWindows>(*mdi_, *schematicSettings_);
  p->Windows->TextWindowOpened = [this, p](TMDIChildText& w) {
    // The project's close questions all go through CloseProjectWindow with this project.
    w.CloseQuery = [this, p](TMDIChildText& t) { return CloseProjectWindow(*p, t); };
    connect(&w, &TMDIChildText::StateChanged, this, &TMainForm::UpdateMenuItems);
  };
  p->Windows->SchematicWindowOpened = [this, p](TMDIChildSchematic& w) {
    w.CloseQuery = [this, p](TMDIChildSchematic& s) { return CloseProjectWindow(*p, s); };
  };
  p->Windows->MenusChanged = [this] { UpdateMenuItems(); };
  p->Windows->ErrorDisplay = [this](const ntl::TErrorInfo& error) { SelectError(error); };
  p->Windows->Graphs = std::make_unique<TGraphWindows>(*mdi_, *formulaEditor_);
  p->Windows->Graphs->XDivWidth = settings_->Settings().XDivWidth;
  p->Windows->Graphs->YDivWidth = settings_->Settings().YDivWidth;
  p->Windows->Graphs->StatusText = [this](const QString& t) { status_->SetActivity(t); };
  p->Windows->Graphs->MenusChanged = [this] { UpdateMenuItems(); };
  p->Windows->Graphs->GraphOpened = [this](TMDIChildGraphic& w) {
    // A graph window's repeat and extend requests run as the menu commands do.
    w.RepeatRequested = [this] { RunAnalysisCommand(TCmd::AnalysisRepeat); };
    w.ExtendRequested = [this] { RunAnalysisCommand(TCmd::AnalysisExtend); };
  };
  p->Windows->PlaceNew = [this](QMdiSubWindow& w) { PlaceNewWindow(w); };
  p->Windows->Changer = changer_;
  p->Windows->PropertyEditorAttached = [this](project::TDesktop& d, bool attach) {
    // Detaching clears the editor only when it shows this desktop; attaching sets it only while
    // this desktop is active.
    if (!attach && propertyEditor_->Core().Project() == &d) propertyEditor_->SetProject(nullptr);
    if (attach && ActiveDesktop() == &d) propertyEditor_->SetProject(&d);
  };
  p->Windows->PropertyEditorRefresh = [this](project::TDesktop& d) {
    if (propertyEditor_->Core().Project() == &d) propertyEditor_->LoadSelection();
  };
  p->Desktop = std::make_unique<project::TDesktop>(
      project::TDesktopContext{ui_, nullptr, desktops_.get(), p->Windows.get()});
  p->Windows->Graphs->Attach(*p->Desktop);
  // The editing state drives the menus and the hint panel.
  p->Desktop->EditSession.StateChanged = [this] { UpdateMenuItems(); };
  p->Desktop->EditSession.ShowHint = [this](schematic::THint hint) {
    const int id = hint == schematic::THint::LineStart ? kMsgLineStartHint
                   : hint == schematic::THint::LineEnd ? kMsgLineEndHint
                                                       : kMsgSchematicWindowHint;
    status_->SetHelp(M(id));
  };
  p->Desktop->Run.Manager = circuits_.get();
  p->Desktop->Run.Thread = simThread_.get();
  p->Desktop->Run.LoadModelLibraries(*ui_, programFolder_, QFileInfo(absolute).absolutePath().toStdString());
  schematic::InstallGraphicHooks(*p->Desktop->Run.Hooks);
  // Listed before Open, so ProjectOf already finds the windows the desktop opens when they get
  // activated.
  projects_.push_back(std::move(opened));
  p->Desktop->Open(file, settingsFile);
  // Stored results belong to the circuit the project compiles to now: a
  // quiet compilation keeps them and recomputes only the operating point.
  if (p->Desktop->Run.Circuit) {
    p->Desktop->Run.Config = settings_->Settings().Simulation;
    // The run starts only when the quiet compilation succeeds; the graph and watch windows are
    // refreshed in either case.
    if (p->Desktop->Recompile(project::TRecompileSender::None, false)) p->Desktop->Run.Run();
    p->Windows->Graphs->RefreshGraphWindows(true);
    p->Windows->Graphs->RefreshWatchWindow();
  }
  status_->Clear();
  UpdateMenuItems();
  return p->Windows->FirstWindow();
}

project::TDesktop* TMainForm::ActiveDesktop() const {
  TOpenProject* p = ProjectOf(mdi_->activeSubWindow());
  return p ? p->Desktop.get() : nullptr;
}

std::vector<project::TDesktop*> TMainForm::Desktops() const {
  std::vector<project::TDesktop*> all;
  for (const auto& p : projects_) all.push_back(p->Desktop.get());
  return all;
}

TMainForm::TOpenProject* TMainForm::ProjectOf(const QMdiSubWindow* window) const {
  // Null for null or for a window of no project.
  for (const auto& p : projects_)
    if (p->Windows->Owns(window)) return p.get();
  return nullptr;
}

bool TMainForm::CloseProjectWindow(TOpenProject& project, QMdiSubWindow& window) {
  // Only the project's first window stands for it; the others close freely.
  if (&window != project.Windows->FirstWindow()) return true;
  // A refused save keeps the window and the project open.
  if (!project.Desktop->AskSave()) return false;
  // The window closes itself once this returns.
  project.Windows->Release(&window);
  project.Desktop->Close();
  // The project is deleted here, before the window finishes closing.
  DropProject(project);
  UpdateMenuItems();
  return true;
}

void TMainForm::DropProject(TOpenProject& project) {
  // Out of the list first: closing windows activates others, which looks the list up.
  std::unique_ptr<TOpenProject> gone;
  for (auto it = projects_.begin(); it != projects_.end(); ++it)
    if (it->get() == &project) {
      gone = std::move(*it);
      projects_.erase(it);
      break;
    }
  // The property editor is detached first; gone is destroyed on leaving, desktop first, then its
  // windows.
  if (gone && propertyEditor_ && propertyEditor_->Core().Project() == gone->Desktop.get())
    propertyEditor_->SetProject(nullptr);
}

bool TMainForm::CloseAllProjects() {
  // Every question first: a Cancel anywhere leaves every window as it was.
  std::vector<std::pair<TOpenProject*, TAnswer>> projectAnswers;
  for (const auto& p : projects_) {
    const TAnswer answer = p->Desktop->AskSaveQuestion();
    if (answer == TAnswer::Cancel) return false;
    projectAnswers.emplace_back(p.get(), answer);
  }
  std::vector<std::pair<TMDIChildText*, TAnswer>> fileAnswers;
  for (QMdiSubWindow* w : mdi_->subWindowList()) {
    auto* text = qobject_cast<TMDIChildText*>(w);
    // Only modified text windows of no project are asked.
    if (!text || ProjectOf(w) || !text->Modified()) continue;
    const TAnswer answer = ui_->Ask(WithToken(kMsgAskSave, text->FileName()).toStdString(), TButtons::YesNoCancel);
    if (answer == TAnswer::Cancel) return false;
    fileAnswers.emplace_back(text, answer);
  }
  // Then the answers: what cannot be saved stays open with its changes.
  for (auto& [text, answer] : fileAnswers) {
    if (answer == TAnswer::No) {
      text->SetModified(false);
    } else if (!text->SaveAs(text->FileName()).isEmpty()) {
      ui_->ShowMessage(WithToken(kMsgCannotWriteFile, text->FileName()).toStdString(), TMsgKind::Error);
      return false;
    }
  }
  for (auto& [p, answer] : projectAnswers) {
    // A failed save stops here; projects handled before it are already closed.
    if (!p->Desktop->ApplySaveAnswer(answer)) return false;
    p->Desktop->Close();
    DropProject(*p);
  }
  return true;
}

void TMainForm::SwitchMode(bool graphics) {
  QMdiSubWindow* active = mdi_->activeSubWindow();
  TOpenProject* p = ProjectOf(active);
  if (!p) return;
  // The project's windows change; a maximised one hands its state on.
  const bool maximised = active->isMaximized();
  // The desktop swaps the project's windows; the active window may be gone afterwards.
  if (graphics)
    p->Desktop->SwitchToGraphics();
  else
    p->Desktop->SwitchToText();
  p->Desktop->UpdateCaptions();
  // The new first window is maximised and activated only when the old active window was maximised.
  if (QMdiSubWindow* first = p->Windows->FirstWindow(); first && maximised) {
    first->showMaximized();
    mdi_->setActiveSubWindow(first);
  }
}

void TMainForm::SchematicSettingsChanged() {
  // The program's switches and grid go into every project's drawing, and each schematic window
  // repaints.
  for (const auto& p : projects_) {
    p->Desktop->Drawing.Switches = schematicSettings_->Switches;
    p->Desktop->Drawing.GridDiv = schematicSettings_->GridDiv;
    for (TMDIChildSchematic* w : p->Windows->SchematicWindows()) w->View().ClearAndRedraw();
  }
}

void TMainForm::ToggleDisplaySwitch(TCmd cmd) {
  schematic::TViewSwitches& s = schematicSettings_->Switches;
  switch (cmd) {
    case TCmd::ViewElementNames: s.ElementNamesVisible = !s.ElementNamesVisible; break;
    case TCmd::ViewElementValues: s.ElementValuesVisible = !s.ElementValuesVisible; break;
    case TCmd::ViewModelNames: s.ModelNamesVisible = !s.ModelNamesVisible; break;
    case TCmd::ViewPins: s.PinsVisible = !s.PinsVisible; break;
    case TCmd::ViewVoltages: s.VMarkersVisible = !s.VMarkersVisible; break;
    case TCmd::ViewCurrents: s.IMarkersVisible = !s.IMarkersVisible; break;
    // Any other command changes nothing and repaints nothing.
    default: return;
  }
  // Every drawing shows the program's switches; its windows repaint.
  for (const auto& p : projects_) {
    p->Desktop->Drawing.Switches = s;
    for (TMDIChildSchematic* w : p->Windows->SchematicWindows()) w->View().ClearAndRedraw();
  }
}

bool TMainForm::SimulationDone() {
  // True when every project with a circuit can be held and has no elements or all tasks done; a
  // project that cannot be held counts as not done. Each Hold is paired with Wake, also on the
  // early returns; with no circuits at all the result is true.
  for (const auto& p : projects_) {
    project::TProjectRun& run = p->Desktop->Run;
    if (!run.Circuit) continue;
    if (!run.Hold()) {
      run.Wake();
      return false;
    }
    const bool done = run.Circuit->Elements.empty() || run.Circuit->AllTasksDone();
    run.Wake();
    if (!done) return false;
  }
  return true;
}

void TMainForm::RefreshGraphWindows() {
  for (const auto& p : projects_)
    if (p->Windows->Graphs) {
      p->Windows->Graphs->RefreshGraphWindows(true);
      p->Windows->Graphs->RefreshWatchWindow();
    }
}

TMDIChildGraphic* TMainForm::ActiveGraph() const { return qobject_cast<TMDIChildGraphic*>(mdi_->activeSubWindow()); }

void TMainForm::RunAnalysisCommand(TCmd cmd) {
  TOpenProject* p = ProjectOf(mdi_->activeSubWindow());
  // Needs a project with graph windows.
  if (!p || !p->Windows->Graphs) return;
  project::TDesktop& d = *p->Desktop;
  TGraphWindows& views = *p->Windows->Graphs;
  // Relative names resolve in the project's folder, and the current simulation settings go into
  // the run.
  QDir::setCurrent(QFileInfo(Q(d.ProjectFile)).absolutePath());
  d.Run.Config = settings_->Settings().Simulation;
  TMDIChildGraphic* graph = ActiveGraph();
  using C = project::TAnalysisCommand;
  switch (cmd) {
    case TCmd::AnalysisRun: analysis_->RunProject(d, views); break;
    // Repeat and Extend need an active graph window; the other analyses take it or null.
    case TCmd::AnalysisRepeat: if (graph) analysis_->Repeat(d, views, *graph); break;
    case TCmd::AnalysisExtend: if (graph) analysis_->Extend(d, views, *graph); break;
    case TCmd::AnalysisDc: analysis_->Analysis(d, views, graph, C::OperatingPoint); break;
    case TCmd::AnalysisDcParam: analysis_->Analysis(d, views, graph, C::DCSweep); break;
    case TCmd::AnalysisTransient: analysis_->Analysis(d, views, graph, C::Transient); break;
    case TCmd::AnalysisFrequency: analysis_->Analysis(d, views, graph, C::Frequency); break;
    case TCmd::AnalysisAcParam: analysis_->Analysis(d, views, graph, C::ACParametric); break;
    case TCmd::AnalysisFourier: analysis_->Analysis(d, views, graph, C::Fourier); break;
    default: break;
  }
  // The pause button follows the thread, which an analysis may have resumed.
  pauseAction_->setChecked(simThread_->IsPaused());
  UpdateMenuItems();
}

void TMainForm::WindowActivated(QMdiSubWindow* window) {
  auto* graph = qobject_cast<TMDIChildGraphic*>(window);
  TOpenProject* p = ProjectOf(window);
  if (!p) return;
  project::TProjectRun& run = p->Desktop->Run;
  // A project window that is not a graph clears the run's active plot.
  run.ActiveWindow = graph ? &graph->PlotWindow() : nullptr;
  if (!graph || !run.Circuit) return;
  // The window's task goes first, its circuit becomes the one the thread works on.
  if (run.Hold()) {
    run.Circuit->PreferredTask = graph->PlotWindow().TaskId;
    // The circuit becomes current only when the manager holds it.
    if (run.Manager && run.Manager->Contains(run.Circuit.get())) run.Manager->SetCurrent(run.Circuit.get());
  }
  // Wake runs whether or not Hold succeeded.
  run.Wake();
}

void TMainForm::UpdateTitle() {
  // "Nodra - [full name]" for every kind of window, with the modified marker.
  QMdiSubWindow* active = mdi_->activeSubWindow();
  QString file;
  // The active project's file first, else the absolute path of a plain text file.
  if (project::TDesktop* desktop = ActiveDesktop())
    file = Q(desktop->ProjectFile);
  else if (TMDIChildText* text = ActiveText())
    file = QFileInfo(text->FileName()).absoluteFilePath();
  // No active window or no file gives the bare title with no modified marker.
  if (!active || file.isEmpty()) {
    setWindowTitle(QStringLiteral("Nodra"));
    setWindowModified(false);
    return;
  }
  setWindowTitle(QStringLiteral("Nodra - [") + file + QStringLiteral("][*]"));
  // [*] shows the marker when the active sub-window is modified.
  setWindowModified(active->isWindowModified());
}

QMdiSubWindow* TMainForm::PlaceNewWindow(QMdiSubWindow& window) {
  std::vector<TPlace> open;
  // The normal places of the other visible, unminimised windows go to NewWindowPlace, which picks
  // one in the area.
  for (QMdiSubWindow* w : mdi_->subWindowList()) {
    if (w == &window || w->isMinimized() || !w->isVisible()) continue;
    const QRect g = NormalGeometry(*w);
    open.push_back({g.x(), g.y(), g.width(), g.height()});
  }
  QSize area = mdi_->viewport()->size();
  // Before the frame is laid out the area is a few pixels: plan for a usual one.
  if (area.width() < 320 || area.height() < 240) area = area.expandedTo(QSize(800, 600));
  const TPlace p = NewWindowPlace(area.width(), area.height(), open);
  window.setGeometry(p.Left, p.Top, p.Width, p.Height);
  return &window;
}

void TMainForm::ArrangeWindows(bool tile) {
  std::vector<QMdiSubWindow*> windows;
  // The active window ends on top: the cascade's last place, the tiling's first.
  for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::StackingOrder))
    if (!w->isMinimized() && w->isVisible()) windows.push_back(w);
  if (windows.empty()) return;
  // StackingOrder lists the topmost window last; reversing it puts the active window in the
  // tiling's first place.
  if (tile) std::reverse(windows.begin(), windows.end());
  const QSize area = mdi_->viewport()->size();
  const int n = static_cast<int>(windows.size());
  const std::vector<TPlace> places =
      tile ? TilePlaces(area.width(), area.height(), n) : CascadePlaces(area.width(), area.height(), n);
  QMdiSubWindow* active = mdi_->activeSubWindow();
  for (int i = 0; i < n; ++i) {
    // A maximised window is restored before it gets its place.
    if (windows[i]->isMaximized()) windows[i]->showNormal();
    windows[i]->setGeometry(places[i].Left, places[i].Top, places[i].Width, places[i].Height);
    // Raising in list order leaves the last cascade place on top.
    if (!tile) windows[i]->raise();
  }
  if (active) mdi_->setActiveSubWindow(active);
}

void TMainForm::FillWindowMenu() {
  // Qt's convention: the open windows, numbered, the active one checked.
  for (QAction* a : windowList_) {
    windowMenu_->removeAction(a);
    // deleteLater lets each old item go once control returns to the event loop.
    a->deleteLater();
  }
  windowList_.clear();
  const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
  if (windows.isEmpty()) return;
  windowList_.push_back(windowMenu_->addSeparator());
  for (int i = 0; i < windows.size(); ++i) {
    QMdiSubWindow* w = windows[i];
    QString title = w->windowTitle();
    // [*] becomes * when the window is modified and is removed otherwise; & is doubled so titles
    // show literally.
    title.replace(QStringLiteral("[*]"), w->isWindowModified() ? QStringLiteral("*") : QString());
    title.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Only the first nine windows get the &1 to &9 accelerators.
    QAction* a = windowMenu_->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(title) : title);
    a->setCheckable(true);
    a->setChecked(w == mdi_->activeSubWindow());
    // The QPointer turns null if the window is deleted before its item is chosen, and the item
    // then does nothing.
    connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
      if (!w) return;
      if (w->isMinimized()) w->showNormal();
      mdi_->setActiveSubWindow(w);
    });
    windowList_.push_back(a);
  }
}

void TMainForm::FileSaveAsItemClick() {
  TMDIChildText* text = ActiveText();
  project::TDesktop* desktop = ActiveDesktop();
  if (!text && !desktop) return;
  // The text window's file is proposed, or the project file for another project window.
  const QString current = text ? text->FileName() : Q(desktop->ProjectFile);
  const QString name =
      QFileDialog::getSaveFileName(this, M(kMsgSaveAsTitle), current, DialogFilter(kMsgSaveFilter));
  if (!name.isEmpty()) SaveActiveAs(name);
}

}  // namespace nodra::app
