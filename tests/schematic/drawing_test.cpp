// The drawing over graphic classes compiled by the class loader: placement
// of symbols, clicks, the selection centre, deletion, texts and painting.

#include "schematic/drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ntl/custom_element.h"
#include "ntl/property_list.h"
#include "ntl/undo_sink.h"
#include "schematic/gr_arc.h"
#include "schematic/gr_line.h"
#include "schematic/gr_object.h"
#include "schematic/gr_pin.h"
#include "schematic/gr_text.h"
#include "schematic_test_support.h"

namespace nodra::schematic {
namespace {

using testing::TCompiledGraphic;
using testing::TTestDrawing;

// A two-pin symbol: a line between the pins and its name above.
constexpr const char* kSymbol =
    "graphic R = Symbol { DefModel = \"R\"; DefName = \"R\";\n"
    "  obj L1 = Line { X1 = -1; X2 = 1; };\n"
    "  obj A = Pin { X = -1; };\n"
    "  obj B = Pin { X = 1; };\n"
    "  obj N = Text { Y = 1; FormRef = -1; };\n"
    "};\n";

// Each Main body is appended after the R symbol class from kSymbol, so placements such as "obj R1
// = R { ... }" compile against a class whose pins sit at X = -1 and X = 1 and whose name text sits
// at Y = 1.
std::string Project(const std::string& mainBody) { return std::string(kSymbol) + "graphic Main = {\n" + mainBody + "\n};\n"; }

// Both coordinates are converted to double and compared with an absolute tolerance of 1e-9, so
// rounding from rotation or scaling below that is accepted.
void ExpectPoint(Extended x, Extended y, Extended ex, Extended ey) {
  EXPECT_NEAR(static_cast<double>(x), static_cast<double>(ex), 1e-9);
  EXPECT_NEAR(static_cast<double>(y), static_cast<double>(ey), 1e-9);
}

// Keeps the kind, the new and old value and the property name of one undo record as plain strings,
// so a test can compare whole sequences of changes.
struct TRecordedChange {
  ntl::TUndoKind kind;
  std::string newValue, oldValue, name;
};

// Appends every record it receives to Changes in arrival order. Tests install it through
// SetUndoSink or by setting UndoSink directly, then read Changes to see what was reported and in
// which order.
class TRecordingSink : public ntl::IUndoSink {
 public:
  void Record(const ntl::TUndoRecord& r) override {
    Changes.push_back({r.Kind, r.NewValue, r.OldValue, r.Name});
  }
  std::vector<TRecordedChange> Changes;
};

// One project holds a primitive line, a lowercase "text" object, a placed symbol and a classless
// group. The checks confirm that each becomes the matching drawable with its properties loaded
// into fields.
TEST(GraphicClasses, CompileIntoDrawables) {
  TCompiledGraphic c(Project(
      "obj L1 = Line { X1 = 1; Y1 = 2; X2 = 3; Y2 = 4; Color = 9; };\n"
      "obj T = text { Text = \"hello\"; };\n"
      "obj R1 = R { ActX = 10; };\n"
      "obj G = { obj D = Dot { X = 2; }; };"));
  // A code of 0 means the loader accepted the text; on failure the offending token is printed.
  ASSERT_EQ(c.error.Code, 0) << c.error.Token;
  TDrawing drawing;
  drawing.SetElements(std::move(c.root));
  auto* line = dynamic_cast<TGrLine*>(drawing.FindElement("L1"));
  ASSERT_NE(line, nullptr);
  ExpectPoint(line->X2, line->Y2, 3, 4);
  EXPECT_EQ(line->Color, 9);
  EXPECT_EQ(line->Weight, 1) << "defaults stay where the class says nothing";
  auto* text = dynamic_cast<TGrText*>(drawing.FindElement("T"));
  ASSERT_NE(text, nullptr);
  // The string value keeps the quotes it was written with, both in the field and in the property.
  EXPECT_EQ(text->Text, "\"hello\"");
  auto* symbol = dynamic_cast<TGrObject*>(drawing.FindElement("R1"));
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->Properties->BaseClass, "R");
  EXPECT_EQ(symbol->Properties->GetString("DefModel"), "\"R\"");
  EXPECT_NE(dynamic_cast<TGrPin*>(drawing.FindElement("R1.A")), nullptr) << "parts by their dotted name";
  // A part's Owner is the symbol element itself, not the drawing.
  EXPECT_EQ(drawing.FindElement("R1.A")->Owner, symbol);
  // An obj without a class is a plain container of drawables.
  TGraphElement* group = drawing.FindElement("G");
  ASSERT_NE(group, nullptr);
  EXPECT_NE(dynamic_cast<TGrDot*>(drawing.FindElement("G.D")), nullptr);
  // SetElements sets the back pointer to the drawing on nested elements as well as on top-level
  // ones.
  EXPECT_EQ(group->Drawing, &drawing);
}

// The loader's error code is passed through unchanged: 25 for a class name it cannot resolve and
// 26 for an unknown property. The third case also gives 26, so the user's "Line" class with Z does
// not replace the built-in Line.
TEST(GraphicClasses, ErrorsOfTheLoaderComeBack) {
  struct {
    const char* name;
    const char* text;
    int code;
  } cases[] = {
      {"unknown class", "graphic Main = { obj X = Nosuch { }; };", 25},
      {"unknown property of a primitive", "graphic Main = { obj X = Line { Foo = 1; }; };", 26},
      {"a primitive cannot be redefined", "graphic Line = { float Z; }; graphic Main = { obj X = Line { Z = 1; }; };", 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCompiledGraphic compiled(c.text);
    EXPECT_EQ(compiled.error.Code, c.code) << compiled.error.Token;
  }
}

// InstallGraphicHooks fills a struct with these two members. GraphicBuiltIn maps a class name to a
// primitive, and "ARC" still finds the arc. A non-graphic class name gets null. GraphicContainer
// makes the plain element used for objs without a class.
TEST(GraphicClasses, EngineStyleHooksAreFilled) {
  struct THooks {
    std::function<std::unique_ptr<ntl::TCustomElement>(const std::string&)> GraphicBuiltIn;
    std::function<std::unique_ptr<ntl::TCustomElement>()> GraphicContainer;
  } hooks;
  InstallGraphicHooks(hooks);
  EXPECT_NE(dynamic_cast<TGrArc*>(hooks.GraphicBuiltIn("ARC").get()), nullptr);
  EXPECT_EQ(hooks.GraphicBuiltIn("Resistor"), nullptr);
  EXPECT_NE(dynamic_cast<TGraphElement*>(hooks.GraphicContainer().get()), nullptr);
}

// Pin A is at (-1, 0) and pin B at (1, 0) in class coordinates. "turned left" rotates A to (0, -1)
// and adds (2, 2), giving (2, 1). "other reference point" gives -1 - 1 + 5 = 3 for A. "mirrored
// then turned" sends A to (1, 0) and then to (0, 1), so the mirror is applied before the rotation.
TEST(Symbols, ExpandPlacesTheChildren) {
  struct {
    const char* name;
    const char* placement;
    Extended ax, ay, bx, by;
  } cases[] = {
      {"moved", "ActX = 10; ActY = 5;", 9, 5, 11, 5},
      {"turned left", "ActX = 2; ActY = 2; Angle = 90;", 2, 1, 2, 3},
      {"mirrored", "ActX = 2; Mirr = 1;", 3, 0, 1, 0},
      {"scaled", "ScX = 3; ScY = 2;", -3, 0, 3, 0},
      {"other reference point", "DefX = 1; ActX = 5;", 3, 0, 5, 0},
      {"mirrored then turned", "Mirr = 1; Angle = 90;", 0, 1, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new drawing for every case, so one placement cannot leak into the next.
    TTestDrawing t(Project(std::string("obj R1 = R { ") + c.placement + " };"));
    ASSERT_EQ(t.compiled.error.Code, 0) << t.compiled.error.Token;
    auto* a = t.Get<TGrPin>("R1.A");
    auto* b = t.Get<TGrPin>("R1.B");
    ASSERT_TRUE(a && b);
    ExpectPoint(a->X, a->Y, c.ax, c.ay);
    ExpectPoint(b->X, b->Y, c.bx, c.by);
    // The placed geometry is stored; collapsing brings the class geometry back.
    EXPECT_NEAR(static_cast<double>(a->Properties->GetFloat("X")), static_cast<double>(c.ax), 1e-9);
    // Collapse writes the class geometry back into the properties (A's X becomes -1 again). Expand
    // places the children once more from the unchanged placement.
    t.drawing.Collapse();
    EXPECT_NEAR(static_cast<double>(a->Properties->GetFloat("X")), -1, 1e-9);
    EXPECT_NEAR(static_cast<double>(b->Properties->GetFloat("Y")), 0, 1e-9);
    t.drawing.Expand();
    ExpectPoint(a->X, a->Y, c.ax, c.ay);
  }
}

// ReloadAll re-reads the symbol's placement properties. With Angle 90, ActX 10 and ActY 4, pin A
// goes from (-1, 0) to (0, -1) and then to (10, 3).
TEST(Symbols, ReloadAppliesChangedPlacement) {
  TTestDrawing t(Project("obj R1 = R { ActX = 10; };"));
  auto* symbol = t.Get<TGrObject>("R1");
  symbol->Properties->SetFloat("Angle", 90);
  symbol->Properties->SetFloat("ActY", 4);
  t.drawing.ReloadAll();
  auto* a = t.Get<TGrPin>("R1.A");
  ExpectPoint(a->X, a->Y, 10, 3);
  EXPECT_EQ(symbol->P.Angle, 90);
  // Rotating the placed symbol turns its pins about the given centre.
  symbol->Rotate(-90, 10, 4);
  ExpectPoint(a->X, a->Y, 9, 4);
  EXPECT_EQ(symbol->P.Angle, 0);
}

// R1 sits at (10, 5), so its line runs from x 9 to 11 at y 5, its name text is at y 6 and pin B is
// at (11, 5), where W1 starts. L1 and L2 are 0.3 apart, and L3 and L4 coincide.
TEST(Drawing, ElementAtResolvesOverlaps) {
  TTestDrawing t(Project(
      "obj R1 = R { ActX = 10; ActY = 5; };\n"
      "obj W1 = Wire { X1 = 11; Y1 = 5; X2 = 15; Y2 = 5; };\n"
      "obj L1 = Line { X2 = 4; };\n"
      "obj L2 = Line { Y1 = 0.3; X2 = 4; Y2 = 0.3; };\n"
      "obj L3 = Line { X1 = 20; X2 = 24; };\n"
      "obj L4 = Line { X1 = 20; X2 = 24; };"));
  ASSERT_EQ(t.compiled.error.Code, 0) << t.compiled.error.Token;
  struct {
    const char* name;
    Extended x, y, r;
    const char* expected;  // nullptr: nothing
  } cases[] = {
      {"a symbol's line means the symbol", 10, 5.05L, 0.2L, "R1"},
      {"a symbol's name text answers itself", 10, 6, 0.1L, "R1.N"},
      {"two lines: the radius shrinks to the nearer", 2, 0.1L, 0.5L, "L1"},
      {"two lines: the other one", 2, 0.25L, 0.5L, "L2"},
      {"a pin on a wire end stays ambiguous: first in the list", 11, 5, 0.5L, "R1"},
      {"identical lines: the first", 22, 0, 0.5L, "L3"},
      {"the wire alone", 13, 5, 0.2L, "W1"},
      {"nothing there", 30, 30, 0.5L, nullptr},
  };
  // When several elements lie within the radius, the nearer one wins: at y 0.1 that is L1, at y
  // 0.25 that is L2. On equal distance the earlier element in the list wins, which is R1 at the
  // wire end and L3 over L4.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGraphElement* hit = t.drawing.ElementAt(c.x, c.y, c.r);
    EXPECT_EQ(hit, c.expected ? t.drawing.FindElement(c.expected) : nullptr);
  }
  // A delete without renaming still marks L3 deleted, so the lookup falls through to the identical
  // L4.
  t.drawing.DeleteElement(t.drawing.FindEntry("L3"), false);
  EXPECT_EQ(t.drawing.ElementAt(22, 0, 0.5L), t.drawing.FindElement("L4")) << "deleted elements never answer";

  // A drawing with no elements has empty bounds after recomputing, and a hit test on it returns
  // null instead of failing.
  TDrawing empty;
  empty.RecomputeBounds();
  EXPECT_TRUE(empty.Bounds.IsEmpty());
  EXPECT_EQ(empty.ElementAt(0, 0, 1), nullptr);
}

// L1 lies under W1 but is a plain line. R1 at (10, 0) puts pin A at (9, 0) and pin B at (11, 0),
// the same point as W1's second end. W2 crosses W1 vertically at x 13.
TEST(Drawing, WiresAndPinsAtPoints) {
  TTestDrawing t(Project(
      "obj L1 = Line { X1 = 11; X2 = 15; };\n"
      "obj R1 = R { ActX = 10; };\n"
      "obj W1 = Wire { X1 = 15; X2 = 11; };\n"
      "obj W2 = Wire { X1 = 13; Y1 = -2; X2 = 13; Y2 = 2; };"));
  struct {
    const char* name;
    Extended x, y;
    const char* end;      // WireEndAt
    const char* through;  // WireThrough
  } cases[] = {
      {"a wire's end before a pin at the same point", 11, 0, "W1", "W1"},
      {"the other end", 15.00005L, 0, "W1", "W1"},
      {"a pin alone", 9, 0, "R1.A", nullptr},
      {"inside the first wire", 13, 0, nullptr, "W1"},
      {"inside the second wire only", 13, 1, nullptr, "W2"},
      {"beside a wire", 14, 0.001L, nullptr, nullptr},
      {"a plain line is no wire", 16, 0, nullptr, nullptr},
  };
  // A point 0.00005 past the end still counts as that end, while a point 0.001 beside the wire
  // does not, so the tolerance lies between those two distances.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.drawing.WireEndAt(c.x, c.y), c.end ? t.drawing.FindElement(c.end) : nullptr);
    EXPECT_EQ(t.drawing.WireThrough(c.x, c.y), c.through ? t.drawing.FindElement(c.through) : nullptr);
  }
  // With ViewAutoRefresh on, MarkChanged tells the host and repaints the view exactly once. With
  // it off, the view receives no further call.
  t.drawing.Switches.ViewAutoRefresh = true;
  t.view.Recorder.Calls.clear();
  t.drawing.MarkChanged();
  EXPECT_EQ(t.host.Calls.back(), "changed");
  EXPECT_EQ(t.view.Recorder.Calls, (std::vector<std::string>{"repaint"}));
  t.drawing.Switches.ViewAutoRefresh = false;
  t.drawing.MarkChanged();
  EXPECT_EQ(t.view.Recorder.Calls.size(), 1u);
}

// A symbol built in code holds one pin at X = 2 as property P. Insert adds it under the name S1,
// and the tests then check whether the result behaves like a loaded element.
TEST(Drawing, InsertedElementsJoinTheDrawing) {
  TTestDrawing t(Project("obj L1 = Line { X2 = 1; };"));
  TRecordingSink sink;
  t.drawing.SetUndoSink(&sink);
  auto symbol = std::make_unique<TGrObject>();
  auto pin = std::make_unique<TGrPin>();
  pin->Properties->SetFloat("X", 2);
  symbol->Properties->Add(ntl::TProperty::NewElement("P", std::move(pin)));
  // The returned entry is what Select and DeleteElement take, just as FindEntry returns it for
  // loaded elements.
  ntl::TProperty* entry = t.drawing.Insert("S1", std::move(symbol));
  ASSERT_NE(entry, nullptr);
  auto* placed = t.Get<TGrPin>("S1.P");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->Drawing, &t.drawing);
  EXPECT_EQ(placed->X, 2) << "fields loaded";
  EXPECT_EQ(placed->FullName(), "S1.P");
  t.drawing.Select(entry);
  // The move changes only fields. StoreSelection then writes them back and reports them to the
  // undo sink installed earlier.
  t.drawing.MoveSelection(1, 0);
  t.drawing.StoreSelection();
  ASSERT_FALSE(sink.Changes.empty());
  EXPECT_EQ(sink.Changes.back().name, "X") << "changes of the new element are recorded too";
  // A deleted element cannot be selected.
  t.drawing.ClearSelection();
  t.drawing.DeleteElement(entry, false);
  t.drawing.Select(entry);
  EXPECT_TRUE(t.drawing.Selection.empty());
}

