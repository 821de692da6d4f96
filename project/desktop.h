#pragma once
// One open project: its files, its editing mode (NTL text, or a schematic
// with the netlist generated from it), its last results and the settings
// stored beside it in "P.ini". Windows are not part of it: the desktop keeps
// their places and lists as records, and a GUI mirrors them through
// IDesktopViews. Without views (the command line, tests) the desktop works
// on its records alone.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/circuit.h"
#include "ntl/error_info.h"
#include "ntl/property_list.h"
#include "ntl/user_interface.h"
#include "project/project_run.h"
#include "project/project_settings.h"
#include "schematic/drawing.h"
#include "schematic/clipboard.h"
#include "schematic/drawing_host.h"
#include "schematic/edit_session.h"
#include "schematic/name_manager.h"
#include "schematic/undo_buffer.h"
#include "schematic/wire_manager.h"

namespace nodra {
class IUserInterface;
}
namespace nodra::ntl {
class ICompileHooks;
}

namespace nodra::project {

class TDesktop;

// Captions of a desktop's windows, in the order of their lists.
struct TDesktopCaptions {
  std::string TextWindow;                     // empty without a text window
  std::string MainWindow;
  std::string WatchWindow;                    // empty without a DC value window
  std::vector<std::string> GraphWindows;      // one per plot window
  std::vector<std::string> SchematicWindows;  // one per SchematicWindows record
};

// The windows a GUI shows for a desktop. The desktop owns the records (text,
// places, lists); the views open and close windows over them and, on
// StoreStates, copy what the user changed back into them (a maximised
// window gives its normal rectangle). Every operation has a harmless default.
class IDesktopViews {
 public:
  virtual ~IDesktopViews() = default;
  virtual void OpenTextWindow(TDesktop& desktop) { (void)desktop; }
  virtual void CloseTextWindow(TDesktop& desktop) { (void)desktop; }
  virtual void OpenSchematicWindows(TDesktop& desktop) { (void)desktop; }
  virtual void CloseSchematicWindows(TDesktop& desktop) { (void)desktop; }
  virtual void OpenWatchWindow(TDesktop& desktop) { (void)desktop; }
  virtual void OpenGraphWindows(TDesktop& desktop) { (void)desktop; }
  virtual void CloseAll(TDesktop& desktop) { (void)desktop; }
  // Text, window places and own keys back into the desktop's records.
  virtual void StoreStates(TDesktop& desktop) { (void)desktop; }
  // A compile error: the text window selects the offending range.
  virtual void ShowError(TDesktop& desktop, const ntl::TErrorInfo& error) { (void)desktop, (void)error; }
  virtual void SetCaptions(const TDesktopCaptions& captions) { (void)captions; }
  virtual void Redraw(TDesktop& desktop) { (void)desktop; }
  virtual void AttachPropertyEditor(TDesktop& desktop, bool attach) { (void)desktop, (void)attach; }
  virtual void RefreshPropertyEditor(TDesktop& desktop) { (void)desktop; }
  virtual void RefreshWatchWindow(TDesktop& desktop) { (void)desktop; }
  virtual void RefreshGraphWindows(TDesktop& desktop) { (void)desktop; }
  virtual void UpdateMenus(TDesktop& desktop) { (void)desktop; }
  // One value typed by the user (a double click on a value); false when cancelled.
  virtual bool AskValue(TDesktop& desktop, const std::string& caption, std::string& value, bool selectAll) {
    (void)desktop, (void)caption, (void)value, (void)selectAll;
    return false;
  }
};

// The open desktops of the program, found by project file name (case
// ignored). The program owns one; desktops add and remove themselves. The
// lock only guards the list: desktops are used by one thread.
class TDesktopList {
 public:
  void Add(TDesktop* desktop);
  void Remove(TDesktop* desktop);
  TDesktop* Find(const std::string& projectFile) const;
  size_t Count() const;

