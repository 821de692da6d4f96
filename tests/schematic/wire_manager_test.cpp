// Wire editing over drawings compiled from NTL text: splitting, merging,
// duplicates, junction dots, rubber bands and dragging.

#include "schematic/wire_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ntl/undo_sink.h"
#include "schematic/gr_line.h"
#include "schematic/gr_pin.h"
#include "schematic/name_manager.h"
#include "schematic_test_support.h"

namespace nodra::schematic {
namespace {

using testing::TTestDrawing;

// A two-pin symbol with pins one unit left and right of its reference point,
// and a one-pin symbol whose pin is its reference point.
constexpr const char* kClasses =
    "graphic R = Symbol { DefModel = \"R\"; DefName = \"R\";\n"
    "  obj L1 = Line { X1 = -1; X2 = 1; }; obj A = Pin { X = -1; }; obj B = Pin { X = 1; }; };\n"
    "graphic Tap = Symbol { obj A = Pin { }; };\n";

// Wraps a Main body after the two symbol classes, so every case compiles R and Tap.
std::string Project(const std::string& mainBody) {
  return std::string(kClasses) + "graphic Main = {\n" + mainBody + "\n};\n";
}

// Rounds to three decimals before printing, so a computed 1.99999 becomes round(1999.99) / 1000 =
// 2 and prints "2", and expectations can use plain integers.
std::string Num(Extended v) {
  std::ostringstream out;
  out << static_cast<double>(std::round(static_cast<double>(v) * 1000) / 1000);
  return out.str();
}

// The live wires and junction dots, sorted: "W 0,0 5,0", "D 5,0".
std::vector<std::string> Wiring(TDrawing& drawing) {
  std::vector<std::string> result;
  for (TGraphElement* e : drawing.TopLevel()) {
    if (auto* w = dynamic_cast<TGrWire*>(e))
      result.push_back("W " + Num(w->X1) + "," + Num(w->Y1) + " " + Num(w->X2) + "," + Num(w->Y2));
    else if (auto* d = dynamic_cast<TGrDot*>(e))
      result.push_back("D " + Num(d->X) + "," + Num(d->Y));
  }
  // Sorted, so expectations do not depend on the order of the drawing's list.
  std::sort(result.begin(), result.end());
  return result;
}

// One undo record as the sink saw it: the kind as an integer and the element name.
struct TRecord {
  int kind;
  std::string name;
};

// Keeps every record in arrival order, so a test can check which edits reach the undo sink without
// a real undo buffer.
class TSink : public ntl::IUndoSink {
 public:
  void Record(const ntl::TUndoRecord& r) override {
    Records.push_back({static_cast<int>(r.Kind), r.Name});
  }
  std::vector<TRecord> Records;
};

TEST(WireManager, NewWireKeepsTheWiringConsistent) {
  struct TCase {
    const char* name;
    const char* main;
    Extended x1, y1, x2, y2;
    std::vector<std::string> expected;
  };
  // Coordinates left out default to 0. First case: W1 runs 0,0 to 10,0 and the new wire 5,0 to 5,5
  // ends on its middle, so W1 becomes 0..5 and 5..10, and the three ends at 5,0 get a dot.
  const TCase cases[] = {
      {"an end on the middle of a wire splits it and three ends get a dot",
       "obj W1 = Wire { X2 = 10; };", 5, 0, 5, 5,
       {"D 5,0", "W 0,0 5,0", "W 5,0 10,0", "W 5,0 5,5"}},
      {"a wire loaded right to left splits the same way",
       "obj W1 = Wire { X1 = 10; };", 5, 5, 5, 0,
       {"D 5,0", "W 0,0 5,0", "W 5,0 10,0", "W 5,0 5,5"}},
      {"collinear wires meeting end to end merge",
       "obj W1 = Wire { X2 = 5; };", 5, 0, 10, 0, {"W 0,0 10,0"}},
      {"merging follows the wire at both ends",
       "obj W1 = Wire { X2 = 5; }; obj W2 = Wire { X1 = 8; X2 = 12; };", 5, 0, 8, 0, {"W 0,0 12,0"}},
      {"a third wire at the joint prevents the merge",
       "obj W1 = Wire { X2 = 5; }; obj W2 = Wire { X1 = 5; X2 = 5; Y2 = 5; };", 5, 0, 10, 0,
       {"D 5,0", "W 0,0 5,0", "W 5,0 10,0", "W 5,0 5,5"}},
      {"a pin at the joint prevents the merge",
       "obj W1 = Wire { X2 = 5; }; obj T1 = Tap { ActX = 5; };", 5, 0, 10, 0,
       {"D 5,0", "W 0,0 5,0", "W 5,0 10,0"}},
      {"a perpendicular wire at an end does not merge and needs no dot",
       "obj W1 = Wire { X2 = 5; };", 5, 0, 5, 5, {"W 0,0 5,0", "W 5,0 5,5"}},
      {"a wire drawn over another one replaces it",
       "obj W1 = Wire { X2 = 5; };", 5, 0, 0, 0, {"W 0,0 5,0"}},
      {"a pin inside the new wire splits it",
       "obj T1 = Tap { ActX = 5; };", 0, 0, 10, 0, {"D 5,0", "W 0,0 5,0", "W 5,0 10,0"}},
      {"crossing wires do not connect",
       "obj W1 = Wire { X1 = 0; Y1 = -5; X2 = 0; Y2 = 5; };", -5, 0, 5, 0,
       {"W -5,0 5,0", "W 0,-5 0,5"}},
      {"a zero-length wire is not created", "obj W1 = Wire { X2 = 5; };", 3, 3, 3, 3, {"W 0,0 5,0"}},
      {"a wire from right to left is stored left to right", "", 10, 0, 0, 0, {"W 0,0 10,0"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTestDrawing t(Project(c.main));
    // Stops the case when the NTL text does not compile, printing the failing token.
    ASSERT_EQ(t.compiled.error.Code, 0) << t.compiled.error.Token;
    TWireManager wires(t.drawing);
    // CreateWire returns null when nothing is made, as for the zero-length wire, so AfterEdit runs
    // only for a real wire.
    if (ntl::TProperty* wire = wires.CreateWire(c.x1, c.y1, c.x2, c.y2, false)) wires.AfterEdit(wire);
    EXPECT_EQ(Wiring(t.drawing), c.expected);
  }
}

TEST(WireManager, CreatedPrimitivesAreNamedRecordedAndSelectable) {
  // "wire3" differs from "Wire3" only in case and still takes number 3, so the first free number
  // for the new wire is 2.
  TTestDrawing t(Project("obj Wire1 = Wire { X2 = 10; }; obj wire3 = Wire { Y2 = 10; Y1 = 20; };"));
  TSink sink;
  t.drawing.SetUndoSink(&sink);
  TWireManager wires(t.drawing);
  // Drawn from (5,5) to (5,0), it is stored with Y1 = 0, the lower end first.
  ntl::TProperty* made = wires.CreateWire(5, 5, 5, 0, true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Name(), "Wire2") << "the first number free in any case";
  auto* w = dynamic_cast<TGrWire*>(TDrawing::ElementOf(made));
  EXPECT_EQ(w->Y1, 0) << "swapped so that it runs bottom to top";
  EXPECT_EQ(made->Element()->Properties->GetValueText("Y2"), "5") << "fields stored to the properties";
  EXPECT_EQ(made->Element()->Properties->BaseClass, "Wire");
  EXPECT_EQ(t.drawing.SelectedNames, std::vector<std::string>{"Wire2"});
  ASSERT_EQ(sink.Records.size(), 1u);
  EXPECT_EQ(sink.Records[0].kind, static_cast<int>(ntl::TUndoKind::Created));
  EXPECT_EQ(sink.Records[0].name, "Wire2");

  // Splitting Wire1 at (5,0): one deletion, two halves, the dot; both kinds recorded in order.
  sink.Records.clear();
  wires.AfterEdit(made);
  std::vector<std::string> log;
  for (const TRecord& r : sink.Records) log.push_back(std::to_string(r.kind) + " " + r.name);
  EXPECT_EQ(log, (std::vector<std::string>{"2 &1", "4 Wire1", "4 Wire4", "4 Dot1"}))
      << "the deleted wire's name is free again for the first half";
  ntl::TProperty* dot = t.drawing.FindEntry("Dot1");
  ASSERT_NE(dot, nullptr);
  // Only the new wire's end was selected, so the dot made at the three-end junction is not.
  EXPECT_FALSE(TDrawing::ElementOf(dot)->Selected) << "only one of the three ends was selected";
}

TEST(WireManager, DotsFollowTheNumberOfEndsAtAPoint) {
  // W1 and W2 meet W3 at (5,0); W4 is a zero-length wire at (7,7).
  TTestDrawing t(Project(
      "obj W1 = Wire { X2 = 5; }; obj W2 = Wire { X1 = 5; X2 = 10; }; obj W3 = Wire { X1 = 5; X2 = 5; Y2 = 5; };"
      "obj W4 = Wire { X1 = 7; Y1 = 7; X2 = 7; Y2 = 7; };"));
  TWireManager wires(t.drawing);
  // MaintainDots at W3 counts three ends at (5,0) and adds a dot; the zero-length W4 is removed on
  // the way.
  wires.MaintainDots(t.drawing.FindEntry("W3"));
  EXPECT_EQ(Wiring(t.drawing), (std::vector<std::string>{"D 5,0", "W 0,0 5,0", "W 5,0 10,0", "W 5,0 5,5"}))
      << "three ends get a dot; the zero-length wire met on the way goes";
  wires.MaintainDots(t.drawing.FindEntry("W3"));
  EXPECT_EQ(Wiring(t.drawing).size(), 4u) << "no second dot";

  ntl::TProperty* w3 = t.drawing.FindEntry("W3");
  // After W3 is deleted its entry is still passed in; two ends remain at (5,0), so the dot is
  // removed.
  t.drawing.DeleteElement(w3, true);
  wires.MaintainDots(w3);
  EXPECT_EQ(Wiring(t.drawing), (std::vector<std::string>{"W 0,0 5,0", "W 5,0 10,0"})) << "two ends: the dot goes";
}

TEST(WireManager, APlacedSymbolSplitsTheWiresItsPinsLandOn) {
  // R1 at (12,3) turned by 90 degrees puts its pins at (12,2) and (12,4), both inside W2, which
  // runs from (12,0) to (12,5).
  TTestDrawing t(Project("obj W1 = Wire { X2 = 10; }; obj W2 = Wire { X1 = 12; X2 = 12; Y2 = 5; };"
                         "obj R1 = R { ActX = 12; ActY = 3; Angle = 90; };"));
  TWireManager wires(t.drawing);
  wires.AfterEdit(t.drawing.FindEntry("R1"));
  EXPECT_EQ(Wiring(t.drawing), (std::vector<std::string>{"D 12,2", "D 12,4", "W 0,0 10,0", "W 12,0 12,2",
                                                         "W 12,2 12,4", "W 12,4 12,5"}))
      << "both pins split the vertical wire and get dots; the horizontal one is untouched";
  // The split W2 stays in the list as the deleted "&1" entry.
  ASSERT_NE(t.drawing.FindEntry("&1"), nullptr);
  EXPECT_TRUE(t.drawing.FindElement("&1")->IsDeleted());
}

TEST(WireManager, OrthogonalBandOfANewWireTurnsWhereTheCursorCrossedFirst) {
  struct TCase {
    const char* name;
    std::vector<TPoint> moves;
    TPoint corner;
  };
  // The corner follows the cursor path from the start at (0,0). Case four: (3,2) sets the vertical
  // leg first, (3,0) lands on the start's row and switches to the horizontal leg, so (4,1) turns
  // at (4,0).
  const TCase cases[] = {
      {"right along the row, then up: horizontal leg first", {{3, 0}, {3, 2}}, {3, 0}},
      {"up along the column, then right: vertical leg first", {{0, 2}, {3, 2}}, {0, 2}},
      {"diagonal at once: vertical leg first", {{3, 2}}, {0, 2}},
      {"landing on the start's row turns horizontal first", {{3, 2}, {3, 0}, {4, 1}}, {4, 0}},
      {"jumping over the row keeps the vertical leg first", {{3, 2}, {3, -1}, {4, 1}}, {0, 1}},
      {"landing on the start's column turns vertical first again", {{3, 0}, {3, 2}, {0, 2}, {-2, 3}}, {0, 3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTestDrawing t(Project(""));
    TWireManager wires(t.drawing);
    wires.StartWire();
    for (const TPoint& p : c.moves) wires.UpdateBands(p.X, p.Y, false);
    // One band of three points: the start, the corner and the cursor.
    ASSERT_EQ(wires.Bands.size(), 1u);
    const TWireInfo& band = *wires.Bands[0];
    ASSERT_EQ(band.PointCount, 3);
    EXPECT_EQ(Num(band.Points[1].X) + "," + Num(band.Points[1].Y), Num(c.corner.X) + "," + Num(c.corner.Y));
    EXPECT_EQ(Num(band.Points[2].X) + "," + Num(band.Points[2].Y), Num(c.moves.back().X) + "," + Num(c.moves.back().Y));
  }
}

TEST(WireManager, CommittingANewWire) {
  struct TCase {
    const char* name;
    bool ortho, goesOn;
    std::vector<std::string> expected;
  };
  // The cursor goes to (4,0) and then to (4,3). In orthogonal mode that gives an L of two wires;
  // when the wire goes on, only the first leg becomes a wire.
  const TCase cases[] = {
      {"both legs", true, false, {"W 0,0 4,0", "W 4,0 4,3"}},
      {"a wire that goes on keeps its last leg as a band", true, true, {"W 0,0 4,0"}},
      {"free mode: one straight wire", false, false, {"W 0,0 4,3"}},
      {"free mode goes on with the straight wire made", false, true, {"W 0,0 4,3"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTestDrawing t(Project(""));
    TWireManager wires(t.drawing);
    wires.Ortho = c.ortho;
    wires.Continue = c.goesOn;
    wires.StartWire();
    wires.UpdateBands(4, 0, true);
    wires.UpdateBands(4, 3, true);
    // Commit returns a wire in every case, leaves no bands and tells the test host "changed".
    TGrWire* last = wires.Commit();
    EXPECT_EQ(Wiring(t.drawing), c.expected);
    EXPECT_NE(last, nullptr);
    EXPECT_TRUE(wires.Bands.empty());
    EXPECT_EQ(t.host.Calls.back(), "changed");
  }
}

TEST(WireManager, BandsAreDrawnInXorAndErasedByDrawingAgain) {
  TTestDrawing t(Project(""));
  TWireManager wires(t.drawing);
  wires.Anchor = {0, 0};
  wires.StartWire();
  wires.UpdateBands(2, 0, false);
  // The calls recorded during UpdateBands are dropped, so only DrawBands' output is compared: the
  // pen is set once before the band's two lines.
  t.view.Recorder.Calls.clear();
  wires.DrawBands();
  EXPECT_EQ(t.view.Recorder.Calls,
            (std::vector<std::string>{"pen 15 2 1 xor", "line 100 100 100 100", "line 100 100 120 100"}));
}

TEST(WireManager, DraggingASymbolStretchesItsWires) {
  struct TCase {
    const char* name;
    const char* main;
    bool ortho;
    std::vector<std::string> expected;
    const char* dragged = "R1";
  };
  // R1 sits at the origin, so pin B is at (1,0), where W1 starts; the drag lifts the selection by
  // 2. In orthogonal mode W1 keeps its far end (5,0) and becomes an L through (5,2); in free mode
  // it runs straight from (1,2) to (5,0).
  const TCase cases[] = {
      {"a wire ending on a pin becomes an L from its far end",
       "obj R1 = R { }; obj W1 = Wire { X1 = 1; X2 = 5; };", true, {"W 1,2 5,2", "W 5,0 5,2"}},
      {"free mode: a straight wire", "obj R1 = R { }; obj W1 = Wire { X1 = 1; X2 = 5; };", false, {"W 1,2 5,0"}},
      {"a wire held by an unselected pin stays; the pin gets a wire of its own to the moved pin",
       "obj R1 = R { }; obj T1 = Tap { ActX = 1; }; obj W1 = Wire { X1 = 1; X2 = 5; };", true,
       {"D 1,0", "W 1,0 1,2", "W 1,0 5,0"}},
      {"a wire ending on a dragged wire's end follows it with an L; the new leg merges with the dragged wire",
       "obj W1 = Wire { X2 = 5; }; obj W2 = Wire { X1 = 5; X2 = 5; Y2 = 5; };", true, {"W 0,0 5,0", "W 5,0 5,7"},
       "W2"},
      {"a junction dot keeps a band to the dragged wire in orthogonal mode",
       "obj W1 = Wire { X2 = 5; }; obj W3 = Wire { X1 = 5; X2 = 9; }; obj W2 = Wire { X1 = 5; X2 = 5; Y2 = 5; };"
       "obj D1 = Dot { X = 5; };",
       true, {"D 5,0", "W 0,0 5,0", "W 5,0 5,7", "W 5,0 9,0"}, "W2"},
      {"without orthogonal mode the wires at a junction stretch straight and the dot moves along",
       "obj W1 = Wire { X2 = 5; }; obj W3 = Wire { X1 = 5; X2 = 9; }; obj W2 = Wire { X1 = 5; X2 = 5; Y2 = 5; };"
       "obj D1 = Dot { X = 5; };",
       false, {"D 5,2", "W 0,0 5,2", "W 5,2 5,7", "W 5,2 9,0"}, "W2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTestDrawing t(Project(c.main));
    TWireManager wires(t.drawing);
    wires.Ortho = c.ortho;
    t.drawing.Select(t.drawing.FindEntry(c.dragged));
    wires.PrepareDrag();
    EXPECT_TRUE(wires.Prepared);
    // The selection is moved first, then the bands are updated with the same offset, and then
    // Commit turns them into wires.
    t.drawing.MoveSelection(0, 2);
    wires.UpdateBands(0, 2, true);
    wires.Commit();
    EXPECT_EQ(Wiring(t.drawing), c.expected);
  }
}

TEST(NameManager, NewNamesAndPrimitiveNames) {
  struct TCase {
    const char* name;
    std::vector<std::string> used;
    const char* prefix;
    const char* expected;
  };
  // NewName takes the highest number after the prefix, ignoring case, plus one. The bare prefix
  // counts as 0, a number too long to convert counts as none, and digits inside the prefix are
  // part of the prefix.
  const TCase cases[] = {
      {"highest number plus one, case ignored", {"R1", "R7", "r3", "C9"}, "R", "R8"},
      {"only the bare prefix in use", {"R"}, "R", "R0"},
      {"nothing in use", {"C1"}, "R", "R1"},
      {"a number too long to convert counts as none", {"R99999999999", "R4"}, "R", "R5"},
      {"digits inside a name are not its number", {"R2D", "R2D5"}, "R2D", "R2D6"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TNameManager names;
    for (const std::string& n : c.used) names.Register(n);
    EXPECT_EQ(names.NewName(c.prefix), c.expected);
  }
  // PrimitiveName takes the first free number instead: with Wire1, WIRE2 and Wire4 in the list it
  // gives Wire3.
  ntl::TPropertyList graphic, model;
  graphic.AddInt("Wire1", 0);
  graphic.AddInt("WIRE2", 0);
  graphic.AddInt("Wire4", 0);
  model.AddInt("R5", 0);
  EXPECT_EQ(PrimitiveName(graphic, "Wire"), "Wire3");
  // IsNameFree looks in both lists and ignores case, so "r5" clashes with the model's R5.
  EXPECT_FALSE(IsNameFree(&graphic, &model, "r5"));
  EXPECT_TRUE(IsNameFree(&graphic, &model, "R6"));
  TNameManager names;
  names.Register("X1");
  // Rebuild replaces the registered names with those of the two lists, so X1 is forgotten, "wire"
  // continues after Wire4 and R after R5.
  names.Rebuild(&graphic, &model);
  EXPECT_EQ(names.NewName("wire"), "wire5");
  EXPECT_EQ(names.NewName("R"), "R6");
  EXPECT_EQ(names.NewName("X"), "X1") << "rebuilding forgets the old names";
}

}  // namespace
}  // namespace nodra::schematic
