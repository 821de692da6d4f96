/*
 * Drives the text editor's find, replace, find-next, print and error-display commands through real
 * widgets and checks the editor text, the selection and the messages the user would see. Each
 * TextCommandsTest gets its own TMDIChildText and a TTextCommands that reports to a recording user
 * interface. A test fills the editor, sets up the dialog the commands object hands out, then calls
 * FindFromDialog or ReplaceFromDialog. The replace prompt is bypassed through the AskReplace
 * callback, so its answers are scripted. Tests that need menu actions or files open on disk build
 * a whole TMainForm instead, and every expected message is Polish.
 */
#include "app/text/text_commands.h"

#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QMdiArea>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>

#include "app/text/find_dialog.h"
#include "app/main/main_form.h"
#include "app/text/mdi_child_text.h"
#include "app/text/replace_dialog.h"
#include "app/text/replace_prompt.h"
#include "app/main/status_line.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using test::App;
using test::TTempDir;

// Reads the whole document as raw bytes. The result is cut to exactly SCI_GETLENGTH bytes, so the
// comparison sees only the document's own bytes.
std::string EditorText(QsciScintilla* ed) {
  const long length = ed->SendScintilla(QsciScintilla::SCI_GETLENGTH);
  return ed->bytes(0, static_cast<int>(length)).left(length).toStdString();
}

// Reads the selection's bytes between its start and end, cut to to - from bytes. An empty
// selection gives "".
std::string Selected(QsciScintilla* ed) {
  const long from = ed->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
  const long to = ed->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
  return ed->bytes(static_cast<int>(from), static_cast<int>(to)).left(to - from).toStdString();
}

// Scintilla positions are byte offsets, so the expected starts in the tests count bytes from the
// top of the document.
long SelectionStart(QsciScintilla* ed) { return ed->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART); }

class TextCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    // Polish is set because the tests compare Polish captions and messages such as "Nie
    // znaleziono: ".
    SetLanguage(TLanguage::Polish);
  }
  void SetText(const char* text) {
    // The caret goes back to position 0, so forward searches and replaces start at the top unless
    // a case moves it.
    window.Editor()->SendScintilla(QsciScintilla::SCI_SETTEXT, text);
    window.Editor()->SendScintilla(QsciScintilla::SCI_GOTOPOS, 0L);
  }
  // Members are built in declaration order before SetUp runs. This comma expression therefore
  // creates the application before ui, window and commands construct their widgets.
  bool app_ = (App(), true);  // before the first widget
  TRecordingUserInterface ui;
  TMDIChildText window;
  // Commands report through ui, so whatever they tell the user lands in ui.entries, where the
  // tests read it.
  TTextCommands commands{nullptr, ui};
};

// Match case keeps "r2" untouched. The callback is asked once, with the first "R" selected; All
// then replaces the other three without asking. That gives four "Rx" and no message, and a single
// undo restores the original text.
TEST_F(TextCommandsTest, ReplaceAnsweredAllAtTheFirstOccurrenceReplacesEverythingWithoutAsking) {
  SetText("R1 r2 R3\nR4 = R1;");
  int asked = 0;
  commands.AskReplace = [&] {
    ++asked;
    EXPECT_EQ(Selected(window.Editor()), "R");
    return TReplaceAnswer::All;
  };
  TReplaceDialog& dialog = commands.ReplaceDialog();
  EXPECT_TRUE(dialog.cbPrompt->isChecked());  // asking is the default
  dialog.SetText("R");
  dialog.SetReplacement("Rx");
  dialog.cbMatchCase->setChecked(true);
  commands.ReplaceFromDialog(window);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(EditorText(window.Editor()), "Rx1 r2 Rx3\nRx4 = Rx1;");
  EXPECT_TRUE(ui.entries.empty());
  // All replacements are one undo step.
  window.Editor()->undo();
  EXPECT_EQ(EditorText(window.Editor()), "R1 r2 R3\nR4 = R1;");
}

