#pragma once
// TDesktopWindows: the windows of one open project in the main window's
// multiple-document area, as its desktop asks for them: the text window in
// text mode, one schematic window per stored section (or one default) in
// graphics mode. It copies the windows' text, places and views back into the
// desktop's records when the desktop stores its state.

#include <QMdiArea>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "project/desktop.h"

namespace nodra::app {

class TGraphWindows;
class TMDIChildSchematic;
class TMDIChildText;
class TPropertyChanger;
struct TSchematicSettings;

class TDesktopWindows : public project::IDesktopViews {
 public:
  // settings: the program's schematic settings (not owned, outlive the windows).
  TDesktopWindows(QMdiArea& mdi, const TSchematicSettings& settings);
  // Windows still open are closed without questions.
  ~TDesktopWindows() override;
  TDesktopWindows(const TDesktopWindows&) = delete;
  TDesktopWindows& operator=(const TDesktopWindows&) = delete;

  TMDIChildText* TextWindow() const { return text_; }
  std::vector<TMDIChildSchematic*> SchematicWindows() const;
  // The project's first window: its text window or first schematic window.
  QMdiSubWindow* FirstWindow() const;
  bool Owns(const QMdiSubWindow* window) const;
  // A window closing by itself (the user closed it): it still reports its
  // state, but the desktop's closing no longer deletes it.
  void Release(QMdiSubWindow* window);

  // "&Nowe okno edycyjne": another schematic window on the project, zoomed to
  // fit, with the background of the others; every caption is renewed.
  TMDIChildSchematic* NewSchematicWindow(project::TDesktop& desktop);

  // IDesktopViews
  void OpenTextWindow(project::TDesktop& desktop) override;
  void CloseTextWindow(project::TDesktop& desktop) override;
  void OpenSchematicWindows(project::TDesktop& desktop) override;
  void CloseSchematicWindows(project::TDesktop& desktop) override;
  void CloseAll(project::TDesktop& desktop) override;
  void StoreStates(project::TDesktop& desktop) override;
  void SetCaptions(const project::TDesktopCaptions& captions) override;
  void Redraw(project::TDesktop& desktop) override;
  void ShowError(project::TDesktop& desktop, const ntl::TErrorInfo& error) override;
  void UpdateMenus(project::TDesktop& desktop) override;
  void OpenGraphWindows(project::TDesktop& desktop) override;
  void OpenWatchWindow(project::TDesktop& desktop) override;
  void RefreshGraphWindows(project::TDesktop& desktop) override;
  void RefreshWatchWindow(project::TDesktop& desktop) override;

  // The project's graph windows and DC value window (set by the main window).
  std::unique_ptr<TGraphWindows> Graphs;
  bool AskValue(project::TDesktop& desktop, const std::string& caption, std::string& value, bool selectAll) override;
  void AttachPropertyEditor(project::TDesktop& desktop, bool attach) override;
  void RefreshPropertyEditor(project::TDesktop& desktop) override;
  // Set by the main window: the program's property editor and value dialog.
  std::function<void(project::TDesktop&, bool attach)> PropertyEditorAttached;
  std::function<void(project::TDesktop&)> PropertyEditorRefresh;
  TPropertyChanger* Changer = nullptr;

  // Set by the main window: a new window joins its routing (close questions, menus).
  std::function<void(TMDIChildText&)> TextWindowOpened;
  std::function<void(TMDIChildSchematic&)> SchematicWindowOpened;
  std::function<void()> MenusChanged;
  // Shows where a compile error is (its message is already shown); without
  // it the range is selected in the project's text window.
  std::function<void(const ntl::TErrorInfo&)> ErrorDisplay;
  // Places a window that has no stored place (the main window cascades it).
  std::function<void(QMdiSubWindow&)> PlaceNew;

  // The modified marker of every window's title follows the project.
  void ShowModified(bool modified);


 private:
  void Discard(QMdiSubWindow* window);
  // stored: the record's place came from the settings file; otherwise PlaceNew places it.
  TMDIChildSchematic* AddSchematicWindow(project::TDesktop& desktop, size_t index, bool stored);

  QMdiArea& mdi_;
  const TSchematicSettings& settings_;
  QPointer<TMDIChildText> text_;
  std::vector<QPointer<TMDIChildSchematic>> schematics_;
  QPointer<QMdiSubWindow> released_;
};

}  // namespace nodra::app