 private:
  mutable std::mutex lock_;
  std::vector<TDesktop*> desktops_;
};

// What the program lends a desktop (nothing owned).
struct TDesktopContext {
  IUserInterface* Ui = nullptr;          // required
  ntl::ICompileHooks* Hooks = nullptr;   // model and graphic classes; else Run's, else the defaults
  TDesktopList* List = nullptr;          // the program's open desktops; none when null
  IDesktopViews* Views = nullptr;        // the GUI; none when null
};

inline constexpr int kModeSwitching = 0;
inline constexpr int kModeText = 1;
inline constexpr int kModeGraphics = 2;

class TDesktop {
 public:
  // Create: an empty desktop in text mode with the defaults, ConnectionsChanged
  // set, added to the context's list.
  TDesktop(const TDesktopContext& context, const std::string& settingsFile = "");
  ~TDesktop();
  TDesktop(const TDesktop&) = delete;
  TDesktop& operator=(const TDesktop&) = delete;

  // Restores a project from its files: mode, lists, results, windows.
  // A graphics project that cannot be read opens as text; its error is returned.
  ntl::TErrorInfo Open(const std::string& projectFile, const std::string& settingsFile);
  // Writes P.ini (and the results when there are any); nothing when Discarding.
  // The error text, or nullopt.
  std::optional<std::string> SaveSettings();
  // Closing: settings saved, the mode left (saving the project unless
  // Discarding), windows closed. Runs once; the destructor calls it too.
  void Close();

  void EnterTextMode();
  void LeaveTextMode();
  // False (and text mode) when the project cannot be shown as a schematic;
  // the error has been shown and is kept in LastError.
  bool EnterGraphicsMode();
  // Saves the generated project only when the drawing or its netlist changed
  // since it was read or saved; showGenerated saves it anyway (a compile
  // error's place is in the generated text).
  void LeaveGraphicsMode(bool showGenerated = false);
  // Switching as the menu commands do.
  bool SwitchToGraphics();
  void SwitchToText();

  // Writes the project file: the text (when modified or saved under another
  // name), or in graphics mode the generated NTL after regenerating the
  // netlist. fileName empty: ProjectFile. False when nothing could be written.
  // A project file the program did not generate itself (written or edited by
  // hand) is kept as "P.ntl~" before a generated text replaces it.
  bool SaveProject(const std::string& fileName = "");
  // The name the previous content of a hand-written project file is kept under.
  static std::string BackupFileOf(const std::string& projectFile) { return projectFile + "~"; }
  // The generated NTL of a graphics-mode project (empty lines on an error, which is returned).
  ntl::TErrorInfo GeneratedLines(ntl::TStringList& lines, bool compress);
  // One half of the generated NTL: kind 1 the netlist's classes, 2 the drawing's.
  ntl::TErrorInfo GeneratedPartLines(int kind, ntl::TStringList& lines, bool compress);
  // The classes of the known libraries are read again when next needed (a library changed).
  void ForgetLibraryClasses() { libraryScope_.reset(); }
  // Connection analysis when connections changed (graphics mode only).
  void RegenerateNetlist();
  // Compiles what the project shows (the text, or the netlist the drawing
  // gives) into Run's circuit; true when a usable circuit is in place.
  bool Recompile(TRecompileSender sender, bool forced);

  TDesktopCaptions Captions() const;
  void UpdateCaptions();
  // The question before closing a modified project; false when cancelled.
  bool AskSave() { return ApplySaveAnswer(AskSaveQuestion()); }
  // The question alone, changing nothing (Yes when there is nothing to
  // save), so that a program closing many projects asks them all first.
  TAnswer AskSaveQuestion();
  // What an answer means: Yes saves the changes now, No discards them;
  // false for Cancel or when the project could not be saved (it stays open).
  bool ApplySaveAnswer(TAnswer answer);