TEST_F(TextCommandsTest, PromptAnswersDecideOccurrenceByOccurrence) {
  struct TCase {
    const char* name;
    std::vector<TReplaceAnswer> answers;
    bool prompt;
    bool backward;
    const char* expected;
    int asked;
  };
  using A = TReplaceAnswer;
  // Each case replaces "x" with "ab" in "x x x x". With Yes, No, Yes, Cancel the first and third x
  // change and the fourth is left, giving "ab x ab x" after four questions. Backwards from the
  // end, the first x asked about is the last one.
  const TCase cases[] = {
      {"yes, no, yes, then cancel", {A::Yes, A::No, A::Yes, A::Cancel}, true, false, "ab x ab x", 4},
      {"no, then all", {A::No, A::All}, true, false, "x ab ab ab", 2},
      {"cancel stops at once", {A::Cancel}, true, false, "x x x x", 1},
      {"yes, then cancel", {A::Yes, A::Cancel}, true, false, "ab x x x", 2},
      {"without prompting all go", {}, false, false, "ab ab ab ab", 0},
      {"backwards from the end, yes then cancel", {A::Yes, A::Cancel}, true, true, "x x x ab", 2},
  };
  for (const TCase& c : cases) {
    SetText("x x x x");
    if (c.backward) window.Editor()->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
    // Once the scripted answers run out, the callback answers Cancel, so a case can never loop
    // forever.
    std::deque<A> answers(c.answers.begin(), c.answers.end());
    int asked = 0;
    commands.AskReplace = [&] {
      ++asked;
      A a = answers.empty() ? A::Cancel : answers.front();
      if (!answers.empty()) answers.pop_front();
      return a;
    };
    TReplaceDialog& dialog = commands.ReplaceDialog();
    dialog.SetText("x");
    dialog.SetReplacement("ab");
    // The dialog comes back by reference on each pass, so options are reset here and prompt and
    // direction are set again. Otherwise one case's choices would carry into the next.
    dialog.SetOptions({});
    dialog.cbPrompt->setChecked(c.prompt);
    dialog.rbBackward->setChecked(c.backward);
    commands.ReplaceFromDialog(window);
    EXPECT_EQ(EditorText(window.Editor()), c.expected) << c.name;
    EXPECT_EQ(asked, c.asked) << c.name;
  }
}

TEST_F(TextCommandsTest, PromptButtonsAnswerAsTheirCaptionsSay) {
  TReplacePrompt& prompt = commands.Prompt();
  EXPECT_EQ(prompt.windowTitle(), "Pytanie");
  EXPECT_EQ(prompt.btnAll->text(), "&Wszystkie");
  EXPECT_EQ(prompt.btnYes->text(), "&Tak");
  EXPECT_TRUE(prompt.btnYes->isDefault());
  const std::pair<QPushButton*, TReplaceAnswer> buttons[] = {{prompt.btnYes, TReplaceAnswer::Yes},
                                                            {prompt.btnNo, TReplaceAnswer::No},
                                                            {prompt.btnCancel, TReplaceAnswer::Cancel},
                                                            {prompt.btnAll, TReplaceAnswer::All}};
  // Ask waits in its own event loop. The zero-delay timer queued just before it clicks the button
  // from inside that loop, and the answer returned must be that button's.
  for (auto [button, answer] : buttons) {
    QTimer::singleShot(0, button, &QPushButton::click);
    EXPECT_EQ(prompt.Ask(), answer) << button->text().toStdString();
  }
}

