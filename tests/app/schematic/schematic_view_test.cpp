// The schematic window's view: world to screen mapping at zoom levels and
// scroll positions, the drawing painted into the surface, zoom to fit, the
// view history, the grid, XOR pens and the window's settings section.

#include "app/schematic/schematic_view.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <cmath>
#include <utility>
#include <vector>

#include "app/schematic/mdi_child_schematic.h"
#include "app/settings/program_settings.h"
#include "app/schematic/qt_canvas.h"
#include "schematic/drawing.h"
#include "schematic/gr_line.h"
#include "tests/app/app_test_support.h"
#include "tests/schematic/schematic_test_support.h"

namespace nodra::app {
namespace {

using schematic::testing::TCompiledGraphic;

// A symbol whose line runs one unit either side of its origin, with a pin at each end; an instance
// placed at ActX, ActY therefore spans ActX - 1 to ActX + 1 at height ActY.
constexpr const char* kSymbol =
    "graphic R = Symbol { DefModel = \"R\"; DefName = \"R\";\n"
    "  obj L1 = Line { X1 = -1; X2 = 1; };\n"
    "  obj A = Pin { X = -1; };\n"
    "  obj B = Pin { X = 1; };\n"
    "};\n";

// Puts the symbol ahead of a Main graphic that holds the given objects, so every body can place R
// instances.
std::string Project(const std::string& mainBody) {
  return std::string(kSymbol) + "graphic Main = {\n" + mainBody + "\n};\n";
}

// A drawing compiled from text and expanded, without a window yet.
struct TDoc {
  TCompiledGraphic compiled;
  schematic::TDrawing drawing;
  // The compiled root is moved into the drawing, so compiled.root must not be used afterwards;
  // Expand runs only once the elements are set.
  explicit TDoc(const std::string& text) : compiled(text) {
    drawing.SetElements(std::move(compiled.root));
    drawing.Expand();
  }
};

// Key and wheel handlers called directly: sent through the application they
// would also consult the program-wide devices.
struct TProbeView : TSchematicView {
  using TSchematicView::TSchematicView;
  using TSchematicView::keyPressEvent;
  using TSchematicView::wheelEvent;
};

// A view whose surface is exactly w by h pixels.
struct TFixedView {
  // Declared before view because the view is built from it, and member order decides construction
  // order.
  TSchematicSettings settings;
  TProbeView view{settings};
  TFixedView(int w, int h) {
    // With no scroll bars and no frame, the viewport fills the whole widget, so the surface is
    // exactly w by h and its centre pixel is (w / 2, h / 2).
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(w, h);
    view.show();
    EXPECT_EQ(view.Width(), w);
    EXPECT_EQ(view.Height(), h);
  }
};

// Counts the pixels in area whose RGB differs from colour. Both edges of the rectangle are
// included, alpha is masked off, and pixels outside the image are skipped rather than read.
int CountNot(const QImage& image, QRgb colour, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF)) ++n;
  return n;
}

// Devices of the synthetic events, made per test: the program-wide default
// devices would be created on first use and torn down after the application.
struct TDevices {
  // Distinct system ids, 1 and 2, keep the mouse and the keyboard apart.
  QPointingDevice mouse{QStringLiteral("test mouse"), 1, QInputDevice::DeviceType::Mouse,
                        QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3};
  QInputDevice keyboard{QStringLiteral("test keyboard"), 2, QInputDevice::DeviceType::Keyboard};
};

class SchematicViewTest : public ::testing::Test {
 protected:
  // Makes sure the application object exists before any widget is made.
  void SetUp() override { test::App(); }
};