TEST(Drawing, HighlightDrawsInXorUntilUnhighlighted) {
  TTestDrawing t(Project("obj R1 = R { };"));
  TGraphElement* symbol = t.Get("R1");
  t.view.Recorder.Calls.clear();
  symbol->Highlight();
  EXPECT_TRUE(t.Get("R1.L1")->Highlighted) << "the parts follow";
  const auto& calls = t.view.Recorder.Calls;
  // Erased once in the background colour, then drawn once in XOR; the locks stop the parts drawing alone.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "line 90 100 110 100"), 2);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "pen 15 0 1 xor"), calls.end());
  // Highlight raises the draw and erase locks only while it works and leaves both at 0.
  EXPECT_EQ(t.drawing.DrawLock, 0);
  EXPECT_EQ(t.drawing.EraseLock, 0);
  t.view.Recorder.Calls.clear();
  symbol->Highlight();
  EXPECT_TRUE(calls.empty()) << "already highlighted";
  symbol->Unhighlight();
  EXPECT_FALSE(t.Get("R1.L1")->Highlighted);
  // Unhighlight redraws the symbol normally, and its name text is the last thing drawn.
  EXPECT_EQ(calls.back().substr(0, 4), "text");
}

// SelectionCentre picks a point per kind and snaps it to GridDiv. For R1 it takes the reference
// point, 10.4 to 10. A line's midpoint of 1.5 becomes 2 on a grid of 1 and stays 1.5 on a grid of
// 0.5. The text anchor (7.6, 1.2) becomes (8, 1).
TEST(Drawing, SelectionCentreIsOnTheGrid) {
  TTestDrawing t(Project(
      "obj R1 = R { ActX = 10.4; ActY = 5; };\n"
      "obj L1 = Line { X2 = 3; };\n"
      "obj T = Text { X = 7.6; Y = 1.2; };\n"
      "obj D = Dot { X = 2.2; Y = 2.2; };"));
  struct {
    const char* name;
    std::vector<const char*> selected;
    Extended grid, x, y;
  } cases[] = {
      {"a symbol: its reference point", {"R1"}, 1, 10, 5},
      {"a line: its middle, rounded half away", {"L1"}, 1, 2, 0},
      {"a line on a finer grid", {"L1"}, 0.5L, 1.5L, 0},
      {"a text: its anchor", {"T"}, 1, 8, 1},
      {"a dot: the centre of its box", {"D"}, 0.1L, 2.2L, 2.2L},
      {"two elements: the centre of both boxes", {"L1", "D"}, 0.1L, 1.5L, 1.1L},
      {"nothing selected", {}, 1, 0, 0},
  };
  // The selection is cleared first so each case starts from only its own elements.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.drawing.ClearSelection();
    for (const char* name : c.selected) t.drawing.Select(t.drawing.FindEntry(name));
    // The grid step is set before asking for the centre, because the result is snapped to it.
    t.drawing.GridDiv = c.grid;
    TPoint p = t.drawing.SelectionCentre();
    ExpectPoint(p.X, p.Y, c.x, c.y);
  }
}

