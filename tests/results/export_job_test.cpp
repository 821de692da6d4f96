// The export dialog's choices, a window's table over a circuit's buffers and
// the checks before the file is written.

#include "results/export_job.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ntl/messages.h"
#include "ntl/scaled.h"
#include "ntl/user_interface.h"
#include "results/measure_messages.h"

namespace nodra::results {
namespace {

namespace fs = std::filesystem;
using S = TColumnSeparator;
using D = TDecimalSeparator;

// Each case replays clicks on a fresh TExportChoices and, after every click, checks both choices
// and both comma buttons, because the comma cannot be the column separator and the decimal mark at
// once. For example, with the tab chosen, picking the decimal comma moves the separator to the
// semicolon and disables the separator's comma button.
TEST(ExportChoices, SeparatorsAreCoupled) {
  struct Step {
    bool separator;  // which group was clicked
    int button;      // a TColumnSeparator or a TDecimalSeparator
    S separatorAfter;
    D decimalAfter;
    // The expected enabled state of the comma button in the separator group and in the decimal
    // group after this step.
    bool separatorCommaEnabled, decimalCommaEnabled;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"comma separator forces the decimal point",
       {{true, int(S::Comma), S::Comma, D::Dot, true, false}}},
      {"decimal comma forces the semicolon",
       {{true, int(S::Tab), S::Tab, D::Comma, true, true}, {false, int(D::Comma), S::Semicolon, D::Comma, false, true}}},
      {"space, tab and semicolon give the decimal comma back",
       {{true, int(S::Comma), S::Comma, D::Dot, true, false},
        {true, int(S::Space), S::Space, D::Dot, true, true},
        {true, int(S::Comma), S::Comma, D::Dot, true, false},
        {true, int(S::Semicolon), S::Semicolon, D::Dot, true, true}}},
      {"the decimal point gives the comma separator back",
       {{false, int(D::Comma), S::Semicolon, D::Comma, false, true},
        {false, int(D::Dot), S::Semicolon, D::Dot, true, true}}},
  };
  for (const Case& c : cases) {
    TExportChoices x;
    for (const Step& s : c.steps) {
      if (s.separator)
        x.ChooseSeparator(static_cast<S>(s.button));
      else
        x.ChooseDecimal(static_cast<D>(s.button));
      EXPECT_EQ(x.Separator, s.separatorAfter) << c.name;
      EXPECT_EQ(x.Decimal, s.decimalAfter) << c.name;
      EXPECT_EQ(x.SeparatorCommaEnabled, s.separatorCommaEnabled) << c.name;
      EXPECT_EQ(x.DecimalCommaEnabled, s.decimalCommaEnabled) << c.name;
    }
  }
  // Options() turns the enum choices into characters: an untouched TExportChoices gives a space
  // between columns and a decimal comma.
  TExportChoices defaults;
  EXPECT_EQ(defaults.Options().Separator, ' ');
  EXPECT_EQ(defaults.Options().DecimalSeparator, ',');
  defaults.ChooseSeparator(S::Tab);
  EXPECT_EQ(defaults.Options().Separator, '\t');
}

// With a project path, PrepareExport puts the destination next to the project with ".txt" in place
// of ".ntl". When its flag is true, it also enables the active-window choice and clears
// AllWindows. With an empty path and a false flag, it keeps the old destination, disables the
// active-window choice and forces AllWindows.
TEST(ExportChoices, OnShow) {
  TExportChoices c;
  c.Destination = "/old/place.txt";
  PrepareExport(c, "/work/p/amp.ntl", true);
  EXPECT_EQ(c.Destination, "/work/p/amp.txt");
  EXPECT_TRUE(c.ActiveWindowEnabled);
  EXPECT_FALSE(c.AllWindows);
  PrepareExport(c, "", false);  // no project: the last destination stays
  EXPECT_EQ(c.Destination, "/work/p/amp.txt");
  EXPECT_FALSE(c.ActiveWindowEnabled);
  EXPECT_TRUE(c.AllWindows);
}

// A circuit's buffers without a circuit: a transient task 1 (value 0 at
// X = 0, 0.5, 1) and a DC sweep task 2 with two runs.
class ExportJobTest : public ::testing::Test {
 protected:
  // The temporary folder name joins the process id with a counter that rises on every SetUp. This
  // keeps parallel test processes and later tests in one process from sharing a folder.
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() / ("nodra_export_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir_);
    // The single watch names unknown 0 "out:V", so window formulas that use that name read each
    // point's only value.
    circuit_.DCWatches.emplace_back("out:V").AddTerm<engine::TVariableWatch>(0);
    // Three buffers: task 1 is transient, and task 2 has two runs that differ only in the repeat
    // value, 10 and 20.
    Add(1, engine::kKindTransient, 0, {0, 0.5L, 1});
    Add(2, engine::kKindDC, 10, {1, 2});
    Add(2, engine::kKindDC, 20, {1, 2});
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }
  // Each point's only unknown is x + repeat, so the run at repeat 10 holds 11 and 12 at X = 1 and
  // 2. The repeat also becomes the run's secondary value, which the table prints as "C1.C=10:".
  engine::TDataBuffer& Add(int32_t task, uint8_t kind, Extended repeat, std::vector<Extended> xs) {
    auto b = std::make_unique<engine::TDataBuffer>();
    b->TaskId = task;
    b->Kind = kind;
    b->Data.Parameter = "R1.R";
    b->Data.SecParameter = "C1.C";
    b->Data.SecParameterValue[0] = repeat;
    // A sweep's bounds differ; equal ones would mark the operating point.
    b->StartX = xs.front();
    b->StopX = xs.back();
    for (Extended x : xs) b->AppendPoint(x, std::vector<Extended>{x + repeat});
    circuit_.Buffers->push_back(std::move(b));
    return *circuit_.Buffers->back();
  }
  std::string Read(const fs::path& f) {
    // Binary mode returns the "\r\n" line ends exactly as written.
    std::ifstream in(f, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
  engine::TCircuit circuit_{std::make_unique<ntl::TPropertyList>()};
};

// Window on task 1 with three formulas and one label. "nowhere:V" gets no column, the "!" is
// dropped from "Vout", and the unlabelled "out:V*2" uses its formula text as its header. Numbers
// use the decimal comma, as in "0,5", and the table ends with an empty line.
TEST_F(ExportJobTest, WindowTableLabelsAndBadFormulas) {
  // A formula that does not compile gets no column; "!" and empty labels.
  TExportWindow w{1, {"out:V", "nowhere:V", "out:V*2"}, {"!Vout"}, nullptr};
  EXPECT_EQ(BuildWindowTable(circuit_, w, {' ', ','}),
            (std::vector<std::string>{"Analiza stanów nieustalonych:", "Czas Vout out:V*2", "0 0 0", "0,5 0,5 1",
                                      "1 1 2", ""}));
  // A task id with no buffer yields no lines at all.
  TExportWindow missing{7, {"out:V"}, {}, nullptr};
  EXPECT_TRUE(BuildWindowTable(circuit_, missing, {' ', '.'}).empty());
}

// The window's chosen run is the one at repeat 10, and it is listed after the other run. Each run
// gets its own "C1.C=…:" heading and a header that names the sweep parameter R1.R as the X column.
TEST_F(ExportJobTest, RepeatedTaskChosenRunLast) {
  const engine::TDataBuffer* firstRun = (*circuit_.Buffers)[1].get();
  TExportWindow w{2, {"out:V"}, {"V"}, firstRun};
  EXPECT_EQ(BuildWindowTable(circuit_, w, {';', '.'}),
            (std::vector<std::string>{"Parametryczna analiza stałoprądowa:", "C1.C=20:", "R1.R;V", "1;21", "2;22", "",
                                      "C1.C=10:", "R1.R;V", "1;11", "2;12", ""}));
}

// Index 0 picks the first window, task 1, as the active one. Choosing the decimal comma forces the
// semicolon, and lines end with "\r\n". A destination that does not exist yet raises no message.
TEST_F(ExportJobTest, WritesActiveOrAllWindows) {
  std::vector<TExportWindow> windows = {{1, {"out:V"}, {}, nullptr}, {2, {"out:V"}, {}, nullptr}};
  TExportChoices c;
  c.Destination = (dir_ / "P.txt").string();
  c.ChooseDecimal(D::Comma);
  TRecordingUserInterface ui;
  ASSERT_EQ(RunExport(c, circuit_, windows, 0, ui), TExportOutcome::Written);
  EXPECT_TRUE(ui.entries.empty());
  EXPECT_EQ(Read(c.Destination),
            "Analiza stanów nieustalonych:\r\nCzas;out:V\r\n0;0\r\n0,5;0,5\r\n1;1\r\n\r\n");
  // Numbers elsewhere keep the decimal point.
  EXPECT_EQ(ntl::FormatScaled(0.5L, 3), "500m");
  EXPECT_EQ(FormatExportNumber(0.5L), "0.5");

  // The second export finds the file from the first one, so exactly one overwrite question is
  // asked, and the answer is Yes.
  c.AllWindows = true;
  TRecordingUserInterface yes(TAnswer::Yes);
  ASSERT_EQ(RunExport(c, circuit_, windows, 0, yes), TExportOutcome::Written);
  ASSERT_EQ(yes.entries.size(), 1u);
  EXPECT_EQ(yes.entries[0].text, Msg(kMsgExportOverwrite));
  const std::string all = Read(c.Destination);
  EXPECT_NE(all.find("Czas;out:V\r\n"), std::string::npos);
  EXPECT_NE(all.find("C1.C=10:\r\nR1.R;out:V\r\n1;11\r\n"), std::string::npos);
  // Equal first and last positions mean the title appears once, although task 2's window holds two
  // runs.
  EXPECT_EQ(all.find("Parametryczna"), all.rfind("Parametryczna"));  // one title per window
}

// Each case must keep the dialog open and end on the given message. A declined overwrite shows the
// plain Info text, and a file that cannot be created shows an Error that names the destination.
TEST_F(ExportJobTest, DeclinedOverwriteAndUncreatableFileKeepTheDialogOpen) {
  std::vector<TExportWindow> windows = {{1, {"out:V"}, {}, nullptr}};
  const fs::path kept = dir_ / "kept.txt";
  // The existing file's content "mine" must survive the declined overwrite.
  std::ofstream(kept, std::ios::binary) << "mine";
  struct Case {
    const char* name;
    std::string destination;
    TAnswer answer;
    int message;  // the last entry the user saw
    TMsgKind kind;
  } cases[] = {
      {"existing file, No", kept.string(), TAnswer::No, kMsgExportOverwrite, TMsgKind::Info},
      {"folder that does not exist", (dir_ / "none" / "x.txt").string(), TAnswer::Yes, kMsgExportCannotCreate,
       TMsgKind::Error},
      {"a folder as the destination", dir_.string(), TAnswer::Yes, kMsgExportCannotCreate, TMsgKind::Error},
      {"no name", "", TAnswer::Yes, kMsgExportCannotCreate, TMsgKind::Error},
  };
  for (const Case& c : cases) {
    TExportChoices x;
    x.Destination = c.destination;
    TRecordingUserInterface ui(c.answer);
    EXPECT_EQ(RunExport(x, circuit_, windows, 0, ui), TExportOutcome::KeepOpen) << c.name;
    ASSERT_FALSE(ui.entries.empty()) << c.name;
    const std::string expected = c.message == kMsgExportCannotCreate ? MsgWith(c.message, c.destination) : Msg(c.message);
    EXPECT_EQ(ui.entries.back().text, expected) << c.name;
    EXPECT_EQ(ui.entries.back().kind, c.kind) << c.name;
  }
  EXPECT_EQ(Read(kept), "mine");
  // A failed create must not leave the missing folder behind.
  EXPECT_FALSE(fs::exists(dir_ / "none"));
}

}  // namespace
}  // namespace nodra::results
