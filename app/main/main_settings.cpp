/*
 * Keeps one TProgramSettings record and moves it between the QSettings store, the form and the
 * parts that use it. Start reads the record, then hands it out: colours to the program colour
 * table, schematic values to the form's shared schematic settings, bar places to TMainToolbars,
 * the working folder to the process, the library list to the known libraries. It also reopens the
 * last session's projects. Close gathers the same values back and writes them, but only after a
 * Start, since only Start supplies the store. Text windows are styled lazily through a generation
 * number, and the Options commands run dialogs that are created on first use.
 */
#include "app/main/main_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>

#include "app/settings/algorithm_setup.h"
#include "app/settings/graph_setup.h"
#include "app/settings/schematic_setup.h"
#include "app/main/library_commands.h"
#include "app/main/main_form.h"
#include "app/main/main_toolbars.h"
#include "app/text/mdi_child_text.h"
#include "app/settings/paths_setup.h"
#include "app/schematic/schematic_view.h"
#include "app/settings/settings_messages.h"
#include "app/main/status_line.h"
#include "app/settings/text_editor_setup.h"
#include "app/text/text_editor_style.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"
#include "project/desktop.h"

namespace nodra::app {

namespace {

// Name of the dynamic property in which each text window keeps the styleGeneration_ it was last
// styled with.
const char* const kStyleProperty = "nodraTextStyle";

// The schematic windows draw with their own record; the stored values go
// there at start and come back at close.
void ToSchematic(const TProgramSettings& p, TSchematicSettings& s) {
  s.GridVisible = p.GridVisible;
  s.GridActive = p.GridActive;
  s.GridDiv = p.GridDiv;
  s.GridColor = p.GridColor;
  s.ViewMoveCoeff = p.ViewMoveCoeff;
  s.ViewZoomCoeff = p.ViewZoomCoeff;
  s.Ortho = p.Ortho;
  s.PinSnap = p.PinSnap;
  s.PinSnapRadius = p.PinSnapRadius;
  s.ElementSelRadius = p.ElementSelRadius;
  s.Switches.PinsVisible = p.PinsVisible;
  s.Switches.ElementNamesVisible = p.ElementNamesVisible;
  s.Switches.ModelNamesVisible = p.ModelNamesVisible;
  s.Switches.ElementValuesVisible = p.ElementValuesVisible;
  s.Switches.VMarkersVisible = p.VMarkersVisible;
  s.Switches.IMarkersVisible = p.IMarkersVisible;
  s.Switches.ElementSelColor = p.ElementSelColor;
  s.Switches.BackgroundColor = p.BackgroundColor;
  s.Switches.ViewAutoRefresh = p.ViewAutoRefresh;
}

// The reverse of ToSchematic, used at close and before the schematic dialog so that View menu
// switch changes reach the program record; GridDiv is cast to double on the way.
void FromSchematic(const TSchematicSettings& s, TProgramSettings& p) {
  p.GridVisible = s.GridVisible;
  p.GridActive = s.GridActive;
  p.GridDiv = static_cast<double>(s.GridDiv);
  p.GridColor = s.GridColor;
  p.ViewMoveCoeff = s.ViewMoveCoeff;
  p.ViewZoomCoeff = s.ViewZoomCoeff;
  p.Ortho = s.Ortho;
  p.PinSnap = s.PinSnap;
  p.PinSnapRadius = s.PinSnapRadius;
  p.ElementSelRadius = s.ElementSelRadius;
  p.PinsVisible = s.Switches.PinsVisible;
  p.ElementNamesVisible = s.Switches.ElementNamesVisible;
  p.ModelNamesVisible = s.Switches.ModelNamesVisible;
  p.ElementValuesVisible = s.Switches.ElementValuesVisible;
  p.VMarkersVisible = s.Switches.VMarkersVisible;
  p.IMarkersVisible = s.Switches.IMarkersVisible;
  p.ElementSelColor = s.Switches.ElementSelColor;
  p.BackgroundColor = s.Switches.BackgroundColor;
  p.ViewAutoRefresh = s.Switches.ViewAutoRefresh;
}

}  // namespace

// The toolbars get the form as their Qt parent, which owns them; only a raw pointer is kept here.
TMainSettings::TMainSettings(TMainForm& form, IUserInterface& ui, std::string programFolder)
    : form_(form), ui_(ui), programFolder_(std::move(programFolder)), toolbars_(new TMainToolbars(form, programFolder_)) {
  // Windows opened by any command get the look when they first show up.
  connect(&form.MdiArea(), &QMdiArea::subWindowActivated, this, [this] { StyleTextWindows(false); });
  // The colour table feeds the editor look, so new colours restyle every text window, not only new
  // ones.
  connect(&form.LibraryCommands(), &TLibraryCommands::ColorsApplied, this, [this] { StyleTextWindows(true); });
  // Places the bars from the default record, so they have a layout even before or without Start.
  toolbars_->Apply(settings_);
}

TMainSettings::~TMainSettings() = default;

TSettingsStart TMainSettings::Start(std::unique_ptr<QSettings> store, bool projectGiven) {
  store_ = std::move(store);
  TProgramSettings read;
  // Only a Loaded result replaces the defaults; on any other result the defaults are still applied
  // below.
  const TSettingsStart start = ReadStartSettings(*store_, ui_, read);
  if (start == TSettingsStart::Loaded) settings_ = read;
  results::ProgramColorTable() = settings_.Colors;
  ToSchematic(settings_, form_.SchematicSettings());
  toolbars_->Apply(settings_);
  // The current folder changes only when a folder is stored and still exists; otherwise it is left
  // as it is.
  if (!settings_.WorkDir.isEmpty() && QFileInfo(settings_.WorkDir).isDir()) QDir::setCurrent(settings_.WorkDir);
  ntl::TKnownLibraryList& libraries = ntl::KnownLibraries();
  if (start == TSettingsStart::Loaded) libraries.Entries = settings_.LibraryList;
  // Runs after the setCurrent above, so the standard library is registered against the stored
  // working folder. It also runs when a loaded list is empty.
  if (libraries.Empty())
    ntl::RegisterStandardLibrary(libraries, ui_, programFolder_, QDir::currentPath().toStdString());
  form_.LibraryCommands().Libraries().RefreshLibraries();
  // Raises the generation so that windows styled with the defaults, such as those opened by the
  // constructor's hooks, are restyled with the loaded look.
  StyleTextWindows(true);
  // Without loaded settings there is no status text and no reopening of the last session.
  if (start != TSettingsStart::Loaded) return start;
  form_.StatusLine().SetActivity(QString::fromStdString(Msg(kMsgSettingsLoaded)));
  if (!projectGiven) {
    for (const QString& file : SplitOpenFiles(settings_.OpenFiles)) {
      // A project moved next to the working folder is still found by its name.
      const QString bare = QFileInfo(file).fileName();
      // The stored path is kept when it exists, or when the bare name does not exist either, so a
      // failure is reported on the stored path. Example: "D:/old/a.ntl" is gone and "a.ntl" exists
      // in the current folder, so "a.ntl" is opened.
      form_.OpenProject(QFileInfo::exists(file) || !QFileInfo::exists(bare) ? file : bare);
    }
  }
  return start;
}

// Paths are made absolute and deduplicated without regard to case, so the active project, added
// first, stays first even when another window names it again.
QStringList TMainSettings::OpenProjectFiles() const {
  QStringList files;
  auto add = [&files](const QString& file) {
    if (file.isEmpty()) return;
    const QString absolute = QFileInfo(file).absoluteFilePath();
    if (!files.contains(absolute, Qt::CaseInsensitive)) files << absolute;
  };
  auto projectOfActive = [&] {
    if (project::TDesktop* desktop = form_.ActiveDesktop()) return QString::fromStdString(desktop->ProjectFile);
    TMDIChildText* text = form_.ActiveText();
    return text ? text->FileName() : QString();
  };
  add(projectOfActive());
  // A schematic window names its project only while it is the active one.
  QMdiArea& mdi = form_.MdiArea();
  QMdiSubWindow* active = mdi.activeSubWindow();
  // Text windows carry their own file name. Any other window is briefly made active so that
  // ActiveDesktop can report its project. Each activation also emits subWindowActivated, which
  // runs StyleTextWindows(false).
  for (QMdiSubWindow* w : mdi.subWindowList()) {
    if (auto* text = qobject_cast<TMDIChildText*>(w)) {
      add(text->FileName());
      continue;
    }
    mdi.setActiveSubWindow(w);
    add(projectOfActive());
  }
  // Gives the focus back to the window that was active before the walk.
  if (active) mdi.setActiveSubWindow(active);
  return files;
}

// Order of capture: toolbar places, open files, library list, colours, then the live schematic
// values, so the record written reflects the session as it ends.
void TMainSettings::Close(const QStringList& openFiles) {
  if (!store_) return;
  toolbars_->Capture(settings_);
  settings_.OpenFiles = JoinOpenFiles(openFiles);
  settings_.LibraryList = ntl::KnownLibraries().Entries;
  settings_.Colors = results::ProgramColorTable();
  FromSchematic(form_.SchematicSettings(), settings_);
  WriteCloseSettings(*store_, settings_);
}

// Each dialog is filled from the current record before it runs, and the record changes only on
// Accepted; a cancelled dialog still returns true because the command was handled.
bool TMainSettings::Run(TCmd cmd) {
  switch (cmd) {
    case TCmd::OptionsTextEditor: {
      TTextEditorSetup& dialog = TextEditorDialog();
      dialog.SetValues(settings_.TextEditor);
      if (dialog.exec() == QDialog::Accepted) SetTextEditor(dialog.Values());
      return true;
    }
    case TCmd::OptionsAlgorithm: {
      TAlgorithmSetup& dialog = AlgorithmDialog();
      dialog.SetValues(settings_.Simulation);
      if (dialog.exec() == QDialog::Accepted) SetSimulation(dialog.Values());
      return true;
    }
    case TCmd::OptionsGraphs: {
      TGraphSetup& dialog = GraphDialog();
      dialog.SetValues(settings_.XDivWidth, settings_.YDivWidth);
      if (dialog.exec() == QDialog::Accepted) SetGraphDivisions(dialog.XDivWidth(), dialog.YDivWidth());
      return true;
    }
    case TCmd::OptionsSchematic: {
      TSchematicSetup& dialog = SchematicDialog();
      // Pulls the live schematic values first, so the dialog shows what the windows use now and
      // not the values stored at start.
      FromSchematic(form_.SchematicSettings(), settings_);
      dialog.SetValues(settings_);
      if (dialog.exec() == QDialog::Accepted) SetSchematicEditor(dialog.Values());
      return true;
    }
    case TCmd::OptionsDirectories: {
      TPathsSetup& dialog = PathsDialog();
      dialog.SetWorkDir(settings_.WorkDir);
      if (dialog.exec() == QDialog::Accepted) SetWorkDir(dialog.WorkDir());
      return true;
    }
    case TCmd::ViewToolbarMain:
    case TCmd::ViewToolbarPrimitives:
    case TCmd::ViewToolbarAnalog:
    case TCmd::ViewToolbarDigital:
    case TCmd::ViewToolbarCoordinates:
      return true;  // the menu item switches its bar itself
    default:
      return false;
  }
}

void TMainSettings::SetTextEditor(const TTextEditorSettings& settings) {
  settings_.TextEditor = settings;
  StyleTextWindows(true);
}

// Only stored; nothing here passes the configuration on to a running simulation.
void TMainSettings::SetSimulation(const engine::TConfiguration& config) { settings_.Simulation = config; }

void TMainSettings::SetGraphDivisions(int xDivWidth, int yDivWidth) {
  settings_.XDivWidth = xDivWidth;
  settings_.YDivWidth = yDivWidth;
  emit GraphSettingsChanged();
}

// Only stored; nothing here changes the current folder, which Start sets from this value.
void TMainSettings::SetWorkDir(const QString& folder) { settings_.WorkDir = folder; }

// Pulls the live values first, so fields of the program record outside TSchematicSetupValues keep
// their current state. Then the dialog's slice is overwritten through the base-class reference.
void TMainSettings::SetSchematicEditor(const TSchematicSetupValues& v) {
  TProgramSettings& p = settings_;
  FromSchematic(form_.SchematicSettings(), p);
  static_cast<TSchematicSetupValues&>(p) = v;
  // The display switches of the View menu stay as they are.
  ApplyProgramSettings(form_.SchematicSettings(), p, false);
  form_.SchematicSettingsChanged();
}

// Each dialog is parented to the form, which deletes it. Later calls reuse it, so it keeps
// whatever it showed last.
TSchematicSetup& TMainSettings::SchematicDialog() {
  if (!schematicDialog_) schematicDialog_ = new TSchematicSetup(ui_, &form_);
  return *schematicDialog_;
}

// Example: with the generation at 1, a new window has no property, reads as 0, is styled and
// tagged 1, and is skipped on later calls. When all is set, the generation becomes 2 and every
// window differs from it, so every window is restyled.
void TMainSettings::StyleTextWindows(bool all) {
  if (all) ++styleGeneration_;
  for (QMdiSubWindow* w : form_.MdiArea().subWindowList()) {
    auto* text = qobject_cast<TMDIChildText*>(w);
    if (!text || text->property(kStyleProperty).toInt() == styleGeneration_) continue;
    ApplyTextEditorSettings(*text->Editor(), settings_.TextEditor, results::ProgramColorTable());
    text->setProperty(kStyleProperty, styleGeneration_);
  }
}

TTextEditorSetup& TMainSettings::TextEditorDialog() {
  if (!textDialog_) textDialog_ = new TTextEditorSetup(results::ProgramColorTable(), &form_);
  return *textDialog_;
}

TAlgorithmSetup& TMainSettings::AlgorithmDialog() {
  if (!algorithmDialog_) algorithmDialog_ = new TAlgorithmSetup(ui_, &form_);
  return *algorithmDialog_;
}

TGraphSetup& TMainSettings::GraphDialog() {
  if (!graphDialog_) graphDialog_ = new TGraphSetup(ui_, &form_);
  return *graphDialog_;
}

TPathsSetup& TMainSettings::PathsDialog() {
  if (!pathsDialog_) pathsDialog_ = new TPathsSetup(&form_);
  return *pathsDialog_;
}

}  // namespace nodra::app
