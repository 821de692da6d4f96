/*
 * Checks the screenshot support in two steps. TakeScreenshotArgs takes the --screenshot and
 * --screenshot-command switches out of an argument list it edits in place, and returns the picture
 * file, the commands in order and an error text. ComposeWindows draws the shown windows into one
 * image, and SaveScreenshot writes that image to disk. The first test compares what is left of
 * tables of argument lists with the expected rest, file, commands and error flag. The second
 * builds a coloured main window with a dialog over it, checks pixels of the composed picture, then
 * saves it.
 */
#include "app/main/screenshot.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

TEST(Screenshot, SwitchesAreTakenOutOfTheArguments) {
  struct TCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> rest;
    const char* file;
    std::vector<TCmd> commands;
    bool error;
  };
  // Each case gives the arguments before the call, those left after it, the picture file, the
  // parsed commands and whether an error is expected. A switch without its value, an unknown
  // command name and commands with no picture file all count as errors; a known command is still
  // listed even then.
  const TCase cases[] = {
      {"no switches", {"-eng", "p.ntl"}, {"-eng", "p.ntl"}, "", {}, false},
      {"picture after -eng", {"-eng", "--screenshot", "a.png"}, {"-eng"}, "a.png", {}, false},
      {"picture first, project kept single",
       {"--screenshot", "a.png", "--screenshot-command", "check", "p.ntl"},
       {"p.ntl"}, "a.png", {TCmd::AnalysisCheck}, false},
      {"commands in order",
       {"--screenshot-command", "tile", "--screenshot", "b.png", "--screenshot-command", "libraries"},
       {}, "b.png", {TCmd::WindowTile, TCmd::OptionsLibraries}, false},
      {"file missing", {"--screenshot"}, {}, "", {}, true},
      {"unknown command", {"--screenshot", "a.png", "--screenshot-command", "format-disk"}, {}, "a.png", {}, true},
      {"command without picture", {"--screenshot-command", "about"}, {}, "", {TCmd::HelpAbout}, true},
  };
  for (const TCase& c : cases) {
    // The call removes the switches from the vector it is given, so each case works on its own
    // copy.
    std::vector<std::string> args = c.args;
    const TScreenshotRequest r = TakeScreenshotArgs(args);
    EXPECT_EQ(args, c.rest) << c.name;
    EXPECT_EQ(r.File, QString::fromLatin1(c.file)) << c.name;
    EXPECT_EQ(r.Commands, c.commands) << c.name;
    // Only whether an error text is set is compared, never its wording.
    EXPECT_EQ(!r.Error.empty(), c.error) << c.name;
  }
}

// The picture holds the main window and, over it, a dialog that is open.
TEST(Screenshot, DialogsAreDrawnOverTheMainWindowAndSaved) {
  test::App();
  QWidget main;
  // Plain stylesheet colours make the checked pixels exact: blue for the main window, red for the
  // dialog.
  main.setStyleSheet(QStringLiteral("background: rgb(0, 0, 255)"));
  main.setGeometry(0, 0, 400, 300);
  main.show();
  QDialog dialog(&main);
  dialog.setWindowTitle(QStringLiteral("Biblioteki"));
  dialog.setStyleSheet(QStringLiteral("background: rgb(255, 0, 0)"));
  // The dialog's client area covers x 100 to 219 and y 100 to 179, so (160, 140) lies inside it
  // and (160, 90) just above it, where a title bar is expected instead of the main window's blue.
  dialog.setGeometry(100, 100, 120, 80);
  dialog.show();
  QWidget hidden;
  hidden.setGeometry(0, 0, 400, 300);  // never shown: not in the picture

  const QImage picture = ComposeWindows(main);
  // The picture takes the size of the main window, not of the whole screen.
  ASSERT_EQ(picture.size(), QSize(400, 300));
  EXPECT_EQ(picture.pixelColor(10, 10), QColor(0, 0, 255));
  EXPECT_EQ(picture.pixelColor(160, 140), QColor(255, 0, 0));
  EXPECT_NE(picture.pixelColor(160, 90), QColor(0, 0, 255)) << "title bar above the dialog";

  test::TTempDir dir("screenshot");
  const QString file = QString::fromStdString(dir.File("shot.png"));
  ASSERT_TRUE(SaveScreenshot(picture, file));
  EXPECT_EQ(QImage(file).size(), QSize(400, 300));
  // Saving into a folder that does not exist, or saving a null image, must report failure.
  EXPECT_FALSE(SaveScreenshot(picture, QString::fromStdString(dir.File("missing/shot.png"))));
  EXPECT_FALSE(SaveScreenshot(QImage(), QString::fromStdString(dir.File("empty.png"))));
}

}  // namespace
}  // namespace nodra::app
