// The coordinates bar's fields, marks and buttons over a graph window stand-in.

#include "results/coordinates_model.h"

#include <gtest/gtest.h>

#include "ntl/user_interface.h"
#include "results/measure_messages.h"
#include "ntl/messages.h"
#include "ntl/scaled.h"

namespace nodra::results {
namespace {

// A graph window with the curve y = 2x on 0 … 10 as formula 0.
class TFakeTarget : public ICursorTarget {
 public:
  // Three points on y = 2x: 0→0, 5→10, 10→20.
  TSeriesCurve Curve{{0, 5, 10}, {Extended(0), Extended(10), Extended(20)}};
  TPlotCursors C;
  int32_t Formulas = 2;
  // -1 means no formula is selected; the curve takes part in moves and searches only while
  // Selected is 0 or above.
  int32_t Selected = -1;
  bool Log = false;
  int Activations = 0;
  TMoveMarks LastMarks;

  int32_t FormulaCount() const override { return Formulas; }
  int32_t SelectedFormula() const override { return Selected; }
  void SelectFormula(int32_t index) override { Selected = index; }
  const TPlotCursors& Cursors() const override { return C; }
  bool LogXAxis() const override { return Log; }
  void MoveCursor(Extended x1, Extended y1, Extended x2, Extended y2, TMoveMarks marks) override {
    LastMarks = marks;
    // The visible X range 0…10 bounds cursor 1, and a move that asks to clear the selection drops
    // Selected to -1.
    if (MoveCursors(C, Selected >= 0 ? &Curve : nullptr, Selected >= 0, marks, x1, y1, x2, y2, 0, 10).ClearSelection)
      Selected = -1;
  }
  void SnapCursor() override { SnapToCurve(C, Selected >= 0 ? &Curve : nullptr); }
  bool Search(TSearchMode mode) override { return FindExtremum(C, Selected >= 0 ? &Curve : nullptr, mode); }
  // Counts calls so the tests can tell whether an accepted Apply handed focus back to the window.
  void Activate() override { ++Activations; }
};

TEST(CoordinatesBar, FieldsShowTheCursors) {
  TFakeTarget t;
  // The fields are X1, Y1, X2, Y2, then X1 - X2 = 1m and Y1 - Y2 = 2.25 - (-1) = 3.25. Fields use
  // 6 significant digits and the slope uses 4: 1234.5678 gives 1.235k, and an absent slope shows
  // "?".
  t.C = {1.5e-3L, 2.25L, 0.5e-3L, -1, 1, std::nullopt};
  TCoordinatesModel bar;
  bar.SetTarget(&t);
  EXPECT_EQ(bar.Fields, (std::array<std::string, 6>{"1.5m", "2.25", "500u", "-1", "1m", "3.25"}));
  EXPECT_EQ(bar.SlopeText, "?");  // no curve read yet
  t.C.Slope = 1234.5678L;
  bar.Fill();
  EXPECT_EQ(bar.SlopeText, "1.235k");
  t.C.X1 = 1.0L / 3;
  bar.Fill();
  EXPECT_EQ(bar.Field(TCoordField::X1), "333.333m");
}

// Cursors start at X1 1, Y1 2, X2 0 and Y2 0. On the selected line, an X1 of 2.5 reads Y1 = 5 with
// slope 2, and a Y1 of 15 is searched to X1 = 7.5. A typed delta places cursor 2 from cursor 1 and
// overrides a typed X2: DeltaX 0.5 gives X2 = 1 - 0.5, and DeltaY -1 gives Y2 = 2 + 1 = 3 while X2
// = 1 - 1 = 0. On a log axis any X at or below 0 is refused, even an X2 left at 0, or 1 - 5 = -4.
TEST(CoordinatesBar, ApplyTable) {
  struct Case {
    const char* name;
    bool log;
    int32_t selected;
    std::vector<std::pair<TCoordField, const char*>> edits;
    bool accepted;
    int message;  // 0: none
    TPlotCursors expect;
    TMoveMarks marks;
  } cases[] = {
      {"typed X1 on the selected curve: Y1 follows",
       false, 0, {{TCoordField::X1, "2.5"}}, true, 0, {2.5L, 5, 0, 0, 1, 2}, {true, false}},
      {"typed Y1: the curve is searched for it",
       false, 0, {{TCoordField::Y1, "15"}}, true, 0, {7.5L, 15, 0, 0, 1, 2}, {false, true}},
      {"no selection: the typed place", false, -1, {{TCoordField::X1, "3"}, {TCoordField::Y1, "1k"}}, true, 0,
       {3, 1000, 0, 0, 1, std::nullopt}, {true, true}},
      {"cursor 2 typed", false, -1, {{TCoordField::X2, "4"}, {TCoordField::Y2, "-2m"}}, true, 0,
       {1, 2, 4, -2e-3L, 1, std::nullopt}, {}},
      {"deltas place cursor 2", false, -1, {{TCoordField::DeltaX, "0.5"}}, true, 0,
       {1, 2, 0.5L, 0, 1, std::nullopt}, {}},
      {"deltas win over typed cursor 2", false, -1, {{TCoordField::X2, "9"}, {TCoordField::DeltaY, "-1"}}, true, 0,
       {1, 2, 0, 3, 1, std::nullopt}, {}},
      {"unreadable field", false, -1, {{TCoordField::Y2, "1,5x"}}, false, kMsgBadCursorValues,
       {1, 2, 0, 0, 1, std::nullopt}, {}},
      {"empty field", false, -1, {{TCoordField::X1, ""}}, false, kMsgBadCursorValues, {1, 2, 0, 0, 1, std::nullopt}, {}},
      {"log axis: X2 of 0 refused", true, -1, {{TCoordField::X1, "2"}}, false, kMsgLogAxisX,
       {1, 2, 0, 0, 1, std::nullopt}, {}},
      {"log axis: a delta that puts X2 below 0 refused", true, -1,
       {{TCoordField::X2, "1"}, {TCoordField::DeltaX, "5"}}, false, kMsgLogAxisX, {1, 2, 0, 0, 1, std::nullopt}, {}},
      {"log axis: positive X accepted", true, -1, {{TCoordField::X2, "1"}}, true, 0, {1, 2, 1, 0, 1, std::nullopt}, {}},
  };
  for (const Case& c : cases) {
    TFakeTarget t;
    t.Log = c.log;
    t.Selected = c.selected;
    t.C = {1, 2, 0, 0, 1, std::nullopt};
    TCoordinatesModel bar;
    bar.SetTarget(&t);
    for (auto [field, text] : c.edits) bar.Edit(field, text);
    TRecordingUserInterface ui;
    EXPECT_EQ(bar.Apply(ui), c.accepted) << c.name;
    if (c.message) {
      // A refused Apply reports exactly one error entry, whose text is the message for its code.
      ASSERT_EQ(ui.entries.size(), 1u) << c.name;
      EXPECT_EQ(ui.entries[0].text, Msg(c.message)) << c.name;
      EXPECT_EQ(ui.entries[0].kind, TMsgKind::Error) << c.name;
    } else {
      EXPECT_TRUE(ui.entries.empty()) << c.name;
    }
    EXPECT_EQ(t.C.X1, c.expect.X1) << c.name;
    EXPECT_EQ(t.C.Y1, c.expect.Y1) << c.name;
    EXPECT_EQ(t.C.X2, c.expect.X2) << c.name;
    EXPECT_EQ(t.C.Y2, c.expect.Y2) << c.name;
    EXPECT_EQ(t.C.Slope, c.expect.Slope) << c.name;
    if (c.accepted) {
      EXPECT_EQ(t.LastMarks.Horizontal, c.marks.Horizontal) << c.name;
      EXPECT_EQ(t.LastMarks.Vertical, c.marks.Vertical) << c.name;
      EXPECT_EQ(t.Activations, 1) << c.name;
      // Marks are cleared and the fields show where the cursors went.
      EXPECT_FALSE(bar.Marks.Horizontal || bar.Marks.Vertical || bar.DeltaXMark || bar.DeltaYMark) << c.name;
      EXPECT_EQ(bar.Field(TCoordField::X1), ntl::FormatScaled(t.C.X1, 6)) << c.name;
    } else {
      EXPECT_EQ(t.Activations, 0) << c.name;
    }
  }
}

TEST(CoordinatesBar, ButtonStatesAndTracing) {
  TFakeTarget t;
  TCoordinatesModel bar;
  // With no target every button is off.
  EXPECT_EQ(bar.Buttons(), TCoordButtons{});  // no target: everything off

  t.Formulas = 0;
  bar.SetTarget(&t);
  // With no formulas only the first button is on, and tracing has nothing to select.
  EXPECT_EQ(bar.Buttons(), (TCoordButtons{true, false, false, false, false}));
  bar.ToggleTracing();  // nothing to trace
  EXPECT_EQ(t.Selected, -1);

  t.Formulas = 2;
  t.C = {2.5L, 0, 0, 0, 1, std::nullopt};
  // This edit is still pending when tracing starts; tracing selects formula 0 and snaps cursor 1
  // at its current X1 of 2.5. The pending 3 is dropped and the horizontal mark is cleared.
  bar.Edit(TCoordField::X1, "3");
  bar.ToggleTracing();
  EXPECT_EQ(t.Selected, 0);
  EXPECT_EQ(bar.Buttons(), (TCoordButtons{true, true, true, true, true}));
  EXPECT_EQ(t.C.Y1, 5);  // cursor 1 on the curve at its X1
  EXPECT_EQ(bar.Field(TCoordField::Y1), "5");
  EXPECT_EQ(bar.SlopeText, "2");
  EXPECT_FALSE(bar.Marks.Horizontal);

  // A bar that is not Full hides the slope and the delta fields but still shows Y1.
  bar.Full = false;
  EXPECT_FALSE(bar.Buttons().SlopeVisible);
  EXPECT_TRUE(bar.FieldVisible(TCoordField::Y1));
  EXPECT_FALSE(bar.FieldVisible(TCoordField::DeltaX));

  // Releasing the trace clears the selection, turns off the last three buttons, and makes Search
  // return false.
  bar.ToggleTracing();
  EXPECT_EQ(t.Selected, -1);
  EXPECT_EQ(bar.Buttons(), (TCoordButtons{true, true, false, false, false}));
  EXPECT_FALSE(bar.Search(TSearchMode::Maximum));  // disabled while released
}

TEST(CoordinatesBar, SearchMovesCursorOneAndArrowKeysSetTheMarks) {
  TFakeTarget t;
  // The curve peaks at 3 for x = 2 and bottoms at -2 for x = 4.
  t.Curve = TSeriesCurve({0, 1, 2, 3, 4, 5},
                         {Extended(0), Extended(1), Extended(3), Extended(1), Extended(-2), Extended(0)});
  t.Selected = 0;
  TCoordinatesModel bar;
  bar.SetTarget(&t);
  ASSERT_TRUE(bar.Search(TSearchMode::Maximum));
  EXPECT_EQ(bar.Field(TCoordField::X1), "2");
  EXPECT_EQ(bar.Field(TCoordField::Y1), "3");
  ASSERT_TRUE(bar.Search(TSearchMode::Minimum));
  EXPECT_EQ(bar.Field(TCoordField::X1), "4");
  EXPECT_EQ(bar.Field(TCoordField::Y1), "-2");
  // X2 stays at its initial 0, so DeltaX = 4 - 0.
  EXPECT_EQ(bar.Field(TCoordField::DeltaX), "4");

  // Each arrow key sets one mark and clears the other: false picks the vertical mark, true the
  // horizontal one.
  bar.ArrowKey(false);
  EXPECT_FALSE(bar.Marks.Horizontal);
  EXPECT_TRUE(bar.Marks.Vertical);
  bar.ArrowKey(true);
  EXPECT_TRUE(bar.Marks.Horizontal);
  EXPECT_FALSE(bar.Marks.Vertical);
}

}  // namespace
}  // namespace nodra::results
