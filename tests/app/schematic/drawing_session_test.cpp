// One session as a user has it: a new empty project drawn in graphics mode
// (a source, two resistors and a ground placed and wired with the mouse),
// the values set in the property editor, the operating point computed, and
// the divider's voltage in the DC value window equal to what nodra-cli
// computes for the saved file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/graph/watch_dialogs.h"
#include "app/main/action_registry.h"
#include "app/main/main_form.h"
#include "app/schematic/mdi_child_schematic.h"
#include "app/schematic/property_changer.h"
#include "app/schematic/property_editor.h"
#include "app/schematic/schematic_view.h"
#include "ntl/custom_element.h"
#include "ntl/messages.h"
#include "ntl/scaled.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "schematic/graph_element.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using test::App;
using test::TTempDir;

// Stores each message instead of showing it, answers Yes to every question and drops status text,
// so nothing waits for a user.
struct TQuietUi : IUserInterface {
  std::vector<std::string> Shown;
  void ShowMessage(const std::string& text, TMsgKind) override { Shown.push_back(text); }
  TAnswer Ask(const std::string&, TButtons) override { return TAnswer::Yes; }
  void SetStatus(const std::string&) override {}
};

// Reads in binary mode and returns the whole file as one string.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The node each terminal of the model Main is bound to ("R1.#2" -> "Net2").
std::map<std::string, std::string> Bindings(ntl::TPropertyList& main) {
  std::map<std::string, std::string> result;
  for (ntl::TProperty* p : main.Items()) {
    // Only object properties whose element has its own property list and is not Marked count. Each
    // node alias of theirs with a target adds one entry.
    if (p->Kind != ntl::pkObject || !p->Element() || !p->Element()->Properties || p->Element()->Marked) continue;
    for (ntl::TProperty* t : p->Element()->Properties->Items())
      if (ntl::IsNodeAliasKind(t->Kind) && t->Target()) result[p->Name() + "." + t->Name()] = t->Target()->Name();
  }
  return result;
}

