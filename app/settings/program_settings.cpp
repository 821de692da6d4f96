/*
 * Loads and saves the program-wide settings record through QSettings, keeping each field's current
 * value whenever a stored value is missing, unreadable or out of range. Key-name tables with
 * member pointers (kBools, kInts, kEditorColors) let Load and Save walk the same lists, so a key
 * added to a table is both read and written. The colour table and the text editor values live in
 * subgroups opened with beginGroup and closed with endGroup around their keys, while toolbars and
 * libraries use numbered key names. Save also removes library entries beyond the new count, so a
 * shortened list does not pick up old entries on the next Load.
 */
#include "app/settings/program_settings.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QSettings>
#include <cmath>
#include <optional>

namespace nodra::app {

namespace {

// Readers: nullopt when the value is missing or does not read as its type.
std::optional<int> ReadInt(QSettings& s, const QString& key) {
  // An absent key gives an invalid QVariant. Going through text makes " 42 " read as 42, while
  // "4.5" or "abc" fail the conversion.
  const QVariant v = s.value(key);
  if (!v.isValid()) return std::nullopt;
  bool ok = false;
  const int value = v.toString().trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

// Only true, false, 1 and 0 are accepted, in any letter case and with spaces trimmed; "yes" gives
// nullopt.
std::optional<bool> ReadBool(QSettings& s, const QString& key) {
  const QVariant v = s.value(key);
  if (!v.isValid()) return std::nullopt;
  const QString text = v.toString().trimmed().toLower();
  if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
  if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
  return std::nullopt;
}

// A result that is not finite is refused as well, so only a finite number reaches a field.
std::optional<double> ReadDouble(QSettings& s, const QString& key) {
  const QVariant v = s.value(key);
  if (!v.isValid()) return std::nullopt;
  bool ok = false;
  const double value = v.toString().trimmed().toDouble(&ok);
  return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// A value outside [min, max] is dropped and the field keeps what it held; GridColor 300 with
// bounds 0 to 255 leaves the earlier colour.
void Read(QSettings& s, const char* key, int& field, int min = INT32_MIN, int max = INT32_MAX) {
  if (auto v = ReadInt(s, QLatin1String(key)); v && *v >= min && *v <= max) field = *v;
}

void Read(QSettings& s, const char* key, bool& field) {
  if (auto v = ReadBool(s, QLatin1String(key))) field = *v;
}

// Any stored text is taken as it is, including an empty one.
void Read(QSettings& s, const char* key, QString& field) {
  const QVariant v = s.value(QLatin1String(key));
  if (v.isValid()) field = v.toString();
}

void ReadColorIndex(QSettings& s, const char* key, int& field) { Read(s, key, field, 0, 255); }

void Write(QSettings& s, const char* key, int value) { s.setValue(QLatin1String(key), value); }
void Write(QSettings& s, const char* key, bool value) { s.setValue(QLatin1String(key), value); }
void Write(QSettings& s, const char* key, const QString& value) { s.setValue(QLatin1String(key), value); }

// For example, "Main" and "TBLeft" give "MainTBLeft".
QString Key(const char* stem, const char* suffix) {
  return QLatin1String(stem) + QLatin1String(suffix);
}

// Text editor values with their names, so reading and writing walk one list.
struct TEditorColor {
  const char* ColorKey;
  const char* StyleKey;
  // Member pointers, applied with .* to the record's TextEditor part.
  int TTextEditorSettings::*Color;
  int TTextEditorSettings::*Style;
};

const TEditorColor kEditorColors[] = {
    {"CommentColor", "CommentStyle", &TTextEditorSettings::CommentColor, &TTextEditorSettings::CommentStyle},
    {"IdentifierColor", "IdentifierStyle", &TTextEditorSettings::IdentifierColor,
     &TTextEditorSettings::IdentifierStyle},
    {"KeywordColor", "KeywordStyle", &TTextEditorSettings::KeywordColor, &TTextEditorSettings::KeywordStyle},
    {"SymbolColor", "SymbolStyle", &TTextEditorSettings::SymbolColor, &TTextEditorSettings::SymbolStyle},
    {"NumberColor", "NumberStyle", &TTextEditorSettings::NumberColor, &TTextEditorSettings::NumberStyle},
    {"StringColor", "StringStyle", &TTextEditorSettings::StringColor, &TTextEditorSettings::StringStyle},
};

// Boolean values of the schematic editor and the display switches.
struct TBoolValue {
  const char* Key;
  bool TProgramSettings::*Field;
};

const TBoolValue kBools[] = {
    {"GridVisible", &TProgramSettings::GridVisible},
    {"GridActive", &TProgramSettings::GridActive},
    {"Ortho", &TProgramSettings::Ortho},
    {"PinSnap", &TProgramSettings::PinSnap},
    {"ViewAutoRefresh", &TProgramSettings::ViewAutoRefresh},
    {"PinsVisible", &TProgramSettings::PinsVisible},
    {"ElementNamesVisible", &TProgramSettings::ElementNamesVisible},
    {"ModelNamesVisible", &TProgramSettings::ModelNamesVisible},
    {"ElementValuesVisible", &TProgramSettings::ElementValuesVisible},
    {"VMarkersVisible", &TProgramSettings::VMarkersVisible},
    {"IMarkersVisible", &TProgramSettings::IMarkersVisible},
    {"CoordTBShortened", &TProgramSettings::CoordTBShortened},
};

struct TIntValue {
  const char* Key;
  int TProgramSettings::*Field;
  int Min;
  int Max;
};

// Min and Max are the accepted range for Load; Save writes the field without checking it.
const TIntValue kInts[] = {
    {"XDivWidth", &TProgramSettings::XDivWidth, kMinXDivWidth, INT32_MAX},
    {"YDivWidth", &TProgramSettings::YDivWidth, kMinYDivWidth, INT32_MAX},
    {"GridColor", &TProgramSettings::GridColor, 0, 255},
    {"PinSnapRadius", &TProgramSettings::PinSnapRadius, 0, INT32_MAX},
    {"ElementSelRadius", &TProgramSettings::ElementSelRadius, 0, INT32_MAX},
    {"ElementSelColor", &TProgramSettings::ElementSelColor, 0, 255},
    {"ViewMoveCoeff", &TProgramSettings::ViewMoveCoeff, 1, INT32_MAX},
    {"ViewZoomCoeff", &TProgramSettings::ViewZoomCoeff, 1, INT32_MAX},
    {"BackgroundColor", &TProgramSettings::BackgroundColor, 0, 255},
    {"FontHeight", &TProgramSettings::FontHeight, INT32_MIN, INT32_MAX},
    {"FontSize", &TProgramSettings::FontSize, 1, INT32_MAX},
    {"FontColor", &TProgramSettings::FontColor, INT32_MIN, INT32_MAX},
    {"FontStyle", &TProgramSettings::FontStyle, 0, kStyleMask},
    {"PropEdLeft", &TProgramSettings::PropEdLeft, INT32_MIN, INT32_MAX},
    {"PropEdTop", &TProgramSettings::PropEdTop, INT32_MIN, INT32_MAX},
    {"PropEdWidth", &TProgramSettings::PropEdWidth, INT32_MIN, INT32_MAX},
    {"PropEdHeight", &TProgramSettings::PropEdHeight, INT32_MIN, INT32_MAX},
};

// Indexed by the TToolbar value, so this order must match the enum: index 2 is Coordinates and
// gives "Coord".
constexpr const char* kToolbarStems[kToolbarCount] = {"Main", "Primit", "Coord", "Symb", "Digit"};

}  // namespace

const char* ToolbarStem(TToolbar bar) { return kToolbarStems[static_cast<int>(bar)]; }

std::array<TToolbarPlace, kToolbarCount> TProgramSettings::DefaultToolbars() {
  std::array<TToolbarPlace, kToolbarCount> bars{};
  // Every other bar keeps DockSite 1 (top) and is visible.
  bars[static_cast<int>(TToolbar::Coordinates)].DockSite = 2;  // the coordinates bar sits at the bottom
  return bars;
}

// Each step only overwrites fields whose stored value passes its reader, so calling Load on a
// default record leaves defaults for anything absent.
void TProgramSettings::Load(QSettings& s) {
  Read(s, "WorkDir", WorkDir);
  Read(s, "Libraries", Libraries);
  for (const engine::TSettingInfo& info : engine::SimulationSettings()) {
    const QVariant v = s.value(QLatin1String(info.Key));
    if (!v.isValid()) continue;
    QString text = v.toString().trimmed();
    // Booleans written by this program read back as 1 and 0.
    if (info.Type == engine::TSettingType::Boolean) {
      // A stored "true" becomes "1". Text that is not a boolean goes to SetSetting trimmed as it
      // is.
      if (auto b = ReadBool(s, QLatin1String(info.Key))) text = *b ? QStringLiteral("1") : QStringLiteral("0");
    }
    engine::SetSetting(Simulation, info.Key, text.toStdString());  // a refused text keeps the field
  }
  for (const TBoolValue& b : kBools) Read(s, b.Key, this->*b.Field);
  for (const TIntValue& i : kInts) Read(s, i.Key, this->*i.Field, i.Min, i.Max);
  // Zero or a negative step is ignored, as is a missing one.
  if (auto v = ReadDouble(s, QStringLiteral("GridDiv")); v && *v > 0) GridDiv = *v;
  Read(s, "FontName", FontName);

  // Keys are looked up relative to the group inside the lambda; endGroup must follow before the
  // next keys, or they would be read inside the colour group.
  s.beginGroup(QLatin1String(results::kColorTableGroup));
  Colors.Load([&s](const std::string& name) -> std::optional<int64_t> {
    const QVariant v = s.value(QString::fromStdString(name));
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    const qlonglong value = v.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<int64_t>(value) : std::nullopt;
  });
  s.endGroup();

  s.beginGroup(QStringLiteral("TextEditor"));
  Read(s, "FontName", TextEditor.FontName);
  // A blank stored name would leave the editor without a font, so it falls back to the default
  // family.
  if (TextEditor.FontName.trimmed().isEmpty()) TextEditor.FontName = TTextEditorSettings().FontName;
  Read(s, "FontSize", TextEditor.FontSize, kMinFontSize, kMaxFontSize);
  ReadColorIndex(s, "BackgroundColor", TextEditor.BackgroundColor);
  for (const TEditorColor& c : kEditorColors) {
    ReadColorIndex(s, c.ColorKey, TextEditor.*c.Color);
    Read(s, c.StyleKey, TextEditor.*c.Style, 0, kStyleMask);
  }
  s.endGroup();

  for (int i = 0; i < kToolbarCount; ++i) {
    TToolbarPlace& bar = Toolbars[i];
    const char* stem = kToolbarStems[i];
    // Toolbar i is stored as DockSite(i+1), so the first bar reads "DockSite1".
    Read(s, QStringLiteral("DockSite%1").arg(i + 1).toLatin1().constData(), bar.DockSite);
    // Left and Top take any integer; there is no range for them.
    if (auto v = ReadInt(s, Key(stem, "TBLeft"))) bar.Left = *v;
    if (auto v = ReadInt(s, Key(stem, "TBTop"))) bar.Top = *v;
    if (auto v = ReadBool(s, Key(stem, "TBVisible"))) bar.Visible = *v;
  }
  if (const QVariant v = s.value(QStringLiteral("ToolbarLayout")); v.isValid()) ToolbarLayout = v.toByteArray();

  // The library list: LibsCount entries Lib1...; a hole ends it.
  if (auto count = ReadInt(s, QStringLiteral("LibsCount")); count && *count >= 0) {
    LibraryList.clear();
    for (int i = 1; i <= *count; ++i) {
      const QVariant v = s.value(QStringLiteral("Lib%1").arg(i));
      if (!v.isValid()) break;
      LibraryList.push_back(v.toString().toStdString());
    }
  }
  Read(s, "OpenFiles", OpenFiles);
}

// Writes the same keys that Load reads, in the same groups.
void TProgramSettings::Save(QSettings& s) const {
  Write(s, "WorkDir", WorkDir);
  Write(s, "Libraries", Libraries);
  // Each simulation setting is written as its engine text, so booleans go out as the engine writes
  // them.
  for (const engine::TSettingInfo& info : engine::SimulationSettings())
    s.setValue(QLatin1String(info.Key), QString::fromStdString(*engine::SettingText(Simulation, info.Key)));
  for (const TBoolValue& b : kBools) Write(s, b.Key, this->*b.Field);
  for (const TIntValue& i : kInts) Write(s, i.Key, this->*i.Field);
  // 17 significant digits let the double read back unchanged through ReadDouble.
  s.setValue(QStringLiteral("GridDiv"), QString::number(GridDiv, 'g', 17));
  Write(s, "FontName", FontName);

  s.beginGroup(QLatin1String(results::kColorTableGroup));
  Colors.Save([&s](const std::string& name, int64_t value) {
    s.setValue(QString::fromStdString(name), static_cast<qlonglong>(value));
  });
  s.endGroup();

  s.beginGroup(QStringLiteral("TextEditor"));
  Write(s, "FontName", TextEditor.FontName);
  Write(s, "FontSize", TextEditor.FontSize);
  Write(s, "BackgroundColor", TextEditor.BackgroundColor);
  for (const TEditorColor& c : kEditorColors) {
    Write(s, c.ColorKey, TextEditor.*c.Color);
    Write(s, c.StyleKey, TextEditor.*c.Style);
  }
  s.endGroup();

  for (int i = 0; i < kToolbarCount; ++i) {
    const TToolbarPlace& bar = Toolbars[i];
    const char* stem = kToolbarStems[i];
    s.setValue(QStringLiteral("DockSite%1").arg(i + 1), bar.DockSite);
    s.setValue(Key(stem, "TBLeft"), bar.Left);
    s.setValue(Key(stem, "TBTop"), bar.Top);
    s.setValue(Key(stem, "TBVisible"), bar.Visible);
  }
  // An empty layout removes the key, so a later Load keeps the empty default instead of reading
  // stale bytes.
  if (ToolbarLayout.isEmpty())
    s.remove(QStringLiteral("ToolbarLayout"));
  else
    s.setValue(QStringLiteral("ToolbarLayout"), ToolbarLayout);

  // Entries beyond the new count are dropped so that a shorter list stays short.
  const int oldCount = ReadInt(s, QStringLiteral("LibsCount")).value_or(0);
  // The old count is read before it is overwritten. With 5 stored and 3 new, Lib4 and Lib5 are
  // removed.
  for (int i = static_cast<int>(LibraryList.size()) + 1; i <= oldCount; ++i) s.remove(QStringLiteral("Lib%1").arg(i));
  s.setValue(QStringLiteral("LibsCount"), static_cast<int>(LibraryList.size()));
  for (size_t i = 0; i < LibraryList.size(); ++i)
    s.setValue(QStringLiteral("Lib%1").arg(i + 1), QString::fromStdString(LibraryList[i]));
  Write(s, "OpenFiles", OpenFiles);
}

// "a.ntl*b.ntl*" gives ["a.ntl", "b.ntl"]; blank parts are dropped, but the kept parts are not
// trimmed.
QStringList SplitOpenFiles(const QString& openFiles) {
  QStringList files;
  for (const QString& part : openFiles.split(QLatin1Char('*')))
    if (!part.trimmed().isEmpty()) files << part;
  return files;
}

// Each name is followed by '*', so an empty list gives an empty text, and SplitOpenFiles reads the
// result back into the same list.
QString JoinOpenFiles(const QStringList& files) {
  QString text;
  for (const QString& f : files) text += f + QLatin1Char('*');
  return text;
}

QString InstalledFixedFont(const QString& family) {
  // An empty family goes straight to the system's fixed-pitch font.
  if (!family.isEmpty() && QFontDatabase::hasFamily(family)) return family;
  return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
}

}  // namespace nodra::app
