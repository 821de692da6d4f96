// Nodra: the desktop program. Chooses the interface language, creates the
// main window and opens the project named on the command line.
#include <QApplication>
#include <QLocale>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/start_language.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // The English texts are part of the message table, so they always exist.
  nodra::SetLanguage(nodra::app::ChooseStartLanguage(QLocale::system().name().toStdString(), args, true));
  QApplication::setApplicationName(QStringLiteral("Nodra 2.2"));

  nodra::app::TMainForm form(nullptr, nodra::ntl::ProgramFolder());
  form.showMaximized();
  const std::string project = nodra::app::ProjectArgument(args);
  if (!project.empty()) form.OpenTextFile(QString::fromLocal8Bit(project.c_str()));
  return application.exec();
}
