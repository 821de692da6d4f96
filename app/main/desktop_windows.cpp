/*
 * Keeps the sub-windows of one project in the multiple-document area. The desktop drives it
 * through the IDesktopViews methods to open, close, caption, redraw and store its windows, and the
 * main window fills the public callbacks so each new window joins its routing. Windows are held
 * through QPointer, so a window Qt has deleted reads as null and every loop here skips it. Discard
 * deletes a window without a close question, except the one passed to Release, which closes
 * itself. StoreStates writes text, places and view settings back into the desktop and drops the
 * records of closed schematic windows, so afterwards record i matches schematic window i.
 */
#include "app/main/desktop_windows.h"

#include <QFileInfo>
#include <QObject>

#include "app/graph/graph_windows.h"
#include "app/main/normal_geometry.h"
#include "app/schematic/mdi_child_schematic.h"
#include "app/schematic/property_changer.h"
#include "app/text/mdi_child_text.h"
#include "app/schematic/schematic_view.h"

namespace nodra::app {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A stored rectangle is applied with a floor of 120 by 60, so a zero or negative stored size still
// gives a usable window; a stored 0 by 0 becomes 120 by 60, while the position is taken as stored.
void Place(QMdiSubWindow& window, const project::TRect& r) {
  window.setGeometry(r.Left, r.Top, std::max(r.Width, 120), std::max(r.Height, 60));
}

// A title with the modified marker's place.
QString Marked(const QString& title) { return title.isEmpty() ? title : title + QStringLiteral("[*]"); }

}  // namespace

// The text window also keeps its editor's own modified state, so it stays marked when the project
// is clean but its text changed; schematic windows follow only the project flag passed in.
void TDesktopWindows::ShowModified(bool modified) {
  if (text_) text_->setWindowModified(modified || text_->Modified());
  for (auto& w : schematics_)
    if (w) w->setWindowModified(modified);
}

TDesktopWindows::TDesktopWindows(QMdiArea& mdi, const TSchematicSettings& settings)
    : mdi_(mdi), settings_(settings) {}

// The graph windows are released first, then every schematic window and the text window go through
// Discard, which skips null and released ones.
TDesktopWindows::~TDesktopWindows() {
  Graphs.reset();
  for (auto& w : schematics_) Discard(w);
  Discard(text_);
}

void TDesktopWindows::Discard(QMdiSubWindow* window) {
  // Null pointers and the released window are left alone: the released window closes itself once
  // its close handler returns, so deleting it here as well would free it twice.
  if (!window || window == released_) return;
  // The desktop decided: no questions on the way out.
  if (auto* t = qobject_cast<TMDIChildText*>(window)) t->CloseQuery = nullptr;
  if (auto* s = qobject_cast<TMDIChildSchematic*>(window)) {
    s->CloseQuery = nullptr;
    // The window's link to the desktop's drawing is cut before it is deleted, so nothing in its
    // teardown reaches the drawing.
    s->SetDrawing(nullptr);
  }
  // The window leaves the area before it is deleted, so the area drops it from its list at once.
  mdi_.removeSubWindow(window);
  delete window;
}

void TDesktopWindows::Release(QMdiSubWindow* window) {
  // Only one window is remembered; a later call replaces the earlier one, and the QPointer turns
  // null once that window is gone.
  released_ = window;
  // It may outlive the desktop's drawing.
  if (auto* s = qobject_cast<TMDIChildSchematic*>(window)) s->SetDrawing(nullptr);
}

std::vector<TMDIChildSchematic*> TDesktopWindows::SchematicWindows() const {
  // Null QPointers, windows already deleted, are left out, so the list holds only live windows.
  std::vector<TMDIChildSchematic*> list;
  for (const auto& w : schematics_)
    if (w) list.push_back(w);
  return list;
}

QMdiSubWindow* TDesktopWindows::FirstWindow() const {
  // The text window wins when there is one, else the first live schematic window; null when the
  // project shows none. The main form treats this window as the one that stands for the project.
  if (text_) return text_;
  for (const auto& w : schematics_)
    if (w) return w;
  return nullptr;
}

bool TDesktopWindows::Owns(const QMdiSubWindow* window) const {
  // Text, graph and schematic windows all count; null is never owned. The main form's ProjectOf
  // maps any sub-window to its project through this.
  if (!window) return false;
  if (window == text_) return true;
  if (Graphs && Graphs->Owns(window)) return true;
  for (const auto& w : schematics_)
    if (w == window) return true;
  return false;
}

