// The property editor in the main window, driven by synthetic events over
// the drawn RC low-pass: a click on a resistor fills the rows, a double
// click on a row edits its value in the property changer (a refused value
// changes nothing), the name box renames with undo, text mode hides the
// window, and a double click on a value text in the drawing asks through
// the same changer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "app/main/action_registry.h"
#include "app/main/main_form.h"
#include "app/schematic/mdi_child_schematic.h"
#include "app/schematic/property_changer.h"
#include "app/schematic/property_editor.h"
#include "app/schematic/schematic_view.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "schematic/graph_element.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using project::TPropertyPage;
using test::App;
using test::TTempDir;

// Records the text of each message shown and answers No to every question. The tests count the
// recorded messages to see whether a refused value reported its error.
struct TMessages : IUserInterface {
  std::vector<std::string> Shown;
  void ShowMessage(const std::string& text, TMsgKind) override { Shown.push_back(text); }
  TAnswer Ask(const std::string&, TButtons) override { return TAnswer::No; }
  void SetStatus(const std::string&) override {}
};

// Same project setup as the place dialog tests, plus the schematic window itself. ZoomToFit brings
// the whole drawing into view, so drawing coordinates such as (2.4, 4) land on screen.
class PropertyEditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    SetLanguage(TLanguage::Polish);
    for (const char* name : {"rc_lowpass_drawn.ntl", "rc_lowpass_drawn.ini"})
      std::filesystem::copy_file(std::string(NODRA_SOURCE_DIR "/examples/") + name, dir_.File(name));
    form_ = std::make_unique<TMainForm>(&ui_, NODRA_BIN_DIR);
    form_->resize(1000, 700);
    form_->show();
    ASSERT_TRUE(form_->OpenProject(QString::fromStdString(dir_.File("rc_lowpass_drawn.ntl"))));
    desktop_ = form_->ActiveDesktop();
    ASSERT_TRUE(desktop_ && desktop_->EditMode == project::kModeGraphics);
    // The cast fails, and the ASSERT stops the test, if the active subwindow is not a schematic
    // window.
    window_ = qobject_cast<TMDIChildSchematic*>(form_->MdiArea().activeSubWindow());
    ASSERT_TRUE(window_);
    window_->View().ZoomToFit();
    QApplication::processEvents();
  }
  void TearDown() override {
    if (desktop_) desktop_->Discarding = true;
    form_.reset();
  }

  TPropertyEditor& Editor() { return form_->PropertyEditor(); }
  // The list of whichever page the editor core has current. After Pages().setCurrentIndex(1) this
  // becomes the graphic page's list.
  QListWidget& List() { return Editor().List(Editor().Core().Page()); }
  // The move comes first so the view knows the hover position before the press, as it would with a
  // real mouse. The press holds the left button; the move and the release hold none.
  void ClickAt(Extended x, Extended y) {
    TSchematicView& view = window_->View();
    QPoint at(view.ScreenX(x), view.ScreenY(y));
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, QPointF(at), QPointF(view.viewport()->mapToGlobal(at)),
                        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier, &mouse_);
      QApplication::sendEvent(view.viewport(), &event);
    }
  }
  // A double click on the row with that text.
  void DoubleClickRow(const QString& row) {
    // The row must match exactly and be unique. A failed ASSERT inside this void helper ends only
    // the helper, not the calling test.
    QList<QListWidgetItem*> found = List().findItems(row, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << row.toStdString();
    QPoint at = List().visualItemRect(found.front()).center();
    QWidget* port = List().viewport();
    // Press, release, double-click, release is the sequence a real double click delivers. The
    // button counts as held on the press and on the double-click event.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
      const bool down = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
      QMouseEvent event(type, QPointF(at), QPointF(port->mapToGlobal(at)), Qt::LeftButton,
                        down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier, &mouse_);
      QApplication::sendEvent(port, &event);
    }
  }
  // The changer, when it shows, gets value typed and OK (or Cancel).
  void AnswerChanger(const QString& value, bool ok = true) {
    // Queued so it runs inside the changer's modal loop. The property path and the shown value are
    // saved before the value box is overwritten.
    QTimer::singleShot(0, form_.get(), [this, value, ok] {
      TPropertyChanger& changer = form_->PropertyChanger();
      asked_ = changer.PropertyBox().text();
      shownValue_ = changer.ValueBox().text();
      changer.ValueBox().setText(value);
      if (ok)
        changer.OkButton().click();
      else
        changer.reject();
    });
  }
  ntl::TPropertyList& Model(const char* name) { return *desktop_->ModelMain()->Find(name)->Element()->Properties; }

  TTempDir dir_{"property_editor"};
  TMessages ui_;
  std::unique_ptr<TMainForm> form_;
  project::TDesktop* desktop_ = nullptr;
  TMDIChildSchematic* window_ = nullptr;
  // Every synthetic mouse event names this device as its source.
  QPointingDevice mouse_{QStringLiteral("test mouse"), 1, QInputDevice::DeviceType::Mouse,
                         QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3};
  QString asked_, shownValue_;
};

