// The desktop in graphics mode: the drawing and the netlist built from the
// project file, the generated project text, renaming and replacing elements.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "ntl/atomic_file.h"
#include "ntl/class_loader.h"
#include "ntl/code_div.h"
#include "ntl/compile_hooks.h"
#include "ntl/custom_element.h"
#include "ntl/include.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"
#include "ntl/same_text.h"
#include "ntl/scaled.h"
#include "ntl/user_interface.h"
#include "ntl/writer.h"
#include "project/desktop.h"
#include "project/desktop_messages.h"
#include "project/instantiate.h"
#include "schematic/connections.h"
#include "schematic/graph_element.h"

namespace nodra::project {

using ntl::TProperty;
using ntl::TPropertyList;

namespace {

// Turns undo recording off for a scope (loading, internal rebuilds).
class TRecordingOff {
 public:
  // Remembers the previous Enabled rather than assuming true, so nested scopes work: an inner
  // TRecordingOff inside an outer one restores false, not true.
  explicit TRecordingOff(schematic::TUndoBuffer& buffer) : buffer_(buffer), enabled_(buffer.Enabled) {
    buffer_.Enabled = false;
  }
  // Restores the remembered state even when the scope is left by an early return, as in
  // ChangeClass.
  ~TRecordingOff() { buffer_.Enabled = enabled_; }
  TRecordingOff(const TRecordingOff&) = delete;
  TRecordingOff& operator=(const TRecordingOff&) = delete;

