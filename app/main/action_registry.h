#pragma once
// The one registry of the main window's commands: menu, caption (a message
// number), shortcut and enabling rule. The menus are built from it and the
// enabling pass reads it, so a command is one row. Free of Qt so that its
// rules are tested without windows.

#include <span>
#include <string>
#include <vector>

namespace nodra::app {

enum class TCmd {
  FileNew, FileOpen, FileSave, FileSaveAs, FileClose, FileSaveGraphic, FileSaveModel, FileCompression,
  FilePrinterSetup, FilePrintGraph, FilePrintNetlist, FileExit,
  EditGraphicMode, EditTextMode, EditUndo, EditRedo, EditCut, EditCopy, EditPaste, EditRotate, EditFlip,
  EditFind, EditFindNext, EditReplace,
  InsertText, InsertLine, InsertArc, InsertElementName, InsertModelName, InsertPin, InsertNodeName,
  InsertVoltageDc, InsertVoltageSin, InsertVoltageRect, InsertVoltageVv, InsertVoltageVi,
  InsertCurrentDc, InsertCurrentSin, InsertCurrentIv, InsertCurrentIi, InsertGround, InsertSupplyPin,
  InsertResistor, InsertCapacitor, InsertInductor, InsertDiode, InsertZener, InsertDiodeCapacitance,
  InsertDiodeTunnel, InsertNpn, InsertPnp, InsertJfetN, InsertJfetP, InsertMosN, InsertMosP, InsertOpAmp,
  InsertOpAmpLim, InsertSwitchV, InsertSwitchI, InsertNot, InsertAnd, InsertNand, InsertOr, InsertNor, InsertXor,
  InsertNxor, InsertFlipFlopRs, InsertFlipFlopD, InsertFlipFlopJk, InsertVMarker, InsertIMarker, InsertOther,
  ViewPropertyEditor, ViewToolbarMain, ViewToolbarPrimitives, ViewToolbarAnalog, ViewToolbarDigital,
  ViewToolbarCoordinates, ViewElementNames, ViewElementValues, ViewModelNames, ViewPins, ViewVoltages,
  ViewCurrents,
  AnalysisRun, AnalysisCheck, AnalysisRepeat, AnalysisExtend, AnalysisInfo, AnalysisExport, AnalysisDc,
  AnalysisDcParam, AnalysisTransient, AnalysisFrequency, AnalysisAcParam, AnalysisFourier,
  OptionsLibraries, OptionsDirectories, OptionsSchematic, OptionsTextEditor, OptionsGraphs, OptionsColors,
  OptionsAlgorithm,
  WindowCascade, WindowTile, WindowArrangeIcons, WindowMinimizeAll,
  HelpTopics, HelpModels, HelpAbout,
};

enum class TMenu { File, Edit, Insert, View, Analysis, Options, Window, Help };

// What a command needs to be enabled.
enum class TEnableRule {
  Always,
  ChildWindow,   // any child window
  Desktop,       // an active project
  TextWindow,    // an active text window
  TextSelection, // an active text window with a selection
  TextFindNext,  // a text window with a remembered search text
  Project,       // a window of a project opened through its desktop
  Graphics,      // a window of a project in graphics mode
  Results,       // a project with a compiled circuit that has a result buffer
  GraphWindow,   // an active graph window
  FourierSource, // an active graph window of a transient or a Fourier transform
  AnyGraphWindow,  // the active project has a graph window
  Undo,          // the active text or schematic window can undo
  Redo,          // the active text or schematic window can redo
  Copy,          // a text window with a selection, a schematic window or a graph window
  Paste,         // the text editor can paste, or a schematic window with the drawing clipboard filled
  Transform,     // a schematic window with a selection (rotate, flip)
  Schematic,     // an active schematic window
  NotYet,        // the command is not built yet: always disabled
  Never,         // kept in the menu for devices without a model: always disabled
};

struct TActionDef {
  TCmd Cmd;
  TMenu Menu;
  int CaptionMsg;
  const char* Shortcut;  // in the portable text form ("Ctrl+Shift+Z"); "" for none
  TEnableRule Rule;
  bool Separator = false;  // a separator goes before the item
  bool Checkable = false;
  bool InToolbarsSubmenu = false;
  int SubmenuMsg = 0;               // the Insert submenu the item is in; 0: the menu itself
  const char* PlaceClass = nullptr;  // the graphic class a place command places
};

std::span<const TActionDef> MainActions();

// What the enabling pass knows about the active window.
struct TWindowState {
  bool Child = false;
  bool Desktop = false;
  bool Text = false;
  bool Selection = false;
  bool CanUndo = false;
  bool CanRedo = false;
  bool CanPaste = false;
  bool SearchText = false;
  bool Project = false;
  bool Graphics = false;
  bool Results = false;
  bool Graph = false;
  int GraphKind = 0;
  bool AnyGraph = false;  // the active project has a graph window
  bool Schematic = false;         // an active schematic window
  bool SchematicCanUndo = false;  // its project's undo buffer
  bool SchematicCanRedo = false;
  bool SchematicSelection = false;
  bool DrawingClipboard = false;  // the drawing clipboard holds elements
};

bool IsEnabled(TEnableRule rule, const TWindowState& state);

// The graphic class a place command places, or nullptr for other commands.
const char* PlaceClassOf(TCmd cmd);

// The shortcut each command carries now. A key assigned to two commands goes
// to the first enabled one in registry order (the Insert commands before the
// analyses), so a key never means two enabled commands at once; a disabled
// command keeps its key to show it in the menu.
std::vector<std::string> ResolveShortcuts(std::span<const TActionDef> defs, const std::vector<bool>& enabled);

}  // namespace nodra::app
