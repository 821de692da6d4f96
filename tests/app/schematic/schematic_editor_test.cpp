// Editing in the schematic window through synthetic mouse and key events:
// a drag moves the selection with its wire following, Esc cancels a wire, the
// right button cancels while busy and opens the menu otherwise, and the
// editor setup dialog checks its values.

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointingDevice>

#include "app/schematic/schematic_cursors.h"
#include "app/schematic/schematic_view.h"
#include "app/settings/schematic_setup.h"
#include "app/settings/schematic_setup_values.h"
#include <QLabel>
#include "ntl/user_interface.h"
#include "schematic/edit_session.h"
#include "schematic/gr_line.h"
#include "schematic/gr_object.h"
#include "schematic/graph_editor_core.h"
#include "tests/app/app_test_support.h"
#include "tests/schematic/schematic_test_support.h"

namespace nodra::app {
namespace {

using schematic::testing::TCompiledGraphic;

// A symbol R with a line from x = -1 to 1 and pins at x = -1 and x = 1, placed as R1 at the
// origin. A wire runs from (1, 0), on pin B, to (4, 0), where its end is free.
constexpr const char* kProject =
    "graphic R = Symbol { DefModel = \"R\"; DefName = \"R\";\n"
    "  obj L1 = Line { X1 = -1; X2 = 1; }; obj A = Pin { X = -1; }; obj B = Pin { X = 1; }; };\n"
    "graphic Main = { obj R1 = R { }; obj Wire1 = Wire { X1 = 1; X2 = 4; }; };\n";

struct TDevices {
  QPointingDevice mouse{QStringLiteral("test mouse"), 1, QInputDevice::DeviceType::Mouse,
                        QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3};
};

// Makes keyPressEvent public so Key can call it directly, without needing keyboard focus.
struct TKeyView : TSchematicView {
  using TSchematicView::keyPressEvent;
  using TSchematicView::TSchematicView;
};

// A window of 400 x 400 pixels at 0.05 units per pixel over a resistor with a wire.
struct TEditedWindow {
  // Members initialise in declaration order. The compiled tree exists before the constructor moves
  // it into the drawing, and undo, wires and session take the drawing, and each other, by
  // reference.
  TCompiledGraphic compiled{kProject};
  schematic::TDrawing drawing;
  schematic::TUndoBuffer undo{drawing};
  schematic::TWireManager wires{drawing};
  schematic::TEditSession session{drawing, wires, undo};
  TSchematicSettings settings;
  TKeyView view{settings};
  TDevices devices;

  TEditedWindow() {
    // The elements are set before the undo sink is attached, and they are expanded only after
    // both.
    drawing.SetElements(std::move(compiled.root));
    drawing.SetUndoSink(&undo);
    drawing.Expand();
    // With no scroll bars and no frame, the viewport is exactly 400 x 400, so ScreenX and ScreenY
    // map without extra offsets.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(400, 400);
    view.show();
    view.SetDrawing(&drawing);
    view.SetSession(&session);
    // At 0.05 units per pixel, one drawing unit spans 20 pixels.
    view.SetInitialView(TViewState{0.05L, 0.05L, 0, 0});
  }
  QPoint At(Extended x, Extended y) { return QPoint(view.ScreenX(x), view.ScreenY(y)); }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers keys = Qt::NoModifier) {
    // Press and double-click hold the given button; release and move hold none. A move also
    // reports no button, but it still carries the modifiers, which the Shift step relies on.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(at), QPointF(view.viewport()->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, keys, &devices.mouse);
    QApplication::sendEvent(view.viewport(), &event);
  }
  void Key(int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    view.keyPressEvent(&event);
  }
  // Lists each top-level wire as "x1,y1-x2,y2", with coordinates truncated to int, in drawing
  // order and separated by spaces.
  std::string Wiring() {
    std::string out;
    for (schematic::TGraphElement* e : drawing.TopLevel())
      if (auto* w = dynamic_cast<schematic::TGrWire*>(e))
        out += (out.empty() ? "" : " ") + std::to_string(static_cast<int>(w->X1)) + "," +
               std::to_string(static_cast<int>(w->Y1)) + "-" + std::to_string(static_cast<int>(w->X2)) + "," +
               std::to_string(static_cast<int>(w->Y2));
    return out;
  }
};

class SchematicEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { test::App(); }
};

