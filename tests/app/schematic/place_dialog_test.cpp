// The insert dialog in the main window over the drawn RC low-pass, driven
// by synthetic keys and clicks: "Inny element..." opens it, typing and the
// arrow keys choose a class, the preview and "&Wstaw" follow the choice, and
// OK leaves the element floating under the cursor. The property editor's
// browse button opens it in class-change mode; the new symbol's DefModel
// changes the model too, and one undo restores both.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "app/main/action_registry.h"
#include "app/main/main_form.h"
#include "app/schematic/place_dialog.h"
#include "app/schematic/property_editor.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "project/place_dialog_messages.h"
#include "schematic/graph_element.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using test::App;
using test::TTempDir;

// Fixture: each test gets its own copy of the drawn RC low-pass example in a fresh temporary
// directory, opened in a shown 1000 x 700 main window with Polish texts. The expected captions and
// class names below depend on that language.
class PlaceDialogWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    SetLanguage(TLanguage::Polish);
    // Both the project and its settings file are copied side by side. The assert below requires
    // the project to open in graphics mode.
    for (const char* name : {"rc_lowpass_drawn.ntl", "rc_lowpass_drawn.ini"})
      std::filesystem::copy_file(std::string(NODRA_SOURCE_DIR "/examples/") + name, dir_.File(name));
    form_ = std::make_unique<TMainForm>(&ui_, NODRA_BIN_DIR);
    form_->resize(1000, 700);
    form_->show();
    // A failed ASSERT in SetUp ends the test before its body runs, so the body can rely on an open
    // project.
    ASSERT_TRUE(form_->OpenProject(QString::fromStdString(dir_.File("rc_lowpass_drawn.ntl"))));
    desktop_ = form_->ActiveDesktop();
    ASSERT_TRUE(desktop_ && desktop_->EditMode == project::kModeGraphics);
    // Pending show and layout events run here, before the test starts driving widgets.
    QApplication::processEvents();
  }
  void TearDown() override {
    // desktop_ stays null if SetUp failed before reading it, hence the check. The desktop is
    // marked as discarded before the form that holds it is destroyed.
    if (desktop_) desktop_->Discarding = true;
    form_.reset();
  }

  // The form owns one dialog that is reused for every opening. That is why the second opening in
  // the first test still shows the kind and the row chosen the first time.
  TdlgPlaceElement& Dialog() { return form_->PlaceDialog(); }
  // What the user does once the modal dialog shows.
  void WhenShown(std::function<void(TdlgPlaceElement&)> act) {
    // A zero-delay single shot runs only once the event loop spins, which is inside the modal
    // dialog started by the trigger or click that follows. If the action leaves the dialog open,
    // reject() closes it so the modal call returns instead of hanging the test.
    QTimer::singleShot(0, form_.get(), [this, act] {
      ASSERT_TRUE(Dialog().isVisible());
      act(Dialog());
      if (Dialog().isVisible()) Dialog().reject();
    });
  }
  // sendEvent delivers the press and the release synchronously to the widget itself, so keyboard
  // focus does not matter.
  static void Key(QWidget& target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &release);
  }
  // Selecting all and pressing Backspace empties the box. Each character then becomes a letter key
  // code, so this works only for letters. For example, 'o' upper-cases to 'O', giving Qt::Key_A +
  // 14 = Qt::Key_O, while the event text stays "o".
  static void Type(QLineEdit& box, const QString& text) {
    box.selectAll();
    Key(box, Qt::Key_Backspace);
    for (QChar c : text) Key(box, Qt::Key_A + (c.toUpper().unicode() - 'A'), QString(c));
  }
  // Yields an empty string when no row is current, so the comparison fails instead of
  // dereferencing null.
  std::string ChosenRow(TdlgPlaceElement& d) {
    return d.ClassList().currentItem() ? d.ClassList().currentItem()->text().toStdString() : "";
  }
  // Neither lookup checks its result, so the named element must exist in both the model and the
  // drawing.
  ntl::TPropertyList& Model(const char* name) { return *desktop_->ModelMain()->Find(name)->Element()->Properties; }
  ntl::TPropertyList& Symbol(const char* name) { return *desktop_->Drawing.FindElement(name)->Properties; }

  TTempDir dir_{"place_dialog"};
  // Every question the program asks is answered No.
  TRecordingUserInterface ui_{TAnswer::No};
  std::unique_ptr<TMainForm> form_;
  project::TDesktop* desktop_ = nullptr;
};

