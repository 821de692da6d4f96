/*
 * Tests the main window: menus and action states with no file open, captions in both languages,
 * opening a file into an editor window whose Scintilla styles are checked against the syntax
 * attributes, the project check with its error selection, new project naming, saving, closing with
 * a question, and shortcut clashes. Each test builds its own TMainForm over a recording interface
 * that answers No, so questions need no dialog and every message, question and status text can be
 * read back from its entries. The file helpers work in binary mode, so CRLF line ends reach the
 * editor and are compared unchanged.
 */
#include "app/main/main_form.h"

#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMenuBar>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/app/app_test_support.h"
#include "app/text/kwo_nodra2_syn.h"
#include "app/text/mdi_child_text.h"
#include "app/main/status_line.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"

namespace nodra::app {
namespace {

using test::App;
using test::TTempDir;
using A = ntl::THighlightAttribute;

// Binary mode writes "\r\n" exactly as given, with no newline translation.
void WriteFile(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// SCI_GETSTYLEAT gives the style number Scintilla assigned to the byte at pos; the tests compare
// it with TKwoNodra2Syn::StyleOf of the attribute they expect.
int StyleAt(QsciScintilla* ed, long pos) {
  return static_cast<int>(ed->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)));
}

// Reads the selection's byte range; left keeps exactly to - from bytes of what bytes returns.
std::string SelectedBytes(QsciScintilla* ed) {
  long from = ed->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
  long to = ed->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
  return ed->bytes(static_cast<int>(from), static_cast<int>(to)).left(to - from).toStdString();
}

class MainFormTest : public ::testing::Test {
 protected:
  // Polish is chosen because most expectations compare Polish captions and messages.
  void SetUp() override {
    App();
    SetLanguage(TLanguage::Polish);
  }
  TRecordingUserInterface ui{TAnswer::No};
};

TEST_F(MainFormTest, WindowBuildsWithMenusAndNoWindowState) {
  TMainForm form(&ui, NODRA_BIN_DIR);
  // The menu bar is expected to hold 8 top-level menus.
  EXPECT_EQ(form.menuBar()->actions().size(), 8);
  EXPECT_EQ(form.windowTitle(), "Nodra");
  // With no file open the status line shows only the new, open and exit keys.
  EXPECT_EQ(form.StatusLine().Help(), QString::fromUtf8("Ctrl-N: Nowy  |  Ctrl-O: Otwórz  |  Alt-F4: Zakończ"));
  EXPECT_TRUE(form.Action(TCmd::FileNew)->isEnabled());
  EXPECT_TRUE(form.Action(TCmd::FileOpen)->isEnabled());
  EXPECT_FALSE(form.Action(TCmd::FileSave)->isEnabled());
  EXPECT_FALSE(form.Action(TCmd::FileClose)->isEnabled());
  EXPECT_FALSE(form.Action(TCmd::AnalysisCheck)->isEnabled());
  EXPECT_EQ(form.Action(TCmd::AnalysisCheck)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F9));
  EXPECT_EQ(form.Action(TCmd::FileSave)->text(), QString::fromUtf8("Z&apisz"));
}

TEST_F(MainFormTest, EnglishCaptionsFromTheMessageTable) {
  SetLanguage(TLanguage::English);
  TMainForm form(&ui, NODRA_BIN_DIR);
  EXPECT_EQ(form.menuBar()->actions().at(0)->text(), "&File");
  EXPECT_EQ(form.Action(TCmd::FileSaveAs)->text(), "Save &as...");
  EXPECT_EQ(form.Action(TCmd::AnalysisCheck)->text(), "&Check project");
  // The language is process-wide, so it is set back to Polish.
  SetLanguage(TLanguage::Polish);
}