TEST_F(SchematicEditorTest, DragMovesTheSelectionAndItsWireFollows) {
  TEditedWindow w;
  // (0, 0.05) lies just off the resistor's line, within selection reach.
  w.Mouse(QEvent::MouseMove, w.At(0, 0.05L));
  EXPECT_TRUE(IsSchematicCursor(w.view.viewport()->cursor(), schematic::TCursorKind::Arrow));  // over an element
  w.Mouse(QEvent::MouseButtonPress, w.At(0, 0.05L));
  // Dragging the resistor 2 units in y moves the end of the attached wire with it.
  w.Mouse(QEvent::MouseMove, w.At(0, 1.05L));
  w.Mouse(QEvent::MouseMove, w.At(0, 2.05L));
  // While dragging the wire is a band; on release it is wires again.
  EXPECT_EQ(w.wires.Bands.size(), 1u);
  w.Mouse(QEvent::MouseButtonRelease, w.At(0, 2.05L));
  // The pinned end followed to (1, 2), while the free end stayed at (4, 0). The wire is now two
  // segments, 1,2-4,2 and the vertical 4,0-4,2.
  EXPECT_EQ(w.Wiring(), "4,0-4,2 1,2-4,2");
  // The session is idle again after the release.
  EXPECT_EQ(w.session.Busy, 0);
  // What is painted matches a fresh paint (XOR feedback left nothing behind).
  const QImage painted = w.view.Image();
  w.view.ClearAndRedraw();
  EXPECT_EQ(painted, w.view.Image());
}

TEST_F(SchematicEditorTest, EachStateShowsItsOwnCursor) {
  using K = schematic::TCursorKind;
  const K kinds[] = {K::Normal, K::Arrow, K::Wire, K::Line, K::Zoom};
  // Five pictures of the program's own, no two alike.
  for (K a : kinds) {
    // Each kind is a bitmap cursor, and IsSchematicCursor accepts it only as its own kind.
    EXPECT_EQ(SchematicCursor(a).shape(), Qt::BitmapCursor);
    for (K b : kinds) EXPECT_EQ(IsSchematicCursor(SchematicCursor(a), b), a == b);
  }
  TEditedWindow w;
  const auto shows = [&](K kind) { return IsSchematicCursor(w.view.viewport()->cursor(), kind); };
  struct TStep {
    const char* what;
    std::function<void()> act;
    K expected;
  } steps[] = {
      {"empty space", [&] { w.Mouse(QEvent::MouseMove, w.At(-5, 5)); }, K::Normal},
      {"over the resistor", [&] { w.Mouse(QEvent::MouseMove, w.At(0, 0.05L)); }, K::Arrow},
      {"near the wire's free end", [&] { w.Mouse(QEvent::MouseMove, w.At(4, 0.1L)); }, K::Wire},
      {"Shift held in empty space",
       [&] { w.Mouse(QEvent::MouseMove, w.At(-5, 5), Qt::LeftButton, Qt::ShiftModifier); }, K::Wire},
      {"line mode", [&] { w.session.StartLineMode(); }, K::Line},
      {"line mode left", [&] { w.session.Cancel(); }, K::Normal},
      {"zoom window armed", [&] { w.view.ArmZoomWindow(true); }, K::Zoom},
      {"Del refused while zoom is armed", [&] {
         // Zoom arming makes the session busy, so Delete on the selected R1 is ignored.
         w.drawing.Select(w.drawing.FindEntry("R1"));
         w.Mouse(QEvent::MouseMove, w.At(0, 0.05L));
         EXPECT_TRUE(w.session.IsBusy());
         w.Key(Qt::Key_Delete);
         EXPECT_NE(w.drawing.FindElement("R1"), nullptr);
       }, K::Zoom},
      {"zoom window disarmed", [&] {
         w.view.ArmZoomWindow(false);
         EXPECT_FALSE(w.session.IsBusy());
         w.drawing.ClearSelection();
       }, K::Arrow},
      {"back in empty space", [&] { w.Mouse(QEvent::MouseMove, w.At(-5, 5)); }, K::Normal},
      {"panning ended", [&] {
         w.Mouse(QEvent::MouseButtonPress, w.At(-5, 5), Qt::MiddleButton);
         w.Mouse(QEvent::MouseButtonRelease, w.At(-4, 5), Qt::MiddleButton);
       }, K::Normal},
  };
  // Each step acts, then the viewport's cursor is checked against its expected kind.
  for (const TStep& step : steps) {
    step.act();
    EXPECT_TRUE(shows(step.expected)) << step.what;
  }
}

TEST_F(SchematicEditorTest, EscAndTheRightButtonCancel) {
  TEditedWindow w;
  const QImage clean = w.view.Image();
  // A wire started at the free end of the wire, drawn to (4, 3).
  w.Mouse(QEvent::MouseMove, w.At(4, 0.1L));
  EXPECT_TRUE(IsSchematicCursor(w.view.viewport()->cursor(), schematic::TCursorKind::Wire));
  // A click near the free end starts a wire there. The following moves stretch its band to (4, 3).
  w.Mouse(QEvent::MouseButtonPress, w.At(4, 0.1L));
  w.Mouse(QEvent::MouseButtonRelease, w.At(4, 0.1L));
  w.Mouse(QEvent::MouseMove, w.At(4, 2));
  w.Mouse(QEvent::MouseMove, w.At(4, 3));
  ASSERT_TRUE(w.session.WireInProgress);
  EXPECT_NE(w.view.Image(), clean);  // the band shows
  // Escape drops the band, so the wiring and the painted image are back to the start.
  w.Key(Qt::Key_Escape);
  EXPECT_FALSE(w.session.WireInProgress);
  EXPECT_EQ(w.Wiring(), "1,0-4,0");
  EXPECT_EQ(w.view.Image(), clean);  // the band is gone
  // The right button: cancels while busy, opens the menu when idle.
  w.session.StartDrawWire();
  EXPECT_FALSE(w.view.RightButton());
  EXPECT_FALSE(w.session.DrawWireCommand);
  EXPECT_TRUE(w.view.RightButton());
}

