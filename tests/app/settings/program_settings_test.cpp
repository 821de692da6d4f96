/*
 * Tests TProgramSettings against QSettings INI files. A fresh file loads the defaults, and every
 * changed field survives Save and Load. Saving a shorter library list removes the keys of the
 * entries that were dropped. An unusable stored value falls back to its own default without
 * affecting the values beside it. Each test writes into its own temp folder, so the INI files
 * never mix.
 */
#include "app/settings/program_settings.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QSettings>

#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using test::App;
using test::TTempDir;

// Loading from an empty INI file must leave a default-constructed object. The single values then
// pin the defaults themselves by name.
TEST(ProgramSettingsTest, FirstStartGivesTheDefaults) {
  App();
  TTempDir dir("settings_first");
  QSettings store(QString::fromStdString(dir.File("Nodra.ini")), QSettings::IniFormat);
  TProgramSettings s;
  s.Load(store);
  EXPECT_EQ(s, TProgramSettings());
  EXPECT_EQ(s.XDivWidth, 50);
  EXPECT_EQ(s.YDivWidth, 30);
  EXPECT_EQ(s.Simulation, engine::TConfiguration());
  EXPECT_EQ(s.TextEditor.FontName, QStringLiteral("Courier New"));
  EXPECT_EQ(s.TextEditor.FontSize, 10);
  EXPECT_EQ(s.TextEditor.CommentColor, 7);
  EXPECT_EQ(s.TextEditor.KeywordColor, 14);
  EXPECT_EQ(s.TextEditor.IdentifierColor, 15);
  EXPECT_EQ(s.Colors, results::TColorTable());
  EXPECT_EQ(s.Toolbar(TToolbar::Coordinates).DockSite, 2);
  EXPECT_EQ(s.Toolbar(TToolbar::Main).DockSite, 1);
  EXPECT_TRUE(s.LibraryList.empty());
  EXPECT_TRUE(s.OpenFiles.isEmpty());
}

TEST(ProgramSettingsTest, EveryChangedValueSurvivesSaveAndLoad) {
  App();
  TTempDir dir("settings_round");
  const QString file = QString::fromStdString(dir.File("Nodra.ini"));
  TProgramSettings s;
  s.WorkDir = QStringLiteral("/tmp/prace ó");
  s.Libraries = QStringLiteral("keep me");
  s.XDivWidth = 77;
  s.YDivWidth = 21;
  s.Simulation.ITL1 = 321;
  // Has more digits than a double carries; the round trip must still bring back a Simulation equal
  // to s.Simulation.
  s.Simulation.RELTOL = 1.234567890123456789e-7L;
  s.Simulation.ATTEN = false;
  s.Simulation.Discr = 1;
  s.GridDiv = 0.25;
  s.GridVisible = false;
  s.VMarkersVisible = false;
  s.ElementSelColor = 3;
  // The first and last cells of the 256-entry colour table.
  s.Colors.Colors[0] = 0x123456;
  s.Colors.Colors[255] = 0xABCDEF;
  s.TextEditor.FontName = QStringLiteral("DejaVu Sans Mono");
  s.TextEditor.FontSize = 14;
  s.TextEditor.BackgroundColor = 15;
  s.TextEditor.StringColor = 4;
  s.TextEditor.KeywordStyle = kStyleBold | kStyleUnderline;
  s.FontHeight = -16;
  s.FontStyle = kStyleItalic;
  s.PropEdLeft = 12;
  s.PropEdHeight = 400;
  s.Toolbar(TToolbar::Digital) = {2, 40, 3, false};
  s.CoordTBShortened = true;
  // The length is given as 4 so that the embedded zero byte is kept as data.
  s.ToolbarLayout = QByteArray("\x01\x02\x00\x03", 4);
  s.LibraryList = {"/lib/a.ntl*A", "/lib/b.so*B"};
  s.OpenFiles = QStringLiteral("/p/one.ntl*/p/two.ntl*");
  {
    QSettings store(file, QSettings::IniFormat);
    s.Save(store);
  }
  QSettings store(file, QSettings::IniFormat);
  TProgramSettings back;
  back.Load(store);
  // The parts are compared before the whole, so that a failure points to its group.
  EXPECT_EQ(back.Simulation, s.Simulation);
  EXPECT_EQ(back.TextEditor, s.TextEditor);
  EXPECT_EQ(back.Toolbars, s.Toolbars);
  EXPECT_EQ(back.LibraryList, s.LibraryList);
  EXPECT_EQ(back, s);
}

