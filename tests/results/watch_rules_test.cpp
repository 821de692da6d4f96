/*
 * Tests the formula editor helpers and the DC value window. ButtonsOfFormula reads the part and
 * the kind named after a formula's colon. RewriteSuffix puts a suffix on the selected name and
 * returns the new text and selection. WatchNames lists watch names for a kind and a part.
 * DcWatchRows evaluates formulas against a DC operating point and returns one failure row when
 * there is none.
 */
#include "results/watch_rules.h"

#include <gtest/gtest.h>

#include "ntl/messages.h"

namespace nodra::results {
namespace {

// Case does not matter in the suffix ("vre" reads as Re), and a suffix with no part, as in
// "out:V", means Complex. Text after the part letters does not change the result.
TEST(FormulaEditor, ButtonsFollowTheFormula) {
  struct Case {
    const char* formula;
    TWatchPart part;
    bool kindFound;
    TWatchKind kind;
  } cases[] = {
      {"out:Vabs", TWatchPart::Abs, true, TWatchKind::Voltage},
      {"R1.#1:Iarg", TWatchPart::Arg, true, TWatchKind::Current},
      {"out:vre", TWatchPart::Re, true, TWatchKind::Voltage},
      {"x:Iim", TWatchPart::Im, true, TWatchKind::Current},
      {"out:V", TWatchPart::Complex, true, TWatchKind::Voltage},
      {"out:Vabs*2", TWatchPart::Abs, true, TWatchKind::Voltage},  // five characters from ':' are ":VABS"
      {"out:Vabsolute", TWatchPart::Abs, true, TWatchKind::Voltage},
      {"2*3", TWatchPart::Complex, false, TWatchKind::Voltage},
      {"", TWatchPart::Complex, false, TWatchKind::Voltage},
  };
  for (const auto& c : cases) {
    TWatchButtons b = ButtonsOfFormula(c.formula);
    EXPECT_EQ(b.Part, c.part) << c.formula;
    EXPECT_EQ(b.KindFound, c.kindFound) << c.formula;
    // When KindFound is false, Kind carries no meaning, so it is checked only for formulas that
    // have a suffix.
    if (c.kindFound) {
      EXPECT_EQ(b.Kind, c.kind) << c.formula;
    }
  }
}

// The selection end follows the change in length. Replacing ":Vabs" with ":Vre" in "a:V+b:Vabs"
// moves the end from 10 to 9, and replacing ":VABS" with ":Iabs" keeps 0..7.
TEST(FormulaEditor, SuffixRewrite) {
  struct Case {
    const char* name;
    const char* text;
    size_t selStart, selEnd;
    const char* suffix;
    const char* expected;
    size_t newStart, newEnd;
  } cases[] = {
      {"whole formula selected", "R1:VABS", 0, 7, ":Iabs", "R1:Iabs", 0, 7},
      {"caret inside a name moves past it", "out+in", 1, 1, ":V", "out:V+in", 1, 5},
      {"selection without a colon gets the suffix after it", "a+b", 0, 1, ":Iarg", "a:Iarg+b", 0, 6},
      {"colon followed by a non-name character is kept", "f(a:V)", 0, 6, ":I", "f(a:V):I", 0, 8},
      {"only the last suffix in the selection", "a:V+b:Vabs", 4, 10, ":Vre", "a:V+b:Vre", 4, 9},
  };
  for (const auto& c : cases) {
    TSuffixEdit e = RewriteSuffix(c.text, c.selStart, c.selEnd, c.suffix);
    EXPECT_EQ(e.Text, c.expected) << c.name;
    EXPECT_EQ(e.SelStart, c.newStart) << c.name;
    EXPECT_EQ(e.SelEnd, c.newEnd) << c.name;
  }
}

TEST(FormulaEditor, NamesOfTheEvenEntries) {
  engine::TWatchList list;
  for (const char* n : {"out:I", "out:V", "R1.#1:I", "R1.#1:V", "&1:I", "&1:V", "a:I", "a:V"}) list.emplace_back(n);
  // The "&1" entry appears in neither list.
  EXPECT_EQ(WatchNames(list, TWatchKind::Voltage, TWatchPart::Complex, false),
            (std::vector<std::string>{"out:V", "R1.#1:V", "a:V"}));
  // With the last flag set, the names come back in case-insensitive alphabetical order, "a",
  // "out", "R1.#1", with the suffix for the requested kind and part.
  EXPECT_EQ(WatchNames(list, TWatchKind::Current, TWatchPart::Abs, true),
            (std::vector<std::string>{"a:Iabs", "out:Iabs", "R1.#1:Iabs"}));
}

TEST(DcValueWindow, RowsFromTheOperatingPoint) {
  engine::TWatchList watches;
  watches.emplace_back("out:V");
  // The watch reads variable 0, the single stored value of each point appended below.
  watches.back().AddTerm<engine::TVariableWatch>(0);
  engine::TDataBufferList buffers;
  const std::vector<std::string> formulas = {"out:V", "out:V/0", "nothing:V", "2*out:V"};
  std::vector<TWatchRow> rows = DcWatchRows(buffers, watches, formulas);
  // With no buffers there is only one row: the message and an empty value.
  ASSERT_EQ(rows.size(), 1u) << "no operating point: one failure row";
  EXPECT_EQ(rows[0].first, Msg(71097));
  EXPECT_EQ(rows[0].second, "");

  // A sweep is not an operating point.
  buffers.push_back(std::make_unique<engine::TDataBuffer>());
  // A DC buffer with StopX set counts as a sweep, so there is still no operating point.
  buffers.back()->Kind = engine::kKindDC, buffers.back()->StopX = 1;
  buffers.back()->AppendPoint(0, std::vector<Extended>{1});
  EXPECT_EQ(DcWatchRows(buffers, watches, formulas).size(), 1u);

  buffers.push_back(std::make_unique<engine::TDataBuffer>());
  buffers.back()->Kind = engine::kKindDC;
  buffers.back()->AppendPoint(0, std::vector<Extended>{2.5L});
  // The second DC buffer has no StopX, so its point 2.5 gives one row per formula: the value
  // itself, a failure naming "out:V/0", an unknown watch reported as Msg(71098), and 2 * 2.5 = 5.
  rows = DcWatchRows(buffers, watches, formulas);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].second, "2.5");
  EXPECT_NE(rows[1].second.find("out:V/0"), std::string::npos) << "evaluation failure names the formula";
  EXPECT_EQ(rows[2].second, Msg(71098));
  EXPECT_EQ(rows[3].second, "5");
}

}  // namespace
}  // namespace nodra::results
