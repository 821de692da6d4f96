// The undo buffer over a drawing and its model Main: grouping and marker
// rules, property changes, deletions, created wires and renames, both ways.

#include "schematic/undo_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ntl/custom_element.h"
#include "ntl/property_list.h"
#include "schematic/gr_line.h"
#include "schematic/gr_object.h"
#include "schematic/gr_pin.h"
#include "schematic/wire_manager.h"
#include "schematic_test_support.h"

namespace nodra::schematic {
namespace {

using testing::TTestDrawing;

// One symbol class R, a line with pin A at X = -1 and pin B at X = 1; every test's Main is
// compiled after it, so R1.A sits one unit left of R1's reference point.
constexpr const char* kClasses =
    "graphic R = Symbol { obj L1 = Line { X1 = -1; X2 = 1; }; obj A = Pin { X = -1; }; obj B = Pin { X = 1; }; };\n";

// An IUndoHost whose Busy answer a test can switch, and which counts MarkModified calls;
// RenamesAndBusyProjects turns busy on to check that Undo then changes nothing.
struct THost : IUndoHost {
  bool busy = false;
  int modified = 0;
  bool Busy() override { return busy; }
  void MarkModified() override { ++modified; }
};

// A drawing with its undo buffer and a model Main holding an element for every symbol.
struct TProject {
  TTestDrawing t;
  // The model Main that the drawing's ModelMain points to, with one element entry for each symbol,
  // so deletions and renames can be checked in both lists.
  ntl::TPropertyList model;
  THost host;
  // Declared after t and host because members are built in declaration order, and the constructor
  // hands t.drawing and &host to the buffer.
  TUndoBuffer undo;