 private:
  schematic::TUndoBuffer& buffer_;
  bool enabled_;
};

// Keeps three names in step: the list entry, the element and the instance name of the element's
// property list. Lookups by entry name and the element's own texts would disagree if only the
// entry were renamed.
void NameElement(TProperty* entry, const std::string& name) {
  entry->SetName(name);
  if (ntl::TCustomElement* e = entry->Element()) {
    e->Name = name;
    if (e->Properties) e->Properties->InstanceName = name;
  }
}

// Opened in binary so line endings stay as they are, and the comparisons with generated text below
// are byte for byte. A file that cannot be opened gives an empty string.
std::string ReadWholeFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Null outside graphics mode, and also when the drawing could not be read, since NetlistCircuit is
// only set once the model Main has loaded.
TPropertyList* TDesktop::ModelMain() const { return NetlistCircuit ? &NetlistCircuit->Root() : nullptr; }

// The views come first so the offending range is already selected when the blocking message box
// appears. Code -1 is skipped because the place that produced it has already reported it.
void TDesktop::ShowError(const ntl::TErrorInfo& error) {
  // The offending text is selected before the message box, which waits for the user.
  if (context_.Views) context_.Views->ShowError(*this, error);
  // Code -1 was shown where it happened.
  if (error.Code != -1) context_.Ui->ShowMessage(ErrorMessage(error.Code, error.Token), TMsgKind::Error);
}

// Built once and cached until ForgetLibraryClasses resets libraryScope_. Each enabled library that
// is not a model library is prescanned in list order. The first error stops the loop, so the
// classes of later libraries are then missing from the list.
ntl::TClassList* TDesktop::KnownLibraryClasses() {
  if (!libraryScope_) {
    libraryScope_ = std::make_unique<TPropertyList>();
    ntl::SetHooks(*libraryScope_, Hooks());
    libraryScope_->Libraries = nullptr;  // model libraries are not loaded for class lists
    for (const std::string& entry : ntl::HooksOf(*libraryScope_).KnownLibraryList().Entries) {
      std::string file = ntl::TKnownLibraryList::FileOf(entry);
      if (ntl::TKnownLibraryList::IsDisabled(entry) || ntl::IsModelLibraryFile(file)) continue;
      ntl::Prescan(*libraryScope_, file, false);
      if (libraryScope_->Error.Code != 0) break;
    }
  }
  return libraryScope_->Classes;
}

// Builds the model Main (class kind 1) from the project file and the known libraries, then the
// drawing (kind 2) over the same compilation. Then it attaches views, opens windows and runs a
// full connection analysis. On any error it falls back to text mode.
bool TDesktop::EnterGraphicsMode() {
  EditMode = kModeGraphics;
  LastError.Clear();
  bool entered = false;
  {
    // Loading creates many entries through UndoSink. With recording off, none of them become undo
    // steps.
    TRecordingOff off(UndoBuffer);
    auto root = std::make_unique<TPropertyList>();
    ntl::SetHooks(*root, Hooks());
    root->UndoSink = &UndoBuffer;
    root->Libraries = &Libraries;
    root->ProjectFile = ProjectFile;
    // The project file is prescanned before the libraries. The error test at the top of the loop
    // stops library loading when the project file itself failed.
    ntl::Prescan(*root, ProjectFile, false);
    for (const std::string& entry : ntl::HooksOf(*root).KnownLibraryList().Entries) {
      std::string file = ntl::TKnownLibraryList::FileOf(entry);
      if (root->Error.Code != 0) break;
      if (ntl::TKnownLibraryList::IsDisabled(entry) || ntl::IsModelLibraryFile(file)) continue;
      ntl::Prescan(*root, file, false);
    }
    ntl::TStringList stack;
    if (root->Error.Code == 0) ntl::LoadClass(*root, "Main", 1, stack);
    // A Main whose base is a library model (even one that then fails) leaves
    // an element no entry holds; only this scope can free it.
    (void)ntl::TakeBuiltIn(*root);
    if (root->Error.Code == 0) ntl::ApplyClass(*root, "Main", 1);
    if (root->Error.Code != 0) {
      LastError = root->Error;
      if (LastError.FileName.empty()) LastError.FileName = ProjectFile;
    } else {
      // The circuit now owns root. The model reference stays valid for as long as NetlistCircuit
      // lives.
      NetlistCircuit = std::make_unique<engine::TCircuit>(std::move(root));
      TPropertyList& model = NetlistCircuit->Root();
      // The drawing reads the same texts: one compilation, two class kinds.
      auto graphic = std::make_unique<TPropertyList>();
      // The drawing's list reuses the prescanned texts of the model list instead of reading the
      // files again.
      graphic->ShareCompilation(model);
      ntl::SetHooks(*graphic, Hooks());
      graphic->UndoSink = &UndoBuffer;
      graphic->ProjectFile = ProjectFile;
      stack.clear();
      ntl::LoadClass(*graphic, "Main", 2, stack);
      if (graphic->Error.Code == 0) ntl::ApplyClass(*graphic, "Main", 2);
      (void)ntl::TakeBuiltIn(*graphic);
      if (graphic->Error.Code != 0) {
        LastError = graphic->Error;
        if (LastError.FileName.empty()) LastError.FileName = ProjectFile;
        // The drawing list is released before the circuit whose compilation it shares, the same
        // order CloseGraphics keeps.
        graphic.reset();
        NetlistCircuit.reset();
      } else {
        Drawing.ModelMain = &model;
        Drawing.SetElements(std::move(graphic));
        Drawing.SetUndoSink(&UndoBuffer);
        Drawing.Expand();
        NameManager.Rebuild(Drawing.Elements.get(), &model);
        if (context_.Views) context_.Views->AttachPropertyEditor(*this, true);
        // With no stored schematic window, one default record is added and SchematicWindowsPlaced
        // stays false. The GUI then places that window itself.
        SchematicWindows = settings_.GraphEditWindows;
        SchematicWindowsPlaced = !SchematicWindows.empty();
        if (SchematicWindows.empty()) SchematicWindows.emplace_back();
        if (context_.Views) context_.Views->OpenSchematicWindows(*this);
        // Both flags are forced so that the first analysis covers every connection, not just
        // changed ones.
        ConnectionsChanged = NetlistStale = true;
        RegenerateNetlist();
        if (context_.Views) {
          context_.Views->RefreshPropertyEditor(*this);
          context_.Views->Redraw(*this);
        }
        // Cleared after the rebuild above so that loading the drawing does not count as an edit.
        Modified = false;
        entered = true;
        // A file the program generated may be replaced freely; any other is kept first.
        generatedOnDisk_.reset();
        // The file counts as the program's own when it equals a generated text. The compressed
        // form is tried first, but only when compression is set here or in P.ini, then the
        // uncompressed form. For example, a generated file with one hand-added comment line
        // matches neither, so generatedOnDisk_ stays nullopt and SaveProject keeps a backup.
        std::string onDisk = ReadWholeFile(ProjectFile);
        for (bool compress : {true, false}) {
          ntl::TStringList lines;
          if (compress && !ClassDefCompressed && !settings_.ClassDefCompressed) continue;
          if (GeneratedLines(lines, compress).Failed()) continue;
          if (onDisk == ntl::JoinLines(lines)) {
            generatedOnDisk_ = std::move(onDisk);
            break;
          }
        }
      }
    }
  }
  if (entered) return true;
  // Text mode is entered before the error is shown, so the text window exists to select the
  // error's range.
  EnterTextMode();
  ShowError(LastError);
  return false;
}

// Reset and ClearSelection run before the elements go, so no editing state or selection is left
// pointing into freed entries.
void TDesktop::CloseGraphics() {
  TRecordingOff off(UndoBuffer);
  EditSession.Reset();
  Drawing.ClearSelection();
  // The drawing reads the netlist's texts: it goes first.
  Drawing.SetElements(nullptr);
  Drawing.ModelMain = nullptr;
  NetlistCircuit.reset();
  SchematicWindows.clear();
  generatedOnDisk_.reset();
}

void TDesktop::LeaveGraphicsMode(bool showGenerated) {
  if (EditMode != kModeGraphics) return;
  // StoreStates runs first so the window places copied into settings_ below are the ones the user
  // left.
  if (context_.Views) context_.Views->StoreStates(*this);
  // Undo records hold pointers to the drawing's lists, which CloseGraphics is about to free.
  UndoBuffer.ClearAll();
  NetlistStale = true;
  // An unchanged drawing leaves the file as it was read or saved.
  if (!Discarding && (Modified || showGenerated)) SaveProject();
  settings_.GraphEditWindows = SchematicWindows;
  if (context_.Views) {
    context_.Views->CloseSchematicWindows(*this);
    context_.Views->AttachPropertyEditor(*this, false);
  }
  CloseGraphics();
  // kModeSwitching is neither mode: the caller is expected to enter text or graphics mode next.
  EditMode = kModeSwitching;
}

// ConnectionsChanged goes in and is read back, so AnalyseConnections can clear it once the
// connections are up to date.
void TDesktop::RegenerateNetlist() {
  if (EditMode != kModeGraphics || !NetlistCircuit) return;
  TRecordingOff off(UndoBuffer);
  schematic::TConnectionContext c;
  c.Drawing = &Drawing;
  c.ModelMain = ModelMain();
  c.Ui = context_.Ui;
  c.GraphicsMode = true;
  c.ConnectionsChanged = ConnectionsChanged;
  schematic::AnalyseConnections(c);
  ConnectionsChanged = c.ConnectionsChanged;
}

// Hands the project text to RecompileCircuit with pointers to Modified and NetlistStale, so the
// compilation can read and update those flags.
bool TDesktop::Recompile(TRecompileSender sender, bool forced) {
  TRecompileRequest request;
  request.ProjectFile = ProjectFile;
  request.SchematicMode = EditMode == kModeGraphics;
  request.Modified = &Modified;
  request.NetlistStale = &NetlistStale;
  request.Forced = forced;
  request.Sender = sender;
  if (EditMode == kModeGraphics) {
    // Generated as it will be saved, so that an error's place is the same in the saved text.
    ntl::TStringList lines;
    // The compressed form follows ClassDefCompressed, as SaveProject writes it. If that fails, the
    // uncompressed form is tried. Only when both fail does it return false without compiling.
    if (GeneratedLines(lines, ClassDefCompressed).Failed() && GeneratedLines(lines, false).Failed()) return false;
    request.ProjectText = ntl::JoinLines(lines);
  } else {
    // In text mode the views first copy the edited text into Text, so unsaved typing is compiled.
    if (context_.Views) context_.Views->StoreStates(*this);
    request.ProjectText = Text;
  }
  return RecompileCircuit(Run, request, *context_.Ui);
}

ntl::TErrorInfo TDesktop::GeneratedLines(ntl::TStringList& lines, bool compress) {
  return GeneratedPartLines(0, lines, compress);
}

// kind 0 writes both halves, 1 only the model (the drawing list passed as null), 2 only the
// drawing (the model passed as null).
ntl::TErrorInfo TDesktop::GeneratedPartLines(int kind, ntl::TStringList& lines, bool compress) {
  ntl::TErrorInfo error;
  // Code -1 marks "no netlist"; ShowError never shows a message box for it.
  if (!NetlistCircuit) {
    error.Code = -1;
    return error;
  }
  RegenerateNetlist();
  TRecordingOff off(UndoBuffer);
  // A placed symbol is written as its class plus the placement.
  Drawing.Collapse();
  error = ntl::WriteProjectLines(kind == 2 ? nullptr : ModelMain(), kind == 1 ? nullptr : Drawing.Elements.get(),
                                 compress, KnownLibraryClasses(), lines);
  Drawing.Expand();
  if (error.Code != 0) lines.clear();
  return error;
}

bool TDesktop::SaveProject(const std::string& fileName) {
  std::string target = fileName.empty() ? ProjectFile : fileName;
  // Text mode writes the text. Graphics mode needs a circuit; in the switching state nothing is
  // written.
  if (EditMode == kModeText) return SaveText(target);
  if (EditMode != kModeGraphics || !NetlistCircuit) return false;
  RegenerateNetlist();
  // The backup is only needed when the project's own file is overwritten. Saving under another
  // name leaves ProjectFile as it is.
  const bool ownFile = target == ProjectFile;
  if (ownFile && !KeepForeignProjectFile()) return false;
  bool saved;
  {
    TRecordingOff off(UndoBuffer);
    Drawing.Collapse();
    saved = ntl::SaveGeneratedProject(target, ModelMain(), Drawing.Elements.get(), ClassDefCompressed,
                                      KnownLibraryClasses(), *context_.Ui);
    Drawing.Expand();
  }
  if (saved) Modified = NetlistStale = false;
  // Saved under another name, the project usually takes that name. Contents
  // are compared, so a wrong guess costs a needless backup, never a lost file.
  if (saved) generatedOnDisk_ = ReadWholeFile(target);
  return saved;
}

// True when the file is missing or equals the content the program last generated or recognised.
// Otherwise the old content goes to P.ntl~ first. If that write throws, the error is shown and
// false stops SaveProject from overwriting the file.
bool TDesktop::KeepForeignProjectFile() {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(ProjectFile, ec)) return true;
  std::string onDisk = ReadWholeFile(ProjectFile);
  // Also a generated file edited elsewhere since: it is no longer the program's.
  if (generatedOnDisk_ && onDisk == *generatedOnDisk_) return true;
  const std::string backup = BackupFileOf(ProjectFile);
  try {
    ntl::WriteFileAtomically(backup, onDisk);
  } catch (const std::exception&) {
    context_.Ui->ShowMessage(MsgWith(kMsgBackupFailed, backup), TMsgKind::Error);
    return false;
  }
  context_.Ui->SetStatus(MsgWith(kMsgBackupKept, backup));
  return true;
}

// ---- names and classes -----------------------------------------------------------

bool TDesktop::RenameElement(const std::string& oldName, const std::string& newName) {
  // ModelMain may be null, so each list is checked before use below.
  TPropertyList* lists[] = {Drawing.Elements.get(), ModelMain()};
  if (EditMode != kModeGraphics) return false;
  if (!ntl::IsValidName(newName)) {
    context_.Ui->ShowMessage(Msg(kMsgInvalidName), TMsgKind::Error);
    return false;
  }
  // A new name taken in either list is refused, unless it belongs to the element itself. For
  // example, renaming R1 to r1 passes because SameText matches it with oldName.
  for (TPropertyList* list : lists) {
    int32_t index = list ? list->IndexOfName(newName) : -1;
    // The element itself may take another spelling of its own name.
    if (index >= 0 && !ntl::SameText(list->At(index)->Name(), oldName)) {
      context_.Ui->ShowMessage(Msg(kMsgNameTaken), TMsgKind::Error);
      return false;
    }
  }
  std::vector<TProperty*> targets;
  for (TPropertyList* list : lists) {
    int32_t index = list ? list->IndexOfName(oldName) : -1;
    // Only object entries are renamed. A value entry of the same name is left alone.
    if (index >= 0 && list->At(index)->Kind == ntl::pkObject) targets.push_back(list->At(index));
  }
  if (targets.empty()) return false;
  // Recorded before the change, like every other edit.
  UndoBuffer.BeginGroup();
  UndoBuffer.Record({ntl::TUndoKind::Renamed, Drawing.Elements.get(), newName, oldName, newName});
  for (TProperty* entry : targets) NameElement(entry, newName);
  // Registered so that automatic naming does not hand out the new name again.
  NameManager.Register(newName);
  Modified = ConnectionsChanged = NetlistStale = true;
  Drawing.RefreshTexts();
  if (context_.Views) {
    context_.Views->RefreshPropertyEditor(*this);
    context_.Views->Redraw(*this);
  }
  return true;
}

// The class kind comes from the root when it has one, else from scope. The new child list shares
// the root's compilation and is parented to scope.
std::unique_ptr<ntl::TCustomElement> Instantiate(const std::string& className, TPropertyList& scope,
                                                 const std::string& name) {
  int kind = scope.Root()->ClassKind ? scope.Root()->ClassKind : scope.ClassKind;
  auto child = std::make_unique<TPropertyList>();
  child->ShareCompilation(*scope.Root());
  child->Parent = &scope;
  child->UndoSink = scope.Root()->UndoSink;
  ntl::TStringList stack;
  ntl::LoadClass(*child, className, kind, stack);
  // Taken before the error test so that a built-in element made by a failing load is still owned
  // and freed here.
  std::unique_ptr<ntl::TCustomElement> element = ntl::TakeBuiltIn(*child);
  if (child->Error.Code == 0) ntl::ApplyClass(*child, className, kind);
  if (child->Error.Code != 0) {
    scope.Error = child->Error;
    return nullptr;
  }
  // Classes without a built-in element get a container from the hooks for that kind.
  if (!element) element = ntl::HooksOf(scope).CreateContainer(kind);
  if (!element) return nullptr;
  child->BaseClass = className;
  child->ClassKind = kind;
  child->InstanceName = name;
  element->Name = name;
  element->Properties = std::move(child);
  return element;
}

// On failure nothing is added and the error is left in scope.Error by Instantiate.
TProperty* TDesktop::CreateObject(const std::string& className, TPropertyList& scope, const std::string& name) {
  std::unique_ptr<ntl::TCustomElement> element = Instantiate(className, scope, name);
  if (!element) return nullptr;
  int32_t index = scope.Add(TProperty::NewElement(name, std::move(element)));
  return scope.At(index);
}

// Replaces an object in three stages. The old values are saved as assignment text, the old entry
// is hidden under "#n" for undo, and the new object is inserted under the old name with those
// assignments applied.
bool TDesktop::ChangeClass(const std::string& name, const std::string& className, int kind, bool ownGroup) {
  TPropertyList* list = kind == 2 ? Drawing.Elements.get() : ModelMain();
  if (!list) return false;
  int32_t index = list->IndexOfName(name);
  TProperty* entry = index >= 0 ? list->At(index) : nullptr;
  if (!entry || entry->Kind != ntl::pkObject || !entry->Element() || !entry->Element()->Properties) return false;
  schematic::TGraphElement* symbol = kind == 2 ? schematic::TDrawing::ElementOf(entry) : nullptr;

  std::string assignments;
  std::unique_ptr<ntl::TCustomElement> element;
  {
    TRecordingOff off(UndoBuffer);
    // The old values, as the assignments that make the object differ from its class.
    if (symbol) {
      // The symbol is hidden and collapsed so its differences are written in the form they are
      // saved in. Expand and StoreFields afterwards return it to its editing state.
      if (Drawing.IsSelected(entry)) Drawing.Deselect(entry);
      symbol->Hide();
      symbol->Collapse();
    }
    ntl::TStringList lines;
    ntl::WriteDifferences(*entry->Element()->Properties, lines, nullptr, ntl::kCompareWithBase, nullptr);
    list->Root()->Error.Clear();
    ntl::FreeLibraryCache(*list->Root());
    for (const std::string& l : lines) assignments += l + "\n";
    // The closing "};" lets the assignment lines be applied as a body by ApplyText.
    assignments += "};";
    if (symbol) {
      symbol->Expand();
      symbol->StoreFields();
    }
    element = Instantiate(className, *list, name);
  }
  // Recording was off, so on failure only the symbol needs showing again. The old object keeps its
  // name and values.
  if (!element) {
    if (symbol) symbol->Show();
    list->Error.Clear();
    return false;
  }

  if (ownGroup) UndoBuffer.BeginGroup();
  // For example, DeletedCounter 4 becomes 5 and the old object is renamed "#5", freeing its name
  // for the new object.
  std::string hidden = "#" + std::to_string(++Drawing.DeletedCounter);
  // ReplaceRename here and ReplaceCreated at the end bracket the change inside one group. With
  // ownGroup false they join the group the caller opened.
  UndoBuffer.Record({ntl::TUndoKind::ReplaceRename, list, hidden, name, hidden});
  NameElement(entry, hidden);
  if (symbol) {
    symbol->Detach();
    symbol->SetDeleted(true);
  } else {
    // A model element is marked rather than detached, which keeps it in the list under its hidden
    // name.
    entry->Element()->SetMarked(1);
  }

  TPropertyList* scope = element->Properties.get();
  {
    TRecordingOff off(UndoBuffer);
    if (kind == 2) {
      auto* graphic = dynamic_cast<schematic::TGraphElement*>(element.get());
      if (!graphic) return false;  // graphic hooks make only drawables
      element.release();
      Drawing.Insert(name, std::unique_ptr<schematic::TGraphElement>(graphic));
      graphic->Expand();
      graphic->StoreFields();
    } else {
      list->Add(TProperty::NewElement(name, std::move(element)));
    }
    // Values the new class does not have are dropped.
    ntl::TCodeDiv divider;
    divider.LoadFromText(assignments);
    // IgnoreUnknown drops assignments to properties the new class lacks instead of failing, and
    // any leftover error is cleared.
    scope->IgnoreUnknown = true;
    ntl::ApplyText(*scope, divider);
    scope->IgnoreUnknown = false;
    scope->Error.Clear();
    if (kind == 2)
      if (auto* graphic = schematic::TDrawing::ElementOf(list->At(list->IndexOfName(name)))) {
        // The locks are raised while the symbol reloads its new values, then lowered in reverse
        // order.
        ++Drawing.DrawLock;
        ++Drawing.EraseLock;
        graphic->Reload();
        graphic->StoreFields();
        --Drawing.EraseLock;
        --Drawing.DrawLock;
      }
  }
  UndoBuffer.Record({ntl::TUndoKind::ReplaceCreated, list, name, "", name});
  ntl::FreeLibraryCache(*list->Root());
  Modified = ConnectionsChanged = NetlistStale = true;
  Drawing.RefreshTexts();
  if (context_.Views) context_.Views->RefreshPropertyEditor(*this);
  return true;
}

// ---- clipboard -----------------------------------------------------------------

bool TDesktop::CopySelection() {
  // Nothing is copied outside graphics mode or with an empty selection.
  if (EditMode != kModeGraphics || Drawing.Selection.empty()) return false;
  return schematic::GrClipboard().Copy(Drawing, &UndoBuffer);
}

// Each clipboard object comes back through paster_.PlaceElement, which collects the floating
// entries in Placed.
void TDesktop::Paste() {
  const schematic::TGrClipboard& clipboard = schematic::GrClipboard();
  if (EditMode != kModeGraphics || !NetlistCircuit || clipboard.Objects.empty()) return;
  paster_.Placed.clear();
  Drawing.ClearSelection();
  clipboard.Paste(paster_);
  if (paster_.Placed.empty()) {
    // Placing leaves recording off while copies float. When nothing was placed, recording is
    // switched back on here.
    UndoBuffer.Enabled = true;
    return;
  }
  for (TProperty* entry : paster_.Placed) Drawing.Select(entry);
  // The copies follow the cursor from the centre of what was copied.
  schematic::TPoint centre = Drawing.SelectionCentre();
  // Pasting marks this placement as a paste, so Commit pastes another copy.
  EditSession.BeginPlacing(paster_.Placed, centre, &paster_);
  EditSession.Pasting = true;
}

// Cancels nested operations until none is busy. The loop also stops when a Cancel does not lower
// Busy, which prevents an endless loop.
void TDesktop::TPastePlacer::CancelOperation() {
  while (d_.EditSession.IsBusy()) {
    int before = d_.EditSession.Busy;
    d_.EditSession.Cancel();
    if (d_.EditSession.Busy >= before) break;
  }
}

void TDesktop::TPastePlacer::Commit() {
  TDesktop& d = d_;
  // Recording was off while the copies floated: their creation is one action now.
  d.UndoBuffer.Enabled = true;
  d.UndoBuffer.BeginGroup();
  // Placed is copied and cleared first because the final Paste refills it.
  std::vector<TProperty*> placed = Placed;
  Placed.clear();
  for (TProperty* entry : placed)
    d.UndoBuffer.Record({ntl::TUndoKind::Created, d.Drawing.Elements.get(), entry->Name(), "", entry->Name()});
  d.Drawing.UnhighlightSelection();
  d.Drawing.StoreSelection();
  // Each placed element gets its wires adjusted, and the last one's name is kept as LastPlaced.
  for (TProperty* entry : placed) d.WireManager.AfterEdit(entry);
  if (!placed.empty()) d.EditSession.LastPlaced = placed.back()->Name();
  d.Drawing.RefreshTexts();
  d.Drawing.MarkChanged();
  d.ConnectionsChanged = d.NetlistStale = d.Modified = true;
  // Pasting is read before EndPlacing, so the repeat is decided by the placement that just ended.
  const bool again = d.EditSession.Pasting;
  d.EditSession.EndPlacing();
  if (again) d.Paste();
}

}  // namespace nodra::project
