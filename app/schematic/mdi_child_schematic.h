#pragma once
// TMDIChildSchematic: a child window showing one view of a project's
// drawing, with the bottom bar of view buttons. Its place and view go to
// and come from the project's schematic window records (sections G0, G1...).

#include <QMdiSubWindow>
#include <QString>
#include <functional>

#include "project/project_settings.h"

class QMenu;
class QToolButton;

namespace nodra::schematic {
class TDrawing;
}

namespace nodra::app {

class TSchematicView;
struct TSchematicSettings;
struct TViewState;

class TMDIChildSchematic : public QMdiSubWindow {
  Q_OBJECT

 public:
  // settings: the program's (not owned, outlives the window).
  explicit TMDIChildSchematic(const TSchematicSettings& settings, QWidget* parent = nullptr);

  TSchematicView& View() const { return *view_; }
  void SetDrawing(schematic::TDrawing* drawing);
  // "P.ntl (n)": the project file without its folder and the window's number from 1.
  void SetCaption(const QString& projectFile, int number);
  static QString Caption(const QString& projectFile, int number);

  // The window's record: place and view. Reading applies the view as the
  // first of the history; unreadable keys keep their defaults.
  void ReadSettings(const project::TSchematicWindowSettings& record);
  // Writes place and view into the record, keeping keys this window does not know.
  void WriteSettings(project::TSchematicWindowSettings& record);
  // The view a record's keys give (defaults for missing or unreadable keys).
  static TViewState ViewOf(const project::TSchematicWindowSettings& record);
  QMenu& ContextMenu() const { return *contextMenu_; }

  // Set by whoever owns the project: asked before the window closes; false keeps it.
  std::function<bool(TMDIChildSchematic&)> CloseQuery;

 signals:
  void Closed(TMDIChildSchematic* window);
  // "&Nowe okno edycyjne": another window on the same project.
  void NewWindowRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QToolButton* AddButton(QWidget* bar, const QString& text, const QString& hint);
  void BuildContextMenu();

  const TSchematicSettings& settings_;
  TSchematicView* view_;
  QMenu* contextMenu_;
};

}  // namespace nodra::app