void TDesktopWindows::OpenTextWindow(project::TDesktop& desktop) {
  // Any earlier text window is discarded first, so a project has at most one.
  Discard(text_);
  auto* window = new TMDIChildText();
  window->Load(Q(desktop.ProjectFile));
  mdi_.addSubWindow(window);
  // The stored place is used when the settings held one or when there is no PlaceNew hook;
  // otherwise PlaceNew places the window; with neither a stored place nor the hook, the area's
  // default geometry stays.
  if (desktop.TextWindow && (desktop.TextWindowPlaced || !PlaceNew))
    Place(*window, *desktop.TextWindow);
  else if (PlaceNew)
    PlaceNew(*window);
  TrackNormalGeometry(*window);
  text_ = window;
  // The hook runs before show, so the close question and menu routing are in place when the window
  // first appears.
  if (TextWindowOpened) TextWindowOpened(*window);
  window->show();
  mdi_.setActiveSubWindow(window);
}

void TDesktopWindows::CloseTextWindow(project::TDesktop&) {
  Discard(text_);
  // Cleared even when Discard skipped a released window, so the project no longer counts it as its
  // text window.
  text_ = nullptr;
}

void TDesktopWindows::OpenSchematicWindows(project::TDesktop& desktop) {
  // Existing schematic windows are replaced, never added to.
  for (auto& w : schematics_) Discard(w);
  schematics_.clear();
  // The program's display switches and grid division go into the drawing before any window reads
  // it.
  desktop.Drawing.Switches = settings_.Switches;
  desktop.Drawing.GridDiv = settings_.GridDiv;
  // One window per stored record, in record order; an empty record list makes no window here.
  for (size_t i = 0; i < desktop.SchematicWindows.size(); ++i)
    AddSchematicWindow(desktop, i, desktop.SchematicWindowsPlaced);
  // Activates the text window if there is one, else the first schematic window; nothing when the
  // project shows none.
  if (QMdiSubWindow* first = FirstWindow()) mdi_.setActiveSubWindow(first);
}

// The order of steps matters: the window joins the area before ReadSettings restores its record,
// PlaceNew overrides only records without a stored place, and the drawing and edit session are
// attached before the caption is set. Captions number windows from 1, so index 0 is window 1.
TMDIChildSchematic* TDesktopWindows::AddSchematicWindow(project::TDesktop& desktop, size_t index, bool stored) {
  auto* window = new TMDIChildSchematic(settings_);
  mdi_.addSubWindow(window);
  window->ReadSettings(desktop.SchematicWindows[index]);
  if (!stored && PlaceNew) PlaceNew(*window);
  TrackNormalGeometry(*window);
  window->SetDrawing(&desktop.Drawing);
  window->View().SetSession(&desktop.EditSession);
  window->SetCaption(Q(desktop.ProjectFile), static_cast<int>(index) + 1);
  schematics_.emplace_back(window);
  // The window is the connection's context object, so the connection goes with the window; the
  // lambda holds the desktop by reference.
  QObject::connect(window, &TMDIChildSchematic::NewWindowRequested, window,
                   [this, &desktop] { NewSchematicWindow(desktop); });
  if (SchematicWindowOpened) SchematicWindowOpened(*window);
  window->show();
  return window;
}

TMDIChildSchematic* TDesktopWindows::NewSchematicWindow(project::TDesktop& desktop) {
  // The records follow the open windows first, so the new one is numbered after them.
  StoreStates(desktop);
  // A default record for the new window; its index is size() - 1, so with two records before it
  // the index is 2 and its caption number 3.
  desktop.SchematicWindows.emplace_back();
  TMDIChildSchematic* window = AddSchematicWindow(desktop, desktop.SchematicWindows.size() - 1, false);
  // Zooming comes after placement, so it fits the drawing into the window's final size.
  window->View().ZoomToFit();
  // Every caption is renewed, as the numbering may have changed after StoreStates dropped closed
  // windows.
  desktop.UpdateCaptions();
  mdi_.setActiveSubWindow(window);
  return window;
}

void TDesktopWindows::CloseSchematicWindows(project::TDesktop&) {
  for (auto& w : schematics_) Discard(w);
  schematics_.clear();
}

// Graph windows go first, then schematic windows, then the text window.
void TDesktopWindows::CloseAll(project::TDesktop& desktop) {
  if (Graphs) Graphs->CloseAll();
  CloseSchematicWindows(desktop);
  CloseTextWindow(desktop);
}