// Screen x is the centre pixel plus (x - XPos) / XDiv, and screen y subtracts (y - YPos) / YDiv,
// rounded to the nearest pixel. On 200 by 100 the centre is (100, 50): for (1, 2) at 0.1 that
// gives 110 and 30, and for (0.26, -0.24) it gives 102.6 and 52.4, so 103 and 52.
TEST_F(SchematicViewTest, WorldToScreenAtZoomLevelsAndCentres) {
  struct {
    const char* name;
    TViewState view;
    Extended x, y;
    int sx, sy;
  } cases[] = {
      {"origin at the centre", {0.1L, 0.1L, 0, 0}, 0, 0, 100, 50},
      {"y grows upwards", {0.1L, 0.1L, 0, 0}, 1, 2, 110, 30},
      {"zoomed out", {0.5L, 0.5L, 0, 0}, -10, -5, 80, 60},
      {"different axis scales", {0.2L, 0.05L, 0, 0}, 4, 1, 120, 30},
      {"moved centre", {0.1L, 0.1L, 5, -3}, 5, -3, 100, 50},
      {"moved centre, point left below", {0.1L, 0.1L, 5, -3}, 0, -4, 50, 60},
      {"rounding to the nearest pixel", {0.1L, 0.1L, 0, 0}, 0.26L, -0.24L, 103, 52},
  };
  TFixedView f(200, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f.view.SetInitialView(c.view);
    EXPECT_EQ(f.view.ScreenX(c.x), c.sx);
    EXPECT_EQ(f.view.ScreenY(c.y), c.sy);
    // Screen back to world lands within half a pixel.
    EXPECT_NEAR(static_cast<double>(f.view.WorldX(c.sx)), static_cast<double>(c.x), 0.5 * c.view.XDiv + 1e-12);
    EXPECT_NEAR(static_cast<double>(f.view.WorldY(c.sy)), static_cast<double>(c.y), 0.5 * c.view.YDiv + 1e-12);
  }
}

TEST_F(SchematicViewTest, ScrollBarsMoveTheViewByPixels) {
  // The instance at (50, -40) reaches x 51, so at 0.1 per pixel the bars must span at least 510
  // and 400 pixels.
  TDoc doc(Project("obj R1 = R { ActX = 50; ActY = -40; };"));
  TSchematicSettings settings;
  TSchematicView view(settings);
  view.resize(300, 200);
  view.show();
  view.SetDrawing(&doc.drawing);
  view.SetInitialView({0.1L, 0.1L, 0, 0});
  const int x0 = view.ScreenX(3), y0 = view.ScreenY(2);
  // The bars reach the drawing's far corner.
  EXPECT_GE(view.horizontalScrollBar()->maximum(), static_cast<int>(51 / 0.1));
  EXPECT_GE(view.verticalScrollBar()->maximum(), static_cast<int>(40 / 0.1));
  // Moving the bars 30 and 20 pixels shifts every screen coordinate the other way and moves the
  // centre 30 * 0.1 = 3 to the right and 20 * 0.1 = 2 down.
  view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + 30);
  view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 20);
  EXPECT_EQ(view.ScreenX(3), x0 - 30);
  EXPECT_EQ(view.ScreenY(2), y0 - 20);
  EXPECT_NEAR(static_cast<double>(view.XPos()), 3.0, 1e-9);
  EXPECT_NEAR(static_cast<double>(view.YPos()), -2.0, 1e-9) << "scrolling down shows lower world points";
}