TEST_F(TextCommandsTest, FindOptionsSelectTheRightOccurrence) {
  struct TCase {
    const char* name;
    long caret;
    TSearchOptions options;
    const char* text;
    long expectedStart;  // -1: not found
  };
  // Offsets in the sample: "node" at 0, "Vcc" at 5, "NODE" at 10, "vcc2" at 15, "nodes" at 21,
  // "node" at 28.
  const char* sample = "node Vcc; NODE vcc2; nodes; node x;";
  TSearchOptions caseSensitive;
  caseSensitive.MatchCase = true;
  TSearchOptions whole;
  whole.WholeWord = true;
  TSearchOptions backward;
  backward.Backward = true;
  TSearchOptions entire;
  entire.EntireScope = true;
  // From caret 1 the "node" at 0 is behind the caret. A case-insensitive search hits NODE at 10;
  // matching case skips it to "nodes" at 21. Whole words from 11 skip "nodes" and land at 28.
  // Backwards from 20, "vcc" is found at 15. The last case fails because the only "NODE" is at 10,
  // before the caret at 30.
  const TCase cases[] = {
      {"from the cursor", 1, {}, "node", 10},
      {"case sensitive skips NODE", 1, caseSensitive, "node", 21},
      {"whole words skip nodes", 11, whole, "node", 28},
      {"backwards from the cursor", 20, backward, "vcc", 15},
      {"entire text starts at the top", 30, entire, "node", 0},
      {"nothing after the cursor", 30, caseSensitive, "NODE", -1},
  };
  for (const TCase& c : cases) {
    SetText(sample);
    window.Editor()->SendScintilla(QsciScintilla::SCI_GOTOPOS, static_cast<unsigned long>(c.caret));
    TFindDialog& dialog = commands.FindDialog();
    dialog.SetText(c.text);
    dialog.SetOptions(c.options);
    ui.entries.clear();
    commands.FindFromDialog(window);
    if (c.expectedStart < 0) {
      ASSERT_EQ(ui.entries.size(), 1u) << c.name;
      EXPECT_EQ(ui.entries[0].text, std::string("Nie znaleziono: ") + c.text) << c.name;
      EXPECT_EQ(ui.entries[0].kind, TMsgKind::Info) << c.name;
    } else {
      EXPECT_TRUE(ui.entries.empty()) << c.name;
      EXPECT_EQ(SelectionStart(window.Editor()), c.expectedStart) << c.name;
      // The match is compared without regard to case, because a search that ignores case may
      // select "NODE" for "node".
      EXPECT_EQ(QString::fromStdString(Selected(window.Editor())).compare(c.text, Qt::CaseInsensitive), 0) << c.name;
    }
  }
}

TEST_F(TextCommandsTest, SearchInsideTheSelectionOnly) {
  SetText("R1 R2 R3 R4");
  window.Editor()->SendScintilla(QsciScintilla::SCI_SETSEL, 3UL, 8L);  // "R2 R3"
  TReplaceDialog& dialog = commands.ReplaceDialog();
  dialog.SetText("R");
  dialog.SetReplacement("Q");
  dialog.SetOptions({});
  dialog.rbSelected->setChecked(true);
  // The replace starts at the selection's start and stays inside "R2 R3". The prompt is off, so no
  // answer is needed, and only those two R change.
  dialog.rbEntireScope->setChecked(true);
  dialog.cbPrompt->setChecked(false);
  commands.ReplaceFromDialog(window);
  EXPECT_EQ(EditorText(window.Editor()), "R1 Q2 Q3 R4");
}

TEST_F(TextCommandsTest, FindNextRepeatsFromTheCursorAndReportsTheEnd) {
  TTempDir dir("find_next");
  const std::string file = dir.File("p.ntl");
  std::ofstream(file) << "R1 R2 R3";
  TMainForm form(&ui, NODRA_BIN_DIR);
  TMDIChildText* text = form.OpenTextFile(QString::fromStdString(file));
  ASSERT_NE(text, nullptr);
  // Disabled until this window has a search text.
  EXPECT_FALSE(form.Action(TCmd::EditFindNext)->isEnabled());
  EXPECT_TRUE(form.Action(TCmd::EditFind)->isEnabled());
  EXPECT_TRUE(form.Action(TCmd::EditReplace)->isEnabled());
  TFindDialog& dialog = form.TextCommands().FindDialog();
  dialog.SetText("R");
  dialog.SetOptions({});
  dialog.rbEntireScope->setChecked(true);
  form.TextCommands().FindFromDialog(*text);
  // Menu enabled states are recomputed only by this call, so it has to run before Find next is
  // checked.
  form.UpdateMenuItems();
  EXPECT_TRUE(form.Action(TCmd::EditFindNext)->isEnabled());
  EXPECT_EQ(SelectionStart(text->Editor()), 0);
  // Find next drops the entire-text origin: it goes on from the cursor.
  form.Action(TCmd::EditFindNext)->trigger();
  // In "R1 R2 R3" the R's sit at 0, 3 and 6. Each Find next moves one further, and the fourth
  // reports that nothing was found.
  EXPECT_EQ(SelectionStart(text->Editor()), 3);
  form.Action(TCmd::EditFindNext)->trigger();
  EXPECT_EQ(SelectionStart(text->Editor()), 6);
  form.Action(TCmd::EditFindNext)->trigger();
  ASSERT_FALSE(ui.entries.empty());
  EXPECT_EQ(ui.entries.back().text, "Nie znaleziono: R");
  text->SetModified(false);
}