// Three lines: L1 from (0,0) to (1,0), L2 from (0,0) to (0,1), and L3 far to the right from x 5 to
// 9.
TEST(Drawing, SelectionListsChangeTogether) {
  TTestDrawing t(Project("obj L1 = Line { X2 = 1; }; obj L2 = Line { Y2 = 1; }; obj L3 = Line { X1 = 5; X2 = 9; };"));
  ntl::TProperty* l1 = t.drawing.FindEntry("L1");
  ntl::TProperty* l2 = t.drawing.FindEntry("L2");
  t.drawing.Select(l2);
  t.drawing.Select(l1);
  // Selecting an element already selected adds no duplicate. The names keep the order of first
  // selection, and the selection list and the element's Selected flag agree.
  t.drawing.Select(l1);
  EXPECT_EQ(t.drawing.SelectedNames, (std::vector<std::string>{"L2", "L1"}));
  EXPECT_TRUE(t.Get("L1")->Selected);
  t.drawing.Deselect(l2);
  EXPECT_EQ(t.drawing.SelectedNames, (std::vector<std::string>{"L1"}));
  EXPECT_EQ(t.drawing.Selection, (std::vector<ntl::TProperty*>{l1}));
  // The rectangle toggles what lies wholly inside it.
  t.host.Calls.clear();
  // Both L1 and L2 lie wholly inside (-1,-1)-(2,2), so L1 is deselected and L2 selected. L3 is
  // outside and untouched. The host is asked once to update the property editor.
  t.drawing.SelectInRect(-1, -1, 2, 2);
  EXPECT_EQ(t.drawing.SelectedNames, (std::vector<std::string>{"L2"}));
  EXPECT_EQ(t.host.Calls, (std::vector<std::string>{"property editor"}));
  t.drawing.ClearSelection();
  EXPECT_TRUE(t.drawing.Selection.empty());
  EXPECT_FALSE(t.Get("L2")->Selected);
}