TEST_F(PlaceDialogWindow, TypingAndArrowsChooseAndOkPlacesAFloatingElement) {
  QAction* other = form_->Action(TCmd::InsertOther);
  ASSERT_TRUE(other->isEnabled()) << "graphics mode";
  EXPECT_EQ(other->shortcut(), QKeySequence(Qt::Key_Insert));
  bool sawNoPicture = false;
  WhenShown([&](TdlgPlaceElement& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), Msg(project::kMsgInsertObject));
    EXPECT_TRUE(d.ModelsButton().isChecked()) << "models first";
    // Dz is a model without a symbol: nothing to show, nothing to insert.
    Type(d.NameBox(), QStringLiteral("dz"));
    EXPECT_EQ(ChosenRow(d), "Dz");
    EXPECT_EQ(d.ModelLabel().text(), "Dz");
    EXPECT_TRUE(d.GraphicLabel().text().isEmpty());
    // Stored here and checked after trigger() returns, outside the callback.
    sawNoPicture = !d.PictureShown();
    EXPECT_FALSE(d.InsertButton().isEnabled());

    // Switching to graphics lists symbols. "opa" then matches OpAmp first, while the box keeps the
    // typed text.
    d.GraphicsButton().click();
    Type(d.NameBox(), QStringLiteral("opa"));
    EXPECT_EQ(ChosenRow(d), "OpAmp");
    EXPECT_EQ(d.NameBox().text(), "opa") << "typing keeps what was typed";
    Key(d.NameBox(), Qt::Key_Down);
    EXPECT_EQ(ChosenRow(d), "OpAmpLim");
    EXPECT_EQ(d.NameBox().selectedText(), "OpAmpLim") << "the arrow shows the whole name, selected";
    Key(d.NameBox(), Qt::Key_Up);
    EXPECT_EQ(ChosenRow(d), "OpAmp");
    EXPECT_EQ(d.GraphicLabel().text(), "OpAmp");
    EXPECT_EQ(d.ModelLabel().text(), "OpAmp");
    EXPECT_TRUE(d.PictureShown());
    EXPECT_TRUE(d.InsertButton().isEnabled());
    // Inserting closes the dialog, so trigger() returns with the element already floating under
    // the cursor.
    d.InsertButton().click();
  });
  other->trigger();
  EXPECT_TRUE(sawNoPicture) << "the panel instead of a picture";
  ASSERT_TRUE(desktop_->EditSession.Placing());
  ASSERT_EQ(desktop_->EditSession.Floating.size(), 1u);
  const std::string name = desktop_->EditSession.Floating.front()->Name();
  EXPECT_EQ(name, "U1");
  EXPECT_EQ(Symbol(name.c_str()).BaseClass, "OpAmp");
  EXPECT_EQ(Model(name.c_str()).BaseClass, "OpAmp");
  // Placement is ended so that the next trigger starts from an idle session.
  desktop_->CancelPlacement();

  // Cancel places nothing; the dialog kept the kind and the class.
  WhenShown([&](TdlgPlaceElement& d) {
    EXPECT_TRUE(d.GraphicsButton().isChecked());
    EXPECT_EQ(ChosenRow(d), "OpAmp");
  });
  other->trigger();
  EXPECT_FALSE(desktop_->EditSession.Placing());
}

TEST_F(PlaceDialogWindow, BrowseChangesTheClassAndTheModelWithOneUndo) {
  TPropertyEditor& editor = form_->PropertyEditor();
  // The element is selected and loaded into the editor. Page 1 is the graphic page, whose browse
  // button opens the dialog in class-change mode.
  desktop_->Drawing.Select(desktop_->Drawing.FindEntry("R1"));
  editor.LoadSelection();
  editor.Pages().setCurrentIndex(1);
  ASSERT_EQ(editor.NameBox().text(), "R1");
  ASSERT_TRUE(editor.BrowseButton().isVisible());
  ASSERT_TRUE(editor.BrowseButton().isEnabled());
  WhenShown([&](TdlgPlaceElement& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), Msg(project::kMsgChangeObjectClass));
    EXPECT_EQ(ChosenRow(d), "R") << "the current class preselected";
    EXPECT_TRUE(d.GraphicsButton().isChecked()) << "the graphic page shows symbols";
    // In class-change mode only symbols can be chosen.
    EXPECT_FALSE(d.ModelsButton().isEnabled());
    Type(d.NameBox(), QStringLiteral("c"));
    EXPECT_EQ(ChosenRow(d), "C");
    d.InsertButton().click();
  });
  editor.BrowseButton().click();
  EXPECT_EQ(Symbol("R1").BaseClass, "C");
  EXPECT_EQ(Model("R1").BaseClass, "C") << "the new symbol's DefModel";
  EXPECT_EQ(editor.ClassBox().currentText(), "C");
  EXPECT_EQ(Dialog().windowTitle().toStdString(), Msg(project::kMsgInsertObject)) << "the caption returns";

  // A single undo reverts the symbol class, the model class and the model's values. R returns to
  // 1000, its "1k".
  form_->Action(TCmd::EditUndo)->trigger();
  EXPECT_EQ(Symbol("R1").BaseClass, "R");
  EXPECT_EQ(Model("R1").BaseClass, "R");
  EXPECT_EQ(Model("R1").GetFloat("R"), 1000);

  // Cancel changes nothing.
  WhenShown([](TdlgPlaceElement& d) { d.reject(); });
  // R1 is selected again because the undo left the selection empty.
  desktop_->Drawing.Select(desktop_->Drawing.FindEntry("R1"));
  editor.LoadSelection();
  editor.BrowseButton().click();
  EXPECT_EQ(Symbol("R1").BaseClass, "R");
}

}  // namespace
}  // namespace nodra::app