  void AddWatchVariable(const std::string& name);
  void RemoveWatchVariable(const std::string& name);
  // Renames an element of the netlist and the drawing; false with the
  // message shown when the name is taken or invalid.
  bool RenameElement(const std::string& oldName, const std::string& newName);
  // Re-creates object `name` of the list of class kind `kind` (1 model Main,
  // 2 drawing) as an object of `className`, keeping the values the new class
  // also has. False when the class cannot be instantiated (nothing changes).
  // ownGroup false: the change joins the undo step already open.
  bool ChangeClass(const std::string& name, const std::string& className, int kind, bool ownGroup = true);
  // Loads className into a new child scope of scope and appends an `obj`
  // entry named name holding it; nullptr on error (left in scope.Error).
  ntl::TProperty* CreateObject(const std::string& className, ntl::TPropertyList& scope, const std::string& name);

  // The drawing clipboard: the selected elements with their model elements.
  bool CopySelection();
  // Pastes the drawing clipboard as elements following the cursor; each
  // click places them and the next copies follow until cancelled.
  void Paste();
  // A new element of the drawing (and its model element) from class names
  // and bodies, named wantedName when free, else automatically; it floats
  // (selected, not recorded) until placed. The graphic entry, or nullptr.
  ntl::TProperty* PlaceElement(const std::string& graphicClass, const std::string& modelClass,
                               const std::vector<std::string>& graphicText,
                               const std::vector<std::string>& modelText, const std::string& wantedName);

  // Placing by class name (the symbol commands, the insert dialog): a new
  // element of graphicClass, its model element of modelClass (else of the
  // symbol's DefModel), named wantedName when free, else after the symbol's
  // DefName (R1, R2, ...). It floats with the orientation the previous one
  // was given (unless a graphic body is given) until CommitPlacement; then
  // the next of the same class follows, until CancelPlacement. Any operation
  // in progress is cancelled first when no name is wanted. The graphic entry,
  // or nullptr with the error shown and nothing created.
  ntl::TProperty* PlaceByClass(const std::string& graphicClass, const std::string& modelClass = {},
                               const std::vector<std::string>& graphicText = {},
                               const std::vector<std::string>& modelText = {},
                               const std::string& wantedName = {});
  // A click while placing: the floating elements become one undo step, their
  // orientation is remembered and the next copy follows.
  void CommitPlacement();
  // Esc while placing: the floating elements go without a trace, the
  // remembered orientation is reset and the element placed last is selected.
  void CancelPlacement();

  // The model Main of graphics mode (NetlistCircuit's root), or nullptr.
  ntl::TPropertyList* ModelMain() const;
  bool HasTextWindow() const { return TextWindow.has_value(); }

  // The compiled circuit with its results, the plot windows, the model
  // libraries (first: freed after every model object) and the analysis defaults.
  TProjectRun Run;
  // Model libraries loaded by `include`, lent to every compilation.
  ntl::TLibraryList& Libraries = Run.IncludedLibraries;
  std::string ProjectFile, SettingsFile;
  int EditMode = kModeText;
  // Text mode: the project text the text window edits; TextWindow is its place (set while it is open).
  std::string Text;
  std::optional<TRect> TextWindow;
  // Whether the window places came from the settings file; a GUI gives
  // windows without a stored place places of its own.
  bool TextWindowPlaced = false;
  bool SchematicWindowsPlaced = false;
  // Graphics mode: the netlist generated from the drawing, and the schematic windows.
  std::unique_ptr<engine::TCircuit> NetlistCircuit;
  schematic::TDrawing Drawing;
  std::vector<TSchematicWindowSettings> SchematicWindows;
  std::optional<TRect> WatchWindow;                 // the DC value window, when open
  schematic::TNameManager NameManager;
  schematic::TUndoBuffer UndoBuffer;
  schematic::TWireManager WireManager;
  // The editing state all schematic windows of the project share.
  schematic::TEditSession EditSession{Drawing, WireManager, UndoBuffer};
  // The DC value window's variables (the graph windows' defaults are Run's).
  std::vector<std::string> DCVarList;
  std::string SaveAsModelStr, SaveAsGraphicStr, DefGraphicStr, DefModelStr, DefNameStr;
  bool ClassDefCompressed = false;
  bool ConnectionsChanged = true;
  bool NetlistStale = false;
  bool Modified = false;
  bool Discarding = false;
  // Skips P.sdt on Open (the command line compiles afresh).
  bool LoadResults = true;
  ntl::TErrorInfo LastError;