// A delete with renaming keeps the element object but renames it "&" plus the next value of
// DeletedCounter. It also drops the element from the selection and reports the rename to the undo
// sink.
TEST(Drawing, DeletionRenamesAndKeepsTheElement) {
  TTestDrawing t(Project("obj L1 = Line { X2 = 1; }; obj L2 = Line { Y2 = 1; }; obj R1 = R { ActX = 5; };"));
  TRecordingSink sink;
  t.drawing.UndoSink = &sink;
  TGraphElement* l1 = t.Get("L1");
  TGraphElement* l2 = t.Get("L2");
  t.drawing.Select(t.drawing.FindEntry("L1"));
  t.drawing.DeleteElement(t.drawing.FindEntry("L1"), true);
  t.drawing.DeleteElement(t.drawing.FindEntry("L2"), true);
  // The same pointers answer under their new names, so nothing was reallocated.
  EXPECT_EQ(t.drawing.FindElement("&1"), l1);
  EXPECT_EQ(t.drawing.FindElement("&2"), l2);
  EXPECT_EQ(t.drawing.FindElement("L1"), nullptr);
  EXPECT_TRUE(l1->IsDeleted());
  EXPECT_EQ(l1->Name, "&1");
  EXPECT_TRUE(t.drawing.Selection.empty());
  // One DeleteRename record per deletion, carrying the old name and the new "&" name.
  ASSERT_EQ(sink.Changes.size(), 2u);
  EXPECT_EQ(sink.Changes[1].kind, ntl::TUndoKind::DeleteRename);
  EXPECT_EQ(sink.Changes[1].oldValue, "L2");
  EXPECT_EQ(sink.Changes[1].name, "&2");
  // Deleting a deleted element again changes nothing.
  t.drawing.DeleteElement(t.drawing.FindEntry("&1"), true);
  EXPECT_EQ(t.drawing.DeletedCounter, 2);
}

