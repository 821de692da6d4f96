// Nodra: the desktop program. Chooses the interface language, creates the
// main window and the start-up window, then reads the settings and opens the
// project named on the command line once the window is up.
#include <QApplication>
#include <QLocale>
#include <QSettings>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/app_icon.h"
#include "app/main/language_module.h"
#include "app/main/main_form.h"
#include "app/main/main_settings.h"
#include "app/main/nodra_application.h"
#include "app/main/screenshot.h"
#include "app/startup/start_language.h"
#include "app/startup/startup_driver.h"
#include "app/startup/platform_guard.h"
#include "app/startup/startup_form.h"
#include "app/startup/window_check.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"

int main(int argc, char** argv) {
  using namespace nodra::app;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // Qt's own failure to open a window advises reinstalling; say plainly what is missing instead.
  nodra::SetLanguage(ChooseStartLanguage(QLocale::system().name().toStdString(), args, true));
  const TDisplayEnvironment display = DisplayEnvironmentOfProcess();
  if (auto noDisplay = NoDisplayMessage(display)) {
    std::fprintf(stderr, "%s\n", noDisplay->c_str());
    return kExitNoWindow;
  }
  std::optional<TPlatformStartGuard> guard(std::in_place, display);
  TNodraApplication application(argc, argv);
  guard.reset();
  nodra::SetLanguage(nodra::TLanguage::Polish);  // the English module switches it once loaded
  const TScreenshotRequest screenshot = TakeScreenshotArgs(args);
  if (!screenshot.Error.empty()) {
    std::fprintf(stderr, "Nodra: %s\n", screenshot.Error.c_str());
    return 2;
  }
  // English comes from the English module beside the program; when it cannot
  // be loaded the built-in Polish texts stay.
  if (ChooseStartLanguage(QLocale::system().name().toStdString(), args, true) == nodra::TLanguage::English)
    ReInit(QCoreApplication::applicationFilePath());
  QApplication::setApplicationName(QStringLiteral("Nodra 2.2"));
  QApplication::setWindowIcon(NodraIcon());

  TMainForm form(nullptr, nodra::ntl::ProgramFolder());
  if (screenshot.File.isEmpty()) {
    form.showMaximized();
  } else {
    form.resize(screenshot.Size);
    form.show();
  }
  TStartupForm startup;
  startup.show();
  startup.repaint();
  const std::string project = ProjectArgument(args);
  TStartupDriver driver(startup, [&] {
    // A project with its settings file opens as it was left (text or drawing).
    if (!project.empty()) form.OpenProject(QString::fromLocal8Bit(project.c_str()));
    form.Settings().Start(std::make_unique<QSettings>(QStringLiteral("Nodra"), QStringLiteral("Nodra")), !project.empty());
  });
  driver.Start();
  if (!screenshot.File.isEmpty()) ScheduleScreenshot(form, startup, screenshot);
  return application.exec();
}
