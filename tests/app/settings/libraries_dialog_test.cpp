// The library list dialogs: adding, removing and editing entries with their
// checks, and the refresh that runs when the dialog closes.

#include "app/settings/libraries_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <deque>
#include <filesystem>
#include <fstream>

#include "modelapi/library_setup.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using test::App;
using test::TTempDir;
using Entries = std::vector<std::string>;

// The build's binary folder: SetUp copies its Partica.so into the temp folder as Models.so, so
// there is a model library file to add.
const std::string kBin = NODRA_BIN_DIR;
// Ending of a disabled entry: the '*' separator plus the ten-star name that the view shows in the
// name column. So path + kStars is how the list stores an entry whose file was missing.
const std::string kStars = "***********";

// What the user does in one showing of the add dialog.
struct TTyped {
  std::string name;
  std::string path;
  // false makes the scripted showing return false, the same as the user cancelling.
  bool ok = true;
};

// Fixture giving each test its own temp folder with two one-model .ntl files and a model library.
// The setup, list and recorder it holds are shared by every dialog the test builds.
class LibrariesDialogTest : public ::testing::Test {
 protected:
  // Polish is set so that messages and captions can be compared with their Polish texts.
  void SetUp() override {
    App();
    SetLanguage(TLanguage::Polish);
    filters_ = dir_.File("Filters.ntl");
    std::ofstream(filters_) << "model LowPass = { };\n";
    other_ = dir_.File("Other.ntl");
    std::ofstream(other_) << "model Other = { };\n";
    std::filesystem::copy_file(kBin + "/Partica.so", dir_.File("Models.so"));
  }

  // The dialog with the add dialog scripted: each showing takes the next
  // typed values and remembers the fields it was opened with.
  std::unique_ptr<TdlgLibraries> Dialog() {
    auto dialog = std::make_unique<TdlgLibraries>(setup_, ui_);
    // Replaces the modal showing of the add dialog. The fields are recorded before SetFields
    // overwrites them, so shown_ holds what each showing opened with.
    dialog->RunAddDialog = [this](TdlgAddLibrary& add) {
      shown_.push_back({add.Name().toStdString(), add.Path().toStdString()});
      // An empty script acts as a cancel, so a refusal that reopens the dialog ends once the typed
      // values run out.
      if (typed_.empty()) return false;
      TTyped t = typed_.front();
      typed_.pop_front();
      add.SetFields(QString::fromStdString(t.name), QString::fromStdString(t.path));
      return t.ok;
    };
    return dialog;
  }
  // The current item is the row that Remove and Properties act on.
  void Select(TdlgLibraries& dialog, int row) {
    dialog.lvLibraries->setCurrentItem(dialog.lvLibraries->topLevelItem(row));
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& e : ui_.entries) texts.push_back(e.text);
    return texts;
  }

  // These members are not reset between the rows of one test, so the row loops clear them by hand.
  TTempDir dir_{"libraries_dialog"};
  std::string filters_, other_;
  ntl::TKnownLibraryList list_;
  TRecordingUserInterface ui_;
  // Declared after list_ and ui_ because it is built from them, and members are constructed in
  // declaration order.
  modelapi::TLibrariesSetup setup_{list_, ui_, kBin};
  std::deque<TTyped> typed_;
  std::vector<std::pair<std::string, std::string>> shown_;
};