 private:
  // What the drawing and the undo buffer call back.
  class THost : public schematic::IDrawingHost, public schematic::IUndoHost {
   public:
    explicit THost(TDesktop& desktop) : d_(desktop) {}
    void AddWatch(const std::string& name) override { d_.AddWatchVariable(name); }
    void RemoveWatch(const std::string& name) override { d_.RemoveWatchVariable(name); }
    void RefreshResults() override;
    std::optional<Extended> ResultValue(const std::string& variable) override;
    void RenameElement(const std::string& fullName, const std::string& newName) override {
      d_.RenameElement(fullName, newName);
    }
    void ModelValueChanged(bool connectionsToo) override;
    void MarkChanged() override;
    void RefreshPropertyEditor() override;
    void UpdateConnectivity(const std::string& deletedName) override;
    void MarkModified() override { d_.Modified = true; }
    void RefreshUndoMenu() override;
    bool Busy() override { return d_.EditSession.IsBusy(); }
    bool AskValue(const std::string& caption, std::string& value, bool selectAll) override {
      return d_.context_.Views && d_.context_.Views->AskValue(d_, caption, value, selectAll);
    }

   private:
    TDesktop& d_;
  };

  // Pasted elements: placed by a click, then the clipboard is pasted again.
  class TPastePlacer : public schematic::IElementPlacer, public schematic::IPlacement {
   public:
    explicit TPastePlacer(TDesktop& desktop) : d_(desktop) {}
    void CancelOperation() override;
    void PlaceElement(const std::string& graphicClass, const std::string& modelClass,
                      const std::vector<std::string>& graphicText, const std::vector<std::string>& modelText,
                      const std::string& wantedName) override {
      if (ntl::TProperty* entry = d_.PlaceElement(graphicClass, modelClass, graphicText, modelText, wantedName))
        Placed.push_back(entry);
    }
    void Commit() override;
    std::vector<ntl::TProperty*> Placed;

   private:
    TDesktop& d_;
  };

  // What one placement by class asked for, kept to place the next copy.
  struct TPlaceRequest {
    std::string GraphicClass, ModelClass;
    std::vector<std::string> GraphicText, ModelText;
    std::string WantedName;
  };
  // Elements placed by class: a click commits them, then the next follows.
  class TClassPlacer : public schematic::IPlacement {
   public:
    explicit TClassPlacer(TDesktop& desktop) : d_(desktop) {}
    void Commit() override { d_.CommitPlacement(); }
    TPlaceRequest Request;

   private:
    TDesktop& d_;
  };
  // The floating element of a placement or a paste (byClass: named after the
  // symbol's DefName, model from DefModel, the remembered orientation);
  // nullptr with error set when the graphic class cannot be instantiated.
  ntl::TProperty* NewFloatingElement(const TPlaceRequest& request, bool byClass, ntl::TErrorInfo& error);

  void ShowError(const ntl::TErrorInfo& error);
  // The text or drawing differs from the project file (the windows' state taken over first).
  bool HasUnsavedChanges();
  bool SaveText(const std::string& target);
  void CloseGraphics();
  // Keeps a project file that is not the program's own generated text as
  // P.ntl~ before it is replaced; false (file untouched) when that fails.
  bool KeepForeignProjectFile();
  ntl::ICompileHooks* Hooks();
  // The classes of the known NTL libraries, pre-scanned for compression.
  ntl::TClassList* KnownLibraryClasses();

  TDesktopContext context_;
  THost host_{*this};
  TPastePlacer paster_{*this};
  TClassPlacer placer_{*this};
  TProjectSettings settings_;  // what P.ini held; rewritten by SaveSettings
  std::unique_ptr<ntl::TPropertyList> libraryScope_;
  std::string savedText_;  // the text as the project file holds it
  // Graphics mode: the project file's content when the program generated it
  // (read back after a generated save, or found equal to the generated text
  // when the drawing was read); nullopt for a file written by hand.
  std::optional<std::string> generatedOnDisk_;
  bool closed_ = false;
};

}  // namespace nodra::project
