// Leaving the program with several projects and files open: every save
// question is asked before anything closes, so a Cancel anywhere keeps every
// window, its text and its changes as they were.

#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/main/action_registry.h"
#include "app/main/main_form.h"
#include "app/text/mdi_child_text.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using test::App;
using test::TTempDir;

// Answers the questions in the order given and remembers what was asked.
class TScriptedUi : public IUserInterface {
 public:
  // Scripted answers, taken from the front one per question; the test loads them before the form
  // is built and refills them between the two closes.
  std::deque<TAnswer> Answers;
  std::vector<std::string> Questions;
  void ShowMessage(const std::string&, TMsgKind) override {}
  // The question is recorded before any answer is chosen, so a question met with an empty queue
  // still counts in Questions.
  TAnswer Ask(const std::string& text, TButtons) override {
    Questions.push_back(text);
    // Running out of scripted answers gives Cancel, so a question the case did not expect stops
    // the close instead of saving or discarding anything.
    if (Answers.empty()) return TAnswer::Cancel;
    TAnswer a = Answers.front();
    Answers.pop_front();
    return a;
  }
  void SetStatus(const std::string&) override {}
};

// Read in binary mode so the CRLF line ends compare byte for byte with kProject; a missing file
// gives an empty string.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Appends at the end of the editor's text with the length taken from strlen, which leaves the
// window marked as modified.
void Type(TMDIChildText& window, const char* text) {
  window.Editor()->SendScintilla(QsciScintilla::SCI_APPENDTEXT, std::strlen(text), text);
}

// Every file starts as this text, so finding it unchanged after a close shows that nothing was
// written to that file.
constexpr const char* kProject = "circuit A;\r\nnode Gnd = 0;\r\n{\r\n}\r\n";