TEST_F(SchematicViewTest, PaintsTheDrawingWhereItsSymbolsAre) {
  TDoc doc(Project("obj R1 = R { ActX = -5; ActY = 2; };\n"
                   "obj W = Wire { X1 = 3; Y1 = -2; X2 = 6; Y2 = -2; Color = 12; };"));
  TFixedView f(200, 100);
  // With the grid off, every pixel that no element covers keeps the background.
  f.settings.GridVisible = false;
  f.view.SetDrawing(&doc.drawing);
  f.view.SetInitialView({0.1L, 0.1L, 0, 0});
  const QImage image = f.view.Image();
  const QRgb background = QColor(Qt::black).rgb();
  // The symbol's line runs from x -6 to -4 at y 2; its pins are squares at the ends.
  EXPECT_GT(CountNot(image, background, QRect(f.view.ScreenX(-5.5L), f.view.ScreenY(2) - 1, 10, 3)), 8);
  EXPECT_EQ(image.pixel(f.view.ScreenX(-5), f.view.ScreenY(2)) & 0xFFFFFF, QColor(Qt::white).rgb() & 0xFFFFFF)
      << "the symbol's line in white";
  EXPECT_EQ(image.pixel(f.view.ScreenX(4.5L), f.view.ScreenY(-2)) & 0xFFFFFF, QColor(Qt::red).rgb() & 0xFFFFFF)
      << "the wire in its own colour";
  // Nothing elsewhere.
  EXPECT_EQ(CountNot(image, background, QRect(0, 0, 200, 25)), 0);
  // The top 25 rows lie above y 2.5. The strip from x -3 to 2.5 (pixels 70 to 125) lies between
  // the symbol's right pin at -4 and the wire's start at 3.
  EXPECT_EQ(CountNot(image, background, QRect(f.view.ScreenX(-3), 0, f.view.ScreenX(2.5L) - f.view.ScreenX(-3), 100)), 0);

  // Highlighting draws the element in XOR (its own colour over the background, so
  // drawing it twice restores what was under it); going back restores the surface.
  const QImage plain = f.view.Image();
  // FindElement gives null for an unknown name, hence the assert.
  schematic::TGraphElement* wire = doc.drawing.FindElement("W");
  ASSERT_NE(wire, nullptr);
  wire->Highlight();
  // Red XOR black is red, so over the background the highlighted wire looks the same.
  EXPECT_EQ(f.view.Image().pixel(f.view.ScreenX(4.5L), f.view.ScreenY(-2)) & 0xFFFFFF, QColor(Qt::red).rgb() & 0xFFFFFF);
  wire->Unhighlight();
  // Unhighlight draws the same XOR again, so the whole image must equal the one taken before.
  EXPECT_EQ(f.view.Image(), plain);

  // A selected element is drawn in the selection colour, and moving it repaints both places.
  doc.drawing.Select(doc.drawing.FindEntry("W"));
  EXPECT_EQ(f.view.Image().pixel(f.view.ScreenX(4.5L), f.view.ScreenY(-2)) & 0xFFFFFF,
            QColor(Qt::red).rgb() & 0xFFFFFF);
  // Moving by 3 lifts the wire from y -2 (row 70) to y 1 (row 40), and the old row must be
  // repainted in the background.
  doc.drawing.MoveSelection(0, 3);
  const QImage moved = f.view.Image();
  EXPECT_EQ(moved.pixel(f.view.ScreenX(4.5L), f.view.ScreenY(-2)) & 0xFFFFFF, background & 0xFFFFFF);
  EXPECT_EQ(moved.pixel(f.view.ScreenX(4.5L), f.view.ScreenY(1)) & 0xFFFFFF, QColor(Qt::red).rgb() & 0xFFFFFF);
}

