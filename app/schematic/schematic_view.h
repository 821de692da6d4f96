#pragma once
// TSchematicView: the drawing surface of a schematic window. It maps world
// to screen with its own view (world units per pixel and the world point at
// the centre, with a history of views), paints the grid and the drawing into
// an off-screen image through the canvas, and pans and zooms. The drawing
// paints into it whenever elements show or hide themselves; only the pixels
// touched are repainted on the screen.

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <deque>
#include <memory>

#include "app/schematic/qt_canvas.h"
#include "ntl/extended.h"
#include "schematic/canvas.h"
#include "schematic/edit_session.h"

namespace nodra::schematic {
class TDrawing;
class TGraphEditorCore;
}

namespace nodra::app {

// The program's schematic settings the windows use.
struct TSchematicSettings {
  bool GridVisible = true;
  bool GridActive = true;
  Extended GridDiv = 1;
  int GridColor = 8;
  int ViewMoveCoeff = 20;  // pan step, percent of the window size
  int ViewZoomCoeff = 20;  // zoom step, percent
  schematic::TViewSwitches Switches;  // display switches, selection and background colours
  bool Ortho = true;
  bool PinSnap = true;
  int PinSnapRadius = 5;
  int ElementSelRadius = 5;
  bool operator==(const TSchematicSettings&) const = default;
};

struct TProgramSettings;

// Takes the schematic values of the program's settings; the display switches
// only when withSwitches (the View menu keeps its own while the program runs).
void ApplyProgramSettings(TSchematicSettings& target, const TProgramSettings& source, bool withSwitches);

// One view of a window: world units per pixel and the world point at the centre.
struct TViewState {
  Extended XDiv = 0.1L, YDiv = 0.1L;
  Extended XPos = 0, YPos = 0;
  bool operator==(const TViewState&) const = default;
};

class TSchematicView : public QAbstractScrollArea, public schematic::IEditorView {
  Q_OBJECT

 public:
  static constexpr int kHistoryLimit = 100;

  // settings: the program's (not owned, outlives the view).
  explicit TSchematicView(const TSchematicSettings& settings, QWidget* parent = nullptr);
  ~TSchematicView() override;

  // Shows a drawing (not owned; nullptr: none) and repaints.
  void SetDrawing(schematic::TDrawing* drawing);
  schematic::TDrawing* Drawing() const { return drawing_; }
  // Editing through the project's session (not owned; nullptr: view only).
  void SetSession(schematic::TEditSession* session);
  schematic::TEditSession* Session() const { return session_; }
  schematic::TGraphEditorCore* Editor() const { return core_.get(); }
  // The right button: true when the context menu is to open (busy: it cancels).
  bool RightButton();

  // IEditorView
  schematic::ICanvas& Canvas() override { return canvas_; }
  long double XDiv() const override { return view_.XDiv; }
  long double YDiv() const override { return view_.YDiv; }
  long double XPos() const override { return view_.XPos; }
  long double YPos() const override { return view_.YPos; }
  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }
  void RedrawGrid(long double x1, long double y1, long double x2, long double y2) override;
  void Repaint() override { ClearAndRedraw(); }

  // Screen to world (the inverse of ScreenX, ScreenY).
  Extended WorldX(int sx) const;
  Extended WorldY(int sy) const;

  const TViewState& View() const { return view_; }
  // Sets the view as it was read for the window: it starts the history.
  void SetInitialView(const TViewState& view);
  const std::deque<TViewState>& History() const { return history_; }

  // Window commands.
  void PanLeft();
  void PanRight();
  void PanUp();
  void PanDown();
  void ZoomIn();
  void ZoomOut();
  void ZoomToFit();
  void PreviousView();
  // Zoom to a window: while armed, a rectangle dragged or clicked out with the
  // left button (kept to the window's proportions) becomes the view.
  void ArmZoomWindow(bool armed);
  bool ZoomWindowArmed() const { return zoomArmed_; }
  // Fills the surface with the background colour and paints grid and drawing again.
  void ClearAndRedraw();

  // The surface as painted so far (for copies and tests).
  QImage Image();
  TQtCanvas& QtCanvas() { return canvas_; }

 signals:
  void ViewChanged();
  // Zoom to a window ended (zoomed or cancelled): the toggle goes up.
  void ZoomWindowDone();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  // The new view becomes the newest history entry; the surface is redrawn.
  void PushView(const TViewState& view);
  void Zoom(Extended factor);
  void DrawGrid(Extended x1, Extended y1, Extended x2, Extended y2, bool wholeSurface);
  void UpdateScrollBars();
  void ResizeImage();
  void LeaveDrawing();
  void SetZoomArmed(bool armed);
  void DrawZoomRect();  // XOR: drawing it again removes it
  void CancelZoomRect();
  QPoint Constrained(const QPoint& at) const;
  void ZoomWindowAt(const QPoint& at);

  // The session decides with the program's settings as they are now.
  bool Editing();
  void ShowCursor(schematic::TCursorKind kind);

  const TSchematicSettings& settings_;
  schematic::TDrawing* drawing_ = nullptr;
  schematic::TEditSession* session_ = nullptr;
  std::unique_ptr<schematic::TGraphEditorCore> core_;
  QImage image_;
  TQtCanvas canvas_;
  TViewState view_;
  std::deque<TViewState> history_;  // newest first
  int background_ = 0;              // colour index the surface was cleared with
  bool syncingBars_ = false;
  bool panning_ = false;
  QPoint panFrom_;
  bool zoomArmed_ = false;
  schematic::TCursorKind shownCursor_ = schematic::TCursorKind::Normal;
  bool zoomShown_ = false;  // the rectangle is on the surface
  QPoint zoomAnchor_, zoomCorner_;
};

}  // namespace nodra::app