TEST_F(SchematicEditorTest, DeleteKeyAndUndo) {
  TEditedWindow w;
  // (2.5, 0) lies on the wire's middle, so the click selects the wire alone and Delete removes it.
  w.Mouse(QEvent::MouseMove, w.At(2.5L, 0));
  w.Mouse(QEvent::MouseButtonPress, w.At(2.5L, 0));
  w.Mouse(QEvent::MouseButtonRelease, w.At(2.5L, 0));
  w.Key(Qt::Key_Delete);
  EXPECT_EQ(w.Wiring(), "");
  EXPECT_TRUE(w.session.Undo());
  EXPECT_EQ(w.Wiring(), "1,0-4,0");
}

// Each case edits one field of the default texts and expects ParseSchematicSetup to accept or
// refuse. A scale letter is read ("500m" gives 0.5), and an unreadable grid colour becomes -1 and
// passes. A background of -1 is refused.
TEST(SchematicSetupValues, TheCheckOfOk) {
  const TSchematicSetupValues defaults;
  const TSchematicSetupTexts good = TextsOf(defaults);
  struct TCase {
    const char* what;
    void (*edit)(TSchematicSetupTexts&);
    bool accepted;
  } cases[] = {
      {"the defaults", [](TSchematicSetupTexts&) {}, true},
      {"a grid step with a scale letter", [](TSchematicSetupTexts& t) { t.GridDiv = "500m"; }, true},
      {"an unreadable colour counts as -1 and passes", [](TSchematicSetupTexts& t) { t.GridColor = "red"; }, true},
      {"a grid step of 0", [](TSchematicSetupTexts& t) { t.GridDiv = "0"; }, false},
      {"an unreadable grid step", [](TSchematicSetupTexts& t) { t.GridDiv = "one"; }, false},
      {"a pin snap radius of 0", [](TSchematicSetupTexts& t) { t.PinSnapRadius = "0"; }, false},
      {"an unreadable selection radius", [](TSchematicSetupTexts& t) { t.ElementSelRadius = "5px"; }, false},
      {"a pan step of 0 %", [](TSchematicSetupTexts& t) { t.ViewMoveCoeff = "0"; }, false},
      {"a negative zoom step", [](TSchematicSetupTexts& t) { t.ViewZoomCoeff = "-20"; }, false},
      {"a negative background", [](TSchematicSetupTexts& t) { t.BackgroundColor = "-1"; }, false},
  };
  for (const TCase& c : cases) {
    TSchematicSetupTexts t = good;
    c.edit(t);
    EXPECT_EQ(ParseSchematicSetup(t, defaults).has_value(), c.accepted) << c.what;
  }
  // Texts made from the defaults parse back to values equal to the defaults.
  EXPECT_EQ(ParseSchematicSetup(good, defaults), defaults);
  TSchematicSetupTexts t = good;
  t.GridDiv = "500m";
  t.GridColor = "red";
  EXPECT_DOUBLE_EQ(ParseSchematicSetup(t, defaults)->GridDiv, 0.5);
  EXPECT_EQ(ParseSchematicSetup(t, defaults)->GridColor, -1);
}

TEST_F(SchematicEditorTest, SetupDialogRefusesBadValuesAndStaysOpen) {
  TRecordingUserInterface ui;
  TSchematicSetup dialog(ui);
  TSchematicSetupValues values;
  values.Ortho = false;
  dialog.SetValues(values);
  EXPECT_FALSE(dialog.OrthoBox()->isChecked());
  dialog.show();
  dialog.PinSnapRadiusField()->setText(QStringLiteral("0"));
  // A bad value keeps the dialog open and shows exactly one message.
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(ui.entries.size(), 1u);
  dialog.PinSnapRadiusField()->setText(QStringLiteral("7"));
  dialog.GridDivField()->setText(QStringLiteral("2"));
  dialog.accept();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.Values().PinSnapRadius, 7);
  EXPECT_DOUBLE_EQ(dialog.Values().GridDiv, 2.0);
  // Ortho keeps the value given through SetValues when OK is accepted.
  EXPECT_EQ(dialog.Values().Ortho, false);
  // The swatch follows the typed index.
  dialog.GridColorField()->setText(QStringLiteral("12"));
  EXPECT_NE(dialog.GridSwatch()->styleSheet().indexOf(QStringLiteral("#ff0000"), 0, Qt::CaseInsensitive), -1);
}

}  // namespace
}  // namespace nodra::app
