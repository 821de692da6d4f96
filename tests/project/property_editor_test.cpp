// The property editor without its window: the rows chosen from the
// selection on both pages, moving into a symbol's part and back, the rows
// several elements share, value edits (scale prefixes, text quoting, refused
// values), renaming and changing the class, each one undo step.

#include "project/property_editor_core.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine_hooks.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "project/desktop_messages.h"
#include "project/project_settings.h"
#include "project/property_editor_messages.h"
#include "schematic/graph_element.h"
#include "schematic/graphic_factory.h"

namespace nodra::project {
namespace {

namespace fs = std::filesystem;

// Two resistors and a ground; a second resistor class whose symbol names its own model.
constexpr const char* kProject =
    "graphic R = Symbol { DefModel = \"R\"; obj L1 = Line { X1 = -1; X2 = 1; };"
    " obj A = Pin { X = -1; }; obj B = Pin { X = 1; }; };\r\n"
    "graphic RX = R { DefModel = \"RX\"; obj L2 = Line { Y1 = 1; Y2 = 1; }; };\r\n"
    "graphic Gnd = Symbol { obj A = Pin { }; };\r\n"
    "model R = { node A, B; float R = 1k; str Note = \"n\"; };\r\n"
    "model RX = { node A, B; float R = 5k; float Extra = 1; };\r\n"
    "model Ground = { node A; float V = 0; };\r\n"
    "graphic Main = {\r\n"
    "  obj R1 = R { };\r\n"
    "  obj R2 = R { ActX = 10; };\r\n"
    "  obj W1 = Wire { X1 = 1; X2 = 9; };\r\n"
    "  obj G1 = Gnd { ActX = 11; };\r\n"
    "};\r\n"
    "model Main = {\r\n"
    "  obj R1 = R { R = 2k; };\r\n"
    "  obj R2 = R { };\r\n"
    "  obj G1 = Ground { };\r\n"
    "};\r\n";

// Answers KnownLibraryList from a list this object owns, not from what the base class returns, so
// library lookups during these tests see only that list.
struct THooks : engine::TEngineCompileHooks {
  using engine::TEngineCompileHooks::TEngineCompileHooks;
  ntl::TKnownLibraryList known;
  const ntl::TKnownLibraryList& KnownLibraryList() override { return known; }
};

// The project open in graphics mode with an editor over it.
class PropertyEditor : public ::testing::Test {
 protected:
  // Each call makes a fresh directory named from the process id and a counter. Several test
  // processes, and the table tests that call TearDown and SetUp once per case, therefore never
  // write into the same project files.
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() / ("nodra_props_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir_);
    std::string project = (dir_ / "p.ntl").string();
    std::ofstream(project, std::ios::binary) << kProject;
    // The settings file asks for graphics mode, and the assertion below checks that Open honoured
    // it; the rows and classes the tests expect are those of that mode.
    std::ofstream(SettingsFileOf(project), std::ios::binary) << "[Global]\r\nEditMode=Graphics\r\n";
    // The graphic hooks are installed before Open, so they are already in place when the project's
    // drawing is read.
    schematic::InstallGraphicHooks(hooks_);
    desktop_ = std::make_unique<TDesktop>(TDesktopContext{&ui_, &hooks_, &list_, nullptr});
    desktop_->Open(project, SettingsFileOf(project));
    ASSERT_EQ(desktop_->EditMode, kModeGraphics);
    editor_.SetProject(desktop_.get());
  }
  // The desktop is destroyed before its directory is removed. The error code lets a second
  // TearDown run harmlessly on a directory that is already gone, which happens when the fixture
  // runs after a table test's own TearDown and SetUp.
  void TearDown() override {
    desktop_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Clears the drawing selection before marking each name, so an empty list leaves nothing
  // selected. LoadSelection then rebuilds the editor's rows and boxes from the new selection.
  void Select(std::vector<std::string> names) {
    desktop_->Drawing.ClearSelection();
    for (const std::string& n : names) desktop_->Drawing.Select(desktop_->Drawing.FindEntry(n));
    editor_.LoadSelection();
  }
  // Matches the whole row text exactly, so "float R =" does not find "float R = 2k;". Returns -1
  // when no row matches.
  int RowOf(const std::string& row) const {
    const auto& rows = editor_.View().Rows;
    auto at = std::find(rows.begin(), rows.end(), row);
    return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
  }
  bool HasRow(const std::string& row) const { return RowOf(row) >= 0; }
  // Dereferences each lookup without a check, so the name must be an element of model Main.
  ntl::TPropertyList& Model(const std::string& name) { return *desktop_->ModelMain()->Find(name)->Element()->Properties; }
  // Keeps only Message entries; status lines and questions in the recorder are dropped.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& e : ui_.entries)
      if (e.type == TRecordingUserInterface::Entry::Message) out.push_back(e.text);
    return out;
  }
  // Edits row `row` of the current page to value through the changer's path.
  bool Edit(const std::string& row, const std::string& value) {
    // OpenRow yields a value edit only for value rows. When it yields none, for example for an obj
    // row or while placing, Edit returns false without applying anything; otherwise it returns
    // ApplyValue's verdict.
    int index = RowOf(row);
    EXPECT_GE(index, 0) << row;
    std::optional<TValueEdit> edit = editor_.OpenRow(index);
    EXPECT_TRUE(edit) << row;
    return edit && editor_.ApplyValue(*edit, value);
  }