// Both L1 and R1 are selected and moved up by 2. Nothing reaches the sink until StoreSelection
// compares fields with properties.
TEST(Drawing, StoredChangesReachTheUndoSinkBeforeTheyHappen) {
  TTestDrawing t(Project("obj L1 = Line { X2 = 1; }; obj R1 = R { ActX = 5; };"));
  TRecordingSink sink;
  t.drawing.SetUndoSink(&sink);
  t.drawing.Select(t.drawing.FindEntry("L1"));
  t.drawing.Select(t.drawing.FindEntry("R1"));
  t.drawing.MoveSelection(0, 2);
  EXPECT_TRUE(sink.Changes.empty()) << "moving changes fields only";
  t.drawing.StoreSelection();
  // Only the values that changed: both line ends' Y, the symbol's ActY and its parts' Y.
  std::vector<std::string> changed;
  for (const auto& c : sink.Changes) {
    EXPECT_EQ(c.kind, ntl::TUndoKind::PropertyChange);
    changed.push_back(c.name + ":" + c.oldValue + ">" + c.newValue);
  }
  // The order is L1's two ends, then R1's ActY, then R1's parts in class order: line ends, pins A
  // and B, and text N, whose Y goes from 1 to 3.
  EXPECT_EQ(changed, (std::vector<std::string>{"Y1:0>2", "Y2:0>2", "ActY:0>2", "Y1:0>2", "Y2:0>2", "Y:0>2",
                                               "Y:0>2", "Y:1>3"}));
}

// The model list holds an element named R1, so deleting the drawn R1 also has to rename the model
// element. R2.N is only a part of R2.
TEST(Drawing, DeleteSelectionHidesPartsAndRenamesTheModel) {
  TTestDrawing t(Project("obj R1 = R { ActX = 5; }; obj R2 = R { ActX = 9; };"));
  ntl::TPropertyList model;
  model.Add(ntl::TProperty::NewElement("R1", std::make_unique<ntl::TCustomElement>()));
  t.drawing.ModelMain = &model;
  TRecordingSink sink;
  t.drawing.UndoSink = &sink;
  t.drawing.Select(t.drawing.FindEntry("R1"));
  t.drawing.Select(t.drawing.FindEntry("R2.N"));
  EXPECT_EQ(t.drawing.SelectedNames, (std::vector<std::string>{"R1", "R2.N"}));
  auto* r1 = t.Get("R1");
  auto* name2 = t.Get<TGrText>("R2.N");
  t.drawing.DeleteSelection(true);
  EXPECT_TRUE(r1->IsDeleted());
  // The deleted symbol's parts are found under the new owner name "&1".
  EXPECT_TRUE(t.drawing.FindElement("&1.A")->IsDeleted()) << "the mark reaches the parts";
  EXPECT_FALSE(name2->IsDeleted()) << "a part of a symbol is hidden, not deleted";
  EXPECT_FALSE(name2->Visible);
  // Hiding also writes Visible = 0 into the property, so it is kept when the drawing is stored.
  EXPECT_EQ(name2->Properties->GetValueText("Visible"), "0");
  ASSERT_NE(model.Find("&1"), nullptr);
  // The model element follows the symbol's new name and is marked with 1.
  EXPECT_EQ(model.Find("&1")->Element()->Marked, 1);
  // All the changes of one DeleteSelection are bracketed as one undo group, opened before anything
  // else is recorded.
  EXPECT_EQ(sink.Changes.front().kind, ntl::TUndoKind::GroupStart);
  EXPECT_EQ(t.host.Calls.back(), "connectivity &2");
  EXPECT_TRUE(t.drawing.Selection.empty());
  EXPECT_TRUE(t.drawing.SelectedNames.empty());
}

// L1 moves from (0,0)-(1,0) to (1,2)-(2,2). L2 lies 0.05 above the old position, inside the area
// that is cleared, and L3 is far away.
TEST(Drawing, MoveSelectionRepaintsTheOldArea) {
  TTestDrawing t(Project("obj L1 = Line { X2 = 1; }; obj L2 = Line { Y1 = 0.05; X2 = 1; Y2 = 0.05; }; "
                         "obj L3 = Line { X1 = 5; X2 = 6; };"));
  auto* l1 = t.Get<TGrLine>("L1");
  t.drawing.Select(t.drawing.FindEntry("L1"));
  t.view.Recorder.Calls.clear();
  t.drawing.MoveSelection(1, 2);
  ExpectPoint(l1->X1, l1->Y1, 1, 2);
  ExpectPoint(l1->Properties->GetFloat("X1"), 0, 0, 0);  // fields move, properties wait for StoreFields
  EXPECT_EQ(l1->Bounds, TRect::Of(1, 2, 2, 2));
  const auto& calls = t.view.Recorder.Calls;
  // The old box (0,0)-(1,0) is repainted first with the grid.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "grid 0 0 1 0"), calls.end());
  // The overlapped neighbour is drawn again, the far one is not.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "line 100 100 110 100"), calls.end());
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "line 150 100 160 100"), calls.end());
  // Storing writes the moved fields into the properties, so Y2 reads 2 afterwards.
  t.drawing.StoreSelection();
  EXPECT_EQ(l1->Properties->GetFloat("Y2"), 2);
}