TEST_F(SchematicViewTest, ZoomToFitShowsTheWholeDrawing) {
  struct {
    const char* name;
    std::string body;
    Extended x1, y1, x2, y2;
  } cases[] = {
      {"empty drawing", "", -10, -10, 10, 10},
      {"wide drawing", "obj W = Wire { X1 = -40; Y1 = 1; X2 = 60; Y2 = 3; };", -40, 1, 60, 3},
      {"tall drawing", "obj W = Wire { X1 = 2; Y1 = -30; X2 = 2; Y2 = 50; };", 2, -30, 2, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDoc doc(Project(c.body));
    TFixedView f(300, 200);
    f.view.SetDrawing(&doc.drawing);
    f.view.ZoomToFit();
    // The scale fits the larger span per pixel and adds ten percent. The empty drawing counts as
    // -10 to 10, so 20 / 200 = 0.1 wins, giving 0.11. Wide: 100 / 300 against 2 / 200 gives 0.367.
    // Tall: 80 / 200 gives 0.44.
    const Extended div = std::max((c.x2 - c.x1) / 300, (c.y2 - c.y1) / 200) * 1.1L;
    EXPECT_NEAR(static_cast<double>(f.view.XDiv()), static_cast<double>(div), 1e-9);
    // Both axes get the same scale, so the drawing keeps its proportions.
    EXPECT_EQ(f.view.XDiv(), f.view.YDiv());
    EXPECT_NEAR(static_cast<double>(f.view.XPos()), static_cast<double>((c.x1 + c.x2) / 2), 1e-9);
    EXPECT_NEAR(static_cast<double>(f.view.YPos()), static_cast<double>((c.y1 + c.y2) / 2), 1e-9);
    // With the margin, the drawing's extreme points land strictly inside the surface.
    for (Extended x : {c.x1, c.x2}) {
      EXPECT_GE(f.view.ScreenX(x), 0);
      EXPECT_LT(f.view.ScreenX(x), 300);
    }
    for (Extended y : {c.y1, c.y2}) {
      EXPECT_GE(f.view.ScreenY(y), 0);
      EXPECT_LT(f.view.ScreenY(y), 200);
    }
  }
}

TEST_F(SchematicViewTest, PanZoomAndPreviousView) {
  TFixedView f(200, 100);
  f.view.SetInitialView({0.1L, 0.1L, 1, 1});
  // ZoomIn divides the scale by 1.2 about the centre, so 0.1 becomes 0.0833.
  f.view.ZoomIn();
  EXPECT_NEAR(static_cast<double>(f.view.XDiv()), 0.1 / 1.2, 1e-12);
  EXPECT_NEAR(static_cast<double>(f.view.XPos()), 1.0, 1e-12) << "the centre stays";
  // A pan moves by a fifth of the surface: 200 * 0.0833 * 0.2 = 3.33 world units right, and PanUp
  // 100 * 0.0833 * 0.2 = 1.67 up.
  f.view.PanRight();
  EXPECT_NEAR(static_cast<double>(f.view.XPos()), 1 + 200 * (0.1 / 1.2) * 0.2, 1e-12);
  f.view.PanUp();
  EXPECT_NEAR(static_cast<double>(f.view.YPos()), 1 + 100 * (0.1 / 1.2) * 0.2, 1e-12);
  // The zoom and both pans each pushed a history entry, so two steps back undo the pans and a
  // third undoes the zoom.
  f.view.PreviousView();
  f.view.PreviousView();
  EXPECT_NEAR(static_cast<double>(f.view.XDiv()), 0.1 / 1.2, 1e-12);
  EXPECT_EQ(f.view.XPos(), 1);
  EXPECT_EQ(f.view.YPos(), 1);
  f.view.PreviousView();
  EXPECT_EQ(f.view.View(), (TViewState{0.1L, 0.1L, 1, 1}));
  f.view.PreviousView();
  EXPECT_EQ(f.view.View(), (TViewState{0.1L, 0.1L, 1, 1})) << "the first view stays";
  // Arrow keys pan like the buttons; Ctrl with the wheel zooms.
  TDevices devices;
  const TViewState before = f.view.View();
  // Here the view is the initial one again, so Left moves 200 * 0.1 * 0.2 = 4 units and Down 100 *
  // 0.1 * 0.2 = 2 units.
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, 0, 0, 0, QString(), false, 1, &devices.keyboard);
  f.view.keyPressEvent(&left);
  EXPECT_NEAR(static_cast<double>(f.view.XPos()), static_cast<double>(before.XPos - 200 * before.XDiv * 0.2L), 1e-12);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, 0, 0, 0, QString(), false, 1, &devices.keyboard);
  f.view.keyPressEvent(&down);
  EXPECT_NEAR(static_cast<double>(f.view.YPos()), static_cast<double>(before.YPos - 100 * before.YDiv * 0.2L), 1e-12);
  // A wheel delta of 120 with Ctrl held zooms in one step, dividing the scale by 1.2.
  QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                    Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized, &devices.mouse);
  f.view.wheelEvent(&wheel);
  EXPECT_NEAR(static_cast<double>(f.view.XDiv()), static_cast<double>(before.XDiv / 1.2L), 1e-12);
  // 150 zoom steps would pass the limit, and the history stays at kHistoryLimit entries.
  for (int i = 0; i < 150; ++i) f.view.ZoomOut();
  EXPECT_EQ(f.view.History().size(), static_cast<size_t>(TSchematicView::kHistoryLimit));
}

