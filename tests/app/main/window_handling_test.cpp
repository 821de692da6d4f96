// Child windows as a user meets them: new windows cascade instead of
// covering each other, a maximised window stays maximised through commands,
// titles carry the modified marker, and the Window menu lists the windows.

#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QScrollBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/main/main_form.h"
#include "app/main/window_places.h"
#include "app/text/mdi_child_text.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "project/project_settings.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using test::App;
using test::ShownTitle;
using test::TTempDir;

// A minimal project with one source and one resistor between node A and ground, written with CRLF
// line ends; Write puts it in a file when no text is given.
constexpr const char* kDivider =
    "include StdLibrary;\r\n"
    "model Main = {\r\n"
    "  node Gnd = 0;\r\n"
    "  node A;\r\n"
    "  obj V1 = V { #1 = .A; #2 = .Gnd; };\r\n"
    "  obj R1 = R { #1 = .A; #2 = .Gnd; };\r\n"
    "};\r\n";

class WindowHandlingTest : public ::testing::Test {
 protected:
  // Each test gets a fresh main form, sized and shown, so child windows have a real viewport to be
  // placed in; the Polish language is set before the form is built.
  void SetUp() override {
    App();
    SetLanguage(TLanguage::Polish);
    form = std::make_unique<TMainForm>(&ui, NODRA_BIN_DIR);
    form->resize(1000, 700);
    form->show();
  }
  void TearDown() override { form.reset(); }
  // Binary mode keeps the CRLF ends byte for byte; the full path is returned so it can be opened.
  std::string Write(const char* name, const char* text = kDivider) {
    std::ofstream(dir.File(name), std::ios::binary) << text;
    return dir.File(name);
  }
  QMdiSubWindow* Open(const char* name) { return form->OpenProject(QString::fromStdString(Write(name))); }

  TTempDir dir{"windows"};
  TRecordingUserInterface ui{TAnswer::No};
  std::unique_ptr<TMainForm> form;
};

TEST_F(WindowHandlingTest, NewWindowsCascadeWithAUsefulSize) {
  const QSize area = form->MdiArea().viewport()->size();
  // WindowSize gives the size every newly opened window in this viewport must get.
  const TPlace size = WindowSize(area.width(), area.height());
  std::set<std::pair<int, int>> corners;
  for (const char* name : {"a.ntl", "b.ntl", "c.ntl"}) {
    QMdiSubWindow* w = Open(name);
    ASSERT_TRUE(w);
    corners.insert({w->x(), w->y()});
    EXPECT_EQ(w->width(), size.Width) << name;
    EXPECT_EQ(w->height(), size.Height) << name;
  }
  // Three different top-left corners show that each window took its own cascade step.
  EXPECT_EQ(corners.size(), 3u) << "no window opens on top of another";
  // A file an error points into opens the same way.
  QMdiSubWindow* plain = form->OpenTextFile(QString::fromStdString(Write("lib.ntl")));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->isMaximized());
  // The plain text window must also avoid the corners the three project windows already hold.
  EXPECT_FALSE(corners.count({plain->x(), plain->y()}));

  // Cascade and tile keep useful sizes.
  form->Action(TCmd::WindowCascade)->trigger();
  for (QMdiSubWindow* w : form->MdiArea().subWindowList()) {
    EXPECT_EQ(w->size(), QSize(size.Width, size.Height));
  }
  form->Action(TCmd::WindowTile)->trigger();
  int covered = 0;
  for (QMdiSubWindow* w : form->MdiArea().subWindowList()) covered += w->width() * w->height();
  // Four tiled windows must fill the viewport, so their summed areas equal its area.
  EXPECT_EQ(covered, area.width() * area.height()) << "four tiles fill the area";
}

TEST_F(WindowHandlingTest, StoredPlacesAreKept) {
  // The project's settings file stores the text window as left, top, width and height, and opening
  // must use that place instead of a cascade step.
  Write("placed.ini", "[Global]\r\nEditMode=Text\r\nTextWnd=30 40 420 310\r\n");
  QMdiSubWindow* w = Open("placed.ntl");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->geometry(), QRect(30, 40, 420, 310));
}