void TDesktopWindows::StoreStates(project::TDesktop& desktop) {
  if (Graphs) Graphs->StoreStates(desktop);
  if (text_) {
    const QByteArray bytes = text_->Text();
    // Copied with an explicit length, so zero bytes in the text are kept.
    desktop.Text.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    // Only ever sets the desktop's Modified flag, never clears it.
    if (text_->Modified()) desktop.Modified = true;
    const QRect g = NormalGeometry(*text_);
    desktop.TextWindow = project::TRect{g.x(), g.y(), g.width(), g.height()};
  }
  // Windows the user closed leave the list; the rest are written in order.
  std::vector<project::TSchematicWindowSettings> records;
  std::vector<QPointer<TMDIChildSchematic>> open;
  for (size_t i = 0; i < schematics_.size(); ++i) {
    if (!schematics_[i]) continue;
    // A window past the end of the stored records starts from a default record.
    project::TSchematicWindowSettings record =
        i < desktop.SchematicWindows.size() ? desktop.SchematicWindows[i] : project::TSchematicWindowSettings{};
    schematics_[i]->WriteSettings(record);
    records.push_back(std::move(record));
    open.push_back(schematics_[i]);
  }
  // With no schematic windows at all, as in text mode, the stored records and the window list stay
  // untouched. Otherwise both are compacted together: windows [A, closed, C] with records [r0, r1,
  // r2] become records [A's, C's] and windows [A, C].
  if (!schematics_.empty()) {
    desktop.SchematicWindows = std::move(records);
    schematics_ = std::move(open);
  }
}

void TDesktopWindows::SetCaptions(const project::TDesktopCaptions& captions) {
  if (Graphs) Graphs->SetCaptions(captions);
  // An empty text caption leaves the text window's title as it was.
  if (text_ && !captions.TextWindow.empty()) text_->setWindowTitle(Marked(Q(captions.TextWindow)));
  // Schematic captions are matched by position; extra windows or extra captions are skipped.
  for (size_t i = 0; i < schematics_.size() && i < captions.SchematicWindows.size(); ++i)
    if (schematics_[i]) schematics_[i]->setWindowTitle(Marked(Q(captions.SchematicWindows[i])));
}

void TDesktopWindows::Redraw(project::TDesktop&) {
  for (auto& w : schematics_)
    if (w) w->View().ClearAndRedraw();
}

void TDesktopWindows::ShowError(project::TDesktop&, const ntl::TErrorInfo& error) {
  // When ErrorDisplay is set it takes over completely and the text window selects nothing.
  if (ErrorDisplay)
    ErrorDisplay(error);
  else if (text_)
    text_->SelectRange(error.Start, error.End);
}

bool TDesktopWindows::AskValue(project::TDesktop&, const std::string& caption, std::string& value, bool selectAll) {
  // The shared changer is used when set; otherwise a temporary dialog parented to the area's
  // top-level window asks.
  if (Changer) return Changer->Ask(caption, value, selectAll);
  TPropertyChanger changer(mdi_.window());
  return changer.Ask(caption, value, selectAll);
}

void TDesktopWindows::AttachPropertyEditor(project::TDesktop& desktop, bool attach) {
  // Each forwarding method here does nothing while its hook or the graph windows are unset.
  if (PropertyEditorAttached) PropertyEditorAttached(desktop, attach);
}

void TDesktopWindows::RefreshPropertyEditor(project::TDesktop& desktop) {
  if (PropertyEditorRefresh) PropertyEditorRefresh(desktop);
}

void TDesktopWindows::UpdateMenus(project::TDesktop&) {
  if (MenusChanged) MenusChanged();
}

void TDesktopWindows::OpenGraphWindows(project::TDesktop& desktop) {
  if (Graphs) Graphs->OpenGraphWindows(desktop);
}

void TDesktopWindows::OpenWatchWindow(project::TDesktop& desktop) {
  if (Graphs) Graphs->OpenWatchWindow(desktop);
}

void TDesktopWindows::RefreshGraphWindows(project::TDesktop&) {
  // Always asks for a full refresh of the graph windows.
  if (Graphs) Graphs->RefreshGraphWindows(true);
}

void TDesktopWindows::RefreshWatchWindow(project::TDesktop&) {
  if (Graphs) Graphs->RefreshWatchWindow();
}

}  // namespace nodra::app
