/*
 * Finds the help pages from the language marker and shows them in a separate window holding a text
 * browser. ShowContents and ShowTopic both go through ShowPage, which reports a missing file
 * through the given interface and then leaves the window as it was.
 */
#include "app/main/help_window.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/main/app_messages.h"
#include "app/main/language_module.h"
#include "app/startup/startup_messages.h"
#include "ntl/user_interface.h"

namespace nodra::app {

QString HelpFileName(const QString& folder) {
  // Any marker text other than ENG gives the default page.
  const bool english = AppText(kMsgLanguageMarker) == QLatin1String("ENG");
  const QString name = english ? QStringLiteral("Nodra_ENG.html") : QStringLiteral("Nodra.html");
  return QFileInfo(QDir(folder), name).absoluteFilePath();
}

QString HelpTopicFile(const QString& helpFile, int topic) {
  if (topic != 1) return helpFile;
  const QFileInfo info(helpFile);
  // A help file /h/X.html with topic 1 gives /h/X_models.html; completeBaseName keeps inner dots,
  // so X.v2.html gives X.v2_models.html.
  return info.dir().filePath(info.completeBaseName() + QStringLiteral("_models.") + info.suffix());
}

THelpWindow::THelpWindow(QString helpFile, IUserInterface& ui, QWidget* parent)
    : QWidget(parent, Qt::Window), helpFile_(std::move(helpFile)), ui_(ui), browser_(new QTextBrowser(this)) {
  setWindowTitle(AppText(kMsgHelpTitle));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  browser_->setOpenExternalLinks(true);
  resize(720, 640);
}

bool THelpWindow::ShowContents() { return ShowPage(helpFile_); }
bool THelpWindow::ShowTopic(int topic) { return ShowPage(HelpTopicFile(helpFile_, topic)); }

// The browser's source is an empty URL before the first page, which gives an empty path.
QString THelpWindow::Page() const { return browser_->source().toLocalFile(); }

bool THelpWindow::ShowPage(const QString& file) {
  if (!QFileInfo::exists(file)) {
    ui_.ShowMessage(AppText(kMsgFileNotFound).toStdString() + file.toStdString(), TMsgKind::Error);
    return false;
  }
  // The window is shown and brought forward only after the page is set.
  browser_->setSource(QUrl::fromLocalFile(file));
  show();
  raise();
  activateWindow();
  return true;
}

}  // namespace nodra::app
