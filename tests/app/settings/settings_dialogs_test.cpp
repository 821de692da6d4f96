/*
 * Tests the settings dialogs: simulation algorithm, graph divisions, working folder and text
 * editor, including the editor's live preview and colour swatches, plus the application-wide
 * exception handler. A refused value produces exactly one error through the recording interface.
 * The dialog then stays open with its stored values unchanged. The text editor dialog reads its
 * fields on every Values() call and gives each unreadable field its default. The exception handler
 * is a global object, so its hooks are replaced for the test and restored at the end.
 */
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QRadioButton>
#include <stdexcept>

#include "app/settings/algorithm_setup.h"
#include "app/settings/graph_setup.h"
#include "app/text/kwo_nodra2_syn.h"
#include "app/main/nodra_application.h"
#include "app/settings/paths_setup.h"
#include "app/settings/settings_messages.h"
#include "app/settings/text_editor_setup.h"
#include "app/text/text_editor_style.h"
#include "engine/configuration.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using test::App;

class SettingsDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    SetLanguage(TLanguage::Polish);
  }
  // Questions are answered No unless a test builds its own interface.
  TRecordingUserInterface ui{TAnswer::No};
};

// Each case spoils one field and calls accept(). The dialog must report kMsgSettingsInvalid once,
// as an error, stay visible and keep the default values. The checks cover counts that are zero,
// negative or fractional, tolerances that are negative or empty, ATTEN_F not above 1, and an
// unknown scale letter as in "5x".
TEST_F(SettingsDialogsTest, AlgorithmDialogRefusesValuesOutOfTheirRanges) {
  struct Case {
    const char* name;
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"ITL1 zero", "ITL1", "0"},
      {"ITL2 negative", "ITL2", "-5"},
      {"ITL3 fraction", "ITL3", "1.5"},
      {"ITL4 not a number", "ITL4", "abc"},
      {"SR zero", "SR", "0"},
      {"RELTOL negative", "RELTOL", "-1m"},
      {"ABSTOL empty", "ABSTOL", ""},
      {"RELLTE zero", "RELLTE", "0"},
      {"ABSLTE negative", "ABSLTE", "-1p"},
      {"MAXSC zero", "MAXSC", "0"},
      {"ATTEN_F one", "ATTEN_F", "1"},
      {"ATTEN_R zero", "ATTEN_R", "0"},
      {"unknown prefix", "RELTOL", "5x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.entries.clear();
    TAlgorithmSetup dialog(ui);
    dialog.SetValues(engine::TConfiguration());
    // Shown, so that isVisible can prove accept() did not close it.
    dialog.show();
    dialog.Field(c.key)->setText(QString::fromUtf8(c.text));
    dialog.accept();
    ASSERT_EQ(ui.entries.size(), 1u);
    EXPECT_EQ(ui.entries[0].text, Msg(engine::kMsgSettingsInvalid));
    EXPECT_EQ(ui.entries[0].kind, TMsgKind::Error);
    EXPECT_TRUE(dialog.isVisible());  // stays for another try
    EXPECT_EQ(dialog.Values(), engine::TConfiguration());
  }
}

TEST_F(SettingsDialogsTest, AlgorithmDialogTakesScaledNumbersAndKeepsUntouchedValuesExact) {
  engine::TConfiguration start;
  // RELTOL's field is never edited, and got.RELTOL must equal this unrounded value. So the dialog
  // must not take it back from the rounded text it shows.
  start.RELTOL = 1.234567890123456789e-4L;  // shown rounded
  TAlgorithmSetup dialog(ui);
  dialog.SetValues(start);
  dialog.Field("ITL1")->setText(QStringLiteral("250"));
  dialog.Field("ABSTOL")->setText(QStringLiteral("2p"));
  dialog.Field("TRL")->setText(QStringLiteral("-3"));  // any count goes
  dialog.Field("ATTEN_F")->setText(QStringLiteral("1.5"));
  // Unchecking damping gives ATTEN false, and choosing Euler gives Discr 1.
  dialog.Damping()->setChecked(false);
  dialog.Euler()->setChecked(true);
  dialog.accept();
  EXPECT_TRUE(ui.entries.empty());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  engine::TConfiguration expected = start;
  expected.ITL1 = 250;
  expected.ABSTOL = 2e-12L;
  expected.TRL = -3;
  expected.ATTEN_F = 1.5L;
  expected.ATTEN = false;
  expected.Discr = 1;
  const engine::TConfiguration& got = dialog.Values();
  EXPECT_EQ(got.RELTOL, start.RELTOL);
  // "2p" means 2e-12, but the parsed value may differ from the literal in its last bits. So it is
  // checked within 1e-24 and then copied into expected, which lets the whole struct be compared
  // exactly.
  EXPECT_NEAR(static_cast<double>(got.ABSTOL), 2e-12, 1e-24);
  expected.ABSTOL = got.ABSTOL;
  EXPECT_EQ(got, expected);
}