TEST_F(TextCommandsTest, NetlistPrintsToAPdfFile) {
  TTempDir dir("print");
  SetText("circuit NowyUklad;\nnode Gnd = 0;\n{\n R1 = R(Gnd, Vcc) {R = 1k};\n}\n");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const std::string pdf = dir.File("netlist.pdf");
  printer.setOutputFileName(QString::fromStdString(pdf));
  // PrintTo is static and needs only the window and the printer. The file is then checked for the
  // "%PDF-" header and for more than 500 bytes.
  EXPECT_TRUE(TTextCommands::PrintTo(window, printer));
  ASSERT_TRUE(std::filesystem::exists(pdf));
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  EXPECT_GT(std::filesystem::file_size(pdf), 500u);
}

}  // namespace
}  // namespace nodra::app

namespace nodra::app {
namespace {

TEST(ShowErrorTest, ErrorInAnIncludedFileOpensItAndSelectsTheRange) {
  test::App();
  SetLanguage(TLanguage::Polish);
  test::TTempDir dir("show_error");
  const std::string project = dir.File("p.ntl");
  const std::string library = dir.File("lib.ntl");
  std::ofstream(project) << "include lib;\nmodel Main = { };\n";
  std::ofstream(library) << "model X = {\n  node a\n};\n";
  TRecordingUserInterface ui;
  TMainForm form(&ui, NODRA_BIN_DIR);
  ASSERT_NE(form.OpenTextFile(QString::fromStdString(project)), nullptr);

  ntl::TErrorInfo error;
  error.FileName = library;
  // In the library text, bytes 14 to 20 cover "node a": the model line and its newline take bytes
  // 0 to 11, then two spaces of indentation follow.
  error.Start = 14;
  error.End = 20;
  error.Code = 7;
  form.ShowError(error);
  TMDIChildText* shown = form.ActiveText();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(QFileInfo(shown->FileName()).fileName(), "lib.ntl");
  EXPECT_EQ(Selected(shown->Editor()), "node a");
  EXPECT_EQ(form.StatusLine().Activity(), QString::fromUtf8("Błąd składni. [7]"));
  ASSERT_EQ(ui.entries.size(), 1u);
  EXPECT_EQ(ui.entries[0].kind, TMsgKind::Error);
  EXPECT_EQ(ui.entries[0].text, ErrorMessage(7, ""));

  // The same file again: its window is reused; an empty range only places the
  // cursor; code -1 shows no message (it was shown already).
  const int windows = form.MdiArea().subWindowList().size();
  // Start equal to End asks for no selection, so the caret goes to 3 and the selection is empty.
  // Code -1 leaves the message count at one.
  error.Start = error.End = 3;
  error.Code = -1;
  form.ShowError(error);
  EXPECT_EQ(form.MdiArea().subWindowList().size(), windows);
  EXPECT_EQ(Selected(form.ActiveText()->Editor()), "");
  EXPECT_EQ(form.ActiveText()->Editor()->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS), 3);
  EXPECT_EQ(ui.entries.size(), 1u);
}

}  // namespace
}  // namespace nodra::app