  // Each top-level element that is a TGrObject gets a TCustomElement of the same name and instance
  // name in model; the undo sink is attached only after the model is built.
  explicit TProject(const std::string& mainBody)
      : t(std::string(kClasses) + "graphic Main = {\n" + mainBody + "\n};\n"), undo(t.drawing, &host) {
    for (TGraphElement* e : t.drawing.TopLevel())
      if (dynamic_cast<TGrObject*>(e)) {
        auto element = std::make_unique<ntl::TCustomElement>();
        element->Name = e->Name;
        element->Properties->InstanceName = e->Name;
        model.Add(ntl::TProperty::NewElement(e->Name, std::move(element)));
      }
    t.drawing.ModelMain = &model;
    t.drawing.SetUndoSink(&undo);
  }
  // Kinds of the commands, "|" where Position stands: "1 1 10 2 |".
  std::string Log() const {
    std::string out;
    for (int i = 0; i <= static_cast<int>(undo.Commands.size()); ++i) {
      if (i == undo.Position) out += "|";
      if (i < static_cast<int>(undo.Commands.size())) out += std::to_string(static_cast<int>(undo.Commands[i]->Kind)) + " ";
    }
    return out;
  }
  // Only object entries are listed; a deleted entry shows under its "&n" name with "(deleted)"
  // added, as the deletion test expects.
  std::vector<std::string> Names(const ntl::TPropertyList& list) const {
    std::vector<std::string> out;
    for (ntl::TProperty* p : list.Items())
      if (p->Kind == ntl::pkObject) out.push_back(p->Name() + (p->Element()->Marked ? "(deleted)" : ""));
    return out;
  }
};

// Default stream formatting, so a coordinate of 3.0 prints as "3".
std::string Num(Extended v) {
  std::ostringstream out;
  out << static_cast<double>(v);
  return out.str();
}

TEST(UndoBuffer, GroupingAndMarkers) {
  struct TCase {
    const char* name;
    const char* script;  // g: user action starts, 1..9: W1.X2 := digit, u: undo, r: redo
    const char* log;
    const char* x2;      // W1.X2 at the end
  };
  // In the logs, 1 is an X2 change and 10 a group marker. Trace of "g12g3u": the first g adds
  // nothing, 1 and 2 give "1 1", g adds 10, 3 adds 1, and u steps back over that action to just
  // after the first two changes: "1 1 |10 1 " with X2 = 2.
  const TCase cases[] = {
      {"no marker before the first command", "g1", "1 |", "1"},
      {"an action without changes leaves one marker, not two", "g1gg2", "1 10 1 |", "2"},
      {"an unchanged value records nothing", "g1g1", "1 10 |", "1"},
      {"undo takes back one action", "g12g3u", "1 1 |10 1 ", "2"},
      {"undo after undo walks back one group each time", "g12g3uu", "|1 1 10 1 ", "0"},
      {"undo passes a trailing empty action", "g1g2gu", "1 |10 1 10 ", "1"},
      {"redo repeats one action and stops at the next marker", "g1g2g3uuur", "1 |10 1 10 1 ", "1"},
      {"redo after redo", "g1g2g3uuurr", "1 10 1 |10 1 ", "2"},
      {"a new edit after an undo discards the redo tail", "g1g2u5", "1 1 |", "5"},
      {"a marker in front of the redo tail is passed, not doubled", "g1g2ug5", "1 10 1 |", "5"},
      {"undo of everything then redo of everything", "g1g2uurr", "1 10 1 |", "2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh project for each case, so no command or marker carries over from the case before.
    TProject p("obj W1 = Wire { };");
    auto* wire = p.t.Get<TGrLine>("W1");
    for (const char* s = c.script; *s; ++s) {
      if (*s == 'g') p.undo.BeginGroup();
      if (*s == 'u') p.undo.Undo();
      if (*s == 'r') p.undo.Redo();
      if (*s >= '0' && *s <= '9') {
        wire->X2 = *s - '0';
        wire->StoreFields();
      }
    }
    EXPECT_EQ(p.Log(), c.log);
    EXPECT_EQ(Num(wire->X2), c.x2) << "the fields follow the properties";
    EXPECT_EQ(p.t.drawing.Elements->Find("W1")->Element()->Properties->GetValueText("X2"), c.x2);
    // Checked after every script, so that no undo or redo path leaves the buffer in its replaying
    // state.
    EXPECT_FALSE(p.undo.Replaying);
  }
}

// The selection records no command, so neither BeginGroup finds anything to separate and all
// coordinate changes of the move form one action.
TEST(UndoBuffer, MovingASymbolIsOneAction) {
  TProject p("obj R1 = R { ActX = 3; };");
  p.undo.BeginGroup();  // not recorded: nothing before it
  p.t.drawing.Select(p.t.drawing.FindEntry("R1"));
  p.undo.BeginGroup();
  p.t.drawing.MoveSelection(2, 1);
  p.t.drawing.StoreSelection();
  EXPECT_GT(p.undo.Commands.size(), 3u) << "one command per changed coordinate";
  EXPECT_TRUE(std::all_of(p.undo.Commands.begin(), p.undo.Commands.end(),
                          [](const auto& c) { return c->Kind == ntl::TUndoKind::PropertyChange; }));
  // One Undo takes back the whole move. Pin A is one unit left of ActX: 3 gives X 2, and after the
  // move by (2, 1) ActX 5 gives X 4 and Y 1.
  p.undo.Undo();
  EXPECT_FALSE(p.undo.CanUndo());
  EXPECT_TRUE(p.undo.CanRedo());
  auto* symbol = p.t.Get<TGrObject>("R1");
  auto* pin = p.t.Get<TGrPin>("R1.A");
  EXPECT_EQ(Num(symbol->P.ActX), "3");
  EXPECT_EQ(Num(pin->X), "2");
  EXPECT_EQ(Num(pin->Y), "0");
  EXPECT_TRUE(p.t.drawing.Selection.empty()) << "undo clears the selection";
  p.undo.Redo();
  EXPECT_EQ(Num(symbol->P.ActX), "5");
  EXPECT_EQ(Num(pin->X), "4");
  EXPECT_EQ(Num(pin->Y), "1");
}

// Deleting R1 and R3 renames them to "&1" and "&2" and marks them in both the drawing's list and
// the model; Undo must restore names, marks and the symbols' pins.
TEST(UndoBuffer, DeletionComesBackWithItsModelElements) {
  TProject p("obj R1 = R { }; obj R2 = R { ActX = 5; }; obj R3 = R { ActX = 10; };");
  p.t.drawing.Select(p.t.drawing.FindEntry("R1"));
  p.t.drawing.Select(p.t.drawing.FindEntry("R3"));
  p.t.drawing.DeleteSelection(true);
  EXPECT_EQ(p.Names(*p.t.drawing.Elements), (std::vector<std::string>{"&1(deleted)", "R2", "&2(deleted)"}));
  EXPECT_EQ(p.Names(p.model), (std::vector<std::string>{"&1(deleted)", "R2", "&2(deleted)"}));

  p.undo.Undo();
  EXPECT_EQ(p.Names(*p.t.drawing.Elements), (std::vector<std::string>{"R1", "R2", "R3"}));
  EXPECT_EQ(p.Names(p.model), (std::vector<std::string>{"R1", "R2", "R3"}));
  EXPECT_FALSE(p.t.Get("R1.A")->IsDeleted()) << "the parts come back too";
  // t.host is the drawing's test host, not p.host; its last call after Undo is "property editor".
  EXPECT_EQ(p.t.host.Calls.back(), "property editor");

  p.undo.Redo();
  EXPECT_EQ(p.Names(*p.t.drawing.Elements), (std::vector<std::string>{"&1(deleted)", "R2", "&2(deleted)"}));
  EXPECT_EQ(p.Names(p.model), (std::vector<std::string>{"&1(deleted)", "R2", "&2(deleted)"}));
  p.undo.Undo();
  EXPECT_EQ(p.Names(p.model), (std::vector<std::string>{"R1", "R2", "R3"}));
}

TEST(UndoBuffer, WiringEditsAreUndoneAndRedone) {
  TProject p("obj W1 = Wire { X2 = 10; };");
  TWireManager wires(p.t.drawing);
  auto live = [&] {
    std::vector<std::string> out;
    for (TGraphElement* e : p.t.drawing.TopLevel()) out.push_back(e->Name);
    std::sort(out.begin(), out.end());
    return out;
  };
  // Two BeginGroup calls with nothing recorded, then one action: splitting W1 at (5, 0) replaces
  // it by three wires and a dot, and one Undo brings back exactly W1 with X2 10.
  p.undo.BeginGroup();
  p.undo.BeginGroup();
  wires.AfterEdit(wires.CreateWire(5, 0, 5, 5, false));
  EXPECT_EQ(live(), (std::vector<std::string>{"Dot1", "Wire1", "Wire2", "Wire3"}));
  p.undo.Undo();
  EXPECT_EQ(live(), std::vector<std::string>{"W1"});
  EXPECT_EQ(Num(p.t.Get<TGrLine>("W1")->X2), "10");
  p.undo.Redo();
  EXPECT_EQ(live(), (std::vector<std::string>{"Dot1", "Wire1", "Wire2", "Wire3"}));
  // After Redo, the first Undo removes the wiring again; the second finds nothing older and leaves
  // W1 as it is.
  p.undo.Undo();
  p.undo.Undo();
  EXPECT_EQ(live(), std::vector<std::string>{"W1"}) << "nothing more to undo";
}

TEST(UndoBuffer, RenamesAndBusyProjects) {
  TProject p("obj R1 = R { };");
  p.undo.BeginGroup();
  // The project's rename: both lists, then the record.
  p.t.drawing.Elements->Find("R1")->SetName("R9");
  p.model.Find("R1")->SetName("R9");
  p.undo.Record({ntl::TUndoKind::Renamed, p.t.drawing.Elements.get(), "R9", "R1", "R9"});
  // While the host is busy, Undo leaves the names unchanged, and Replaying must still be false
  // afterwards.
  p.host.busy = true;
  p.undo.Undo();
  EXPECT_EQ(p.Names(p.model), std::vector<std::string>{"R9"}) << "a busy project changes nothing";
  EXPECT_FALSE(p.undo.Replaying);
  p.host.busy = false;
  p.undo.Undo();
  EXPECT_EQ(p.Names(*p.t.drawing.Elements), std::vector<std::string>{"R1"});
  EXPECT_EQ(p.Names(p.model), std::vector<std::string>{"R1"});
  EXPECT_EQ(p.t.drawing.SelectedNames, std::vector<std::string>{"R1"}) << "the renamed element is selected";
  p.undo.Redo();
  EXPECT_EQ(p.Names(p.model), std::vector<std::string>{"R9"});

  // Commands whose element is gone are skipped.
  p.undo.BeginGroup();
  // A Created record for a name that no list holds; undoing it skips the command and leaves the
  // model as it was.
  p.undo.Record({ntl::TUndoKind::Created, p.t.drawing.Elements.get(), "Nothing", "", "Nothing"});
  p.undo.Undo();
  EXPECT_EQ(p.Names(p.model), std::vector<std::string>{"R9"});
  p.undo.ClearAll();
  EXPECT_FALSE(p.undo.CanUndo());
  EXPECT_FALSE(p.undo.CanRedo());

  // Nothing is recorded while disabled.
  p.undo.Enabled = false;
  p.undo.Record({ntl::TUndoKind::PropertyChange, &p.model, "X", "0", "1"});
  EXPECT_TRUE(p.undo.Commands.empty());
}

}  // namespace
}  // namespace nodra::schematic