TEST(Drawing, PaintingUsesColoursAndPutsLabelsOnTop) {
  // F is declared before L1 but is painted after it, so labels end up on top of other elements.
  TTestDrawing t(Project("obj F = FramedText { LX = 5; LY = 5; }; obj L1 = Line { X2 = 1; Color = 9; Weight = 2; };"));
  t.view.Recorder.Calls.clear();
  t.drawing.Paint(t.view);
  const auto& calls = t.view.Recorder.Calls;
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0], "pen 9 0 2 copy");
  EXPECT_EQ(calls[1], "line 100 100 110 100");
  // A line of weight above 1 ends with a pixel at its end point, (1, 0) becoming (110, 100).
  EXPECT_EQ(calls[2], "pixel 110 100");
  EXPECT_EQ(calls[3], "pen 9 0 0 copy") << "the pen width goes back to 0";
  EXPECT_EQ(calls[4], "pen 7 0 1 copy") << "the label after the line";

  // A selected element is painted in colour 12 instead of its own Color 9, keeping its weight.
  t.drawing.Select(t.drawing.FindEntry("L1"));
  t.view.Recorder.Calls.clear();
  t.drawing.Paint(t.view);
  EXPECT_EQ(t.view.Recorder.Calls[0], "pen 12 0 2 copy");
  t.Get("L1")->Highlight();
  t.view.Recorder.Calls.clear();
  // Hiding a highlighted element draws it once more in XOR, which removes the XOR image.
  t.Get("L1")->Hide();
  EXPECT_EQ(t.view.Recorder.Calls[0], "pen 12 0 2 xor") << "a highlighted element is erased by drawing it again";
  t.Get("L1")->Unhighlight();
  t.drawing.ClearSelection();
  t.view.Recorder.Calls.clear();
  // Not highlighted and not selected, hiding paints the element in background colour 0 over
  // itself.
  t.Get("L1")->Hide();
  EXPECT_EQ(t.view.Recorder.Calls[0], "pen 0 0 2 copy") << "erased in the background colour";
  t.view.Recorder.Calls.clear();
  // With both locks raised, Show draws nothing.
  ++t.drawing.DrawLock;
  ++t.drawing.EraseLock;
  t.Get("L1")->Show();
  EXPECT_TRUE(t.view.Recorder.Calls.empty());
  // Locked, a full paint leaves out the selection (a new element waiting for the cursor) and draws the rest.
  for (TGraphElement* e : t.drawing.TopLevel()) t.drawing.Select(t.drawing.FindEntry(e->Name));
  t.drawing.Paint(t.view);
  EXPECT_TRUE(t.view.Recorder.Calls.empty());
  t.drawing.Deselect(t.drawing.FindEntry("L1"));
  // Once L1 is deselected it is no longer left out, so the locked paint produces calls again.
  t.drawing.Paint(t.view);
  EXPECT_FALSE(t.view.Recorder.Calls.empty());
}

