/*
 * Holds the single constant table of main-window commands and the pure functions over it.
 * MainActions hands the table to whoever builds the menus, IsEnabled turns a rule and a snapshot
 * of the active window into an enabled flag, PlaceClassOf finds the graphic class a place command
 * puts down, and ResolveShortcuts settles keys claimed by several rows. Row order is menu order
 * and also decides shortcut clashes, so moving a row changes both. A caption number can repeat, as
 * 72520 does for the DC voltage and current sources; SubmenuMsg tells those apart.
 */
#include "app/main/action_registry.h"

#include <map>

namespace nodra::app {

namespace {

using R = TEnableRule;
using M = TMenu;

// Menu order; captions are message numbers of the message table.
const TActionDef kActions[] = {
    {TCmd::FileNew, M::File, 70010, "Ctrl+N", R::Always},
    {TCmd::FileOpen, M::File, 70011, "Ctrl+O", R::Always},
    {TCmd::FileSave, M::File, 70012, "Ctrl+S", R::Desktop},
    {TCmd::FileSaveAs, M::File, 70013, "", R::Desktop},
    {TCmd::FileClose, M::File, 70014, "", R::ChildWindow},
    {TCmd::FileSaveGraphic, M::File, 70015, "", R::Graphics, true},
    {TCmd::FileSaveModel, M::File, 70016, "", R::Graphics},
    {TCmd::FileCompression, M::File, 70017, "", R::Graphics, true, true},
    {TCmd::FilePrinterSetup, M::File, 70018, "", R::Always, true},
    {TCmd::FilePrintGraph, M::File, 70019, "", R::GraphWindow},
    {TCmd::FilePrintNetlist, M::File, 70020, "", R::TextWindow},
    {TCmd::FileExit, M::File, 70021, "", R::Always, true},

    {TCmd::EditGraphicMode, M::Edit, 70030, "", R::Project, false, true},
    {TCmd::EditTextMode, M::Edit, 70031, "", R::Project, false, true},
    {TCmd::EditUndo, M::Edit, 70032, "Ctrl+Z", R::Undo, true},
    {TCmd::EditRedo, M::Edit, 70033, "Ctrl+Shift+Z", R::Redo},
    {TCmd::EditCut, M::Edit, 70034, "Ctrl+X", R::TextSelection, true},
    {TCmd::EditCopy, M::Edit, 70035, "Ctrl+C", R::Copy},
    {TCmd::EditPaste, M::Edit, 70036, "Ctrl+V", R::Paste},
    {TCmd::EditRotate, M::Edit, 70037, "Ctrl+R", R::Transform, true},
    {TCmd::EditFlip, M::Edit, 70038, "Ctrl+F", R::Transform},
    {TCmd::EditFind, M::Edit, 70039, "", R::TextWindow, true},
    {TCmd::EditFindNext, M::Edit, 70040, "F3", R::TextFindNext},
    {TCmd::EditReplace, M::Edit, 70041, "", R::TextWindow},

    {TCmd::InsertText, M::Insert, 70050, "Ctrl+D", R::Graphics, false, false, false, 0, "Text"},
    {TCmd::InsertLine, M::Insert, 70051, "Ctrl+L", R::Schematic},
    {TCmd::InsertArc, M::Insert, 70052, "", R::Graphics, false, false, false, 0, "Arc"},
    {TCmd::InsertElementName, M::Insert, 70053, "", R::Graphics, false, false, false, 0, "ElementName"},
    {TCmd::InsertModelName, M::Insert, 70054, "", R::Graphics, false, false, false, 0, "ModelName"},
    {TCmd::InsertPin, M::Insert, 70055, "", R::Graphics, false, false, false, 0, "Pin"},
    {TCmd::InsertNodeName, M::Insert, 72554, "", R::Graphics, false, false, false, 0, "FramedText"},
    {TCmd::InsertVoltageDc, M::Insert, 72520, "", R::Graphics, true, false, false, 72500, "V"},
    {TCmd::InsertVoltageSin, M::Insert, 72521, "", R::Graphics, false, false, false, 72500, "VSin"},
    {TCmd::InsertVoltageRect, M::Insert, 72522, "", R::Graphics, false, false, false, 72500, "Vrect"},
    {TCmd::InsertVoltageVv, M::Insert, 72523, "", R::Graphics, false, false, false, 72500, "Vv"},
    {TCmd::InsertVoltageVi, M::Insert, 72524, "", R::Graphics, false, false, false, 72500, "Vi"},
    {TCmd::InsertCurrentDc, M::Insert, 72520, "", R::Graphics, false, false, false, 72501, "I"},
    {TCmd::InsertCurrentSin, M::Insert, 72521, "", R::Graphics, false, false, false, 72501, "ISin"},
    {TCmd::InsertCurrentIv, M::Insert, 72523, "", R::Graphics, false, false, false, 72501, "Iv"},
    {TCmd::InsertCurrentIi, M::Insert, 72524, "", R::Graphics, false, false, false, 72501, "Ii"},
    {TCmd::InsertGround, M::Insert, 72525, "", R::Graphics, false, false, false, 72502, "Ground"},
    {TCmd::InsertSupplyPin, M::Insert, 72526, "", R::Graphics, false, false, false, 72502, "Voltage"},
    {TCmd::InsertResistor, M::Insert, 72527, "", R::Graphics, false, false, false, 72503, "R"},
    {TCmd::InsertCapacitor, M::Insert, 72528, "", R::Graphics, false, false, false, 72503, "C"},
    {TCmd::InsertInductor, M::Insert, 72529, "", R::Graphics, false, false, false, 72503, "L"},
    {TCmd::InsertDiode, M::Insert, 72530, "", R::Graphics, false, false, false, 72504, "D"},
    {TCmd::InsertZener, M::Insert, 72531, "", R::Graphics, false, false, false, 72504, "Dz"},
    {TCmd::InsertDiodeCapacitance, M::Insert, 72532, "", R::Never, false, false, false, 72504, nullptr},
    {TCmd::InsertDiodeTunnel, M::Insert, 72533, "", R::Never, false, false, false, 72504, nullptr},
    {TCmd::InsertNpn, M::Insert, 72534, "", R::Graphics, false, false, false, 72505, "BJTn"},
    {TCmd::InsertPnp, M::Insert, 72535, "", R::Graphics, false, false, false, 72505, "BJTp"},
    {TCmd::InsertJfetN, M::Insert, 72536, "", R::Graphics, false, false, false, 72505, "JFETn"},
    {TCmd::InsertJfetP, M::Insert, 72537, "", R::Graphics, false, false, false, 72505, "JFETp"},
    {TCmd::InsertMosN, M::Insert, 72538, "", R::Never, false, false, false, 72505, nullptr},
    {TCmd::InsertMosP, M::Insert, 72539, "", R::Never, false, false, false, 72505, nullptr},
    {TCmd::InsertOpAmp, M::Insert, 72540, "", R::Graphics, false, false, false, 72506, "OpAmp"},
    {TCmd::InsertOpAmpLim, M::Insert, 72541, "", R::Graphics, false, false, false, 72506, "OpAmpLim"},
    {TCmd::InsertSwitchV, M::Insert, 72542, "", R::Graphics, false, false, false, 72507, "SWv"},
    {TCmd::InsertSwitchI, M::Insert, 72543, "", R::Graphics, false, false, false, 72507, "SWi"},
    {TCmd::InsertNot, M::Insert, 72582, "", R::Graphics, false, false, false, 72508, "NOT"},
    {TCmd::InsertAnd, M::Insert, 72583, "", R::Graphics, false, false, false, 72508, "AND"},
    {TCmd::InsertNand, M::Insert, 72584, "", R::Graphics, false, false, false, 72508, "NAND"},
    {TCmd::InsertOr, M::Insert, 72585, "", R::Graphics, false, false, false, 72508, "OR"},
    {TCmd::InsertNor, M::Insert, 72586, "", R::Graphics, false, false, false, 72508, "NOR"},
    {TCmd::InsertXor, M::Insert, 72587, "", R::Graphics, false, false, false, 72508, "XOR"},
    {TCmd::InsertNxor, M::Insert, 72588, "", R::Graphics, false, false, false, 72508, "NXOR"},
    {TCmd::InsertFlipFlopRs, M::Insert, 72551, "", R::Never, true, false, false, 72508, nullptr},
    {TCmd::InsertFlipFlopD, M::Insert, 72552, "", R::Never, false, false, false, 72508, nullptr},
    {TCmd::InsertFlipFlopJk, M::Insert, 72553, "", R::Never, false, false, false, 72508, nullptr},
    {TCmd::InsertVMarker, M::Insert, 72555, "", R::Graphics, false, false, false, 72509, "VMarker"},
    {TCmd::InsertIMarker, M::Insert, 72556, "", R::Graphics, false, false, false, 72509, "IMarker"},
    {TCmd::InsertOther, M::Insert, 70056, "Ins", R::Graphics, true},

    {TCmd::ViewPropertyEditor, M::View, 70060, "", R::Graphics, false, true},
    {TCmd::ViewToolbarMain, M::View, 70062, "", R::Always, false, true, true},
    {TCmd::ViewToolbarPrimitives, M::View, 70063, "", R::Always, false, true, true},
    {TCmd::ViewToolbarAnalog, M::View, 70064, "", R::Always, false, true, true},
    {TCmd::ViewToolbarDigital, M::View, 70065, "", R::Always, false, true, true},
    {TCmd::ViewToolbarCoordinates, M::View, 70066, "", R::Always, false, true, true},
    {TCmd::ViewElementNames, M::View, 70067, "", R::Graphics, true, true},
    {TCmd::ViewElementValues, M::View, 70068, "", R::Graphics, false, true},
    {TCmd::ViewModelNames, M::View, 70069, "", R::Graphics, false, true},
    {TCmd::ViewPins, M::View, 70070, "", R::Graphics, false, true},
    {TCmd::ViewVoltages, M::View, 70071, "", R::Graphics, false, true},
    {TCmd::ViewCurrents, M::View, 70072, "", R::Graphics, false, true},

    {TCmd::AnalysisRun, M::Analysis, 70080, "F9", R::Project},
    {TCmd::AnalysisCheck, M::Analysis, 70081, "Alt+F9", R::Desktop},
    {TCmd::AnalysisRepeat, M::Analysis, 70082, "Ctrl+F9", R::GraphWindow, true},
    {TCmd::AnalysisExtend, M::Analysis, 70083, "", R::GraphWindow},
    {TCmd::AnalysisInfo, M::Analysis, 70084, "", R::Results},
    {TCmd::AnalysisExport, M::Analysis, 70085, "", R::AnyGraphWindow},
    {TCmd::AnalysisDc, M::Analysis, 70086, "Ctrl+D", R::Project, true},
    {TCmd::AnalysisDcParam, M::Analysis, 70087, "", R::Project},
    {TCmd::AnalysisTransient, M::Analysis, 70088, "Ctrl+T", R::Project},
    {TCmd::AnalysisFrequency, M::Analysis, 70089, "Ctrl+F", R::Project},
    {TCmd::AnalysisAcParam, M::Analysis, 70090, "", R::Project},
    {TCmd::AnalysisFourier, M::Analysis, 70091, "", R::FourierSource},

    {TCmd::OptionsLibraries, M::Options, 70100, "", R::Always},
    {TCmd::OptionsDirectories, M::Options, 70101, "", R::Always},
    {TCmd::OptionsSchematic, M::Options, 70102, "", R::Always},
    {TCmd::OptionsTextEditor, M::Options, 70103, "", R::Always},
    {TCmd::OptionsGraphs, M::Options, 70104, "", R::Always},
    {TCmd::OptionsColors, M::Options, 70105, "", R::Always},
    {TCmd::OptionsAlgorithm, M::Options, 70106, "", R::Always},

    {TCmd::WindowCascade, M::Window, 70110, "", R::ChildWindow},
    {TCmd::WindowTile, M::Window, 70111, "", R::ChildWindow},
    {TCmd::WindowArrangeIcons, M::Window, 70112, "", R::NotYet},
    {TCmd::WindowMinimizeAll, M::Window, 70113, "", R::ChildWindow},

    {TCmd::HelpTopics, M::Help, 70120, "F1", R::Always},
    {TCmd::HelpModels, M::Help, 70121, "Ctrl+M", R::Always},
    {TCmd::HelpAbout, M::Help, 70122, "", R::Always},
};

}  // namespace

// The span points at static storage, so it stays valid for the program's life and callers can
// index it in parallel with their own vectors.
std::span<const TActionDef> MainActions() { return kActions; }

// Each rule reads only the state fields it needs, so a state left all false enables just Always.
// Undo, Redo and Paste take their answer from whichever of a text or schematic window is active.
bool IsEnabled(TEnableRule rule, const TWindowState& s) {
  switch (rule) {
    case R::Always: return true;
    case R::ChildWindow: return s.Child;
    case R::Desktop: return s.Desktop;
    case R::TextWindow: return s.Text;
    // A selection counts only when the active window is a text window.
    case R::TextSelection: return s.Text && s.Selection;
    case R::TextFindNext: return s.Text && s.SearchText;
    case R::Project: return s.Project;
    case R::Graphics: return s.Graphics;
    case R::Results: return s.Results;
    case R::GraphWindow: return s.Graph;
    // Only GraphKind 2 or 6 enables; the default 0 or any other value disables, even with Graph
    // true.
    case R::FourierSource: return s.Graph && (s.GraphKind == 2 || s.GraphKind == 6);
    // Also true when the active window is not a graph but the project has one, so export works
    // from that project's other windows.
    case R::AnyGraphWindow: return s.Graph || s.AnyGraph;
    case R::Undo: return (s.Text && s.CanUndo) || (s.Schematic && s.SchematicCanUndo);
    case R::Redo: return (s.Text && s.CanRedo) || (s.Schematic && s.SchematicCanRedo);
    // A schematic or graph window enables copy without needing a selection.
    case R::Copy: return (s.Text && s.Selection) || s.Schematic || s.Graph;
    // Schematic paste depends on the drawing clipboard; CanPaste is read only for text windows.
    case R::Paste: return (s.Text && s.CanPaste) || (s.Schematic && s.DrawingClipboard);
    case R::Transform: return s.Schematic && s.SchematicSelection;
    case R::Schematic: return s.Schematic;
    // Both keep their rows in the menus but make them impossible to run.
    case R::NotYet:
    case R::Never: return false;
  }
  // Every enumerator returns inside the switch; this covers a value outside them, such as one cast
  // from an int.
  return false;
}

// Linear search in table order. Gives nullptr both for a command not in the table and for rows
// without a place class, such as InsertLine, InsertOther and the Never rows.
const char* PlaceClassOf(TCmd cmd) {
  for (const TActionDef& def : kActions)
    if (def.Cmd == cmd) return def.PlaceClass;
  return nullptr;
}

// Gives each non-empty shortcut to its row unless that row is enabled and an earlier enabled row
// already claimed the key; disabled rows keep their key but claim nothing. Example: Ctrl+D is on
// InsertText (Graphics) and AnalysisDc (Project). In a graphics window both are enabled, so
// InsertText keeps Ctrl+D and AnalysisDc gets "". Outside graphics mode InsertText still shows
// Ctrl+D, but AnalysisDc keeps it too.
std::vector<std::string> ResolveShortcuts(std::span<const TActionDef> defs, const std::vector<bool>& enabled) {
  // One entry per row of defs; "" means no shortcut for that row.
  std::vector<std::string> keys(defs.size());
  // operator[] inserts false for a key not seen yet, so a first lookup reads as not taken.
  std::map<std::string, bool> takenByEnabled;
  for (size_t i = 0; i < defs.size(); ++i) {
    // Builds a std::string from the pointer, so a row must give "" rather than null for no
    // shortcut.
    std::string key = defs[i].Shortcut;
    if (key.empty()) continue;
    // Rows beyond the end of enabled count as disabled, so an empty list leaves every key in
    // place.
    bool on = i < enabled.size() && enabled[i];
    // The later enabled duplicate loses the key, so one key never triggers two enabled commands.
    if (on && takenByEnabled[key]) continue;  // an earlier enabled command has it
    if (on) takenByEnabled[key] = true;
    keys[i] = key;
  }
  return keys;
}

}  // namespace nodra::app
