#pragma once
// Pictures of the program for its documentation: the hidden switches
// "--screenshot FILE" and "--screenshot-command NAME" start the program as
// usual, give the named menu commands once the start-up window is gone, then
// save the main window (with the dialogs and message boxes open over it) as a
// PNG picture and end the program.

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/main/action_registry.h"

class QWidget;

namespace nodra::app {

class TMainForm;

struct TScreenshotRequest {
  QString File;  // empty: no picture wanted, the program runs as usual
  std::vector<TCmd> Commands;
  // Buttons clicked after the commands, by object name ("--screenshot-click
  // MaximumButton"): tool buttons that are no menu command.
  std::vector<std::string> Clicks;
  // Scripted editing in the active schematic window, each after that many commands.
  std::vector<std::pair<size_t, std::string>> Scripts;
  QSize Size{900, 600};  // of the main window and the picture
  int DelayMs = 700;     // from the last command to the picture
  std::string Error;     // a switch without its value or an unknown command
};

// The command behind a switch name such as "check" or "libraries".
std::optional<TCmd> ScreenshotCommand(std::string_view name);

// Takes the picture switches out of args; the other arguments keep their
// order, so "-eng" and the project name are read as without them.
TScreenshotRequest TakeScreenshotArgs(std::vector<std::string>& args);

// What the user sees of main: its contents with every other visible window
// of the program drawn over it at its place, with a title bar.
QImage ComposeWindows(QWidget& main);

// Writes the picture atomically; false when it cannot be written.
bool SaveScreenshot(const QImage& picture, const QString& file);

// Waits until startupWindow is hidden, gives the commands, then saves the
// picture and ends the event loop (exit code 1 when it failed).
void ScheduleScreenshot(TMainForm& form, const QWidget& startupWindow, const TScreenshotRequest& request);

}  // namespace nodra::app
