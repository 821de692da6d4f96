// The desktop's life without the schematic: opening, settings, text mode,
// captions, the save question and the watched variables.
#include "project/desktop.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/result_adapters.h"
#include "ntl/atomic_file.h"
#include "ntl/messages.h"
#include "ntl/same_text.h"
#include "ntl/scaled.h"
#include "ntl/user_interface.h"
#include "project/desktop_messages.h"
#include "project/project_results.h"

namespace nodra::project {

namespace {

// Drops the folder; an empty path gives an empty name.
std::string FileNameOnly(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Binary mode keeps line ends as stored; a file that cannot be opened gives an empty text and no
// error.
std::string ReadWholeFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Only the first "%s" is replaced; a message without one comes back unchanged.
std::string WithFileName(int msg, const std::string& fileName) {
  std::string text = Msg(msg);
  if (auto p = text.find("%s"); p != std::string::npos) text.replace(p, 2, fileName);
  return text;
}

// Names compare case-insensitively, so "Vout" is not added beside "VOUT"; the spelling already
// stored stays.
void AddName(std::vector<std::string>& list, const std::string& name) {
  if (std::none_of(list.begin(), list.end(), [&](const std::string& s) { return ntl::SameText(s, name); }))
    list.push_back(name);
}

// Removes every entry equal to name, ignoring case.
void RemoveName(std::vector<std::string>& list, const std::string& name) {
  std::erase_if(list, [&](const std::string& s) { return ntl::SameText(s, name); });
}

}  // namespace

// ---- the list of open desktops ---------------------------------------------

void TDesktopList::Add(TDesktop* desktop) {
  // Every method holds lock_ for its whole body; adding a desktop twice keeps one entry.
  std::lock_guard guard(lock_);
  if (std::find(desktops_.begin(), desktops_.end(), desktop) == desktops_.end()) desktops_.push_back(desktop);
}

void TDesktopList::Remove(TDesktop* desktop) {
  std::lock_guard guard(lock_);
  std::erase(desktops_, desktop);
}

// Returns the first desktop whose project file matches ignoring case; the pointer is handed out
// after the lock is released.
TDesktop* TDesktopList::Find(const std::string& projectFile) const {
  std::lock_guard guard(lock_);
  for (TDesktop* d : desktops_)
    if (ntl::SameText(d->ProjectFile, projectFile)) return d;
  return nullptr;
}

size_t TDesktopList::Count() const {
  std::lock_guard guard(lock_);
  return desktops_.size();
}

// ---- life ------------------------------------------------------------------

TDesktop::TDesktop(const TDesktopContext& context, const std::string& settingsFile)
    : SettingsFile(settingsFile), UndoBuffer(Drawing, &host_), WireManager(Drawing), context_(context) {
  // From here on the drawing reports to host_ and records its undo steps in UndoBuffer.
  Drawing.Desktop = &host_;
  Drawing.SetUndoSink(&UndoBuffer);
  // A compile error is shown in the text: a schematic is switched to text mode for it.
  Run.Observer.CompileError = [this](const ntl::TErrorInfo& error, const ntl::TPropertyList&) {
    // The error's place is in the generated text, which the text window must show.
    if (EditMode == kModeGraphics) {
      // After the switch EditMode is kModeText, so a later compile error skips this block.
      LeaveGraphicsMode(true);
      EnterTextMode();
    }
    // Stored so Open can return an error raised while it runs.
    LastError = error;
    ShowError(error);
  };
  Run.Observer.ResultsChanged = [this] { host_.RefreshResults(); };
  // Registers with the shared list, if there is one; the destructor removes it after Close.
  if (context_.List) context_.List->Add(this);
}

TDesktop::~TDesktop() {
  // Close runs once: after an earlier explicit Close only the removal from the list remains.
  Close();
  if (context_.List) context_.List->Remove(this);
}

ntl::TErrorInfo TDesktop::Open(const std::string& projectFile, const std::string& settingsFile) {
  ProjectFile = projectFile;
  SettingsFile = settingsFile;
  Run.ProjectFile = projectFile;
  // Cleared so the returned error belongs to this opening only.
  LastError.Clear();
  // A desktop that only derives the netlist opens no windows: nothing to tell.
  std::optional<TProjectSettings> loaded = LoadProjectSettings(settingsFile, Discarding ? nullptr : context_.Ui);
  settings_ = loaded.value_or(TProjectSettings{});
  // A project without settings has never been drawn: it is text.
  if (!loaded) settings_.EditMode = TEditMode::Text;

  if (settings_.EditMode == TEditMode::Text)
    EnterTextMode();
  else
    EnterGraphicsMode();

  // SaveSettings copies these same fields back; a field added here needs its twin there.
  Run.DCDefaultVarList = settings_.DCDefaultVarList;
  Run.ACDefaultVarList = settings_.ACDefaultVarList;
  DCVarList = settings_.DCVarList;
  SaveAsModelStr = settings_.SaveAsModelStr;
  SaveAsGraphicStr = settings_.SaveAsGraphicStr;
  DefGraphicStr = settings_.DefGraphicStr;
  DefModelStr = settings_.DefModelStr;
  DefNameStr = settings_.DefNameStr;
  Run.Defaults = settings_.Defaults;
  ClassDefCompressed = settings_.ClassDefCompressed;

  IUserInterface& ui = *context_.Ui;
  std::error_code ec;
  // The error_code overload makes an unreadable path count as no results file instead of throwing.
  if (LoadResults && std::filesystem::is_regular_file(ResultsFileOf(ProjectFile), ec)) {
    ui.SetStatus(Msg(kMsgLoadingResults));
    Run.LoadResults(&ui);
  }
  ui.SetStatus(Msg(kMsgLoadingWindows));
  // The DC value window shows results only. Graph windows open without them
  // too: the next run computes their tasks again, and their formulas and
  // views are not lost when the results file is missing.
  if (Run.Circuit && settings_.DCWatchVisible) {
    WatchWindow = settings_.DCWatchWnd;
    if (context_.Views) context_.Views->OpenWatchWindow(*this);
  }
  Run.OpenWindows(settings_.ResultWindows);
  if (context_.Views && !Run.PlotWindows.empty()) context_.Views->OpenGraphWindows(*this);
  UpdateCaptions();
  if (context_.Views) {
    // Only a schematic needs drawing; menus are refreshed in either mode.
    if (EditMode == kModeGraphics) context_.Views->Redraw(*this);
    context_.Views->UpdateMenus(*this);
  }
  return LastError;
}

std::optional<std::string> TDesktop::SaveSettings() {
  // A discarded desktop writes nothing and reports no error. Otherwise the returned text, if any,
  // is an error message that Close shows.
  if (Discarding) return std::nullopt;
  if (context_.Views) context_.Views->StoreStates(*this);
  settings_.DCDefaultVarList = Run.DCDefaultVarList;
  settings_.ACDefaultVarList = Run.ACDefaultVarList;
  settings_.DCVarList = DCVarList;
  // Visibility is whether WatchWindow holds a rectangle; a hidden window keeps the rectangle
  // stored last.
  settings_.DCWatchVisible = WatchWindow.has_value();
  if (WatchWindow) settings_.DCWatchWnd = *WatchWindow;
  settings_.SaveAsModelStr = SaveAsModelStr;
  settings_.SaveAsGraphicStr = SaveAsGraphicStr;
  settings_.DefGraphicStr = DefGraphicStr;
  settings_.DefModelStr = DefModelStr;
  settings_.DefNameStr = DefNameStr;
  settings_.Defaults = Run.Defaults;
  settings_.ClassDefCompressed = ClassDefCompressed;
  if (Run.Circuit) Run.Circuit->SaveResults();
  // Rebuilt from the open plot windows, so a window closed since the last save is dropped.
  settings_.ResultWindows.clear();
  for (const auto& w : Run.PlotWindows) settings_.ResultWindows.push_back(w->ToSettings());
  if (TextWindow) settings_.TextWnd = *TextWindow;
  // Outside graphics mode the schematic windows saved earlier stay as they were.
  if (EditMode == kModeGraphics) settings_.GraphEditWindows = SchematicWindows;
  // kModeSwitching is stored as graphics.
  settings_.EditMode = EditMode == kModeText ? TEditMode::Text : TEditMode::Graphics;
  return SaveProjectSettings(SettingsFile, settings_);
}

void TDesktop::Close() {
  // Set first, so a Close reached again during the steps below returns at once.
  if (closed_) return;
  closed_ = true;
  if (!ProjectFile.empty()) {
    // Settings are saved before leaving the mode, because LeaveTextMode resets TextWindow, which
    // SaveSettings stores as the text window's place.
    if (auto error = SaveSettings()) context_.Ui->ShowMessage(*error, TMsgKind::Error);
    if (EditMode == kModeText)
      LeaveTextMode();
    else if (EditMode == kModeGraphics)
      LeaveGraphicsMode();
  }
  if (context_.Views) context_.Views->CloseAll(*this);
  // Undo history is dropped after the views close and before the drawing itself.
  UndoBuffer.ClearAll();
  CloseGraphics();
}

// ---- text mode ---------------------------------------------------------------

ntl::ICompileHooks* TDesktop::Hooks() { return context_.Hooks ? context_.Hooks : Run.Hooks.get(); }

void TDesktop::EnterTextMode() {
  EditMode = kModeText;
  // TextWindowPlaced records whether a stored rectangle exists; otherwise a 350 by 480 window at
  // the origin is used.
  TextWindowPlaced = settings_.TextWnd.has_value();
  TextWindow = settings_.TextWnd.value_or(TRect{0, 0, 350, 480});
  Text = ReadWholeFile(ProjectFile);
  // savedText_ is the baseline that HasUnsavedChanges and SaveText compare against.
  savedText_ = Text;
  if (context_.Views) context_.Views->OpenTextWindow(*this);
  Modified = false;
}

void TDesktop::LeaveTextMode() {
  // Without a text window nothing happens and EditMode keeps its value.
  if (!TextWindow) return;
  if (context_.Views) context_.Views->StoreStates(*this);
  if (!Discarding) {
    // Skipped when discarding; otherwise the window place goes into settings_ before SaveProject
    // runs.
    settings_.TextWnd = *TextWindow;
    SaveProject();
  }
  if (context_.Views) context_.Views->CloseTextWindow(*this);
  TextWindow.reset();
  Text.clear();
  savedText_.clear();
  // Neither mode until the next Enter call sets one.
  EditMode = kModeSwitching;
}

bool TDesktop::SwitchToGraphics() {
  if (EditMode == kModeGraphics) return true;
  LeaveTextMode();
  return EnterGraphicsMode();
}

void TDesktop::SwitchToText() {
  if (EditMode == kModeText) return;
  LeaveGraphicsMode();
  EnterTextMode();
}

bool TDesktop::SaveText(const std::string& target) {
  if (context_.Views) context_.Views->StoreStates(*this);
  // An unchanged text is not rewritten under its own name.
  if (!Modified && Text == savedText_ && target == ProjectFile) return true;
  try {
    // An exception from the write leaves Modified and savedText_ as they were.
    ntl::WriteFileAtomically(target, Text);
  } catch (const std::exception&) {
    context_.Ui->ShowMessage(WithFileName(kMsgCannotWrite, target), TMsgKind::Error);
    return false;
  }
  // Saving under another name clears Modified but keeps the old baseline, so HasUnsavedChanges
  // still sees the text differ from the project file.
  if (target == ProjectFile) savedText_ = Text;
  Modified = false;
  return true;
}

// ---- captions and the save question -------------------------------------------

TDesktopCaptions TDesktop::Captions() const {
  TDesktopCaptions c;
  std::string project = FileNameOnly(ProjectFile);
  // The results name follows the settings file when there is one, otherwise the project file.
  std::string results = FileNameOnly(ResultsFileOf(SettingsFile.empty() ? ProjectFile : SettingsFile));
  if (TextWindow) c.TextWindow = project;
  c.MainWindow = "Nodra - [" + ProjectFile + "]";
  if (WatchWindow) c.WatchWindow = results + " - DC";
  for (const auto& w : Run.PlotWindows) {
    std::string caption = results;
    // Kinds 1 to 4 and 6 get a suffix naming the analysis; kind 4 also shows its parameter and its
    // frequency scaled to four digits; any other kind gets the bare results name.
    switch (w->Kind) {
      case 1: caption += " - DC (" + Msg(kMsgWordParameter) + ": " + w->Record.Parameter + ")"; break;
      case 2: caption += " - DC (" + Msg(kMsgWordTransient) + ")"; break;
      case 3: caption += " - AC (" + Msg(kMsgWordFrequencyDomain) + ")"; break;
      case 4:
        caption += " - AC (" + Msg(kMsgWordParameter) + ": " + w->Record.Parameter + " / " +
                   Msg(kMsgWordFrequencyDomain) + ": " + ntl::FormatScaled(w->Record.Frequency, 4) + "Hz)";
        break;
      case 6: caption += " - FFT"; break;
      default: break;
    }
    c.GraphWindows.push_back(caption);
  }
  // Schematic windows are numbered from 1 in list order.
  for (size_t i = 0; i < SchematicWindows.size(); ++i)
    c.SchematicWindows.push_back(project + " (" + std::to_string(i + 1) + ")");
  return c;
}

void TDesktop::UpdateCaptions() {
  if (context_.Views) context_.Views->SetCaptions(Captions());
}

bool TDesktop::HasUnsavedChanges() {
  if (context_.Views) context_.Views->StoreStates(*this);
  // Unsaved means Modified, or an open text window whose text differs from the text saved last.
  return Modified || (TextWindow && Text != savedText_);
}

TAnswer TDesktop::AskSaveQuestion() {
  // With nothing to save this answers Yes without a dialog, and ApplySaveAnswer then writes
  // nothing.
  if (!HasUnsavedChanges()) return TAnswer::Yes;
  return context_.Ui->Ask(WithFileName(kMsgAskSave, ProjectFile), TButtons::YesNoCancel);
}

bool TDesktop::ApplySaveAnswer(TAnswer answer) {
  switch (answer) {
    case TAnswer::Cancel: return false;
    case TAnswer::No:
      // From then on Discarding stops SaveSettings and LeaveTextMode from writing.
      Discarding = true;
      Modified = ConnectionsChanged = NetlistStale = false;
      return true;
    default:
      // Saved while the windows still exist: a file that cannot be written keeps the project open.
      return !HasUnsavedChanges() || SaveProject();
  }
}

// ---- watched variables ------------------------------------------------------------

void TDesktop::AddWatchVariable(const std::string& name) {
  for (const auto& window : Run.PlotWindows) {
    TGraphWindowSettings& w = window->Settings;
    if (std::any_of(w.VarNames.begin(), w.VarNames.end(), [&](const std::string& s) { return ntl::SameText(s, name); }))
      continue;
    // A name already listed, ignoring case, is skipped. VarLabels is resized so labels stay
    // index-aligned with names, the new label empty.
    w.VarNames.push_back(name);
    w.VarLabels.resize(w.VarNames.size());
  }
  AddName(Run.DCDefaultVarList, name);
  AddName(Run.ACDefaultVarList, name);
  AddName(DCVarList, name);
  if (context_.Views) {
    context_.Views->RefreshGraphWindows(*this);
    context_.Views->RefreshWatchWindow(*this);
  }
}

void TDesktop::RemoveWatchVariable(const std::string& name) {
  for (const auto& window : Run.PlotWindows) {
    TGraphWindowSettings& w = window->Settings;
    // Walks backwards so an erase does not shift the entries still to visit; a label is erased
    // only if the shorter label list reaches that index.
    for (size_t i = w.VarNames.size(); i-- > 0;) {
      if (!ntl::SameText(w.VarNames[i], name)) continue;
      w.VarNames.erase(w.VarNames.begin() + static_cast<std::ptrdiff_t>(i));
      if (i < w.VarLabels.size()) w.VarLabels.erase(w.VarLabels.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  RemoveName(Run.DCDefaultVarList, name);
  RemoveName(Run.ACDefaultVarList, name);
  RemoveName(DCVarList, name);
  if (context_.Views) {
    context_.Views->RefreshGraphWindows(*this);
    context_.Views->RefreshWatchWindow(*this);
  }
}

// ---- what the drawing and the undo buffer report --------------------------------------

void TDesktop::THost::RefreshResults() {
  // Without views there is nothing to refresh.
  if (!d_.context_.Views) return;
  d_.context_.Views->RefreshGraphWindows(d_);
  d_.context_.Views->RefreshWatchWindow(d_);
}

std::optional<Extended> TDesktop::THost::ResultValue(const std::string& variable) {
  engine::TCircuit* circuit = d_.Run.Circuit.get();
  if (!circuit || !circuit->Buffers) return std::nullopt;
  // The first result set: the operating point of the last run.
  for (const auto& buffer : *circuit->Buffers) {
    // Buffers of other kinds and empty DC buffers are passed over.
    if (buffer->Kind != engine::kKindDC || buffer->Count() == 0) continue;
    engine::TFormulaColumn column = engine::EvaluateFormula(variable, *buffer, circuit->DCWatches);
    // A formula error, no values or an invalid first value all give no result.
    if (column.ErrorCode != 0 || column.Values.empty() || !column.Valid[0]) return std::nullopt;
    return column.Values[0];
  }
  return std::nullopt;
}

void TDesktop::THost::ModelValueChanged(bool connectionsToo) {
  // Any value change marks the project modified and the netlist stale; connections are marked only
  // when connectionsToo is set.
  d_.Modified = d_.NetlistStale = true;
  if (connectionsToo) d_.ConnectionsChanged = true;
  RefreshPropertyEditor();
}

void TDesktop::THost::MarkChanged() { d_.Modified = d_.NetlistStale = d_.ConnectionsChanged = true; }

void TDesktop::THost::RefreshPropertyEditor() {
  if (d_.context_.Views) d_.context_.Views->RefreshPropertyEditor(d_);
}

void TDesktop::THost::UpdateConnectivity(const std::string& deletedName) {
  (void)deletedName;
  // Connectivity changes mark the netlist, not Modified.
  d_.ConnectionsChanged = d_.NetlistStale = true;
}

void TDesktop::THost::RefreshUndoMenu() {
  if (d_.context_.Views) d_.context_.Views->UpdateMenus(d_);
}

}  // namespace nodra::project
