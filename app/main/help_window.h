#pragma once
// THelpWindow: the program's help, HTML pages shown in a browser window.
// The help file follows the language marker of the texts in use; topic 1
// is the page of the standard models, made from the model table at build
// time beside the help file.

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace nodra {
class IUserInterface;
}

namespace nodra::app {

// "Nodra_ENG.html" when the language marker says "ENG", otherwise
// "Nodra.html", as a full path in folder.
QString HelpFileName(const QString& folder);

// The page of a help topic: 1 is the standard models page
// ("<help file>_models.html"); any other number gives the help file itself.
QString HelpTopicFile(const QString& helpFile, int topic);

class THelpWindow : public QWidget {
  Q_OBJECT

 public:
  // ui reports a help file that is missing when a page is asked for.
  THelpWindow(QString helpFile, IUserInterface& ui, QWidget* parent = nullptr);

  const QString& HelpFile() const { return helpFile_; }
  // The contents page, then the window to the front; false when missing.
  bool ShowContents();
  bool ShowTopic(int topic);
  QTextBrowser* Browser() const { return browser_; }
  // The page shown now (a full path), empty before the first.
  QString Page() const;

 private:
  bool ShowPage(const QString& file);

  QString helpFile_;
  IUserInterface& ui_;
  QTextBrowser* browser_;
};

}  // namespace nodra::app