TEST_F(MainFormTest, OpeningAnExampleShowsHighlightedText) {
  TMainForm form(&ui, NODRA_BIN_DIR);
  const QString example = NODRA_SOURCE_DIR "/examples/divider.ntl";
  TMDIChildText* window = form.OpenTextFile(example);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(test::ShownTitle(*window), "divider.ntl");
  EXPECT_EQ(form.StatusLine().Help().left(15), "Shift: Zaznacz ");
  EXPECT_TRUE(form.Action(TCmd::AnalysisCheck)->isEnabled());
  EXPECT_TRUE(form.Action(TCmd::FileSave)->isEnabled());

  QsciScintilla* ed = window->Editor();
  // recolor styles the whole text now, so styles can be read without waiting for painting.
  ed->recolor();
  const std::string text = window->Text().toStdString();
  // The editor text must equal the file's bytes, so an offset found in text is also an offset in
  // the editor.
  ASSERT_EQ(text, ReadFile(example.toStdString()));
  struct TRow {
    const char* what;
    std::string find;
    A attribute;
  } rows[] = {
      {"line comment", "// A voltage", A::Comment},
      {"keyword", "model Main", A::ReservedWord},
      {"class name", "Main =", A::Identifier},
      {"number with prefix", "10k", A::Number},
      {"symbol", "= {", A::Symbol},
      {"keyword after comment lines", "include StdLibrary", A::ReservedWord},
  };
  // For each row the first occurrence of the snippet must carry the attribute's style; the last
  // row checks that styling keeps working past the comment lines.
  for (const auto& r : rows) {
    size_t pos = text.find(r.find);
    ASSERT_NE(pos, std::string::npos) << r.what;
    EXPECT_EQ(StyleAt(ed, pos), TKwoNodra2Syn::StyleOf(r.attribute)) << r.what;
  }

  // Opened again: the same window comes to the front.
  EXPECT_EQ(form.OpenTextFile(example), window);
  // The second open did not create another window.
  EXPECT_EQ(form.MdiArea().subWindowList().size(), 1);
}

TEST_F(MainFormTest, BlockCommentRestylesTheLinesBelow) {
  TTempDir dir("block");
  // In "a\nnode x;\nnode y;\n" byte 2 is the n of the first "node".
  WriteFile(dir.File("p.ntl"), "a\nnode x;\nnode y;\n");
  TMainForm form(&ui, NODRA_BIN_DIR);
  TMDIChildText* window = form.OpenTextFile(QString::fromStdString(dir.File("p.ntl")));
  ASSERT_NE(window, nullptr);
  QsciScintilla* ed = window->Editor();
  ed->recolor();
  EXPECT_EQ(StyleAt(ed, 2), TKwoNodra2Syn::StyleOf(A::ReservedWord));
  ed->SendScintilla(QsciScintilla::SCI_INSERTTEXT, 1UL, "/*");
  ed->recolor();
  EXPECT_EQ(StyleAt(ed, 4), TKwoNodra2Syn::StyleOf(A::Comment));
  EXPECT_EQ(StyleAt(ed, 13), TKwoNodra2Syn::StyleOf(A::Comment));
  EXPECT_TRUE(window->Modified());
}

// The last message box shown (status texts are recorded too).
const TRecordingUserInterface::Entry* LastMessage(const TRecordingUserInterface& ui) {
  // Walks from the newest entry back and skips questions and status texts.
  for (auto it = ui.entries.rbegin(); it != ui.entries.rend(); ++it)
    if (it->type == TRecordingUserInterface::Entry::Message) return &*it;
  return nullptr;
}

TEST_F(MainFormTest, CheckOfABrokenProjectSelectsTheErrorRange) {
  TTempDir dir("broken");
  const std::string project = dir.File("broken.ntl");
  // The class name Rxyz is the text the check is expected to select in the editor and name in its
  // error message.
  WriteFile(project,
            "include StdLibrary;\r\n"
            "model Main = {\r\n"
            "  node Gnd = 0;\r\n"
            "  node A;\r\n"
            "  obj R1 = Rxyz { #1 = .A; #2 = .Gnd; };\r\n"
            "};\r\n");
  TMainForm form(&ui, NODRA_BIN_DIR);
  ASSERT_NE(form.OpenProject(QString::fromStdString(project)), nullptr);
  TMDIChildText* window = form.ActiveText();
  ASSERT_NE(window, nullptr);
  // CheckProject returns false on a failed check and leaves the error range selected in the active
  // editor.
  EXPECT_FALSE(form.CheckProject());
  EXPECT_EQ(SelectedBytes(window->Editor()), "Rxyz");
  EXPECT_TRUE(form.StatusLine().Activity().startsWith(QString::fromUtf8("Błąd składni. [")));
  const auto* shown = LastMessage(ui);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->kind, TMsgKind::Error);
  EXPECT_NE(shown->text.find("Rxyz"), std::string::npos) << shown->text;
  // The check compiles the copy beside the project and removes it again.
  EXPECT_FALSE(std::filesystem::exists(dir.File("broken.$$$")));
}

