// Saving a drawn project as a library class from the main window: the
// dialog's rules (OK, library choice, file, default name), the File menu
// commands that follow the mode, a saved symbol placed at once in another
// open project, and the compression switch with its check mark.

#include "app/schematic/add_to_library_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <fstream>
#include <sstream>

#include "app/main/class_library_commands.h"
#include "app/main/main_form.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "project/project_settings.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

// Reads in binary mode so the saved text is compared with its CRLF ends as written.
std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class AddToLibraryTest : public ::testing::Test {
 protected:
  // The list of known libraries is saved, and StdLibrary from the build folder is added if it is
  // missing, so projects that include it can load. TearDown puts the saved list back, so libraries
  // a test adds do not reach later tests.
  void SetUp() override {
    test::App();
    SetLanguage(TLanguage::Polish);
    saved_ = ntl::KnownLibraries().Entries;
    auto& known = ntl::KnownLibraries();
    if (!known.FileOfName("StdLibrary")) known.Add(std::string(NODRA_BIN_DIR) + "/StdLibrary.ntl", "StdLibrary");
  }
  void TearDown() override { ntl::KnownLibraries().Entries = saved_; }

  std::vector<std::string> saved_;
  TRecordingUserInterface ui_{TAnswer::Yes};
};

TEST_F(AddToLibraryTest, DialogEnablesOkFillsTheFileAndOffersTheClassName) {
  // The desktop is given only the user interface; its name fields and compression switch are what
  // Fill reads.
  project::TDesktop desktop(project::TDesktopContext{&ui_, nullptr, nullptr, nullptr});
  desktop.SaveAsModelStr = "Amp";
  desktop.DefGraphicStr = "AmpSym";
  desktop.SaveAsGraphicStr = "AmpSym";
  desktop.DefModelStr = "Amp";
  desktop.ClassDefCompressed = true;
  TdlgAddToLibrary dialog;
  const std::vector<std::pair<std::string, std::string>> libraries = {{"StdLibrary", "/lib/std.ntl"},
                                                                       {"Mine", "/home/mine.ntl"}};

  // Kind 1 shows the model name as class and the graphic name as partner, hides the default name
  // field and leaves no library chosen.
  dialog.Fill(1, desktop, libraries);
  EXPECT_EQ(dialog.windowTitle().toStdString(), Msg(72740));
  EXPECT_EQ(dialog.edClass->text(), "Amp");
  EXPECT_EQ(dialog.lblPartner->text().toStdString(), Msg(72743));
  EXPECT_EQ(dialog.edPartner->text(), "AmpSym");
  EXPECT_TRUE(dialog.edDefName->isHidden());
  EXPECT_FALSE(dialog.chkStandalone->isChecked());
  EXPECT_EQ(dialog.cbLibrary->count(), 2);
  EXPECT_EQ(dialog.cbLibrary->currentIndex(), -1);

  // OK only while the trimmed class name is not empty.
  for (const auto& [text, enabled] : std::vector<std::pair<QString, bool>>{
           {"", false}, {"   ", false}, {"X", true}, {" Y ", true}}) {
    dialog.edClass->setText(text);
    EXPECT_EQ(dialog.btnOk->isEnabled(), enabled) << text.toStdString();
  }

  // Choosing a library fills the file; typing in the file forgets the choice.
  dialog.cbLibrary->setCurrentIndex(1);
  // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so the
  // signal is sent by hand.
  emit dialog.cbLibrary->activated(1);
  EXPECT_EQ(dialog.edFile->text(), "/home/mine.ntl");
  emit dialog.edFile->textEdited("/home/other.ntl");
  EXPECT_EQ(dialog.cbLibrary->currentIndex(), -1);
  // A chosen file of a listed library selects it.
  dialog.ChooseFile = [] { return QStringLiteral("/lib/std.ntl"); };
  dialog.BrowseClick();
  EXPECT_EQ(dialog.edFile->text(), "/lib/std.ntl");
  EXPECT_EQ(dialog.cbLibrary->currentIndex(), 0);

  // Kind 2 swaps the roles: the model name becomes the partner and the default name field is
  // shown. The file chosen before, and with it library index 0, survive the refill.
  dialog.Fill(2, desktop, libraries);
  EXPECT_EQ(dialog.windowTitle().toStdString(), Msg(72741));
  EXPECT_EQ(dialog.lblPartner->text().toStdString(), Msg(72744));
  EXPECT_EQ(dialog.edPartner->text(), "Amp");
  EXPECT_FALSE(dialog.edDefName->isHidden());
  EXPECT_EQ(dialog.cbLibrary->currentIndex(), 0);  // the file stays, and its library
  // Entering the empty default name copies the class name; a name typed stays.
  dialog.edClass->setText(" Gain ");
  QFocusEvent in(QEvent::FocusIn);
  // The focus-in event is sent directly, because the empty default name is filled from the trimmed
  // class name only when the field gains focus. A name already typed is left alone.
  QApplication::sendEvent(dialog.edDefName, &in);
  EXPECT_EQ(dialog.edDefName->text(), "Gain");
  dialog.edDefName->setText("G");
  QApplication::sendEvent(dialog.edDefName, &in);
  EXPECT_EQ(dialog.edDefName->text(), "G");

  // The request takes the trimmed class name, the partner, the default name and the library file
  // from the fields as they stand.
  const project::TSaveAsClassRequest r = dialog.Request();
  EXPECT_EQ(r.Kind, 2);
  EXPECT_EQ(r.ClassName, "Gain");
  EXPECT_EQ(r.DefaultPartner, "Amp");
  EXPECT_EQ(r.DefaultName, "G");
  EXPECT_FALSE(r.Standalone);
  EXPECT_EQ(r.LibraryFile, "/lib/std.ntl");
}