// Each case paints a Main with a single element, using the scale of 10 pixels per world unit, so a
// world y of 1 becomes pixel row 90.
TEST(Drawing, PaintingPerKind) {
  // 0.1 world units per pixel, the world origin at pixel (100, 100).
  struct {
    const char* name;
    const char* element;
    std::vector<std::string> calls;
  } cases[] = {
      {"pin: a square outline", "obj P = Pin { X = 1; };", {"pen 15 0 1 copy", "rect 108 98 112 102 -1"}},
      {"dot: a filled disc", "obj D = Dot { Y = 1; };", {"pen 15 0 1 copy", "disc 98 88 102 92 15"}},
      {"empty dot: filled with the background", "obj D = EmptyDot { };", {"pen 15 0 1 copy", "disc 98 98 102 102 0"}},
      {"arc of fixed radius", "obj A = Arc { Radius = 2; StopAngle = 90; Weight = 3; Color = -300; };",
       {"pen 44 0 3 copy", "arc 80 80 120 120 0 90", "pen 44 0 0 copy"}},
      {"text from its box corner", "obj T = Text { Text = \"AB\"; JstX = -1; JstY = 1; };",
       {"pen 15 0 1 copy", "text 100 90 AB 10 h"}},
      {"vertical text starts lower by its width", "obj T = Text { Text = \"AB\"; Angle = 90; JstX = -1; };",
       {"pen 15 0 1 copy", "text 95 100 AB 10 v"}},
      {"invisible text", "obj T = Text { Visible = 0; };", {}},
      {"framed text: frame, leader, text",
       "obj F = FramedText { Text = \"AB\"; JstY = 1; LX = -2; LY = -2; };",
       {"pen 7 0 1 copy", "rect 96 90 116 100 0", "line 96 100 80 120", "pen 7 0 1 copy", "text 100 90 AB 10 h"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // These projects have no R class, because only primitives are used.
    TTestDrawing t(std::string("graphic Main = { ") + c.element + " };");
    ASSERT_EQ(t.compiled.error.Code, 0) << t.compiled.error.Token;
    t.view.Recorder.Calls.clear();
    t.drawing.Paint(t.view);
    EXPECT_EQ(t.view.Recorder.Calls, c.calls);
  }
}

// Out-of-range numbers must survive loading, painting, every selection transform, storing and
// collapse/expand. Only the clamped justification and the first recorded calls are checked
// exactly.
TEST(Drawing, ExtremeValuesAreDrawnAndTransformedSafely) {
  TTestDrawing t(std::string(kSymbol) +
                 "graphic Main = {\n"
                 "  obj T = Text { JstX = 1e15; JstY = 5; Angle = 1e300; AngleLock = 1; Height = 1e30; };\n"
                 "  obj L = Line { X2 = 1e300; Weight = 999999; Style = 40; Color = 1e15; };\n"
                 "  obj A = Arc { Radius = 1e300; StartAngle = 1e300; StopAngle = -1e300; FixedRadius = 1; };\n"
                 "  obj R0 = R { ScX = 0; ScY = 0; ActX = 3; };\n"
                 "};");
  ASSERT_EQ(t.compiled.error.Code, 0) << t.compiled.error.Token;
  auto* text = t.Get<TGrText>("T");
  // Justification is clamped to the range -1 to 1: 1e15 and 5 both become 1.
  EXPECT_EQ(text->JstX, 1);
  EXPECT_EQ(text->JstY, 1);
  t.drawing.Paint(t.view);
  // All four elements are selected so every transform below touches each of them.
  for (const char* name : {"T", "L", "A", "R0"}) t.drawing.Select(t.drawing.FindEntry(name));
  t.drawing.RotateSelection(90, 0, 0);
  t.drawing.FlipSelection(1);
  t.drawing.MoveSelection(1, 1);
  t.drawing.StoreSelection();
  t.drawing.Collapse();
  t.drawing.Expand();
  (void)t.drawing.ElementAt(0, 0, 1);  // answers without hanging on huge boxes
  EXPECT_FALSE(t.view.Recorder.Calls.empty());
  EXPECT_EQ(t.view.Recorder.Calls.front().substr(0, 4), "pen ");
}

// FormRef picks what a text shows: -1 the owner's name, -2 the model class, and 1 a formula over
// the owner's model element. DispMode changes how a formula result is written: 3 adds the formula
// text and 1 adds a sign.
TEST(Texts, DisplayedValues) {
  const std::string symbol =
      "graphic V = Symbol { obj E = Text { FormRef = -1; }; obj M = Text { FormRef = -2; };\n"
      "  obj F = Text { FormRef = 1; Formula = \"R*2\"; DispMode = 3; }; obj P = Text { FormRef = 1; Formula = \"R\"; DispMode = 1; };\n"
      "  obj Z = Text { FormRef = 1; Formula = \"Nosuch+1\"; }; obj B = Text { FormRef = 1; Formula = \"R/0\"; }; };\n";
  TCompiledGraphic c(symbol + "graphic Main = { obj V1 = V { }; obj V2 = V { }; };");
  ASSERT_EQ(c.error.Code, 0) << c.error.Token;
  // The model Main: V1 is a class R element with R = 1k; V2 has no model element.
  ntl::TPropertyList model;
  auto element = std::make_unique<ntl::TCustomElement>();
  element->Properties->AddFloat("R", 1000);
  element->Properties->BaseClass = "Resistor";
  // The model element is named V1 so it matches the drawn V1, while V2 gets none.
  model.Add(ntl::TProperty::NewElement("V1", std::move(element)));
  TDrawing drawing;
  drawing.ModelMain = &model;
  drawing.SetElements(std::move(c.root));
  // Texts are refreshed only after Expand has placed the symbols' parts.
  drawing.Expand();
  drawing.RefreshTexts();
  struct {
    const char* name;
    const char* text;
    const char* shown;
  } cases[] = {
      {"the owner's name", "V1.E", "\"V1\""},
      {"the model's class", "V1.M", "\"Resistor\""},
      {"no model element", "V2.M", "\"[$M]\""},
      {"a formula with its text", "V1.F", "\"R*2 = 2k\""},
      {"a positive value with its sign", "V1.P", "\"+1k\""},
      {"no model: the formula in brackets", "V2.F", "\"[R*2]\""},
      {"a formula that does not compile", "V1.Z", "\"[Nosuch+1]\""},
  };
  // The value shown, including its quotes, is written into both the field and the Text property.
  for (const auto& x : cases) {
    SCOPED_TRACE(x.name);
    auto* t = dynamic_cast<TGrText*>(drawing.FindElement(x.text));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Text, x.shown);
    EXPECT_EQ(t->Properties->GetString("Text"), x.shown);
  }
  // An evaluation error shows its message in brackets.
  std::string failed = dynamic_cast<TGrText*>(drawing.FindElement("V1.B"))->Shown();
  EXPECT_EQ(failed.front(), '[');
  EXPECT_EQ(failed.back(), ']');
}

// R1 at x 10 puts pin B at (11, 0), which is also W1's first end. P1 points at that shared point,
// P2 at the middle of the wire, and P3 at empty space. P4 and P5 ask for the voltage and the
// current of what they point at.
TEST(Texts, ProbeLabelsNameWhatTheyPointAt) {
  TTestDrawing t(Project(
      "obj R1 = R { ActX = 10; };\n"
      "obj W1 = Wire { X1 = 11; X2 = 15; };\n"
      "obj P1 = FramedText { LX = 11; LY = 0; };\n"
      "obj P2 = FramedText { LX = 13; LY = 0; };\n"
      "obj P3 = FramedText { LX = 30; LY = 30; };\n"
      "obj P4 = FramedText { LX = 13; LY = 0; FormRef = 1; };\n"
      "obj P5 = FramedText { LX = 11; LY = 0; FormRef = 2; };"));
  t.Get<TGrWire>("W1")->NodeName = "out";
  t.drawing.RefreshTexts();
  EXPECT_EQ(t.Get<TGrText>("P1")->Shown(), "R1.B") << "a pin before the wire ending on it";
  EXPECT_EQ(t.Get<TGrText>("P2")->Shown(), "out");
  EXPECT_EQ(t.Get<TGrText>("P3")->Shown(), "?");
  EXPECT_EQ(t.Get<TGrText>("P4")->Shown(), "?") << "no results yet";
  // Results are looked up under "name:V" for a voltage and "name:I" for a current. 1.23456 is
  // shown as 1.235V and 0.002 as 2mA.
  t.host.Results = {{"out:V", 1.23456L}, {"R1.B:I", 0.002L}};
  t.drawing.RefreshTexts();
  EXPECT_EQ(t.Get<TGrText>("P4")->Shown(), "1.235V");
  EXPECT_EQ(t.Get<TGrText>("P5")->Shown(), "2mA");
}

TEST(Texts, ProbeLabelsWatchTheirNames) {
  TTestDrawing t(Project(
      "obj R1 = R { ActX = 10; };\n"
      "obj W1 = Wire { X1 = 11; X2 = 15; };\n"
      "obj P1 = FramedText { LX = 11; LY = 0; };\n"
      "obj P2 = FramedText { LX = 13; LY = 0; };\n"
      "obj P3 = FramedText { LX = 30; LY = 30; };\n"
      "obj P4 = FramedText { LX = 13; LY = 0; FormRef = 1; };"));
  t.Get<TGrWire>("W1")->NodeName = "out";
  t.drawing.RefreshTexts();
  t.host.Calls.clear();
  // When every name the labels need is already in the given list, the host is not called.
  t.drawing.AttachProbes({"x:V"});
  EXPECT_TRUE(t.host.Calls.empty()) << "names already watched: nothing to do";
  // P1 on pin R1.B adds both of its names and P2 on node "out" adds one. P3 names nothing, and P4
  // needs only "out:V", which is already added, so one refresh follows.
  t.drawing.AttachProbes({});
  // A pin label watches voltage and current, a node only its voltage; one refresh at the end.
  EXPECT_EQ(t.host.Calls, (std::vector<std::string>{"add R1.B:V", "add R1.B:I", "add out:V", "refresh"}));
  EXPECT_TRUE(t.Get("P4")->Attached) << "value labels only mark themselves";

  t.host.Calls.clear();
  // Deleting a label that watches names removes its watches through the host.
  t.drawing.DeleteElement(t.drawing.FindEntry("P1"), false);
  EXPECT_EQ(t.host.Calls.size(), 10u);
  EXPECT_EQ(t.host.Calls.front(), "remove R1.B:V");
  EXPECT_EQ(t.host.Calls.back(), "remove R1.B:Iy");

  // A label whose name changes watches the new one.
  t.host.Calls.clear();
  // After a node is renamed, a refresh attaches the label to the new name and asks for one
  // refresh.
  t.Get<TGrWire>("W1")->NodeName = "n2";
  t.drawing.RefreshTexts();
  EXPECT_EQ(t.host.Calls, (std::vector<std::string>{"add n2:V", "refresh"}));
}

// P1 sits at (12, 2) and its leader point (13, 0) lies on W1, which is named "out". After
// AttachProbes the label counts as attached to that node.
TEST(Texts, LeaderPointStaysOnWhatItNames) {
  TTestDrawing t(Project(
      "obj W1 = Wire { X1 = 11; X2 = 15; };\n"
      "obj P1 = FramedText { X = 12; Y = 2; LX = 13; LY = 0; };"));
  t.Get<TGrWire>("W1")->NodeName = "out";
  t.drawing.RefreshTexts();
  t.drawing.AttachProbes({});
  auto* label = t.Get<TGrFramedText>("P1");
  t.drawing.Select(t.drawing.FindEntry("P1"));
  // Moving only the attached label moves its text to (13, 3) but leaves the leader point on the
  // wire at (13, 0).
  t.drawing.MoveSelection(1, 1);
  ExpectPoint(label->X, label->Y, 13, 3);
  ExpectPoint(label->LX, label->LY, 13, 0);
  // Moving the wire with it takes the point along.
  t.drawing.Select(t.drawing.FindEntry("W1"));
  // With the wire also selected, both move up by 1, and the leader point follows to (13, 1).
  t.drawing.MoveSelection(0, 1);
  ExpectPoint(label->LX, label->LY, 13, 1);
  // An unattached label always takes its point along.
  t.drawing.ClearSelection();
  label->Attached = false;
  t.drawing.Select(t.drawing.FindEntry("P1"));
  // Without Attached the point moves with the label, from (13, 1) to (14, 1).
  t.drawing.MoveSelection(1, 0);
  ExpectPoint(label->LX, label->LY, 14, 1);
}

// The host stands in for the desktop: Answers feeds the replies to each question, and Calls,
// LastCaption and LastValue record what was asked. The model element V1 has DC = 5, which the
// formula texts read.
TEST(Texts, EditingThroughThePropertyChanger) {
  const std::string symbol =
      "graphic Voltage = Symbol { obj E = Text { FormRef = -1; }; obj F = Text { FormRef = 1; Formula = \"DC\"; };\n"
      "  obj G = Text { FormRef = 1; Formula = \"DC*2\"; }; obj T = Text { Text = \"plain\"; }; obj A = Pin { }; };\n";
  TCompiledGraphic c(symbol + "graphic Main = { obj V1 = Voltage { }; };");
  ASSERT_EQ(c.error.Code, 0) << c.error.Token;
  ntl::TPropertyList model;
  auto element = std::make_unique<ntl::TCustomElement>();
  element->Properties->AddFloat("DC", 5);
  element->Properties->InstanceName = "V1";
  model.Add(ntl::TProperty::NewElement("V1", std::move(element)));
  testing::TTestHost host;
  TDrawing drawing;
  drawing.Desktop = &host;
  drawing.ModelMain = &model;
  drawing.SetElements(std::move(c.root));
  drawing.Expand();
  drawing.RefreshTexts();

  auto* plain = dynamic_cast<TGrText*>(drawing.FindElement("V1.T"));
  // The question shows the current value without its quotes, and the caption is the element's full
  // name plus the property.
  host.Answers = {"say \"hi\""};
  plain->Edit();
  EXPECT_EQ(host.LastCaption, "V1.T.Text");
  EXPECT_EQ(host.LastValue, "plain");
  EXPECT_EQ(plain->Text, "{say \"hi\"}") << "a value with quotes goes in braces";
  // With no answer left the edit is treated as cancelled, and the text keeps its value.
  plain->Edit();  // cancelled
  EXPECT_EQ(plain->Text, "{say \"hi\"}");

  host.Calls.clear();
  host.Answers = {"V7"};
  // Editing the owner-name text asks for the name and renames the owner through the host. Editing
  // a pin asks for and renames the pin itself.
  drawing.FindElement("V1.E")->Edit();
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"ask V1.$E", "rename V1 V7"}));
  host.Calls.clear();
  host.Answers = {"plus"};
  drawing.FindElement("V1.A")->Edit();
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"ask V1.A.$E", "rename V1.A plus"}));

  // A value from one float property is edited in the model element.
  auto* value = dynamic_cast<TGrText*>(drawing.FindElement("V1.F"));
  EXPECT_EQ(value->Shown(), "5");
  host.Calls.clear();
  host.Answers = {"2.5k"};
  // "2.5k" is read as 2500 and written into the model element. The host is told that the model and
  // its connections changed, and every text is refreshed, so G's DC*2 now shows 5k.
  value->Edit();
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"ask V1.DC all", "model changed, connections too"}));
  EXPECT_EQ(model.GetFloat("V1.DC"), 2500);
  EXPECT_EQ(value->Shown(), "2.5k");
  EXPECT_EQ(dynamic_cast<TGrText*>(drawing.FindElement("V1.G"))->Shown(), "5k") << "texts are refreshed";
  host.Answers = {"nonsense"};
  // An answer that does not read as a number leaves DC at 2500.
  value->Edit();
  EXPECT_EQ(model.GetFloat("V1.DC"), 2500) << "an unreadable value changes nothing";
  host.Calls.clear();
  drawing.FindElement("V1.G")->Edit();
  EXPECT_TRUE(host.Calls.empty()) << "a formula of more than one property is not edited";
}

}  // namespace
}  // namespace nodra::schematic