  fs::path dir_;
  TRecordingUserInterface ui_;
  // ui_ is declared before the hooks and the editor because both are built with a reference to it.
  // desktop_ comes after hooks_ and list_, so it is destroyed before the objects it was given
  // pointers to.
  THooks hooks_{{}, ui_};
  TDesktopList list_;
  std::unique_ptr<TDesktop> desktop_;
  TPropertyEditorCore editor_{ui_};
};

// The "<.>" row only appears once something is selected; with nothing selected the page shows
// Main, its class is "<brak>" and the name box is off. A wire has no model element, so its
// electric page has no rows and no list.
TEST_F(PropertyEditor, RowsFollowTheSelectionOnBothPages) {
  struct TCase {
    const char* name;
    std::vector<std::string> selected;
    TPropertyPage page;
    std::vector<std::string> rows;     // rows that must be there
    std::vector<std::string> absent;   // rows that must not
    std::string shownName, shownClass;
    bool nameEnabled, listEnabled;
  };
  const TCase cases[] = {
      {"nothing selected: the model Main", {}, TPropertyPage::Electric,
       {"obj R1 = R {};", "obj G1 = Ground {};"}, {"<.>"}, "Main", "<brak>", false, true},
      {"nothing selected: the drawing", {}, TPropertyPage::Graphic,
       {"obj R2 = R {};", "obj W1 = Wire {};"}, {"<.>"}, "Main", "<brak>", false, true},
      {"a resistor's model parameters", {"R1"}, TPropertyPage::Electric,
       {"<.>", "float R = 2k;", "str Note = \"n\";"}, {}, "R1", "R", true, true},
      {"a resistor's symbol: placement and parts", {"R2"}, TPropertyPage::Graphic,
       {"<.>", "float ActX = 10;", "str DefModel = \"R\";", "obj L1 = Line {};", "obj A = Pin {};"}, {}, "R2", "R",
       true, true},
      {"a wire has no model element", {"W1"}, TPropertyPage::Electric, {}, {"<.>"}, "W1", "", true, false},
  };
  // All cases share one fixture; Select clears the previous case's selection, and SetPage switches
  // the page before the rows are loaded.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    editor_.SetPage(c.page);
    Select(c.selected);
    for (const std::string& row : c.rows) EXPECT_TRUE(HasRow(row)) << row;
    for (const std::string& row : c.absent) EXPECT_FALSE(HasRow(row)) << row;
    // When "<.>" is expected, it must be the first row, because OpenRow(0) is the way back up.
    if (!c.rows.empty() && c.rows.front() == "<.>") {
      EXPECT_EQ(editor_.View().Rows.front(), "<.>");
    }
    EXPECT_EQ(editor_.View().Name, c.shownName);
    EXPECT_EQ(editor_.View().Class, c.shownClass);
    EXPECT_EQ(editor_.View().NameEnabled, c.nameEnabled);
    // The class box is enabled only when both the name box and the list are enabled.
    EXPECT_EQ(editor_.View().ClassEnabled, c.nameEnabled && c.listEnabled);
    EXPECT_EQ(editor_.View().ListEnabled, c.listEnabled);
  }
}

// "<brak>" always heads the list and the remaining classes are sorted. The electric page offers
// the model classes Ground, R and RX, but not Main.
TEST_F(PropertyEditor, ClassBoxListsThePagesClassesSorted) {
  editor_.SetPage(TPropertyPage::Electric);
  Select({"R1"});
  EXPECT_EQ(editor_.View().Classes, (std::vector<std::string>{"<brak>", "Ground", "R", "RX"}));
  // Switching pages refreshes the list without a new Select. The graphic page also offers classes
  // not written in kProject, such as Arc and Text.
  editor_.SetPage(TPropertyPage::Graphic);
  EXPECT_EQ(editor_.View().Classes,
            (std::vector<std::string>{"<brak>", "Arc", "Dot", "EmptyDot", "FramedText", "Gnd", "Line", "Pin", "R", "RX",
                                      "Text", "Wire"}));
}

TEST_F(PropertyEditor, ObjRowOpensThePartAndUpReturns) {
  editor_.SetPage(TPropertyPage::Graphic);
  Select({"R1"});
  // Opening an obj row descends into that part: Names() becomes the dotted path, while the drawing
  // keeps the symbol itself selected.
  editor_.OpenRow(RowOf("obj L1 = Line {};"));
  EXPECT_EQ(editor_.Names(), std::vector<std::string>{"R1.L1"});
  EXPECT_EQ(editor_.View().Rows.front(), "<.>");
  EXPECT_TRUE(HasRow("float X1 = -1;"));
  EXPECT_EQ(editor_.View().Status, "R1.L1");
  EXPECT_FALSE(editor_.View().NameEnabled) << "a part of a symbol keeps its name";
  EXPECT_FALSE(editor_.View().ClassEnabled);
  EXPECT_EQ(desktop_->Drawing.SelectedNames, std::vector<std::string>{"R1"}) << "the symbol stays marked";

  // A refresh (a value changed elsewhere) keeps the part while the selection is the same.
  editor_.LoadSelection();
  EXPECT_EQ(editor_.Names(), std::vector<std::string>{"R1.L1"});

  // An edit made inside the part is written to the drawing element "R1.L1", not to the symbol.
  ASSERT_TRUE(Edit("float X1 = -1;", "-0.5"));
  EXPECT_EQ(desktop_->Drawing.FindElement("R1.L1")->Properties->GetFloat("X1"), -0.5);

  // Row 0 is "<.>" and climbs one level, from R1.L1 to R1.
  editor_.OpenRow(0);
  EXPECT_EQ(editor_.Names(), std::vector<std::string>{"R1"});
  EXPECT_TRUE(HasRow("obj L1 = Line {};"));
  // From R1 the same row clears the drawing selection, and the page falls back to model Main.
  editor_.OpenRow(0);
  EXPECT_TRUE(editor_.Names().empty()) << "a name without a dot leaves the selection";
  EXPECT_TRUE(desktop_->Drawing.Selection.empty());
  EXPECT_EQ(editor_.View().Name, "Main");
}

// With several elements selected, a row they share whose values differ is cut off after "=". R1
// overrides R to 2k while R2 keeps the class's 1k, so the row is "float R ="; Note is equal on
// both, so its row stays whole.
TEST_F(PropertyEditor, SeveralElementsShowTheirCommonRowsAndTakeOneValue) {
  editor_.SetPage(TPropertyPage::Electric);
  Select({"R1", "R2"});
  EXPECT_EQ(editor_.View().Rows, (std::vector<std::string>{"<.>", "float R =", "str Note = \"n\";"}));
  EXPECT_EQ(editor_.View().Status, "<selekcja> ");
  EXPECT_EQ(editor_.View().Name, "");
  EXPECT_FALSE(editor_.View().NameEnabled);
  EXPECT_EQ(editor_.View().Class, "R") << "the class they share";
  EXPECT_TRUE(editor_.View().ClassEnabled);

  // The caption "*.R" stands for every selected element, and the value box starts empty because
  // the values differ.
  std::optional<TValueEdit> edit = editor_.OpenRow(RowOf("float R ="));
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->Caption, "*.R");
  EXPECT_EQ(edit->Value, "");
  // One apply writes 10k to both models, which makes the row whole again.
  ASSERT_TRUE(editor_.ApplyValue(*edit, "10k"));
  EXPECT_EQ(Model("R1").GetFloat("R"), 10000);
  EXPECT_EQ(Model("R2").GetFloat("R"), 10000);
  EXPECT_EQ(editor_.View().Rows[1], "float R = 10k;") << "now the same on both";
  EXPECT_TRUE(desktop_->Modified);