TEST_F(PropertyEditorWindow, FollowsTheSelectionAndEditsAValue) {
  EXPECT_TRUE(Editor().isVisible());
  // With nothing selected, the editor shows the top-level "Main".
  EXPECT_EQ(Editor().NameBox().text(), "Main") << "nothing selected";
  EXPECT_TRUE(form_->Action(TCmd::ViewPropertyEditor)->isEnabled());

  ClickAt(2.4L, 4);  // R1's left lead
  ASSERT_EQ(desktop_->Drawing.SelectedNames, std::vector<std::string>{"R1"});
  EXPECT_EQ(Editor().NameBox().text(), "R1");
  EXPECT_EQ(Editor().ClassBox().currentText(), "R");
  // The "<.>" row at the top leads one level up. Double-clicking it later returns from R1.L1 to
  // R1.
  EXPECT_EQ(List().item(0)->text(), "<.>");
  ASSERT_EQ(List().findItems("float R = 1k;", Qt::MatchExactly).size(), 1);

  AnswerChanger("4.7k");
  DoubleClickRow("float R = 1k;");
  EXPECT_EQ(asked_, "R1.R");
  EXPECT_EQ(shownValue_, "1k");
  // "4.7k" is read with its scale letter, so 4.7 x 1000 = 4700.
  EXPECT_EQ(Model("R1").GetFloat("R"), 4700);
  EXPECT_EQ(List().findItems("float R = 4.7k;", Qt::MatchExactly).size(), 1);
  EXPECT_TRUE(desktop_->Modified);

  // A value the compiler refuses: its message, and nothing changes.
  AnswerChanger("4.7k*");
  DoubleClickRow("float R = 4.7k;");
  // Exactly one message, the refusal of "4.7k*". The model keeps 4700.
  EXPECT_EQ(ui_.Shown.size(), 1u);
  EXPECT_EQ(Model("R1").GetFloat("R"), 4700);

  // Cancel changes nothing either.
  AnswerChanger("1", false);
  DoubleClickRow("float R = 4.7k;");
  EXPECT_EQ(Model("R1").GetFloat("R"), 4700);

  // One undo goes back to 1000, so neither the refused edit nor the cancelled one left an undo
  // step behind.
  form_->Action(TCmd::EditUndo)->trigger();
  EXPECT_EQ(Model("R1").GetFloat("R"), 1000);
  EXPECT_EQ(Editor().NameBox().text(), "Main") << "undo leaves nothing selected, and the editor follows";
  ClickAt(2.4L, 4);
  EXPECT_EQ(List().findItems("float R = 1k;", Qt::MatchExactly).size(), 1);

  // The symbol's page shows the placement and the parts.
  Editor().Pages().setCurrentIndex(1);
  EXPECT_EQ(List().findItems("float ActX = 4;", Qt::MatchExactly).size(), 1);
  // Double-clicking an object row steps into that part. While inside a part, the name box cannot
  // be edited.
  DoubleClickRow("obj L1 = Line {};");
  EXPECT_EQ(Editor().Status(TPropertyPage::Graphic).text(), "R1.L1");
  EXPECT_FALSE(Editor().NameBox().isEnabled());
  DoubleClickRow("<.>");
  EXPECT_EQ(Editor().Status(TPropertyPage::Graphic).text(), "R1");
}