class DrawingSession : public ::testing::Test {
 protected:
  // The form itself is built in the test, after the check that the built tools exist.
  void SetUp() override {
    App();
    SetLanguage(TLanguage::Polish);
  }
  TSchematicView& View() { return window_->View(); }
  // Drawing units go through the view's screen mapping to viewport pixels. A move carries no
  // button, a press has the left button down, and a release reports the left button with none
  // still held.
  void Mouse(QEvent::Type type, Extended x, Extended y, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    TSchematicView& view = View();
    QPoint at(view.ScreenX(x), view.ScreenY(y));
    QMouseEvent event(type, QPointF(at), QPointF(view.viewport()->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, keys, &mouse_);
    QApplication::sendEvent(view.viewport(), &event);
  }
  void Click(Extended x, Extended y) {
    // Moving to the point first lets the view see the pointer there before the press.
    Mouse(QEvent::MouseMove, x, y);
    Mouse(QEvent::MouseButtonPress, x, y);
    Mouse(QEvent::MouseButtonRelease, x, y);
  }
  void Key(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(View().viewport(), &press);
  }
  // One element of graphicClass placed with its origin at (x, y), turned quarter turns first.
  void Place(const char* graphicClass, Extended x, Extended y, int quarterTurns = 0) {
    ASSERT_TRUE(desktop_->PlaceByClass(graphicClass)) << graphicClass;
    // Turns are applied to the element being placed before the mouse puts it down.
    for (int i = 0; i < quarterTurns; ++i) desktop_->EditSession.Rotate();
    // The pointer first goes half a unit off, so the move inside Click lands on (x, y) from
    // elsewhere.
    Mouse(QEvent::MouseMove, x + 0.5L, y + 0.5L);
    Click(x, y);
    Key(Qt::Key_Escape);  // the next copy that follows goes
    ASSERT_FALSE(desktop_->EditSession.Placing());
  }
  // A wire from pin to pin through the corners.
  void Wire(std::vector<std::pair<Extended, Extended>> path) {
    // The click on the first pin starts a wire, each middle point is a move through a corner, and
    // the click on the last pin ends it.
    Click(path.front().first, path.front().second);
    ASSERT_TRUE(desktop_->EditSession.WireInProgress);
    for (size_t i = 1; i < path.size(); ++i) Mouse(QEvent::MouseMove, path[i].first, path[i].second);
    Click(path.back().first, path.back().second);
    EXPECT_FALSE(desktop_->EditSession.WireInProgress);
  }
  // Selects the element under (x, y) and types value into its row in the property editor.
  void SetValue(Extended x, Extended y, const std::string& name, const QString& row, const QString& value) {
    Click(x, y);
    // The click must select exactly this element before its property rows are read.
    ASSERT_EQ(desktop_->Drawing.SelectedNames, std::vector<std::string>{name});
    TPropertyEditor& editor = form_->PropertyEditor();
    // The first page is shown, and its Electric list must hold exactly one row whose text equals
    // the declaration, such as float R = 1k;.
    editor.Pages().setCurrentIndex(0);
    QListWidget& list = editor.List(project::TPropertyPage::Electric);
    QList<QListWidgetItem*> found = list.findItems(row, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << row.toStdString();
    // A zero-delay timer queued before the double click types the value and clicks OK on a later
    // turn of the event loop, after the changer has been opened.
    QTimer::singleShot(0, form_.get(), [this, value] {
      form_->PropertyChanger().ValueBox().setText(value);
      form_->PropertyChanger().OkButton().click();
    });
    // A double click on the row opens the changer.
    const QPoint at = list.visualItemRect(found.front()).center();
    // Press, release, double click, release is the order Qt delivers for a real double click on
    // the row.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
      const bool down = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
      QMouseEvent event(type, QPointF(at), QPointF(list.viewport()->mapToGlobal(at)), Qt::LeftButton,
                        down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier, &mouse_);
      QApplication::sendEvent(list.viewport(), &event);
    }
  }

  TTempDir dir_{"drawing_session"};
  TQuietUi ui_;
  std::unique_ptr<TMainForm> form_;
  project::TDesktop* desktop_ = nullptr;
  TMDIChildSchematic* window_ = nullptr;
  // The same mouse device is passed with every synthetic mouse event of the session.
  QPointingDevice mouse_{QStringLiteral("test mouse"), 1, QInputDevice::DeviceType::Mouse,
                         QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3};
};

TEST_F(DrawingSession, DividerDrawnFromNothingGivesTheCliOperatingPoint) {
  // The session needs the built model library and nodra-cli; without either it is skipped, not
  // failed.
  if (!std::filesystem::exists(std::string(NODRA_BIN_DIR) + "/Partica.so") ||
      !std::filesystem::exists(std::string(NODRA_BIN_DIR) + "/nodra-cli"))
    GTEST_SKIP() << "the model library or nodra-cli is not built";
  const std::string project = dir_.File("divider.ntl");
  form_ = std::make_unique<TMainForm>(&ui_, NODRA_BIN_DIR);
  form_->resize(1000, 700);
  form_->show();
  ASSERT_TRUE(form_->NewProject(QString::fromStdString(project)));
  form_->Action(TCmd::EditGraphicMode)->trigger();
  desktop_ = form_->ActiveDesktop();
  // The new project switched to graphics mode must give an active desktop in that mode and a
  // schematic window.
  ASSERT_TRUE(desktop_ && desktop_->EditMode == project::kModeGraphics);
  window_ = qobject_cast<TMDIChildSchematic*>(form_->MdiArea().activeSubWindow());
  ASSERT_TRUE(window_);
  // Maximising and handling events first gives the view its final size before drawing coordinates
  // are turned into pixels.
  window_->showMaximized();
  QApplication::processEvents();
  // 0.05 units a pixel around the middle of the divider.
  View().SetInitialView(TViewState{0.05L, 0.05L, 4, 0});

  // The source at the origin, R1 across the top, R2 standing on the right, the ground below.
  Place("V", 0, 0);
  // R1's pins are at (2, 4) and (6, 4), where the wires meet it. After three quarter turns, R2 at
  // (8, 0) has its pins at (8, 2) and (8, -2).
  Place("R", 4, 4);
  Place("R", 8, 0, 3);
  Place("Ground", 4, -4);
  std::vector<std::string> names;
  for (schematic::TGraphElement* e : desktop_->Drawing.TopLevel()) names.push_back(e->Name);
  // The drawing must hold the four elements in the order they were placed, with these generated
  // names.
  ASSERT_EQ(names, (std::vector<std::string>{"V1", "R1", "R2", "Gnd1"}));
  // Each wire runs from pin to pin through its corners. Both bottom wires start or end at the
  // ground pin (4, -4), which joins them there.
  Wire({{0, 2}, {0, 3}, {1, 4}, {2, 4}});
  Wire({{6, 4}, {7, 4}, {8, 4}, {8, 2}});
  Wire({{0, -2}, {0, -3}, {1, -4}, {4, -4}});
  Wire({{4, -4}, {5, -4}, {8, -4}, {8, -2}});

  // Each click hits an element's body away from its pins. The values give 12 V across 4.7k and 10k
  // in series.
  SetValue(0, 1.4L, "V1", QStringLiteral("float DC = 10;"), QStringLiteral("12"));
  SetValue(2.5L, 4, "R1", QStringLiteral("float R = 1k;"), QStringLiteral("4.7k"));
  SetValue(8, -1.6L, "R2", QStringLiteral("float R = 1k;"), QStringLiteral("10k"));
  EXPECT_TRUE(ui_.Shown.empty()) << ui_.Shown.front();

  // The netlist is built from the drawing again, so the bindings reflect the wires just drawn.
  desktop_->RegenerateNetlist();
  std::map<std::string, std::string> b = Bindings(*desktop_->ModelMain());
  // R1's second pin is the divider output, a node with a generated name that is read here rather
  // than written in.
  const std::string out = b["R1.#2"];
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(b["R2.#1"], out) << "R2 turned: its first pin is at the top";
  EXPECT_EQ(b["R1.#1"], b["V1.#1"]);
  EXPECT_EQ(b["R2.#2"], b["V1.#2"]);
  EXPECT_EQ(b["Gnd1.#1"], b["V1.#2"]);

  // Saving writes the file nodra-cli reads later, and must clear the modified flag.
  form_->Action(TCmd::FileSave)->trigger();
  ASSERT_FALSE(desktop_->Modified);
  desktop_->AddWatchVariable(out + ":V");
  ASSERT_TRUE(form_->Action(TCmd::AnalysisDc)->isEnabled());
  form_->Action(TCmd::AnalysisDc)->trigger();
  // The operating point arrives from the simulation thread.
  TWatchDialog* watch = nullptr;
  QElapsedTimer clock;
  clock.start();
  // The watch window is polled for up to 20 seconds, handling events in slices of 50 ms.
  while (!watch && clock.elapsed() < 20000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    for (QMdiSubWindow* w : form_->MdiArea().subWindowList())
      if ((watch = qobject_cast<TWatchDialog*>(w))) break;
  }
  ASSERT_TRUE(watch) << (ui_.Shown.empty() ? "" : ui_.Shown.back());
  QString shown;
  for (int i = 0; i < watch->List->topLevelItemCount(); ++i)
    if (watch->List->topLevelItem(i)->text(0) == QString::fromStdString(out + ":V"))
      shown = watch->List->topLevelItem(i)->text(1);
  // A decimal comma is turned into a point before parsing. The expected output is 12 x 10 / 14.7,
  // about 8.16327 V.
  std::optional<Extended> gui = ntl::ParseScaled(shown.replace(QLatin1Char(','), QLatin1Char('.')).toStdString());
  ASSERT_TRUE(gui) << shown.toStdString();
  EXPECT_NEAR(static_cast<double>(*gui), 12 * 10 / 14.7, 1e-4);

  const std::string table = dir_.File("op.txt");
  const std::string cli = std::string(NODRA_BIN_DIR) + "/nodra-cli --lang en op " + project + " -f " + out +
                          ":V > " + table;
  ASSERT_EQ(std::system(cli.c_str()), 0);
  const std::string line = ReadFile(table);
  // The first tab, semicolon, comma or space ends the variable name; the number follows it.
  const size_t tab = line.find_first_of("\t;, ");
  ASSERT_NE(tab, std::string::npos) << line;
  const double reference = std::stod(line.substr(tab + 1));
  // The GUI value must match the CLI within a relative tolerance of 5e-6.
  EXPECT_NEAR(static_cast<double>(*gui), reference, 5e-6 * reference) << line;
  // Discarding is set on the desktop before the form is destroyed.
  desktop_->Discarding = true;
  form_.reset();
}

}  // namespace
}  // namespace nodra::app
