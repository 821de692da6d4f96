#pragma once
// Measuring, exporting, printing and copying plots for the main window: the
// coordinates bar docked in the "Współrzędne" tool bar and following the
// active graph window, the export dialog, the printer and its setup, and
// the commands that use them.

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "app/main/action_registry.h"
#include "results/export_job.h"

class QMdiSubWindow;
class QPrinter;

namespace nodra {
class IUserInterface;
}
namespace nodra::project {
class TDesktop;
}

namespace nodra::app {

class TMainForm;
class TCoordinates;
class TdlgExportResults;
class TMDIChildGraphic;

class TGraphMeasure : public QObject {
  Q_OBJECT

 public:
  TGraphMeasure(TMainForm& form, IUserInterface& ui);
  ~TGraphMeasure() override;

  TCoordinates& Bar() const { return *bar_; }
  TdlgExportResults& ExportDialog() const { return *export_; }
  QPrinter& Printer() const { return *printer_; }

  // The commands of this family; false for others (and for Copy outside a
  // graph window, which the text window answers).
  bool Run(TCmd cmd);
  // The active child when it is a graph window.
  TMDIChildGraphic* ActiveGraph() const;
  std::vector<TMDIChildGraphic*> GraphWindows(const project::TDesktop* desktop = nullptr) const;

  // The bar's target, chosen when it has none (the active graph window, or
  // the first one of the active project).
  void FindGraphWnd();
  // Print, copy and export of one window or project (the menus call these).
  bool PrintGraph(TMDIChildGraphic& window);
  void CopyGraph(TMDIChildGraphic& window);
  void ExportResults(TMDIChildGraphic* from);
  // The windows of a desktop as the export writes them, in the desktop's order.
  std::vector<results::TExportWindow> ExportWindows(const project::TDesktop& desktop, int* active) const;

 private:
  void Hook(TMDIChildGraphic& window);
  bool BarVisible() const;
  void ClearTarget();

  TMainForm& form_;
  IUserInterface& ui_;
  TCoordinates* bar_;
  TdlgExportResults* export_;
  std::unique_ptr<QPrinter> printer_;
};

}  // namespace nodra::app
