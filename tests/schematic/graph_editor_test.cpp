// The schematic window's decisions without a window: hover cursors,
// selection by click, Ctrl+click and rectangle, drag steps with the wires
// following, wires by clicks, lines, Cancel in each state, rotate and flip
// about the selection's centre, delete and undo.

#include "schematic/graph_editor_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "schematic/gr_line.h"
#include "schematic/gr_object.h"
#include "schematic/gr_pin.h"
#include "tests/schematic/schematic_test_support.h"

namespace nodra::schematic {
namespace {

using testing::TTestDrawing;

// A two-pin symbol with pins one unit left and right of its reference point.
constexpr const char* kClasses =
    "graphic R = Symbol { DefModel = \"R\"; DefName = \"R\";\n"
    "  obj L1 = Line { X1 = -1; X2 = 1; }; obj A = Pin { X = -1; }; obj B = Pin { X = 1; }; };\n";

// Wraps a Main body after the two-pin class R, so each test writes only its top-level objects;
// kTwoResistors, for example, puts R1's pins at x = -1 and 1, and R2's pins, shifted by ActX = 6,
// at 5 and 7.
std::string Project(const std::string& mainBody) {
  return std::string(kClasses) + "graphic Main = {\n" + mainBody + "\n};\n";
}

// Rounds to three decimals before printing, so noise such as 0.9999999 reads "1" and expected
// strings stay plain; a tiny negative value rounds to -0 and prints "-0".
std::string Num(Extended v) {
  std::ostringstream out;
  out << static_cast<double>(std::round(static_cast<double>(v) * 1000) / 1000);
  return out.str();
}

// Live wires, lines and dots, sorted: "W 0,0 5,0", "L 0,0 2,0", "D 5,0".
std::vector<std::string> Wiring(TDrawing& drawing) {
  std::vector<std::string> result;
  // Only top-level elements are read, so the children of symbols never show up; every line-like
  // element takes the first branch, where the inner cast to TGrWire only picks the "W" or "L" tag.
  for (TGraphElement* e : drawing.TopLevel()) {
    if (auto* w = dynamic_cast<TGrLine*>(e))
      result.push_back(std::string(dynamic_cast<TGrWire*>(e) ? "W " : "L ") + Num(w->X1) + "," + Num(w->Y1) + " " +
                       Num(w->X2) + "," + Num(w->Y2));
    else if (auto* d = dynamic_cast<TGrDot*>(e))
      result.push_back("D " + Num(d->X) + "," + Num(d->Y));
  }
  // Sorting makes the check ignore drawing order; the order is textual, so "W -5,0 0,0" comes
  // before "W 0,-4 0,0".
  std::sort(result.begin(), result.end());
  return result;
}

// One project's editing with one window (a recording view: 0.1 unit per
// pixel, world (0, 0) at pixel (100, 100)).
struct TEditor {
  // Declared first because every member below reads t.drawing in its initializer; members are
  // built in declaration order, each able to use the ones above it.
  TTestDrawing t;
  TUndoBuffer undo{t.drawing};
  TWireManager wires{t.drawing};
  TEditSession session{t.drawing, wires, undo};
  TGraphEditorCore core{session, t.view};