TEST_F(PropertyEditorWindow, RenameInTheNameBoxWithUndo) {
  ClickAt(2.4L, 4);
  ASSERT_EQ(Editor().NameBox().text(), "R1");
  auto enter = [&](const QString& name) {
    Editor().NameBox().setText(name);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&Editor().NameBox(), &press);
  };
  // Refused with message 65622, and the box shows the old name again.
  enter(QStringLiteral("C1"));
  ASSERT_EQ(ui_.Shown.size(), 1u);
  EXPECT_EQ(ui_.Shown.back(), Msg(65622));
  EXPECT_EQ(Editor().NameBox().text(), "R1") << "refused: the old name again";

  // An accepted name renames both the model element and the drawn symbol, and one undo renames
  // both back.
  enter(QStringLiteral("Rin"));
  EXPECT_TRUE(desktop_->ModelMain()->Find("Rin"));
  EXPECT_TRUE(desktop_->Drawing.FindElement("Rin"));
  EXPECT_EQ(Editor().NameBox().text(), "Rin");
  form_->Action(TCmd::EditUndo)->trigger();
  EXPECT_TRUE(desktop_->ModelMain()->Find("R1"));
  EXPECT_EQ(Editor().NameBox().text(), "R1");
}

TEST_F(PropertyEditorWindow, HiddenInTextModeAndWhenSwitchedOff) {
  ASSERT_TRUE(Editor().isVisible());
  // Text mode hides the editor and disables its menu item, but Wanted stays set so graphics mode
  // brings it back.
  form_->Action(TCmd::EditTextMode)->trigger();
  ASSERT_EQ(desktop_->EditMode, project::kModeText);
  EXPECT_FALSE(Editor().isVisible());
  EXPECT_FALSE(form_->Action(TCmd::ViewPropertyEditor)->isEnabled());
  EXPECT_TRUE(Editor().Wanted()) << "it comes back with graphics mode";
  form_->Action(TCmd::EditGraphicMode)->trigger();
  // desktop_ is read again rather than assumed to survive the mode switch. The editor core must
  // then point at that same desktop.
  desktop_ = form_->ActiveDesktop();
  ASSERT_TRUE(desktop_ && desktop_->EditMode == project::kModeGraphics);
  EXPECT_TRUE(Editor().isVisible());
  EXPECT_EQ(Editor().Core().Project(), desktop_);

  form_->Action(TCmd::ViewPropertyEditor)->trigger();
  EXPECT_FALSE(Editor().isVisible());
  EXPECT_FALSE(form_->Action(TCmd::ViewPropertyEditor)->isChecked());
  form_->Action(TCmd::ViewPropertyEditor)->trigger();
  EXPECT_TRUE(Editor().isVisible());
  // Its own close button switches it off as the menu does.
  Editor().close();
  EXPECT_FALSE(Editor().Wanted());
  EXPECT_FALSE(form_->Action(TCmd::ViewPropertyEditor)->isChecked());
  form_->Action(TCmd::EditTextMode)->trigger();
  form_->Action(TCmd::EditGraphicMode)->trigger();
  EXPECT_FALSE(Editor().isVisible()) << "it stays off";
}

TEST_F(PropertyEditorWindow, ValueTextInTheDrawingAsksThroughTheChanger) {
  // The value text drawn beside R1. Editing it opens the changer for the model's R, the same as a
  // row double-click.
  schematic::TGraphElement* value = desktop_->Drawing.FindElement("R1.Value");
  ASSERT_TRUE(value);
  AnswerChanger("2.2k");
  value->Edit();
  EXPECT_EQ(asked_, "R1.R");
  EXPECT_EQ(Model("R1").GetFloat("R"), 2200);
}

}  // namespace
}  // namespace nodra::app