TEST(CloseAll, EveryQuestionComesBeforeAnyWindowCloses) {
  App();
  SetLanguage(TLanguage::Polish);
  struct TCase {
    const char* name;
    // Answers after a Cancel are never asked for, so each row lists only the answers up to and
    // including the one that ends it.
    std::vector<TAnswer> answers;  // first changed project, second changed project, plain file
    bool closes;
  };
  // The first three rows end in Cancel at the first, second and third question; only the last row
  // lets the program close.
  const TCase cases[] = {
      {"Cancel at the first question", {TAnswer::Cancel}, false},
      {"No, then Cancel at the second project", {TAnswer::No, TAnswer::Cancel}, false},
      {"No, Yes, then Cancel at the plain file", {TAnswer::No, TAnswer::Yes, TAnswer::Cancel}, false},
      {"No, Yes, Yes", {TAnswer::No, TAnswer::Yes, TAnswer::Yes}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case, so files written by an earlier case cannot affect the next
    // one.
    TTempDir dir("close_all");
    for (const char* name : {"quiet.ntl", "first.ntl", "second.ntl", "plain.ntl"})
      std::ofstream(dir.File(name), std::ios::binary) << kProject;
    TScriptedUi ui;
    ui.Answers.assign(c.answers.begin(), c.answers.end());
    auto form = std::make_unique<TMainForm>(&ui, NODRA_BIN_DIR);
    auto open = [&](const char* name) {
      QMdiSubWindow* w = form->OpenProject(QString::fromStdString(dir.File(name)));
      EXPECT_TRUE(w);
      return qobject_cast<TMDIChildText*>(w);
    };
    // quiet.ntl is opened but never typed into, so it must ask nothing and be left untouched in
    // every case.
    open("quiet.ntl");
    TMDIChildText* first = open("first.ntl");
    TMDIChildText* second = open("second.ntl");
    // plain.ntl is opened as a plain text file rather than as a project, and its question comes
    // last, after both projects.
    TMDIChildText* plain = form->OpenTextFile(QString::fromStdString(dir.File("plain.ntl")));
    ASSERT_TRUE(first && second && plain);
    Type(*first, "// first");
    Type(*second, "// second");
    Type(*plain, "// plain");
    const int windows = form->MdiArea().subWindowList().size();
    ASSERT_EQ(windows, 4);

    EXPECT_EQ(form->close(), c.closes);
    // As many questions as scripted answers: asking stops at the Cancel, and quiet.ntl adds none.
    EXPECT_EQ(ui.Questions.size(), c.answers.size());
    if (!c.closes) {
      EXPECT_EQ(form->MdiArea().subWindowList().size(), windows) << "nothing was closed";
      // A Cancel also keeps the earlier answers from taking effect, so every typed window is still
      // modified.
      for (TMDIChildText* w : {first, second, plain}) EXPECT_TRUE(w->Modified());
      for (const char* name : {"quiet.ntl", "first.ntl", "second.ntl", "plain.ntl"})
        EXPECT_EQ(ReadFile(dir.File(name)), kProject) << name << ": nothing was written";
      // The questions come again, and an answer No given before a Cancel was not kept.
      ui.Questions.clear();
      // Second close: Yes saves first.ntl and second.ntl, and No leaves plain.ntl. Three questions
      // show that first.ntl is asked again even when it was answered No before the Cancel.
      ui.Answers = {TAnswer::Yes, TAnswer::Yes, TAnswer::No};
      EXPECT_TRUE(form->close());
      EXPECT_EQ(ui.Questions.size(), 3u);
      EXPECT_NE(ReadFile(dir.File("first.ntl")).find("// first"), std::string::npos);
      EXPECT_NE(ReadFile(dir.File("second.ntl")).find("// second"), std::string::npos);
      EXPECT_EQ(ReadFile(dir.File("plain.ntl")), kProject);
    } else {
      EXPECT_TRUE(form->MdiArea().subWindowList().isEmpty());
      EXPECT_EQ(ReadFile(dir.File("first.ntl")), kProject) << "answered No";
      EXPECT_NE(ReadFile(dir.File("second.ntl")).find("// second"), std::string::npos);
      EXPECT_NE(ReadFile(dir.File("plain.ntl")).find("// plain"), std::string::npos);
    }
    // In every case the unchanged project is never written.
    EXPECT_EQ(ReadFile(dir.File("quiet.ntl")), kProject);
    form.reset();
  }
}

// A drawn project the user only looked at is left as it was: neither the
// switch to text mode nor leaving the program writes it.
TEST(CloseAll, UnchangedDrawnProjectIsNotWritten) {
  App();
  SetLanguage(TLanguage::Polish);
  // Runs twice: closed straight after opening, and closed after first being switched to text mode.
  for (bool switchToText : {false, true}) {
    SCOPED_TRACE(switchToText ? "shown as text, then closed" : "closed");
    TTempDir dir("drawn");
    // The .ini copied beside the project is what makes it open in graphics mode, which the test
    // checks below.
    for (const char* name : {"rc_lowpass_drawn.ntl", "rc_lowpass_drawn.ini"})
      std::filesystem::copy_file(std::string(NODRA_SOURCE_DIR "/examples/") + name, dir.File(name));
    const std::string project = dir.File("rc_lowpass_drawn.ntl");
    const std::string before = ReadFile(project);
    // Setting the time two hours back means any rewrite, even with the same bytes, would change
    // the time that is checked at the end.
    const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    std::filesystem::last_write_time(project, stamp);
    TScriptedUi ui;
    auto form = std::make_unique<TMainForm>(&ui, NODRA_BIN_DIR);
    form->resize(900, 600);
    form->show();
    ASSERT_TRUE(form->OpenProject(QString::fromStdString(project)));
    ASSERT_TRUE(form->ActiveDesktop());
    ASSERT_EQ(form->ActiveDesktop()->EditMode, project::kModeGraphics);
    if (switchToText) {
      form->Action(TCmd::EditTextMode)->trigger();
      TMDIChildText* text = form->ActiveText();
      ASSERT_TRUE(text);
      // Text mode shows the file's exact bytes, not text generated from the drawing.
      EXPECT_EQ(text->Text().toStdString(), before) << "the file as it was written, comments and all";
    }
    EXPECT_TRUE(form->close());
    // No question means the project was not seen as modified.
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_EQ(ReadFile(project), before);
    EXPECT_EQ(std::filesystem::last_write_time(project), stamp);
    // A save keeps the old file as project + "~" (see the next test), so no such file means no
    // save happened.
    EXPECT_FALSE(std::filesystem::exists(project + "~"));
    form.reset();
  }
}

// Save in a schematic window saves the drawing; the hand-written file it
// replaces is kept beside it.
TEST(CloseAll, SaveInASchematicWindowSavesTheDrawing) {
  App();
  SetLanguage(TLanguage::Polish);
  TTempDir dir("drawn_save");
  for (const char* name : {"rc_lowpass_drawn.ntl", "rc_lowpass_drawn.ini"})
    std::filesystem::copy_file(std::string(NODRA_SOURCE_DIR "/examples/") + name, dir.File(name));
  const std::string project = dir.File("rc_lowpass_drawn.ntl");
  const std::string before = ReadFile(project);
  TScriptedUi ui;
  auto form = std::make_unique<TMainForm>(&ui, NODRA_BIN_DIR);
  QMdiSubWindow* w = form->OpenProject(QString::fromStdString(project));
  ASSERT_TRUE(w);
  project::TDesktop* desktop = form->ActiveDesktop();
  ASSERT_TRUE(desktop && desktop->EditMode == project::kModeGraphics);
  // Marked modified directly, without an edit; UpdateMenuItems refreshes the caption so the "*"
  // shows.
  desktop->Modified = true;
  form->UpdateMenuItems();
  // The caption is the file name, the window number in brackets, and "*" while the project is
  // modified.
  EXPECT_EQ(test::ShownTitle(*w), "rc_lowpass_drawn.ntl (1)*");
  form->Action(TCmd::FileSave)->trigger();
  EXPECT_FALSE(desktop->Modified);
  EXPECT_EQ(test::ShownTitle(*w), "rc_lowpass_drawn.ntl (1)");
  // The file now holds the text written from the drawing, so it differs from the hand-written
  // original.
  EXPECT_NE(ReadFile(project), before);
  // The replaced hand-written file is kept byte for byte under the same name with "~" added.
  EXPECT_EQ(ReadFile(project + "~"), before);
  EXPECT_TRUE(form->close());
  // After the save nothing is modified, so closing asks nothing.
  EXPECT_TRUE(ui.Questions.empty());
  form.reset();
}

}  // namespace
}  // namespace nodra::app