  explicit TEditor(const std::string& body) : t(Project(body)) {
    // Connected once all members exist, so edits the drawing makes are recorded in the same buffer
    // the session undoes from.
    t.drawing.SetUndoSink(&undo);
    t.view.W = t.view.H = 400;
    t.view.CentreX = t.view.CentreY = 0;
  }
  // SX and SY turn world units into the pixels the core takes, so tests can name positions in
  // drawing units.
  int SX(Extended x) const { return t.view.ScreenX(x); }
  int SY(Extended y) const { return t.view.ScreenY(y); }
  void Move(Extended x, Extended y, TKeys keys = {}) { core.MouseMove(SX(x), SY(y), keys); }
  void Down(Extended x, Extended y, TKeys keys = {}) { core.MouseDown(SX(x), SY(y), keys); }
  void Up(Extended x, Extended y, TKeys keys = {}) { core.MouseUp(SX(x), SY(y), keys); }
  // Moves first so the core has seen the hover at the point (cursor kind, wire anchor) before the
  // press, as a real mouse would.
  void Click(Extended x, Extended y, TKeys keys = {}) {
    Move(x, y, keys);
    Down(x, y, keys);
    Up(x, y, keys);
  }
  // Passes through the midpoint before the end, so the core sees more than one movement step while
  // the button is down.
  void Drag(Extended x1, Extended y1, Extended x2, Extended y2, TKeys keys = {}) {
    Move(x1, y1, keys);
    Down(x1, y1, keys);
    Move((x1 + x2) / 2, (y1 + y2) / 2, keys);
    Move(x2, y2, keys);
    Up(x2, y2, keys);
  }
  std::vector<std::string> Selected() const {
    // A copy, sorted, so checks do not depend on the order in which things were selected.
    std::vector<std::string> names = t.drawing.SelectedNames;
    std::sort(names.begin(), names.end());
    return names;
  }
  TGrObject* Symbol(const std::string& name) { return t.Get<TGrObject>(name); }
  // Pin positions of a symbol: "A -1,0 B 1,0".
  std::string Pins(const std::string& name) {
    std::string out;
    // Only children that are TGrPin and report IsPin are listed, in child order, so R1 in
    // kTwoResistors gives "A -1,0 B 1,0".
    Symbol(name)->ForEachLiveChild([&](TGraphElement& c) {
      if (auto* p = dynamic_cast<TGrPin*>(&c); p && c.IsPin())
        out += (out.empty() ? "" : " ") + c.Name + " " + Num(p->X) + "," + Num(p->Y);
    });
    return out;
  }
};

constexpr const char* kTwoResistors = "obj R1 = R { }; obj R2 = R { ActX = 6; };";

TEST(GraphEditor, HoverChoosesTheCursor) {
  struct TCase {
    const char* what;
    Extended x, y;
    // Filled as {Shift, Ctrl, Alt}, as the case names show: {false, true, false} is Ctrl alone.
    TKeys keys;
    bool pinSnap;
    TCursorKind expected;
  } cases[] = {
      {"empty space", 3, 5, {}, true, TCursorKind::Normal},
      {"over a symbol's body", 0, 0, {}, true, TCursorKind::Arrow},
      {"near a pin", 1.3L, 0.2L, {}, true, TCursorKind::Wire},
      {"near a pin without pin snap", 1.3L, 0.2L, {}, false, TCursorKind::Arrow},
      {"near a pin with Ctrl", 1.3L, 0.2L, {false, true, false}, true, TCursorKind::Arrow},
      {"Shift in empty space", 3, 5, {true, false, false}, true, TCursorKind::Wire},
      {"Shift with Ctrl", 3, 5, {true, true, false}, true, TCursorKind::Normal},
  };
  for (const TCase& c : cases) {
    // A fresh editor per case, so hover state left by one case cannot change the next cursor.
    TEditor e(kTwoResistors);
    e.session.Settings.PinSnap = c.pinSnap;
    e.Move(c.x, c.y, c.keys);
    EXPECT_EQ(e.core.Cursor, c.expected) << c.what;
  }
  // The wire starts where the pin is, not where the cursor is.
  TEditor e(kTwoResistors);
  // (1.3, 0.2) is near pin B of R1 at (1, 0), so the anchor takes the pin's position even with no
  // key held.
  e.Move(1.3L, 0.2L);
  EXPECT_EQ(Num(e.wires.Anchor.X) + "," + Num(e.wires.Anchor.Y), "1,0");
  // In empty space the anchor is the nearest grid point: (3.3, 4.6) rounds to (3, 5).
  e.Move(3.3L, 4.6L);
  EXPECT_EQ(Num(e.wires.Anchor.X) + "," + Num(e.wires.Anchor.Y), "3,5");
}

TEST(GraphEditor, ClicksAndRectanglesSelect) {
  TEditor e(kTwoResistors);
  // The click lands on R1's body at its reference point; R1 also becomes the core's current
  // element.
  e.Click(0, 0);
  EXPECT_EQ(e.Selected(), (std::vector<std::string>{"R1"}));
  EXPECT_EQ(e.core.CurrentElement, e.Symbol("R1"));
  e.Click(6, 0);
  EXPECT_EQ(e.Selected(), (std::vector<std::string>{"R2"}));
  // Ctrl+click toggles: here it adds R1 beside R2, and the next Ctrl+click on R2 takes R2 out
  // again.
  e.Click(0, 0, {false, true, false});
  EXPECT_EQ(e.Selected(), (std::vector<std::string>{"R1", "R2"}));
  e.Click(6, 0, {false, true, false});
  EXPECT_EQ(e.Selected(), (std::vector<std::string>{"R1"}));
  // A click on empty space clears; with Ctrl it keeps.
  e.Click(3, 5, {false, true, false});
  EXPECT_EQ(e.Selected(), (std::vector<std::string>{"R1"}));
  e.Click(3, 5);
  EXPECT_TRUE(e.Selected().empty());
  // A rectangle toggles everything wholly inside it (without Ctrl the click clears first).
  e.Click(0, 0);
  // R1 spans x -1..1 and R2 5..7, both inside -3..9; with Ctrl each is toggled, so the selected R1
  // drops out and R2 comes in.
  e.Drag(-3, 3, 9, -3, {false, true, false});
  EXPECT_EQ(e.Selected(), (std::vector<std::string>{"R2"}));
  // Without Ctrl the press clears the selection first, and then both symbols are selected.
  e.Drag(-3, 3, 9, -3);
  EXPECT_EQ(e.Selected(), (std::vector<std::string>{"R1", "R2"}));
  // This rectangle holds only R1, so toggling from {R1, R2} leaves R2 alone.
  e.Drag(-3, 3, 3, -3, {false, true, false});
  EXPECT_EQ(e.Selected(), (std::vector<std::string>{"R2"}));
  // Selecting by click or rectangle never leaves the session busy.
  EXPECT_EQ(e.session.Busy, 0);
  // The rectangle was drawn and erased in XOR: no rectangle is left.
  EXPECT_FALSE(e.core.RectSelecting);
}

TEST(GraphEditor, DragStepsFollowTheGridTheKeysAndTexts) {
  struct TCase {
    const char* what;
    const char* body;
    const char* element;
    bool gridActive;
    TKeys keys;
    Extended dx, dy;           // the mouse moves by this
    Extended movedX, movedY;   // the element moves by this
  } cases[] = {
      {"grid: whole units", kTwoResistors, "R1", true, {}, 1.3L, -2.6L, 1, -3},
      {"Ctrl+Alt: fine steps", kTwoResistors, "R1", true, {false, true, true}, 1.33L, 0.41L, 1.35L, 0.4L},
      {"grid off: fine steps", kTwoResistors, "R1", false, {}, 0.52L, 0, 0.5L, 0},
      {"a single text: 0.4", "obj T = Text { X = 0; Y = 3; Text = \"abc\"; };", "T", true, {}, 0.9L, 0, 0.8L, 0},
  };
  for (const TCase& c : cases) {
    TEditor e(c.body);
    // Together with the grab point 0.1 off the reference, this lets a mouse position land on 0.01
    // steps, so rounding comes only from the editor's own step.
    e.t.view.Div = 0.01L;  // fine enough for the mouse to place 0.01 steps
    e.session.Settings.GridActive = c.gridActive;
    TGraphElement* el = e.t.drawing.FindElement(c.element);
    ASSERT_NE(el, nullptr) << c.what;
    // Bounds are refreshed before and after, so SelectionPoint reads the element's present
    // position.
    el->UpdateBounds();
    TPoint before = el->SelectionPoint();
    // Grab the element a little off its reference point.
    const Extended gx = before.X + 0.1L, gy = before.Y;
    // Worked cases: with the grid on, 1.3 and -2.6 become 1 and -3; Ctrl+Alt or grid off moves in
    // finer steps (1.33 to 1.35, 0.52 to 0.5); a lone text moves in 0.4 steps, so 0.9 gives 0.8.
    e.Drag(gx, gy, gx + c.dx, gy + c.dy, c.keys);
    el->UpdateBounds();
    TPoint after = el->SelectionPoint();
    EXPECT_EQ(Num(after.X - before.X) + "," + Num(after.Y - before.Y), Num(c.movedX) + "," + Num(c.movedY))
        << c.what;
    // A finished drag leaves nothing running.
    EXPECT_EQ(e.session.Busy, 0) << c.what;
  }
}

TEST(GraphEditor, DraggedSymbolPullsItsWireAndOneUndoPutsItBack) {
  // Wire1 runs from R1's pin B at (1, 0) to (4, 0).
  TEditor e("obj R1 = R { }; obj Wire1 = Wire { X1 = 1; X2 = 4; };");
  // Grabbed 0.1 above the reference point and moved 2 up, so the symbol moves by a whole 2 units.
  e.Drag(0, 0.1L, 0, 2.1L);
  EXPECT_EQ(e.Pins("R1"), "A -1,2 B 1,2");
  // The wire's far end stays; it becomes an L to the moved pin.
  EXPECT_EQ(Wiring(e.t.drawing), (std::vector<std::string>{"W 1,2 4,2", "W 4,0 4,2"}));
  // The drag and its rerouted wire form one undo step: a single Undo gives back the straight wire.
  EXPECT_TRUE(e.undo.CanUndo());
  EXPECT_TRUE(e.session.Undo());
  EXPECT_EQ(e.Pins("R1"), "A -1,0 B 1,0");
  EXPECT_EQ(Wiring(e.t.drawing), (std::vector<std::string>{"W 1,0 4,0"}));
  // Redo rebuilds the same L-shaped route.
  EXPECT_TRUE(e.session.Redo());
  EXPECT_EQ(Wiring(e.t.drawing), (std::vector<std::string>{"W 1,2 4,2", "W 4,0 4,2"}));
}

TEST(GraphEditor, BandsShowTheWireCursorInEveryWindow) {
  struct TCase {
    const char* what;
    const char* body;
    bool wire;  // draw a wire from (0, 5); else drag R1 up
    TCursorKind during;
  } cases[] = {
      {"a dragged symbol pulling its wire", "obj R1 = R { }; obj Wire1 = Wire { X1 = 1; X2 = 4; };", false,
       TCursorKind::Wire},
      {"a dragged symbol without wires", "obj R1 = R { };", false, TCursorKind::Arrow},
      {"a wire being drawn", "obj R1 = R { };", true, TCursorKind::Wire},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TEditor e(c.body);
    // A second window over the same session, to see the cursor shown outside the window doing the
    // work.
    TRecordingView secondView;
    TGraphEditorCore second{e.session, secondView};
    // A Shift press at (0, 5) starts a wire; otherwise R1 is grabbed at (0, 0.1) and moved to (0,
    // 2.1), with the button kept down.
    if (c.wire) {
      e.Move(0, 5, {true, false, false});
      e.Down(0, 5, {true, false, false});
      e.Move(0, 7);
    } else {
      e.Move(0, 0.1L);
      e.Down(0, 0.1L);
      e.Move(0, 2.1L);
    }
    // The cursor is read mid-gesture, before the release.
    EXPECT_EQ(e.core.Cursor, c.during);
    // The second window is checked only in the Wire cases; for a plain symbol drag only the first
    // window is read.
    if (c.during == TCursorKind::Wire) {
      EXPECT_EQ(second.Cursor, TCursorKind::Wire);
    }
    // Back to what the point shows once the mouse moves on after the release.
    e.Up(0, c.wire ? 7 : 2.1L);
    e.Move(-5, -5);
    EXPECT_EQ(e.core.Cursor, TCursorKind::Normal);
  }
}

TEST(GraphEditor, WireByClicksGoesOnFromCornerToCornerAndEndsOnAPin) {
  // R1 at (6, 7) puts its pins at (5, 7) and (7, 7).
  TEditor e("obj R1 = R { ActX = 6; ActY = 7; };");
  const TKeys shift{true, false, false};
  // A Shift click at (0, 5) starts the wire and makes the session busy once.
  e.Click(0, 5, shift);
  ASSERT_TRUE(e.session.WireInProgress);
  EXPECT_EQ(e.session.Busy, 1);
  e.Move(2, 6);
  e.Move(3, 7);
  // This click at (3, 7) fixes only the vertical leg from (0, 5) to the corner (0, 7); the part
  // across is left to the next leg.
  e.Down(3, 7);
  e.Up(3, 7);
  // The first leg exists; the wire goes on from its corner.
  EXPECT_EQ(Wiring(e.t.drawing), (std::vector<std::string>{"W 0,5 0,7"}));
  ASSERT_TRUE(e.session.WireInProgress);
  e.Move(4.4L, 7.2L);
  e.Move(5.1L, 7.1L);  // snaps to the pin at (5, 7)
  // Clicking on the pin ends the wire, adding the leg from the corner (0, 7) to the pin at (5, 7).
  e.Down(5.1L, 7.1L);
  e.Up(5.1L, 7.1L);
  EXPECT_EQ(Wiring(e.t.drawing), (std::vector<std::string>{"W 0,5 0,7", "W 0,7 5,7"}));
  EXPECT_FALSE(e.session.WireInProgress);
  EXPECT_EQ(e.session.Busy, 0);
  // The whole wire is one action per click.
  e.session.Undo();
  EXPECT_EQ(Wiring(e.t.drawing), (std::vector<std::string>{"W 0,5 0,7"}));
  e.session.Undo();
  EXPECT_TRUE(Wiring(e.t.drawing).empty());
}

TEST(GraphEditor, WireByDragEndsAtTheRelease) {
  // A vertical wire from (0, 4) down to (0, -4), passing through the origin.
  TEditor e("obj Wire1 = Wire { X1 = 0; Y1 = 4; X2 = 0; Y2 = -4; };");
  // From a point of nothing onto the middle of a wire: it splits there and a dot joins the three ends.
  e.Move(-5, 0, {true, false, false});
  e.Down(-5, 0, {true, false, false});
  e.Move(-3, 0);
  e.Move(0, 0);
  e.Up(0, 0);
  EXPECT_EQ(Wiring(e.t.drawing),
            (std::vector<std::string>{"D 0,0", "W -5,0 0,0", "W 0,-4 0,0", "W 0,0 0,4"}));
  EXPECT_EQ(e.session.Busy, 0);
  // Ending in empty space drops the leg that was still to turn.
  TEditor f("");
  // An empty drawing: the drag goes up to (0, 2) and then across to (3, 2).
  f.Move(0, 0, {true, false, false});
  f.Down(0, 0, {true, false, false});
  f.Move(0, 2);
  f.Move(3, 2);
  f.Up(3, 2);
  // Only the vertical leg from 0,0 to 0,2 is kept; the part across to (3, 2) is dropped.
  EXPECT_EQ(Wiring(f.t.drawing), (std::vector<std::string>{"W 0,0 0,2"}));
}

TEST(GraphEditor, LineModeDrawsAChainOfLines) {
  TEditor e("");
  // Line mode needs no key held, and the Line cursor shows at once.
  e.session.StartLineMode();
  EXPECT_EQ(e.core.Cursor, TCursorKind::Line);
  e.Click(0, 0);
  // (2.02, 0.1) snaps to (2, 0), which becomes the end of the first line.
  e.Move(2.02L, 0.1L);
  e.Click(2.02L, 0.1L);
  e.Click(2, 3);
  e.Click(2, 3);  // the same point again: nothing
  EXPECT_EQ(Wiring(e.t.drawing), (std::vector<std::string>{"L 0,0 2,0", "L 2,0 2,3"}));
  // After two lines the chain is still open from (2, 3).
  EXPECT_TRUE(e.session.LineStarted);
  // Cancel steps back one level: first the open chain ends with line mode kept, then line mode
  // itself ends.
  e.session.Cancel();
  EXPECT_TRUE(e.session.LineMode);
  EXPECT_FALSE(e.session.LineStarted);
  e.session.Cancel();
  EXPECT_FALSE(e.session.LineMode);
  EXPECT_EQ(e.session.Busy, 0);
  EXPECT_EQ(e.core.Cursor, TCursorKind::Normal);
}

TEST(GraphEditor, CancelEndsEachState) {
  struct TCase {
    const char* what;
    // Puts a fresh empty editor into the state under test.
    void (*enter)(TEditor&);
    // The busy count expected after one Cancel; it is 1 where a command outlasts the drawing it
    // started.
    int busyAfter;
    std::vector<std::string> wiringAfter;
  } cases[] = {
      {"a wire being drawn",
       [](TEditor& e) {
         // A Shift click starts a wire and the move gives it an unfinished leg.
         e.Click(0, 0, {true, false, false});
         e.Move(0, 3);
       },
       0, {}},
      {"the draw-wire command", [](TEditor& e) { e.session.StartDrawWire(); }, 0, {}},
      {"a wire drawn after the draw-wire command: the command stays",
       [](TEditor& e) {
         e.session.StartDrawWire();
         e.Click(0, 0);
       },
       1, {}},
      {"line mode armed", [](TEditor& e) { e.session.StartLineMode(); }, 0, {}},
      {"a line started: line mode stays",
       [](TEditor& e) {
         e.session.StartLineMode();
         e.Click(0, 0);
         e.Move(0, 3);
       },
       1, {}},
      {"placing: the floating element goes",
       [](TEditor& e) {
         // Makes a wire to place with the last argument true; after Cancel, Wiring must find no
         // wire left in the drawing.
         ntl::TProperty* wire = e.wires.CreateWire(0, 0, 2, 0, true);
         e.session.BeginPlacing({wire}, TPoint{0, 0}, nullptr);
         e.Move(3, 3);
       },
       0, {}},
  };
  for (const TCase& c : cases) {
    TEditor e("");
    c.enter(e);
    // Each entry must really have made the session busy, or Cancel would have nothing to end.
    EXPECT_GT(e.session.Busy, 0) << c.what;
    e.session.Cancel();
    EXPECT_EQ(e.session.Busy, c.busyAfter) << c.what;
    EXPECT_EQ(Wiring(e.t.drawing), c.wiringAfter) << c.what;
    // Whatever the state, Cancel leaves no wire in progress and nothing being placed.
    EXPECT_FALSE(e.session.WireInProgress) << c.what;
    EXPECT_FALSE(e.session.Placing()) << c.what;
  }
}

TEST(GraphEditor, PlacingCancelledSelectsThePlacedOneAgain) {
  TEditor e(kTwoResistors);
  // LastPlaced names the element to select again when placing ends without a drop.
  e.session.LastPlaced = "R2";
  ntl::TProperty* wire = e.wires.CreateWire(0, 3, 2, 3, true);
  // Placing a wire starts the busy state that the right button will end.
  e.session.BeginPlacing({wire}, TPoint{0, 3}, nullptr);
  // While busy, the right button returns false and cancels placing, which selects R2 again.
  EXPECT_FALSE(e.core.RightButton());  // busy: the right button cancels
  EXPECT_EQ(e.Selected(), (std::vector<std::string>{"R2"}));
  // Now idle, the same button returns true: the menu opens.
  EXPECT_TRUE(e.core.RightButton());  // idle: the menu opens
}

TEST(GraphEditor, RotateAndFlipTurnAboutTheSelectionCentre) {
  struct TCase {
    const char* what;
    std::vector<Extended> clicks;  // x of each Ctrl+click (y = 0)
    bool rotate;
    const char* r1Pins;
    const char* r2Pins;
  } cases[] = {
      {"one symbol rotates about its reference", {0}, true, "A 0,-1 B 0,1", "A 5,0 B 7,0"},
      {"one symbol flips about its reference", {0}, false, "A 1,0 B -1,0", "A 5,0 B 7,0"},
      {"two symbols rotate about the box centre", {0, 6}, true, "A 3,-4 B 3,-2", "A 3,2 B 3,4"},
      {"two symbols flip about the box centre", {0, 6}, false, "A 7,0 B 5,0", "A 1,0 B -1,0"},
  };
  for (const TCase& c : cases) {
    TEditor e(kTwoResistors);
    // Ctrl+clicks at y = 0 select R1, and also R2 in the two-symbol cases.
    for (Extended x : c.clicks) e.Click(x, 0, {false, true, false});
    if (c.rotate)
      e.session.Rotate();
    else
      e.session.Flip();
    // Worked example: both symbols together span x -1..7, so the centre is (3, 0); R1's pin A at
    // (-1, 0) lies 4 to its left, so a rotation moves it to (3, -4) and a flip to (7, 0).
    EXPECT_EQ(e.Pins("R1"), c.r1Pins) << c.what;
    EXPECT_EQ(e.Pins("R2"), c.r2Pins) << c.what;
    // One undo step per command.
    e.session.Undo();
    EXPECT_EQ(e.Pins("R1"), "A -1,0 B 1,0") << c.what;
    EXPECT_EQ(e.Pins("R2"), "A 5,0 B 7,0") << c.what;
  }
}

TEST(GraphEditor, DeleteRemovesTheDotItLeavesAndUndoBringsEverythingBack) {
  // Three wires meet at the origin and a dot joins them: two horizontal ones and one going up to
  // (0, 4).
  TEditor e(
      "obj Wire1 = Wire { X1 = -4; X2 = 0; }; obj Wire2 = Wire { X1 = 0; X2 = 4; };"
      "obj Wire3 = Wire { X1 = 0; Y1 = 0; X2 = 0; Y2 = 4; }; obj Dot1 = Dot { };");
  const std::vector<std::string> before = Wiring(e.t.drawing);
  // (0, 2) lies only on the vertical wire.
  e.Click(0, 2);
  ASSERT_EQ(e.Selected(), (std::vector<std::string>{"Wire3"}));
  EXPECT_TRUE(e.session.DeleteSelection());
  // Two ends are left at the joint: no dot (the two collinear wires stay two).
  EXPECT_EQ(Wiring(e.t.drawing), (std::vector<std::string>{"W -4,0 0,0", "W 0,0 4,0"}));
  // Undo brings back the wire and the dot that went with it.
  e.session.Undo();
  EXPECT_EQ(Wiring(e.t.drawing), before);
  e.session.Redo();
  EXPECT_EQ(Wiring(e.t.drawing), (std::vector<std::string>{"W -4,0 0,0", "W 0,0 4,0"}));
}

TEST(GraphEditor, DeleteUndoAndRedoAreRefusedWhileBusy) {
  TEditor e(kTwoResistors);
  e.Click(0, 0);
  // StartDrawWire makes the session busy without any mouse input.
  e.session.StartDrawWire();
  // While busy, deleting and undoing are refused and return false.
  EXPECT_FALSE(e.session.DeleteSelection());
  EXPECT_FALSE(e.session.Undo());
  // After Cancel the same calls succeed: R1 is gone, and one Undo brings it back.
  e.session.Cancel();
  EXPECT_TRUE(e.session.DeleteSelection());
  EXPECT_EQ(e.t.drawing.FindElement("R1"), nullptr);
  EXPECT_TRUE(e.session.Undo());
  EXPECT_NE(e.t.drawing.FindElement("R1"), nullptr);
}

TEST(GraphEditor, AutoRefreshRedrawsEveryWindowAfterEachEdit) {
  struct TCase {
    const char* what;
    void (*prepare)(TEditor&);  // before the windows start counting
    void (*act)(TEditor&);
  } cases[] = {
      {"drag", [](TEditor&) {}, [](TEditor& e) { e.Drag(0, 0.1L, 0, 2.1L); }},
      {"wire", [](TEditor&) {},
       [](TEditor& e) {
         e.Move(0, 5, {true, false, false});
         e.Down(0, 5, {true, false, false});
         e.Move(0, 7);
         e.Up(0, 7);
       }},
      {"line", [](TEditor& e) { e.session.StartLineMode(); }, [](TEditor& e) { e.Click(0, 3), e.Click(2, 3); }},
      {"rotate", [](TEditor& e) { e.Click(0, 0); }, [](TEditor& e) { e.session.Rotate(); }},
      {"flip", [](TEditor& e) { e.Click(0, 0); }, [](TEditor& e) { e.session.Flip(); }},
      {"delete", [](TEditor& e) { e.Click(0, 0); }, [](TEditor& e) { e.session.DeleteSelection(); }},
      {"undo", [](TEditor& e) { e.Click(0, 0), e.session.Rotate(); }, [](TEditor& e) { e.session.Undo(); }},
      {"redo", [](TEditor& e) { e.Click(0, 0), e.session.Rotate(), e.session.Undo(); },
       [](TEditor& e) { e.session.Redo(); }},
  };
  // Each case runs with auto refresh on and off; with it off, neither window may repaint.
  for (bool autoRefresh : {true, false})
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (autoRefresh ? " with auto refresh" : " without"));
      TEditor e(kTwoResistors);
      TRecordingView second;
      // A second recording view registered as an editor of the drawing, so refreshes must reach it
      // too.
      e.t.drawing.Editors.push_back(&second);
      e.t.drawing.Switches.ViewAutoRefresh = autoRefresh;
      c.prepare(e);
      // Records are cleared after prepare, so only calls made by act count.
      e.t.view.Recorder.Calls.clear();
      second.Recorder.Calls.clear();
      c.act(e);
      // Makes sure act really made an edit; otherwise a missing repaint would prove nothing.
      ASSERT_TRUE(e.undo.CanUndo() || e.undo.CanRedo());
      for (TRecordingView* window : {&e.t.view, &second}) {
        const std::vector<std::string>& calls = window->Recorder.Calls;
        // A window counts as repainted if any of its recorded calls is "repaint".
        const bool repainted = std::find(calls.begin(), calls.end(), "repaint") != calls.end();
        EXPECT_EQ(repainted, autoRefresh) << (window == &second ? "second window" : "first window");
      }
    }
}

}  // namespace
}  // namespace nodra::schematic
