/*
 * Drives the documentation pictures. The switches are taken out of the argument list into a
 * request, and ScheduleScreenshot turns that request into timed steps on the form's event loop. A
 * poll waits until the start-up window hides, then fires the commands, clicks and scripts at fixed
 * gaps. It then composes the visible top-level windows into one image, saves it, dismisses open
 * dialogs and closes the form with an exit code that tells whether the save worked.
 */
#include "app/main/screenshot.h"

#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QPainter>
#include <QSaveFile>
#include <QElapsedTimer>
#include "engine/sim_thread.h"
#include <QTimer>
#include <algorithm>
#include <memory>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/main/main_form.h"
#include "app/schematic/schematic_scripts.h"

namespace nodra::app {

namespace {

struct TNamedCommand {
  const char* Name;
  TCmd Cmd;
};

// Switch names for --screenshot-command, matched exactly and case-sensitively by a linear scan.
constexpr TNamedCommand kCommands[] = {
    {"check", TCmd::AnalysisCheck},       {"libraries", TCmd::OptionsLibraries},
    {"colors", TCmd::OptionsColors},      {"about", TCmd::HelpAbout},
    {"graphic-mode", TCmd::EditGraphicMode}, {"text-mode", TCmd::EditTextMode},
    {"tile", TCmd::WindowTile},           {"cascade", TCmd::WindowCascade},
    {"run", TCmd::AnalysisRun},           {"transient", TCmd::AnalysisTransient},
    {"dc", TCmd::AnalysisDc},             {"export", TCmd::AnalysisExport},
    {"schematic-setup", TCmd::OptionsSchematic},
};

// Commands fire kCommandGapMs apart, so command i runs at i times 300 ms after the start-up window
// hides.
constexpr int kTitleHeight = 22;
constexpr int kPollMs = 50;
constexpr int kCommandGapMs = 300;

// grab gives only the client area, so a title bar in the active highlight colours is painted above
// `at`, with the modified marker resolved into the caption, and a dark frame is drawn around both.
void DrawWindow(QPainter& painter, QWidget& window, QPoint at) {
  const QPixmap contents = window.grab();
  const QRect title(at.x(), at.y() - kTitleHeight, contents.width(), kTitleHeight);
  painter.fillRect(title, window.palette().color(QPalette::Active, QPalette::Highlight));
  painter.setPen(window.palette().color(QPalette::Active, QPalette::HighlightedText));
  QFont font = painter.font();
  font.setBold(true);
  painter.setFont(font);
  QString caption = window.windowTitle();
  caption.replace(QStringLiteral("[*]"), window.isWindowModified() ? QStringLiteral("*") : QString());
  painter.drawText(title.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);
  painter.drawPixmap(at, contents);
  painter.setPen(QColor(64, 64, 64));
  painter.drawRect(QRect(title.topLeft(), QSize(contents.width(), contents.height() + kTitleHeight)).adjusted(0, 0, -1, -1));
}

}  // namespace

std::optional<TCmd> ScreenshotCommand(std::string_view name) {
  for (const TNamedCommand& c : kCommands)
    if (name == c.Name) return c.Cmd;
  return std::nullopt;
}

TScreenshotRequest TakeScreenshotArgs(std::vector<std::string>& args) {
  TScreenshotRequest request;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg != "--screenshot" && arg != "--screenshot-command" && arg != "--screenshot-click") {
      rest.push_back(arg);
      continue;
    }
    // A switch that comes last, or whose value is empty, records an error and consumes nothing;
    // only the last error is kept.
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      request.Error = arg + ": value missing";
      continue;
    }
    const std::string& value = args[++i];
    if (arg == "--screenshot") {
      request.File = QString::fromLocal8Bit(value.c_str());
    } else if (arg == "--screenshot-click") {
      request.Clicks.push_back(value);
    } else if (const auto cmd = ScreenshotCommand(value)) {
      request.Commands.push_back(*cmd);
    } else if (IsSchematicScript(value)) {
      // A script records how many commands came before it: after --screenshot-command run it is
      // paired with 1.
      request.Scripts.emplace_back(request.Commands.size(), value);
    } else {
      request.Error = "unknown command: " + value;
    }
  }
  // Commands or scripts without a file name are an error; clicks alone are not checked.
  if (request.File.isEmpty() && request.Error.empty() && (!request.Commands.empty() || !request.Scripts.empty()))
    request.Error = "--screenshot-command needs --screenshot";
  args = std::move(rest);
  return request;
}