TEST_F(WindowHandlingTest, MaximisedWindowStaysMaximisedThroughTheCheck) {
  const std::string broken = Write("broken.ntl", "include StdLibrary;\r\nmodel Main = { obj R1 = Rxyz { }; };\r\n");
  Open("good.ntl");
  QMdiSubWindow* good = form->MdiArea().activeSubWindow();
  ASSERT_TRUE(good);
  // The normal geometry is recorded before maximising; closing must write exactly this rectangle
  // at the end.
  const QRect normal = good->geometry();
  good->showMaximized();
  form->Action(TCmd::AnalysisCheck)->trigger();
  EXPECT_TRUE(good->isMaximized()) << "after a successful check";

  // Rxyz is no known class, so the check finds an error and selects it; the window must stay
  // maximised and active.
  QMdiSubWindow* bad = form->OpenProject(QString::fromStdString(broken));
  ASSERT_TRUE(bad);
  bad->showMaximized();
  form->Action(TCmd::AnalysisCheck)->trigger();
  EXPECT_TRUE(bad->isMaximized()) << "after an error was selected";
  EXPECT_EQ(form->ActiveText(), bad);

  // A mode switch hands the maximised state to the project's new window.
  for (const char* name : {"rc_lowpass_drawn.ntl", "rc_lowpass_drawn.ini"})
    std::filesystem::copy_file(std::string(NODRA_SOURCE_DIR "/examples/") + name, dir.File(name));
  // The drawn example and its settings are copied, so the test works on copies and not on the
  // example files.
  QMdiSubWindow* drawn = form->OpenProject(QString::fromStdString(dir.File("rc_lowpass_drawn.ntl")));
  ASSERT_TRUE(drawn);
  drawn->showMaximized();
  // Text mode opens another window for the project, and that window must be maximised too;
  // switching back must hand the state on to the graphics window.
  form->Action(TCmd::EditTextMode)->trigger();
  ASSERT_TRUE(form->ActiveText());
  EXPECT_TRUE(form->ActiveText()->isMaximized());
  form->Action(TCmd::EditGraphicMode)->trigger();
  ASSERT_TRUE(form->MdiArea().activeSubWindow());
  EXPECT_TRUE(form->MdiArea().activeSubWindow()->isMaximized());

  // Closing stores the normal place, and the window was never taken out of its state for it.
  form->MdiArea().setActiveSubWindow(good);
  ASSERT_TRUE(good->isMaximized());
  good->close();
  // good.ini must hold the rectangle from before maximising, which shows closing read the normal
  // place without restoring the window.
  auto settings = project::LoadProjectSettings(dir.File("good.ini"));
  ASSERT_TRUE(settings);
  ASSERT_TRUE(settings->TextWnd);
  EXPECT_EQ(QRect(settings->TextWnd->Left, settings->TextWnd->Top, settings->TextWnd->Width, settings->TextWnd->Height),
            normal);
}

TEST_F(WindowHandlingTest, TitlesAndTheWindowMenu) {
  QMdiSubWindow* a = Open("a.ntl");
  QMdiSubWindow* b = Open("b.ntl");
  ASSERT_TRUE(a && b);
  // Editing goes through the text editor, so b must be a TMDIChildText.
  auto* text = qobject_cast<TMDIChildText*>(b);
  ASSERT_TRUE(text);
  EXPECT_EQ(ShownTitle(*b), "b.ntl");
  EXPECT_EQ(ShownTitle(*form), "Nodra - [" + QString::fromStdString(dir.File("b.ntl")) + "]");
  // Appending four characters marks the document modified, which adds an asterisk to the child
  // title and to the main window title; saving takes it away.
  text->Editor()->SendScintilla(QsciScintilla::SCI_APPENDTEXT, 4UL, "// x");
  EXPECT_EQ(ShownTitle(*b), "b.ntl*");
  EXPECT_EQ(ShownTitle(*form), "Nodra - [" + QString::fromStdString(dir.File("b.ntl")) + "]*");
  ASSERT_TRUE(form->SaveActive());
  EXPECT_EQ(ShownTitle(*b), "b.ntl");

  // The Window menu ends with the open windows, the active one checked.
  QMenu* menu = nullptr;
  // The Window menu is found as the menu that holds the Cascade action.
  for (QAction* m : form->menuBar()->actions())
    if (m->menu() && m->menu()->actions().contains(form->Action(TCmd::WindowCascade))) menu = m->menu();
  ASSERT_TRUE(menu);
  // The list of windows is built when the menu is about to show, so the signal is emitted by hand.
  emit menu->aboutToShow();
  QStringList listed;
  QAction* first = nullptr;
  for (QAction* item : menu->actions()) {
    // Window entries are checkable and begin with an accelerator such as &1; all other items are
    // skipped.
    if (!item->text().startsWith('&') || !item->isCheckable()) continue;
    listed << item->text();
    if (!first) first = item;
    EXPECT_EQ(item->isChecked(), item->text().endsWith("b.ntl"));
  }
  EXPECT_EQ(listed, (QStringList{"&1 a.ntl", "&2 b.ntl"}));
  ASSERT_TRUE(first);
  first->trigger();
  EXPECT_EQ(form->MdiArea().activeSubWindow(), a);
  emit menu->aboutToShow();  // built again, not appended
  // Counting again must give two entries, not four.
  int entries = 0;
  for (QAction* item : menu->actions()) entries += item->isCheckable() && item->text().startsWith('&');
  EXPECT_EQ(entries, 2);
}

TEST_F(WindowHandlingTest, HorizontalScrollBarOnlyForLongLines) {
  struct TCase {
    const char* name;
    std::string text;
    bool bar;
  };
  const TCase cases[] = {
      {"a text that fits", kDivider, false},
      {"a line longer than the window", std::string(kDivider) + "// " + std::string(400, 'x') + "\r\n", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes the same file name again, after the window of the previous case was closed.
    std::ofstream(dir.File("scroll.ntl"), std::ios::binary) << c.text;
    auto* w = qobject_cast<TMDIChildText*>(form->OpenTextFile(QString::fromStdString(dir.File("scroll.ntl"))));
    ASSERT_TRUE(w);
    w->showMaximized();
    // Several rounds of events let the maximised layout and the editor's line width settle before
    // the scroll bar is read.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(w->Editor()->horizontalScrollBar()->isVisible(), c.bar);
    w->close();
  }
}

}  // namespace
}  // namespace nodra::app