TEST_F(AddToLibraryTest, SavedSymbolIsPlacedInAnotherProjectAndCompressionIsMarked) {
  test::TTempDir dir("add_to_library");
  const std::string library = dir.File("mine.ntl");
  // An empty file is registered as the library Mine, so after the save it holds only the new
  // class.
  std::ofstream(library, std::ios::binary) << "";
  ntl::KnownLibraries().Add(library, "Mine");
  // Writes a project together with a settings file that opens it in graphics mode, and returns its
  // path.
  const auto project = [&](const std::string& name, const char* text) {
    const std::string file = dir.File(name);
    std::ofstream(file, std::ios::binary) << text;
    std::ofstream(project::SettingsFileOf(file), std::ios::binary) << "[Global]\r\nEditMode=Graphics\r\n";
    return QString::fromStdString(file);
  };
  const QString symbol = project("s.ntl",
                                 "model Main = {\r\n};\r\n"
                                 "graphic Main = {\r\n  obj #1 = Pin { X = -2; };\r\n  obj #2 = Pin { X = 2; };\r\n"
                                 "  obj L1 = Line { X1 = -2; X2 = 2; };\r\n};\r\n");
  const QString other = project("b.ntl", "include StdLibrary;\r\nmodel Main = {\r\n};\r\ngraphic Main = {\r\n};\r\n");
  const QString text = project("t.ntl", "circuit T;\r\n");
  // The text project's settings are written again so that it opens in text mode.
  std::ofstream(project::SettingsFileOf(text.toStdString()), std::ios::binary) << "[Global]\r\nEditMode=Text\r\n";

  TMainForm form(&ui_, NODRA_BIN_DIR);
  QMdiSubWindow* textWindow = form.OpenProject(text);
  QMdiSubWindow* otherWindow = form.OpenProject(other);
  QMdiSubWindow* symbolWindow = form.OpenProject(symbol);
  ASSERT_TRUE(textWindow && otherWindow && symbolWindow);
  // The three file commands follow the mode of the active window. They are disabled for the text
  // project and enabled for the drawn one. UpdateMenuItems runs after each switch so the actions
  // are refreshed.
  for (TCmd cmd : {TCmd::FileSaveModel, TCmd::FileSaveGraphic, TCmd::FileCompression}) {
    form.MdiArea().setActiveSubWindow(textWindow);
    form.UpdateMenuItems();
    EXPECT_FALSE(form.Action(cmd)->isEnabled()) << "text mode";
    form.MdiArea().setActiveSubWindow(symbolWindow);
    form.UpdateMenuItems();
    EXPECT_TRUE(form.Action(cmd)->isEnabled()) << "graphics mode";
  }
  project::TDesktop* b = nullptr;
  for (project::TDesktop* d : form.Desktops())
    if (d->ProjectFile == other.toStdString()) b = d;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->PlaceByClass("Link"), nullptr);  // not there yet
  // Cleared so the last entry read after the save comes from it.
  ui_.entries.clear();

  int shown = 0;
  // RunDialog stands in for showing the dialog. It fills the fields as a user would and picks Mine
  // with an explicit activated signal so the file field is filled. Returning true counts as OK.
  form.ClassLibraryCommands().RunDialog = [&](TdlgAddToLibrary& dialog) {
    ++shown;
    dialog.edClass->setText("Link");
    dialog.edPartner->setText("R");
    dialog.edDefName->setText("K");
    dialog.cbLibrary->setCurrentIndex(dialog.cbLibrary->findText("Mine"));
    emit dialog.cbLibrary->activated(dialog.cbLibrary->currentIndex());
    return true;
  };
  form.Action(TCmd::FileSaveGraphic)->trigger();
  EXPECT_EQ(shown, 1);
  // The library file must now hold a symbol definition of class Link.
  EXPECT_NE(ReadAll(library).find("graphic Link = Symbol {"), std::string::npos) << ReadAll(library);
  ASSERT_FALSE(ui_.entries.empty());
  EXPECT_EQ(ui_.entries.back().text, Msg(project::kMsgGraphicSaved));
  // The other drawn project knows the new class at once.
  ASSERT_NE(b->PlaceByClass("Link"), nullptr);
  b->CancelPlacement();

  // Compression: the mark follows the project's switch and the file is saved with it.
  form.MdiArea().setActiveSubWindow(otherWindow);
  form.UpdateMenuItems();
  QAction* compression = form.Action(TCmd::FileCompression);
  EXPECT_FALSE(compression->isChecked());
  // Committing a placed R gives b an element of class R. Whether its external model line is
  // written shows if the file was saved compressed.
  ASSERT_NE(b->PlaceByClass("R"), nullptr);
  b->CommitPlacement();
  b->CancelPlacement();
  // Each trigger flips the project's switch and the check mark and saves the file. Compressed, the
  // text keeps its include and has no external model R line; uncompressed, that line is written.
  compression->trigger();
  EXPECT_TRUE(b->ClassDefCompressed);
  EXPECT_TRUE(compression->isChecked());
  std::string saved = ReadAll(other.toStdString());
  EXPECT_TRUE(saved.starts_with("include StdLibrary;")) << saved;
  EXPECT_EQ(saved.find("external model R;"), std::string::npos) << saved;
  compression->trigger();
  EXPECT_FALSE(b->ClassDefCompressed);
  EXPECT_FALSE(compression->isChecked());
  saved = ReadAll(other.toStdString());
  EXPECT_NE(saved.find("external model R;"), std::string::npos) << saved;
  for (project::TDesktop* d : form.Desktops()) d->Discarding = true;
}

}  // namespace
}  // namespace nodra::app