QImage ComposeWindows(QWidget& main) {
  QImage picture = main.grab().toImage().convertToFormat(QImage::Format_RGB32);
  QPainter painter(&picture);
  const QPoint origin = main.geometry().topLeft();
  // Parents before their dialogs: the order the windows were made in.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // The main window itself, hidden and minimised windows, popups and tooltips are left out.
    if (window == &main || !window->isVisible() || window->isMinimized()) continue;
    if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) continue;
    QPoint at = window->geometry().topLeft() - origin;
    // A window placed partly outside is shown whole, as near its place as fits.
    at.setX(std::max(0, std::min(at.x(), picture.width() - window->width())));
    at.setY(std::max(kTitleHeight, std::min(at.y(), picture.height() - window->height())));
    DrawWindow(painter, *window, at);
  }
  return picture;
}

bool SaveScreenshot(const QImage& picture, const QString& file) {
  if (picture.isNull()) return false;
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
  // leaves any earlier picture as it was.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  // Quality 0 is the strongest compression of the PNG writer.
  if (!picture.save(&out, "PNG", 0)) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

void ScheduleScreenshot(TMainForm& form, const QWidget& startupWindow, const TScreenshotRequest& request) {
  auto* poll = new QTimer(&form);
  poll->setInterval(kPollMs);
  QObject::connect(poll, &QTimer::timeout, &form, [&form, &startupWindow, request, poll] {
    if (startupWindow.isVisible()) return;
    poll->stop();
    poll->deleteLater();
    // The picture is due before the commands run: a command may open a modal
    // dialog whose own event loop then takes the picture.
    const int last = static_cast<int>(request.Commands.size() + request.Clicks.size()) * kCommandGapMs;
    const bool waitForResults =
        std::find(request.Commands.begin(), request.Commands.end(), TCmd::AnalysisRun) != request.Commands.end();
    auto take = [&form, file = request.File] {
      const bool saved = SaveScreenshot(ComposeWindows(form), file);
      if (!saved) std::fprintf(stderr, "Cannot write %s\n", file.toLocal8Bit().constData());
      // The open dialogs go first and their event loops end before the
      // windows close: the command that opened one still runs beneath it.
      for (int i = 0; i < 20; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
          dialog->reject();
        else
          modal->hide();
      }
      // The exit code is 0 only when the picture was written.
      QTimer::singleShot(kCommandGapMs, &form, [&form, saved] {
        // Closed the usual way: the project windows go before the main window.
        form.close();
        QCoreApplication::exit(saved ? 0 : 1);
      });
    };
    if (!waitForResults) {
      QTimer::singleShot(last + request.DelayMs, &form, take);
    } else {
      // After a run the picture waits until the simulation thread has finished
      // every task, then shows the complete plots.
      auto* wait = new QTimer(&form);
      wait->setInterval(100);
      auto started = std::make_shared<QElapsedTimer>();
      started->start();
      QObject::connect(wait, &QTimer::timeout, &form, [&form, wait, started, last, take] {
        // Polls every 100 ms. Nothing happens before the last step plus one gap; after that it
        // waits while the simulation is busy, but gives up after 300 seconds and takes the picture
        // anyway.
        if (started->elapsed() < last + kCommandGapMs) return;
        const bool busy = !form.SimulationDone();
        if (busy && started->elapsed() < 300'000) return;
        wait->stop();
        wait->deleteLater();
        // The graphs are refreshed and given 200 ms to paint before the grab.
        form.RefreshGraphWindows();
        QTimer::singleShot(200, &form, take);
      });
      wait->start();
    }
    for (size_t i = 0; i < request.Clicks.size(); ++i) {
      const QString name = QString::fromStdString(request.Clicks[i]);
      // Clicks follow the commands on the same grid: click i fires at (number of commands + i)
      // gaps.
      QTimer::singleShot(static_cast<int>(request.Commands.size() + i) * kCommandGapMs, &form, [&form, name] {
        auto* button = form.findChild<QAbstractButton*>(name);
        if (!button || !button->isEnabled()) {
          std::fprintf(stderr, "Button not available now\n");
          return;
        }
        button->click();
      });
    }
    // A script runs between the commands before and after it.
    for (const auto& [after, name] : request.Scripts) {
      // A script after 2 commands runs at 450 ms, halfway between command 1 at 300 ms and command
      // 2 at 600 ms.
      const int when = after == 0 ? 0 : static_cast<int>(after) * kCommandGapMs - kCommandGapMs / 2;
      QTimer::singleShot(when, &form, [&form, script = name] {
        if (!RunSchematicScript(form, script)) std::fprintf(stderr, "No schematic window to edit\n");
      });
    }
    for (size_t i = 0; i < request.Commands.size(); ++i) {
      const TCmd cmd = request.Commands[i];
      // A missing or disabled action is reported on stderr and skipped; the remaining steps still
      // run.
      QTimer::singleShot(static_cast<int>(i) * kCommandGapMs, &form, [&form, cmd] {
        QAction* action = form.Action(cmd);
        if (!action || !action->isEnabled()) {
          std::fprintf(stderr, "Command not available now\n");
          return;
        }
        action->trigger();
      });
    }
  });
  poll->start();
}

}  // namespace nodra::app