TEST_F(MainFormTest, CheckCompilesTheEditorTextAndReportsSuccess) {
  TTempDir dir("good");
  const std::string project = dir.File("good.ntl");
  std::string text = ReadFile(NODRA_SOURCE_DIR "/examples/divider.ntl");
  // The file holds only an empty model while the editor gets the divider example, so success shows
  // that the editor's text was compiled.
  WriteFile(project, "model Main = { };\r\n");  // the file is stale: the editor text counts
  TMainForm form(&ui, NODRA_BIN_DIR);
  ASSERT_NE(form.OpenProject(QString::fromStdString(project)), nullptr);
  TMDIChildText* window = form.ActiveText();
  ASSERT_NE(window, nullptr);
  window->Editor()->SendScintilla(QsciScintilla::SCI_SETTEXT, text.c_str());
  EXPECT_TRUE(form.CheckProject());
  const auto* shown = LastMessage(ui);
  ASSERT_NE(shown, nullptr);
  // Success shows exactly the message table's text for that number, with nothing appended.
  EXPECT_EQ(shown->text, Msg(65480));
}

TEST_F(MainFormTest, SaveNewAndCloseWithQuestion) {
  TTempDir dir("files");
  TMainForm form(&ui, NODRA_BIN_DIR);
  // Projekt1 to Projekt3 exist, so the first free number proposed is 4.
  for (int n = 1; n <= 3; ++n) WriteFile(dir.File("Projekt" + std::to_string(n) + ".ntl"), "");
  EXPECT_EQ(TMainForm::ProposedNewName(QString::fromStdString(dir.path.string())), "Projekt4.ntl");

  // The name is given without extension; the project is written as Nowy.ntl from a template with
  // CRLF line ends.
  TMDIChildText* window = form.NewProject(QString::fromStdString(dir.File("Nowy")));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ReadFile(dir.File("Nowy.ntl")),
            "// Nodra 2.0 NTL Modeling Script\r\ngraphic Main = {\r\n};\r\n\r\nmodel Main = {\r\n};\r\n");

  // SCI_APPENDTEXT takes a byte length; 4 is the length of "// x".
  window->Editor()->SendScintilla(QsciScintilla::SCI_APPENDTEXT, 4UL, "// x");
  EXPECT_TRUE(window->Modified());
  EXPECT_TRUE(form.SaveActive());
  EXPECT_FALSE(window->Modified());
  EXPECT_EQ(ReadFile(dir.File("Nowy.ntl")).substr(0, 6), "// Nod");
  EXPECT_NE(ReadFile(dir.File("Nowy.ntl")).find("};\r\n// x"), std::string::npos);

  // Save As renames the window and writes the project under the new name.
  EXPECT_TRUE(form.SaveActiveAs(QString::fromStdString(dir.File("Kopia"))));
  EXPECT_EQ(test::ShownTitle(*window), "Kopia.ntl");
  EXPECT_TRUE(std::filesystem::exists(dir.File("Kopia.ntl")));

  // A changed window asks before it closes; the answer No drops the change.
  window->Editor()->SendScintilla(QsciScintilla::SCI_APPENDTEXT, 1UL, "x");
  // Entries are cleared so the close question is the only one recorded.
  ui.entries.clear();
  // The answer No lets the window close without saving, so close returns true.
  EXPECT_TRUE(window->close());
  ASSERT_EQ(ui.entries.size(), 1u);
  EXPECT_EQ(ui.entries[0].type, TRecordingUserInterface::Entry::Question);
  // The project took the new name (the answer No writes no settings file).
  EXPECT_NE(ui.entries[0].text.find("Kopia.ntl"), std::string::npos) << ui.entries[0].text;
  EXPECT_TRUE(form.MdiArea().subWindowList().isEmpty());
  // "// xx" would appear only if the second appended x had been saved.
  EXPECT_EQ(ReadFile(dir.File("Kopia.ntl")).find("// xx"), std::string::npos);

  // A missing file opens no window and reports a Polish message that names the full path.
  EXPECT_EQ(form.OpenTextFile(QString::fromStdString(dir.File("missing.ntl"))), nullptr);
  EXPECT_EQ(ui.entries.back().text, "Nie można odnaleźć pliku: " + dir.File("missing.ntl"));
}

TEST_F(MainFormTest, EnabledActionsOfTheWindowNeverShareAKey) {
  TMainForm form(&ui, NODRA_BIN_DIR);
  ASSERT_NE(form.OpenTextFile(NODRA_SOURCE_DIR "/examples/divider.ntl"), nullptr);
  std::map<QString, int> owners;
  // Each enabled action with a shortcut counts its key sequence; a second owner of the same key
  // makes the count exceed 1.
  for (QAction* a : form.findChildren<QAction*>()) {
    if (a->isEnabled() && !a->shortcut().isEmpty()) {
      EXPECT_EQ(++owners[a->shortcut().toString()], 1) << a->shortcut().toString().toStdString();
    }
  }
}

}  // namespace
}  // namespace nodra::app
