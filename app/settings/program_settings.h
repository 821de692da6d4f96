#pragma once
// TProgramSettings: every program-wide setting of the desktop program with
// its default, read once at start and written when the program closes. The
// stored names are the program's value names; the subgroups "ColorTbl" and
// "TextEditor" hold the colour table and the text window's look.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/configuration.h"
#include "app/settings/schematic_setup_values.h"
#include "results/color_table.h"

class QSettings;

namespace nodra::app {

// Font style bits of the text window's token classes and the window font.
inline constexpr int kStyleBold = 1;
inline constexpr int kStyleItalic = 2;
inline constexpr int kStyleUnderline = 4;
inline constexpr int kStyleMask = kStyleBold | kStyleItalic | kStyleUnderline;

// Accepted ranges of the dialogs; a stored value outside them reads as the default.
inline constexpr int kMinFontSize = 6;
inline constexpr int kMaxFontSize = 18;
inline constexpr int kMinXDivWidth = 35;  // a graph division must be wider than 34 pixels
inline constexpr int kMinYDivWidth = 15;  // and higher than 14

struct TTextEditorSettings {
  QString FontName = QStringLiteral("Courier New");
  int FontSize = 10;
  int BackgroundColor = 0;  // colour indexes from here on
  int CommentColor = 7;
  int IdentifierColor = 15;
  int KeywordColor = 14;
  int SymbolColor = 11;
  int NumberColor = 10;
  int StringColor = 12;
  int CommentStyle = 0;  // style bits
  int IdentifierStyle = 0;
  int KeywordStyle = 0;
  int SymbolStyle = 0;
  int NumberStyle = 0;
  int StringStyle = 0;
  bool operator==(const TTextEditorSettings&) const = default;
};

// Dock, position and visibility of one toolbar.
struct TToolbarPlace {
  int DockSite = 1;  // 2 = bottom bar, anything else = top bar
  int Left = 0;
  int Top = 0;
  bool Visible = true;
  bool operator==(const TToolbarPlace&) const = default;
};

// The toolbars in the order of their stored numbers (DockSite1 to DockSite5).
enum class TToolbar { Main, Primitives, Coordinates, Symbols, Digital };
inline constexpr int kToolbarCount = 5;
// "Main", "Primit", "Coord", "Symb", "Digit": the stem of the toolbar's value names.
const char* ToolbarStem(TToolbar bar);

// Marks a window position that was never stored: the window keeps its own.
inline constexpr int kOwnGeometry = -32768;

// The schematic editor's setup values (grid, snapping, selection, pan and
// zoom steps, background) are the base, so the setup dialog edits them as one.
struct TProgramSettings : TSchematicSetupValues {
  QString WorkDir;
  QString Libraries;  // kept and written back unchanged
  int XDivWidth = 50;
  int YDivWidth = 30;
  engine::TConfiguration Simulation;  // ITL1 ... Discr under their own names

  bool PinsVisible = true;
  bool ElementNamesVisible = true;
  bool ModelNamesVisible = true;
  bool ElementValuesVisible = true;
  bool VMarkersVisible = true;
  bool IMarkersVisible = true;

  results::TColorTable Colors;  // the "ColorTbl" group
  TTextEditorSettings TextEditor;

  // Font of the main window.
  int FontHeight = -13;
  int FontSize = 10;
  int FontColor = 0xFFFFFF;
  QString FontName = QStringLiteral("Courier New");
  int FontStyle = 0;

  int PropEdLeft = kOwnGeometry;
  int PropEdTop = kOwnGeometry;
  int PropEdWidth = kOwnGeometry;
  int PropEdHeight = kOwnGeometry;

  std::array<TToolbarPlace, kToolbarCount> Toolbars = DefaultToolbars();
  bool CoordTBShortened = false;
  QByteArray ToolbarLayout;  // the window's own record of floating bars and exact places

  std::vector<std::string> LibraryList;  // "FILE*NAME" entries (LibsCount, Lib1...)
  QString OpenFiles;                     // project files, each followed by '*'

  TToolbarPlace& Toolbar(TToolbar bar) { return Toolbars[static_cast<int>(bar)]; }
  const TToolbarPlace& Toolbar(TToolbar bar) const { return Toolbars[static_cast<int>(bar)]; }

  // Reads every value present; a missing or unreadable value, or one outside
  // its accepted range, keeps what the record holds.
  void Load(QSettings& store);
  // Writes every value (ErrorLevel is left alone).
  void Save(QSettings& store) const;

  bool operator==(const TProgramSettings&) const = default;

  static std::array<TToolbarPlace, kToolbarCount> DefaultToolbars();
};

// The names of OpenFiles, in order ("a.ntl*b.ntl*" gives two).
QStringList SplitOpenFiles(const QString& openFiles);
QString JoinOpenFiles(const QStringList& files);

// The named font family when it is installed, otherwise the system's
// fixed-pitch family, so "Courier New" shows as a metric-compatible font.
QString InstalledFixedFont(const QString& family);

}  // namespace nodra::app