TEST(ProgramSettingsTest, ShorterLibraryListDropsTheOldEntries) {
  App();
  TTempDir dir("settings_libs");
  const QString file = QString::fromStdString(dir.File("Nodra.ini"));
  QSettings store(file, QSettings::IniFormat);
  TProgramSettings s;
  s.LibraryList = {"a*A", "b*B", "c*C"};
  s.Save(store);
  s.LibraryList = {"d*D"};
  s.Save(store);
  // Three entries followed by one must leave no key for the old entries, or Load could read them
  // back.
  EXPECT_FALSE(store.contains(QStringLiteral("Lib2")));
  TProgramSettings back;
  back.Load(store);
  EXPECT_EQ(back.LibraryList, std::vector<std::string>{"d*D"});
}

// Values edited by hand or left by another version: what cannot be used
// keeps the default, everything else is read.
TEST(ProgramSettingsTest, UnusableStoredValuesKeepTheirDefaults) {
  App();
  struct Case {
    const char* name;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"text for a number", "XDivWidth", "wide"},
      {"graph division too narrow", "XDivWidth", "30"},
      {"graph division too low", "YDivWidth", "14"},
      {"iteration limit zero", "ITL1", "0"},
      {"damping factor not above one", "ATTEN_F", "1"},
      {"tolerance negative", "RELTOL", "-1e-3"},
      {"unknown integration method", "Discr", "3"},
      {"boolean of another word", "GridVisible", "maybe"},
      {"colour index past the table", "GridColor", "256"},
      {"text font too small", "TextEditor/FontSize", "5"},
      {"text font too large", "TextEditor/FontSize", "19"},
      {"style bits past underline", "TextEditor/KeywordStyle", "8"},
      {"empty font name", "TextEditor/FontName", ""},
      {"colour beyond RGB", "ColorTbl/Color3", "16777216"},
      {"negative library count", "LibsCount", "-2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so the INI file holds only this case's key.
    TTempDir dir("settings_bad");
    QSettings store(QString::fromStdString(dir.File("Nodra.ini")), QSettings::IniFormat);
    store.setValue(QString::fromLatin1(c.key), QString::fromUtf8(c.value));
    store.setValue(QStringLiteral("PinSnapRadius"), 9);  // a good value beside the bad one is still read
    TProgramSettings s;
    s.Load(store);
    TProgramSettings expected;
    expected.PinSnapRadius = 9;
    EXPECT_EQ(s, expected);
  }
}

// Splitting on '*' drops empty pieces, so neither a trailing '*' nor "**" yields an empty name.
// Joining puts a '*' after every name, including the last.
TEST(ProgramSettingsTest, OpenFilesSplitAndJoin) {
  EXPECT_EQ(SplitOpenFiles(QStringLiteral("/a b/x.ntl*/c/y.ntl*")),
            (QStringList{QStringLiteral("/a b/x.ntl"), QStringLiteral("/c/y.ntl")}));
  EXPECT_TRUE(SplitOpenFiles(QString()).isEmpty());
  EXPECT_EQ(SplitOpenFiles(QStringLiteral("**x.ntl")), QStringList{QStringLiteral("x.ntl")});
  EXPECT_EQ(JoinOpenFiles({QStringLiteral("a.ntl"), QStringLiteral("b.ntl")}), QStringLiteral("a.ntl*b.ntl*"));
}

// An unknown family is replaced by an installed fixed-pitch one, and an installed family is
// returned unchanged.
TEST(ProgramSettingsTest, MissingFontFallsBackToAnInstalledFixedFont) {
  App();
  const QString fallback = InstalledFixedFont(QStringLiteral("No Such Font Family 1234"));
  EXPECT_FALSE(fallback.isEmpty());
  EXPECT_TRUE(QFontDatabase::hasFamily(fallback));
  EXPECT_EQ(InstalledFixedFont(fallback), fallback);
}

}  // namespace
}  // namespace nodra::app