// The changed button is left except on a move, and left is held except on release, so the calls
// make a left-button drag. Each event goes through the application to the viewport, with its
// global position mapped from the viewport.
void Mouse(TSchematicView& view, const QPointingDevice& device, QEvent::Type type, QPoint at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(view.viewport()->mapToGlobal(at)),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier,
                    &device);
  QApplication::sendEvent(view.viewport(), &event);
}

// A release close to the press leaves the rectangle open, and a later press finishes it. A second
// press at the release point gives no height, so nothing zooms, the mode stays armed and no
// history is added.
TEST_F(SchematicViewTest, ZoomToAWindowKeepsTheProportions) {
  struct {
    const char* name;
    std::vector<std::pair<QEvent::Type, QPoint>> events;
    bool zoomed;
  } cases[] = {
      {"dragged", {{QEvent::MouseButtonPress, {20, 20}}, {QEvent::MouseMove, {120, 40}}, {QEvent::MouseButtonRelease, {120, 40}}}, true},
      {"clicked twice",
       {{QEvent::MouseButtonPress, {20, 20}}, {QEvent::MouseButtonRelease, {22, 21}}, {QEvent::MouseMove, {120, 40}},
        {QEvent::MouseButtonPress, {120, 40}}},
       true},
      {"no height stays armed",
       {{QEvent::MouseButtonPress, {20, 20}}, {QEvent::MouseButtonRelease, {21, 20}}, {QEvent::MouseButtonPress, {21, 20}}},
       false},
  };
  TDevices devices;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFixedView f(200, 120);
    f.view.SetInitialView({0.1L, 0.1L, 0, 0});
    const QImage before = f.view.Image();
    f.view.ArmZoomWindow(true);
    for (const auto& [type, at] : c.events) Mouse(f.view, devices.mouse, type, at);
    if (!c.zoomed) {
      EXPECT_TRUE(f.view.ZoomWindowArmed());
      EXPECT_EQ(f.view.History().size(), 1u);
      // The rubber band drawn while armed must be erased, leaving the image as it was.
      EXPECT_EQ(f.view.Image(), before) << "the rectangle is gone";
      continue;
    }
    // 100 pixels across lead: the corner becomes (120, 80), proportions 200:120.
    EXPECT_FALSE(f.view.ZoomWindowArmed());
    EXPECT_NEAR(static_cast<double>(f.view.XDiv()), 0.05, 1e-12);
    EXPECT_EQ(f.view.XDiv(), f.view.YDiv());
    EXPECT_NEAR(static_cast<double>(f.view.XPos()), (70 - 100) * 0.1, 1e-12);
    EXPECT_NEAR(static_cast<double>(f.view.YPos()), (60 - 50) * 0.1, 1e-12);
    // The zoom pushed one entry, so going back restores the initial view.
    f.view.PreviousView();
    EXPECT_EQ(f.view.View(), (TViewState{0.1L, 0.1L, 0, 0}));
  }
}