// Each row starts from a list holding only Other and clicks Add once. A refusal shows a message
// and reopens the add dialog, so `showings` counts the showings. For example, "OTHER" matches
// "Other" without regard to case and is refused; the second showing's "Mine" is then added. An
// empty name, or one that is not an identifier such as "2nd lib", takes the file's stem instead.
TEST_F(LibrariesDialogTest, AddingChecksTheFileAndTheNameAndCompletesTheName) {
  list_.Add(other_, "Other");
  const std::string taken = "Biblioteka o takim identyfikatorze już została zadeklarowana.";
  struct Row {
    const char* name;
    std::vector<TTyped> typed;
    Entries added;                   // entries appended to the list
    std::vector<std::string> shown;  // messages
    size_t showings;
  };
  const std::vector<Row> rows = {
      {"empty name takes the file's name", {{"", filters_}}, {filters_ + "*Filters"}, {}, 1},
      {"name trimmed", {{"  Flt_2 ", filters_}}, {filters_ + "*Flt_2"}, {}, 1},
      {"not an identifier takes the file's name", {{"2nd lib", filters_}}, {filters_ + "*Filters"}, {}, 1},
      {"missing file, then cancel",
       {{"X", dir_.File("Nosuch.ntl")}, {"", "", false}},
       {},
       {"Nie można odnaleźć pliku: \"" + dir_.File("Nosuch.ntl") + "\""},
       2},
      {"name taken in other case, then a free one",
       {{"OTHER", filters_}, {"Mine", filters_}},
       {filters_ + "*Mine"},
       {taken},
       2},
      {"completed name taken", {{"", other_}, {"", "", false}}, {}, {taken}, 2},
      {"dll name resolved to its so", {{"", dir_.File("Models.dll")}}, {dir_.File("Models.dll") + "*Models"}, {}, 1},
      {"cancel changes nothing", {{"Mine", filters_, false}}, {}, {}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Reset for each row, since one fixture serves every row of the test.
    list_.Entries = {other_ + "*Other"};
    ui_.entries.clear();
    shown_.clear();
    typed_.assign(row.typed.begin(), row.typed.end());
    auto dialog = Dialog();
    dialog->btnAdd->click();
    Entries expected{other_ + "*Other"};
    expected.insert(expected.end(), row.added.begin(), row.added.end());
    EXPECT_EQ(list_.Entries, expected);
    EXPECT_EQ(Messages(), row.shown);
    ASSERT_EQ(shown_.size(), row.showings);
    // Every showing opens with empty fields, including a reopen after a refusal.
    for (const auto& fields : shown_) EXPECT_EQ(fields, (std::pair<std::string, std::string>{"", ""}));
    // The view is rebuilt with one row for each list entry.
    EXPECT_EQ(dialog->lvLibraries->topLevelItemCount(), static_cast<int>(expected.size()));
  }
}

TEST_F(LibrariesDialogTest, ViewShowsNamesAndFilesWithItsCaptions) {
  list_.Add(filters_, "Filters");
  // Pushed directly rather than through Add, to get a disabled entry without a refresh.
  list_.Entries.push_back(dir_.File("Gone.ntl") + kStars);
  auto dialog = Dialog();
  EXPECT_EQ(dialog->windowTitle(), "Biblioteki");
  QTreeWidget* view = dialog->lvLibraries;
  EXPECT_EQ(view->headerItem()->text(0), "Identyfikator");
  EXPECT_EQ(view->headerItem()->text(1), QString::fromUtf8("Ścieżka  do pliku"));
  EXPECT_EQ(view->columnWidth(0), 90);
  EXPECT_EQ(view->columnWidth(1), 450);
  ASSERT_EQ(view->topLevelItemCount(), 2);
  EXPECT_EQ(view->topLevelItem(0)->text(0), "Filters");
  EXPECT_EQ(view->topLevelItem(0)->text(1), QString::fromStdString(filters_));
  EXPECT_EQ(view->topLevelItem(1)->text(0), "**********");
  EXPECT_EQ(dialog->btnAdd->text(), "&Dodaj...");
  EXPECT_EQ(dialog->btnRemove->text(), QString::fromUtf8("&Usuń"));
  EXPECT_EQ(dialog->btnProperties->text(), QString::fromUtf8("&Właściwości..."));
  EXPECT_TRUE(dialog->btnOk->isDefault());
  // The single add dialog the libraries dialog owns; Properties reuses it with another title.
  TdlgAddLibrary& add = dialog->AddDialog();
  EXPECT_EQ(add.windowTitle(), QString::fromUtf8("Dodaj nową bibliotekę"));
  EXPECT_TRUE(add.btnOk->isDefault());
  EXPECT_EQ(add.btnCancel->text(), "&Anuluj");
}

TEST_F(LibrariesDialogTest, RemovingTakesTheSelectedRowsEntry) {
  const std::string gone1 = dir_.File("Gone1.ntl"), gone2 = dir_.File("Gone2.ntl");
  list_.Entries = {gone1 + kStars, gone2 + kStars, filters_ + "*Filters"};
  auto dialog = Dialog();
  // With no current item, Remove does nothing.
  dialog->btnRemove->click();  // nothing selected
  EXPECT_EQ(list_.Entries.size(), 3u);
  // Both disabled rows carry the same name; the second one goes.
  Select(*dialog, 1);
  dialog->btnRemove->click();
  // Removal goes by row index, not by name, so the first of the two equal names stays.
  EXPECT_EQ(list_.Entries, (Entries{gone1 + kStars, filters_ + "*Filters"}));
  EXPECT_EQ(dialog->lvLibraries->topLevelItemCount(), 2);
}

// Properties edits the selected row, and on success removes it and appends the edited entry at the
// end. Example: "file changed" turns Filters into other_ + "*Filters" after Gone. A name another
// entry holds ("other" against "Other") is refused, and the row is left in place.
TEST_F(LibrariesDialogTest, PropertiesEditTheRowAndMoveItToTheEnd) {
  struct Row {
    const char* name;
    std::vector<TTyped> typed;
    Entries after;
    size_t messages;
  };
  const std::string gone = dir_.File("Gone.ntl");
  const std::vector<Row> rows = {
      {"own name in other case accepted", {{"FILTERS", filters_}},
       {other_ + "*Other", gone + kStars, filters_ + "*FILTERS"}, 0},
      {"another entry's name refused, reopened on the row",
       {{"other", filters_}, {"", "", false}},
       {filters_ + "*Filters", other_ + "*Other", gone + kStars}, 1},
      {"file changed", {{"Filters", other_}}, {other_ + "*Other", gone + kStars, other_ + "*Filters"}, 0},
      {"cancel", {{"Changed", filters_, false}}, {filters_ + "*Filters", other_ + "*Other", gone + kStars}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    list_.Entries = {filters_ + "*Filters", other_ + "*Other", gone + kStars};
    ui_.entries.clear();
    shown_.clear();
    typed_.assign(row.typed.begin(), row.typed.end());
    auto dialog = Dialog();
    Select(*dialog, 0);
    dialog->btnProperties->click();
    EXPECT_EQ(list_.Entries, row.after);
    EXPECT_EQ(ui_.entries.size(), row.messages);
    // Unlike Add, every showing here, including the reopen after a refusal, opens with the
    // selected row's name and file.
    for (const auto& fields : shown_)
      EXPECT_EQ(fields, (std::pair<std::string, std::string>{"Filters", filters_}));
    // The shared dialog says what it is for.
    EXPECT_EQ(dialog->AddDialog().windowTitle(), QString::fromUtf8("Właściwości biblioteki"));
    // The script is empty by now, so this showing cancels; only its title is checked.
    dialog->btnAdd->click();
    EXPECT_EQ(dialog->AddDialog().windowTitle(), QString::fromUtf8("Dodaj nową bibliotekę"));
  }
}

TEST_F(LibrariesDialogTest, DisabledEntryWithAMissingFileIsMarkedAndEnabledAgainByEditing) {
  const std::string gone = dir_.File("Gone.ntl");
  list_.Add(gone, "Gone");
  list_.Add(filters_, "Filters");
  auto dialog = Dialog();
  dialog->show();
  // Closing runs the refresh. It rewrites the entry with the missing file to path + kStars and
  // warns once. It also loads Filters, so FindLibrarySource then finds it.
  dialog->btnOk->click();  // closing refreshes
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(list_.Entries[0], gone + kStars);
  ASSERT_EQ(ui_.entries.size(), 1u);
  EXPECT_EQ(ui_.entries[0].kind, TMsgKind::Warning);
  EXPECT_EQ(dialog->lvLibraries->topLevelItem(0)->text(0), "**********");
  EXPECT_NE(setup_.FindLibrarySource("Filters"), nullptr);

  // The file comes back; editing the row with its name enables the entry.
  std::ofstream(gone) << "model Back = { };\n";
  typed_ = {{"Gone", gone}};
  Select(*dialog, 0);
  // The edit moves row 0 to the end and stores it with its name again, so it is no longer
  // disabled.
  dialog->btnProperties->click();
  dialog->reject();  // any close refreshes
  EXPECT_EQ(list_.Entries, (Entries{filters_ + "*Filters", gone + "*Gone"}));
  EXPECT_NE(setup_.FindLibrarySource("Gone"), nullptr);
  // Still only the first warning: the refresh after the edit finds Gone.ntl present and adds none.
  EXPECT_EQ(ui_.entries.size(), 1u);
}

TEST_F(LibrariesDialogTest, BrowseFillsPathAndNameFromTheChosenFile) {
  auto dialog = Dialog();
  TdlgAddLibrary& add = dialog->AddDialog();
  QString filter;
  // Stands in for the file chooser. It records the filter it is given and returns the chosen path.
  add.ChooseFile = [&](const QString& f) {
    filter = f;
    return QString::fromStdString(dir_.File("Models.so"));
  };
  add.btnBrowse->click();
  EXPECT_EQ(add.Path().toStdString(), dir_.File("Models.so"));
  // The name is filled from the chosen file's stem.
  EXPECT_EQ(add.Name(), "Models");
  EXPECT_EQ(filter, "Pliki Nodra (*.ntl);;Biblioteki modeli (*.dll *.so)");
  // An empty choice, as from a cancelled chooser, leaves the fields as they were.
  add.ChooseFile = [](const QString&) { return QString(); };
  add.btnBrowse->click();
  EXPECT_EQ(add.Name(), "Models");
}

}  // namespace
}  // namespace nodra::app
