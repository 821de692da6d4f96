#pragma once
// TMDIChildText: the child window in which a project in text mode is edited,
// a code editor with the NTL highlighter. It keeps the file it shows and
// whether the text changed since it was loaded or saved.

#include <QMdiSubWindow>
#include <QString>

#include <functional>

#include "app/text/text_search.h"

class QsciScintilla;

namespace nodra::app {

class TKwoNodra2Syn;

class TMDIChildText : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit TMDIChildText(QWidget* parent = nullptr);

  // Loads the file into the editor; false when it cannot be read.
  bool Load(const QString& fileName);
  // Writes the editor text atomically; the error text (empty on success).
  QString SaveAs(const QString& fileName);

  const QString& FileName() const { return fileName_; }
  bool Modified() const { return modified_; }
  void SetModified(bool modified);
  QsciScintilla* Editor() const { return editor_; }
  QByteArray Text() const;

  // Selects the byte range [start, end) (clamped to the text), paints the
  // selection red and scrolls it into view.
  void SelectRange(int start, int end);

  // Set by the main window: asked before the window closes; false keeps it.
  std::function<bool(TMDIChildText&)> CloseQuery;
  // The last search of this window, repeated by "find next".
  TSearchState Search;

 signals:
  void StateChanged();  // text, selection or undo state changed

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void UpdateCaption();

  QsciScintilla* editor_;
  TKwoNodra2Syn* lexer_;
  QString fileName_;
  bool modified_ = false;
};

}  // namespace nodra::app