TEST_F(SchematicViewTest, ZoomRectangleKeepsItsWorldAnchorWhenTheViewPans) {
  TDevices devices;
  TFixedView f(200, 120);
  f.view.SetInitialView({0.1L, 0.1L, 0, 0});
  f.view.ArmZoomWindow(true);
  Mouse(f.view, devices.mouse, QEvent::MouseButtonPress, {20, 20});  // world (-8, 4)
  Mouse(f.view, devices.mouse, QEvent::MouseButtonRelease, {21, 21});
  f.view.PanRight();  // 40 pixels: the anchor is now at (-20, 20) on the screen
  Mouse(f.view, devices.mouse, QEvent::MouseMove, {80, 40});
  Mouse(f.view, devices.mouse, QEvent::MouseButtonPress, {80, 40});
  // The corner becomes (80, 80): world (2, -2).
  ASSERT_FALSE(f.view.ZoomWindowArmed());
  EXPECT_NEAR(static_cast<double>(f.view.XDiv()), 0.05, 1e-12);
  // The rectangle from world (-8, 4) to (2, -2) is centred at (-3, 1). It is 10 units across 200
  // pixels, giving 0.05; an anchor kept at screen (20, 20) would have made it only 60 pixels wide.
  EXPECT_NEAR(static_cast<double>(f.view.XPos()), -3, 1e-12);
  EXPECT_NEAR(static_cast<double>(f.view.YPos()), 1, 1e-12);
}

