// The Options commands "Biblioteki..." and "Tablica kolorów..." of the main
// window: enabled, opening their dialogs, and what closing them does.

#include "app/main/library_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>
#include <QTimer>
#include <fstream>

#include "app/settings/color_table_dialog.h"
#include "app/settings/libraries_dialog.h"
#include "app/main/main_form.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "results/color_table.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using test::App;

// The program-wide list and colour table are put back after each test.
class LibraryCommandsTest : public ::testing::Test {
 protected:
  // Saves the program-wide library list and colour table so TearDown can put them back after the
  // dialogs change them.
  void SetUp() override {
    App();
    SetLanguage(TLanguage::Polish);
    savedList_ = ntl::KnownLibraries().Entries;
    savedColors_ = results::ProgramColorTable();
  }
  void TearDown() override {
    ntl::KnownLibraries().Entries = savedList_;
    results::ProgramColorTable() = savedColors_;
  }
  // Ends the next modal dialog with fn once it runs.
  static void WhenShown(std::function<void()> fn) { QTimer::singleShot(0, std::move(fn)); }

  std::vector<std::string> savedList_;
  results::TColorTable savedColors_;
  // Recording interface that answers No to any question; the tests read its entries to count
  // warnings.
  TRecordingUserInterface ui_{TAnswer::No};
};

TEST_F(LibraryCommandsTest, LibrariesCommandShowsTheListAndRefreshesOnClose) {
  test::TTempDir dir("library_commands");
  const std::string lib = dir.File("Mine.ntl");
  std::ofstream(lib) << "model Mine = { };\n";
  // Entries take the form "file*name": one file that does not exist and one that does, so the
  // dialog lists two rows and only the missing one draws a warning.
  ntl::KnownLibraries().Entries = {dir.File("Gone.ntl") + "*Gone", lib + "*Mine"};

  TMainForm form(&ui_, NODRA_BIN_DIR);
  QAction* action = form.Action(TCmd::OptionsLibraries);
  ASSERT_TRUE(action->isEnabled());
  int rows = -1;
  // The zero-delay timer fires once the modal dialog's own event loop runs, so the lambda reads
  // the dialog while it is shown and closes it with OK; trigger returns only after that.
  WhenShown([&] {
    TdlgLibraries& dialog = form.LibraryCommands().LibrariesDialog();
    rows = dialog.lvLibraries->topLevelItemCount();
    dialog.btnOk->click();
  });
  action->trigger();
  EXPECT_EQ(rows, 2);
  // After OK the missing library's entry keeps its file part but comes back with a different name
  // part.
  EXPECT_EQ(ntl::KnownLibraries().Entries[0], dir.File("Gone.ntl") + "***********");
  // Closing refreshed the loaded libraries, so the class from the existing file is found by its
  // name.
  EXPECT_NE(form.LibraryCommands().Libraries().FindLibrarySource("Mine"), nullptr);
  EXPECT_EQ(ui_.entries.size(), 1u);  // the missing file's warning
}

TEST_F(LibraryCommandsTest, ColoursCommandCancelKeepsTheTableAndOkAppliesIt) {
  TMainForm form(&ui_, NODRA_BIN_DIR);
  QAction* action = form.Action(TCmd::OptionsColors);
  ASSERT_TRUE(action->isEnabled());
  int applied = 0;
  // Counts ColorsApplied signals to show that only OK emits one.
  QObject::connect(&form.LibraryCommands(), &TLibraryCommands::ColorsApplied, [&] { ++applied; });
  const results::TColorTable before = results::ProgramColorTable();

  WhenShown([&] {
    TdlgColorTbl& dialog = form.LibraryCommands().ColorsDialog();
    // Invert changes the dialog's copy of the table; Cancel must throw that change away.
    dialog.btnInvert->click();
    dialog.btnCancel->click();
  });
  action->trigger();
  EXPECT_EQ(results::ProgramColorTable(), before);
  EXPECT_EQ(applied, 0);

  WhenShown([&] {
    TdlgColorTbl& dialog = form.LibraryCommands().ColorsDialog();
    dialog.btnInvert->click();
    dialog.btnOk->click();
  });
  action->trigger();
  // The expected table is built the same way the dialog changed it: a copy of the table from
  // before, inverted once.
  results::TColorTable inverted = before;
  inverted.Invert();
  EXPECT_EQ(results::ProgramColorTable(), inverted);
  EXPECT_EQ(applied, 1);
}

}  // namespace
}  // namespace nodra::app