// The least divisions accepted are 35 horizontally and 15 vertically. A refusal shows one error,
// leaves the dialog open and keeps the starting 50 and 30. An accepted pair closes the dialog and
// is returned as entered.
TEST_F(SettingsDialogsTest, GraphDialogInsistsOnTheSmallestDivisions) {
  struct Case {
    const char* name;
    const char* x;
    const char* y;
    bool accepted;
  };
  const Case cases[] = {
      {"x division 30 refused", "30", "30", false},
      {"x division 34 refused", "34", "30", false},
      {"y division 14 refused", "50", "14", false},
      {"x not a number", "wide", "30", false},
      {"y empty", "50", "", false},
      {"smallest accepted", "35", "15", true},
      {"large accepted", "200", "120", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.entries.clear();
    TGraphSetup dialog(ui);
    dialog.SetValues(50, 30);
    dialog.show();
    dialog.XField()->setText(QString::fromUtf8(c.x));
    dialog.YField()->setText(QString::fromUtf8(c.y));
    dialog.accept();
    if (c.accepted) {
      EXPECT_TRUE(ui.entries.empty());
      EXPECT_EQ(dialog.XDivWidth(), QString::fromUtf8(c.x).toInt());
      EXPECT_EQ(dialog.YDivWidth(), QString::fromUtf8(c.y).toInt());
      EXPECT_FALSE(dialog.isVisible());
    } else {
      ASSERT_EQ(ui.entries.size(), 1u);
      EXPECT_EQ(ui.entries[0].text, "Dane zostały wprowadzone niepoprawnie.");
      EXPECT_EQ(ui.entries[0].kind, TMsgKind::Error);
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(dialog.XDivWidth(), 50);
      EXPECT_EQ(dialog.YDivWidth(), 30);
    }
  }
}

TEST_F(SettingsDialogsTest, PathsDialogEditsTheWorkingFolder) {
  TPathsSetup dialog;
  dialog.SetWorkDir(QStringLiteral("/home/x"));
  EXPECT_EQ(dialog.WorkDirField()->text(), QStringLiteral("/home/x"));
  dialog.WorkDirField()->setText(QStringLiteral("  /data/projects  "));
  // The folder is returned without its surrounding spaces.
  EXPECT_EQ(dialog.WorkDir(), QStringLiteral("/data/projects"));
}

// Values() is read straight from the fields. Setting values and reading them back must give the
// same settings. An unreadable or out-of-range field yields that value's default, not the value
// set before: for example, size 12 set and then "big" typed gives 10. Sizes must lie in 6..18 and
// colours in 0..255. Each case names the field it spoils and, through a member pointer, the value
// to check.
TEST_F(SettingsDialogsTest, TextEditorDialogFallsBackOnUnreadableNumbers) {
  results::TColorTable colors;
  TTextEditorSetup dialog(colors);
  TTextEditorSettings s;
  s.FontSize = 12;
  s.BackgroundColor = 3;
  s.SymbolColor = 2;
  s.NumberStyle = kStyleItalic | kStyleUnderline;
  dialog.SetValues(s);
  TTextEditorSettings back = dialog.Values();
  back.FontName = s.FontName;  // the family depends on the installed fonts
  EXPECT_EQ(back, s);
  struct Case {
    const char* name;
    QLineEdit* field;
    const char* text;
    int TTextEditorSettings::*value;
    int fallback;
  };
  const Case cases[] = {
      {"size not a number", dialog.SizeField(), "big", &TTextEditorSettings::FontSize, 10},
      {"size below 6", dialog.SizeField(), "5", &TTextEditorSettings::FontSize, 10},
      {"size above 18", dialog.SizeField(), "19", &TTextEditorSettings::FontSize, 10},
      {"background empty", dialog.BackgroundField(), "", &TTextEditorSettings::BackgroundColor, 0},
      {"comments past the table", dialog.ColorField(0), "256", &TTextEditorSettings::CommentColor, 7},
      {"keywords negative", dialog.ColorField(1), "-1", &TTextEditorSettings::KeywordColor, 14},
      {"identifiers text", dialog.ColorField(2), "x", &TTextEditorSettings::IdentifierColor, 15},
      {"symbols text", dialog.ColorField(3), "x", &TTextEditorSettings::SymbolColor, 11},
      {"numbers text", dialog.ColorField(4), "x", &TTextEditorSettings::NumberColor, 10},
      {"strings text", dialog.ColorField(5), "x", &TTextEditorSettings::StringColor, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores every field, so only one field is spoiled in each case.
    dialog.SetValues(s);
    c.field->setText(QString::fromUtf8(c.text));
    EXPECT_EQ(dialog.Values().*c.value, c.fallback);
  }
}

// Field edits reach the preview's lexer at once, without accept(). Background index 15 must paint
// the paper white, and class 0's colour and bold box set the comment style. Class 5 (strings) is
// checked on the Space style, as the comment beside it says. The lexer styles are indexed by the
// numeric value of THighlightAttribute.
TEST_F(SettingsDialogsTest, TextEditorPreviewFollowsTheFields) {
  results::TColorTable colors;
  TTextEditorSetup dialog(colors);
  dialog.SetValues(TTextEditorSettings());
  QsciLexer* lexer = dialog.Preview()->lexer();
  ASSERT_NE(qobject_cast<TKwoNodra2Syn*>(lexer), nullptr);
  const int comment = static_cast<int>(ntl::THighlightAttribute::Comment);
  const int space = static_cast<int>(ntl::THighlightAttribute::Space);
  EXPECT_EQ(lexer->paper(comment), QColor(Qt::black));
  dialog.BackgroundField()->setText(QStringLiteral("15"));
  dialog.ColorField(0)->setText(QStringLiteral("9"));
  dialog.BoldBox(0)->setChecked(true);
  dialog.ColorField(5)->setText(QStringLiteral("4"));  // strings share their look with white space
  dialog.ItalicBox(5)->setChecked(true);
  EXPECT_EQ(lexer->paper(comment), QColor(Qt::white));
  EXPECT_EQ(lexer->color(comment), TableColor(colors, 9));
  EXPECT_TRUE(lexer->font(comment).bold());
  EXPECT_EQ(lexer->color(space), TableColor(colors, 4));
  EXPECT_TRUE(lexer->font(space).italic());
  // Only fixed-pitch families are offered.
  EXPECT_EQ(dialog.FontField()->fontFilters(), QFontComboBox::MonospacedFonts);
}

// A swatch is a button: it offers the colour table, and a picked cell
// writes its index into the field beside it and repaints the preview.
TEST_F(SettingsDialogsTest, TextEditorSwatchesPickFromTheColourTable) {
  results::TColorTable colors;
  TTextEditorSetup dialog(colors);
  dialog.SetValues(TTextEditorSettings());
  const int comment = static_cast<int>(ntl::THighlightAttribute::Comment);
  struct TCase {
    const char* name;
    int cls;  // -1: the background
    int index;
  };
  const TCase cases[] = {{"comments", 0, 12}, {"background", -1, 3}, {"strings", 5, 200}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    QToolButton* swatch = dialog.Swatch(c.cls);
    ASSERT_TRUE(swatch && swatch->menu());
    EXPECT_FALSE(swatch->toolTip().isEmpty());
    // Emitted by hand so that the menu fills in its cells, each named "colour" plus its index,
    // without popping up.
    emit swatch->menu()->aboutToShow();
    auto* cell = swatch->menu()->findChild<QToolButton*>(QStringLiteral("colour%1").arg(c.index));
    ASSERT_TRUE(cell);
    cell->click();
    QLineEdit* field = c.cls < 0 ? dialog.BackgroundField() : dialog.ColorField(c.cls);
    EXPECT_EQ(field->text(), QString::number(c.index));
  }
  EXPECT_EQ(dialog.Values().CommentColor, 12);
  EXPECT_EQ(dialog.Values().BackgroundColor, 3);
  EXPECT_EQ(dialog.Values().StringColor, 200);
  EXPECT_EQ(dialog.Preview()->lexer()->color(comment), TableColor(colors, 12));
}

// Guarded runs the throwing lambda and asks one question containing the exception text. Suspend
// runs once in both cases. Answering No resumes, while Yes calls Terminate instead of Resume.
TEST_F(SettingsDialogsTest, UnexpectedExceptionShowsItsTextAndTheAnswerDecides) {
  struct Case {
    const char* name;
    TAnswer answer;
    bool ends;
  };
  const Case cases[] = {{"no goes on", TAnswer::No, false}, {"yes ends the program", TAnswer::Yes, true}};
  TExceptionHandler& handler = ApplicationExceptionHandler();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingUserInterface answers(c.answer);
    int suspended = 0;
    int resumed = 0;
    bool ended = false;
    // The hooks capture locals of this iteration, so they are valid only until the iteration ends.
    handler.Ui = &answers;
    handler.Suspend = [&] { ++suspended; };
    handler.Resume = [&] { ++resumed; };
    handler.Terminate = [&] { ended = true; };
    Guarded([] { throw std::runtime_error("disk on fire"); });
    ASSERT_EQ(answers.entries.size(), 1u);
    EXPECT_EQ(answers.entries[0].type, TRecordingUserInterface::Entry::Question);
    EXPECT_NE(answers.entries[0].text.find("Wystąpił nieoczekiwany wyjątek: \"disk on fire\""), std::string::npos);
    EXPECT_NE(answers.entries[0].text.find("Czy chcesz zakończyć wykonywanie programu?"), std::string::npos);
    EXPECT_EQ(suspended, 1);
    EXPECT_EQ(resumed, c.ends ? 0 : 1);
    EXPECT_EQ(ended, c.ends);
  }
  // Restores a default handler, so no later code calls hooks that point at dead locals.
  handler = TExceptionHandler();
}

}  // namespace
}  // namespace nodra::app