// At 0.2 per pixel, crossings one unit apart are 5 pixels apart; at 0.3 they are 3.3, below the
// four-pixel limit.
TEST_F(SchematicViewTest, GridDotsOnlyWhenAtLeastFourPixelsApart) {
  struct {
    const char* name;
    Extended div;
    bool dots;
  } cases[] = {
      {"5 pixels", 0.2L, true},
      {"4 pixels", 0.25L, true},
      {"3.3 pixels", 0.3L, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFixedView f(130, 130);
    f.settings.GridColor = 10;
    f.view.SetInitialView({c.div, c.div, 0.5L, 0.5L});
    const QImage image = f.view.Image();
    const QRgb dot = QColor(Qt::green).rgb() & 0xFFFFFF;
    // (2, -3) is a grid crossing, and (2.5, -3) lies midway between two crossings.
    EXPECT_EQ((image.pixel(f.view.ScreenX(2), f.view.ScreenY(-3)) & 0xFFFFFF) == dot, c.dots);
    EXPECT_NE(image.pixel(f.view.ScreenX(2.5L), f.view.ScreenY(-3)) & 0xFFFFFF, dot) << "no dot between crossings";
  }
  // Far from the origin, where a step of one no longer moves the coordinate, nothing hangs.
  TFixedView far(130, 130);
  // At 1e22 a long double cannot resolve a change of one, so adding the grid step leaves the
  // coordinate unchanged; getting an image back shows grid drawing still ends.
  far.view.SetInitialView({0.2L, 0.2L, 1e22L, -1e22L});
  EXPECT_FALSE(far.view.Image().isNull());
}

TEST_F(SchematicViewTest, XorPenDrawnTwiceRestoresTheSurface) {
  QImage image(40, 40, QImage::Format_RGB32);
  // The canvas draws into image, and Flush must come before pixels are read so that pending
  // drawing reaches it.
  TQtCanvas canvas(image);
  canvas.BackgroundIndex = 0;
  canvas.Fill(0);
  canvas.SetPen({15, 0, 1, schematic::TPenMode::Copy});
  // A copy pen with index 15 draws row 20, which the XOR column later crosses at (20, 20).
  canvas.Line(0, 20, 39, 20);
  canvas.Flush();
  const QImage before = image.copy();
  canvas.SetPen({12, 0, 1, schematic::TPenMode::Xor});
  canvas.Line(20, 0, 20, 39);
  canvas.Flush();
  EXPECT_EQ(image.pixel(20, 5) & 0xFFFFFF, QColor(Qt::red).rgb() & 0xFFFFFF) << "on the background: the pen colour";
  EXPECT_NE(image.pixel(20, 20) & 0xFFFFFF, QColor(Qt::white).rgb() & 0xFFFFFF) << "a crossing stands out";
  canvas.SetPen({12, 0, 1, schematic::TPenMode::Xor});
  canvas.Line(20, 0, 20, 39);
  canvas.Flush();
  // ASSERT stops at the first row that differs and reports it.
  for (int y = 0; y < 40; ++y) ASSERT_EQ(image.pixel(20, y) & 0xFFFFFF, before.pixel(20, y) & 0xFFFFFF) << y;
}

TEST_F(SchematicViewTest, WindowSectionRoundTrip) {
  TSchematicSettings settings;
  settings.Switches.BackgroundColor = 7;
  project::TSchematicWindowSettings record;
  record.Coord = {20, 30, 400, 250};
  // Extra is not a view key and must survive both reading and writing.
  record.Keys = {{"XDiv", "0.05"}, {"YDiv", "0.05"}, {"XPos", "12.5"}, {"YPos", "-3"}, {"Extra", "kept"}};
  TMDIChildSchematic window(settings);
  window.ReadSettings(record);
  EXPECT_EQ(window.View().View(), (TViewState{Extended(0.05), Extended(0.05), 12.5L, -3}));
  EXPECT_EQ(window.View().History().size(), 1u) << "the read view starts the history";
  project::TSchematicWindowSettings written;
  // written starts with only Extra, so WriteSettings must keep keys it does not own and add
  // BkColor from Switches.BackgroundColor.
  written.Keys = {{"Extra", "kept"}};
  window.WriteSettings(written);
  EXPECT_EQ(written.Coord, record.Coord);
  EXPECT_EQ(TMDIChildSchematic::ViewOf(written), window.View().View());
  bool hasBk = false, hasExtra = false;
  for (const auto& [k, v] : written.Keys) {
    if (k == "BkColor") hasBk = v == "7";
    if (k == "Extra") hasExtra = v == "kept";
  }
  EXPECT_TRUE(hasBk && hasExtra);
  // Unreadable or missing keys keep the defaults.
  project::TSchematicWindowSettings broken;
  broken.Keys = {{"XDiv", "wide"}, {"YPos", "2"}};
  // The unreadable XDiv keeps the default 0.1, the missing YDiv and XPos keep 0.1 and 0, and only
  // YPos is read.
  EXPECT_EQ(TMDIChildSchematic::ViewOf(broken), (TViewState{0.1L, 0.1L, 0, 2}));
  // The caption is the file name without its directory, followed by the window number in
  // parentheses.
  EXPECT_EQ(TMDIChildSchematic::Caption("/tmp/x/Filtr.ntl", 2), "Filtr.ntl (2)");
}

TEST_F(SchematicViewTest, ProgramSettingsReachTheWindows) {
  TProgramSettings program;
  program.GridDiv = 2.5;
  program.GridColor = 3;
  program.BackgroundColor = 15;
  program.ElementSelColor = 9;
  program.PinsVisible = false;
  program.IMarkersVisible = false;
  TSchematicSettings settings;
  settings.Switches.ModelNamesVisible = false;  // toggled in the View menu
  // With false, grid and colour values are copied, but visibility switches keep what the View menu
  // set.
  ApplyProgramSettings(settings, program, false);
  EXPECT_EQ(settings.GridDiv, 2.5L);
  EXPECT_EQ(settings.GridColor, 3);
  EXPECT_EQ(settings.Switches.BackgroundColor, 15);
  EXPECT_EQ(settings.Switches.ElementSelColor, 9);
  EXPECT_TRUE(settings.Switches.PinsVisible) << "switches stay as the View menu left them";
  EXPECT_FALSE(settings.Switches.ModelNamesVisible);
  // With true, the switches are copied too; ModelNamesVisible takes the program's value, true
  // since program leaves it unset.
  ApplyProgramSettings(settings, program, true);
  EXPECT_FALSE(settings.Switches.PinsVisible);
  EXPECT_FALSE(settings.Switches.IMarkersVisible);
  EXPECT_TRUE(settings.Switches.ModelNamesVisible);
}

}  // namespace
}  // namespace nodra::app