  // A single Undo restores R1's own 2k and R2's 1k from the class.
  desktop_->UndoBuffer.Undo();
  EXPECT_EQ(Model("R1").GetFloat("R"), 2000) << "one step takes back both";
  EXPECT_EQ(Model("R2").GetFloat("R"), 1000);

  // Symbols with different classes offer no class; a wire has no model row to share.
  editor_.SetPage(TPropertyPage::Graphic);
  // R1 and G1 have the classes R and Gnd, so no class is shown. ActX differs (unset on R1, 11 on
  // G1), so that row ends at "=". L1 exists only in R's symbol and is therefore not a shared row.
  Select({"R1", "G1"});
  EXPECT_EQ(editor_.View().Class, "");
  EXPECT_FALSE(editor_.View().ClassEnabled);
  EXPECT_TRUE(HasRow("float ActX ="));
  EXPECT_FALSE(HasRow("obj L1 = Line {};"));
}

// Every case rebuilds the fixture, so the undo position, the message count and Modified start
// fresh. A formula is stored as its result with a scale prefix, as in 2*3k giving 6k.
TEST_F(PropertyEditor, ValuesGoThroughTheDatabase) {
  struct TCase {
    const char* name;
    const char* row;
    const char* value;
    const char* property;
    const char* stored;  // value text afterwards; nullptr: refused
  };
  const TCase cases[] = {
      {"a scale prefix", "float R = 2k;", "10k", "R", "10k"},
      {"a formula", "float R = 2k;", "2*3k", "R", "6k"},
      {"text is quoted", "str Note = \"n\";", "hello", "Note", "\"hello\""},
      {"text with a quote goes in braces", "str Note = \"n\";", "say \"hi\"", "Note", "{say \"hi\"}"},
      {"an unfinished formula is refused", "float R = 2k;", "1k+", "R", nullptr},
      {"an unknown name is refused", "float R = 2k;", "nosuch", "R", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    editor_.SetPage(TPropertyPage::Electric);
    Select({"R1"});
    // The old text is read first; a refused value must leave it as it was, and Undo must bring it
    // back after an accepted one.
    const std::string before = Model("R1").GetValueText(c.property);
    const int position = desktop_->UndoBuffer.Position;
    const size_t messages = Messages().size();
    // Edit returns true exactly when the case expects a stored value.
    EXPECT_EQ(Edit(c.row, c.value), c.stored != nullptr);
    if (!c.stored) {
      EXPECT_EQ(Model("R1").GetValueText(c.property), before);
      EXPECT_EQ(Messages().size(), messages + 1) << "the parser's message is shown";
      EXPECT_EQ(desktop_->UndoBuffer.Position, position) << "nothing to undo";
      EXPECT_FALSE(desktop_->Modified);
      continue;
    }
    EXPECT_EQ(Model("R1").GetValueText(c.property), c.stored);
    desktop_->UndoBuffer.Undo();
    EXPECT_EQ(Model("R1").GetValueText(c.property), before);
  }
}

// Names are compared ignoring case. "r1" is only a case change of R1's own name and is accepted,
// while "r2" clashes with R2.
TEST_F(PropertyEditor, RenameChecksTheNameAndIsOneUndoStep) {
  struct TCase {
    const char* name;
    const char* to;
    int message;  // 0: renamed
  };
  // A message of 0 marks a rename that must succeed; any other value is the message the refusal
  // must show last.
  const TCase cases[] = {
      {"a free name", "RN", 0},
      {"only the case changes", "r1", 0},
      {"another element's name", "r2", kMsgNameTaken},
      {"not an identifier", "1R", kMsgInvalidName},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Select({"R1"});
    // On success the drawing selection follows the new name and the model keeps R = 2k. A single
    // Undo renames both the model and the drawing back.
    EXPECT_EQ(editor_.Rename(c.to), c.message == 0);
    if (c.message) {
      EXPECT_EQ(Messages().back(), Msg(c.message));
      EXPECT_EQ(editor_.View().Name, "R1") << "the box shows the old name again";
      EXPECT_TRUE(desktop_->ModelMain()->Find("R1"));
      EXPECT_FALSE(desktop_->UndoBuffer.CanUndo());
      continue;
    }
    EXPECT_EQ(editor_.View().Name, c.to);
    EXPECT_EQ(desktop_->Drawing.SelectedNames, std::vector<std::string>{c.to});
    EXPECT_EQ(Model(c.to).GetFloat("R"), 2000);
    desktop_->UndoBuffer.Undo();
    EXPECT_EQ(desktop_->ModelMain()->Find("R1")->Name(), "R1");
    EXPECT_TRUE(desktop_->Drawing.FindElement("R1"));
  }
}

// On the graphic page, changing R1's symbol to RX also changes its model, because RX's symbol sets
// DefModel to "RX". R = 2k survives because model RX also declares R.
TEST_F(PropertyEditor, ClassChangeKeepsThePairAndUndoesAsOne) {
  editor_.SetPage(TPropertyPage::Graphic);
  Select({"R1"});
  ASSERT_TRUE(editor_.ChangeClass("RX"));
  EXPECT_EQ(desktop_->Drawing.FindElement("R1")->Properties->BaseClass, "RX");
  EXPECT_EQ(Model("R1").BaseClass, "RX") << "the symbol's DefModel changes the model too";
  EXPECT_EQ(Model("R1").GetFloat("R"), 2000) << "values the new class shares survive";
  EXPECT_EQ(editor_.View().Class, "RX");
  EXPECT_EQ(desktop_->Drawing.SelectedNames, std::vector<std::string>{"R1"});

  desktop_->UndoBuffer.Undo();
  EXPECT_EQ(desktop_->Drawing.FindElement("R1")->Properties->BaseClass, "R");
  EXPECT_EQ(Model("R1").BaseClass, "R");
  EXPECT_EQ(Model("R1").GetFloat("R"), 2000);
  // The buffer was empty before the change, so being unable to undo after one Undo proves the
  // symbol and the model changed in a single step.
  EXPECT_FALSE(desktop_->UndoBuffer.CanUndo()) << "one step";

  // On the model page only the model changes when its class names no symbol.
  editor_.SetPage(TPropertyPage::Electric);
  Select({"R2"});
  // On the electric page only the model changes; the symbol stays R.
  ASSERT_TRUE(editor_.ChangeClass("RX"));
  EXPECT_EQ(Model("R2").BaseClass, "RX");
  EXPECT_EQ(desktop_->Drawing.FindElement("R2")->Properties->BaseClass, "R");
  // "<brak>" is not accepted as a class for an element.
  EXPECT_FALSE(editor_.ChangeClass("<brak>"));
}

TEST_F(PropertyEditor, PlacingGreysEverything) {
  Select({"R1"});
  // Copying and pasting starts a placing session, which LoadSelection then reflects: every control
  // is disabled and there is no "<.>" row.
  ASSERT_TRUE(desktop_->CopySelection());
  desktop_->Paste();
  ASSERT_TRUE(desktop_->EditSession.Placing());
  editor_.LoadSelection();
  const TPropertyView& v = editor_.View();
  EXPECT_TRUE(v.Placing);
  EXPECT_FALSE(v.ListEnabled);
  EXPECT_FALSE(v.NameEnabled);
  EXPECT_FALSE(v.ClassEnabled);
  ASSERT_FALSE(v.Rows.empty());
  EXPECT_NE(v.Rows.front(), "<.>");
  // While placing, OpenRow yields no edit and Rename refuses.
  EXPECT_FALSE(editor_.OpenRow(0)) << "rows are not editable while placing";
  EXPECT_FALSE(editor_.Rename("RZ"));
  desktop_->EditSession.Cancel();
  editor_.LoadSelection();
  EXPECT_FALSE(editor_.View().Placing);
}

// These are the static row helpers, exercised without a project.
TEST(PropertyEditorRows, TextOfRows) {
  struct TCase {
    const char* row;
    const char* property;
    const char* value;
  };
  const TCase cases[] = {
      {"float R = 2k;", "R", "2k"},
      {"str Note = \"a;b\";", "Note", "a;b"},
      {"str Note = {say \"hi\"};", "Note", "say \"hi\""},
      {"float R =", "R", ""},
      {"node V = 5;", "V", "5"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.row);
    // The property name is the word after the type, whatever the type ("node" too). The value text
    // loses the closing ";" and its quotes or braces, and is empty for a row cut off at "=".
    EXPECT_EQ(TPropertyEditorCore::PropertyNameOf(c.row), c.property);
    EXPECT_EQ(TPropertyEditorCore::ValueTextOf(c.row), c.value);
  }
  // Quotes are used unless the text contains a quote; then braces are used, as the rows above
  // show.
  EXPECT_EQ(TPropertyEditorCore::QuoteText("ab"), "\"ab\"");
  EXPECT_EQ(TPropertyEditorCore::QuoteText("a\"b"), "{a\"b}");
  // A row is kept only if every list has its name, compared ignoring case, and it is kept whole
  // only when all the texts are identical. Here X is "X" in two lists and "x" in the third, so it
  // becomes "float X ="; Y is missing from the second list and is dropped. Obj rows are kept only
  // when identical, so A (Pin against Line) is dropped.
  EXPECT_EQ(TPropertyEditorCore::CommonRows({{"float R = 1;", "float X = 1;", "obj A = Pin {};", "float Y = 2;"},
                                             {"float r = 2;", "float X = 1;", "obj A = Pin {};"},
                                             {"float R = 1;", "float x = 1;", "obj A = Line {};", "float Y = 2;"}}),
            (std::vector<std::string>{"float R =", "float X =", }))
      << "names compared ignoring case; obj rows only when identical";
}

}  // namespace
}  // namespace nodra::project
