// Placing from the main window: the Insert menu and the symbol toolbars
// follow the mode, their buttons carry icons and hints, and a resistor
// placed from its button follows the mouse, turns, is placed by a click and
// leaves with Esc, without a trace on the screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QToolBar>
#include <QToolButton>
#include <fstream>

#include "app/main/main_form.h"
#include "app/main/main_settings.h"
#include "app/main/main_toolbars.h"
#include "app/schematic/mdi_child_schematic.h"
#include "app/schematic/schematic_view.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "project/project_settings.h"
#include "schematic/graph_element.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

constexpr const char* kEmpty = "include StdLibrary;\r\nmodel Main = {\r\n};\r\ngraphic Main = {\r\n};\r\n";

struct TDevices {
  QPointingDevice mouse{QStringLiteral("test mouse"), 1, QInputDevice::DeviceType::Mouse,
                        QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3};
};

class PlaceSymbolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    auto& known = ntl::KnownLibraries();
    if (!known.FileOfName("StdLibrary")) known.Add(std::string(NODRA_BIN_DIR) + "/StdLibrary.ntl", "StdLibrary");
  }
};

// "R1 ActX=3 ActY=2 Angle=90" of every live element.
std::vector<std::string> Drawn(project::TDesktop& d) {
  d.Drawing.StoreSelection();
  std::vector<std::string> out;
  for (schematic::TGraphElement* e : d.Drawing.TopLevel()) {
    ntl::TPropertyList& p = *e->Properties;
    out.push_back(e->Name + " ActX=" + p.GetValueText("ActX") + " ActY=" + p.GetValueText("ActY") +
                  " Angle=" + p.GetValueText("Angle"));
  }
  return out;
}

TEST_F(PlaceSymbolsTest, InsertMenuAndSymbolBarsFollowTheMode) {
  test::TTempDir dir("place_menu");
  const std::string file = dir.File("P.ntl");
  std::ofstream(file, std::ios::binary) << kEmpty;
  std::ofstream(project::SettingsFileOf(file), std::ios::binary) << "[Global]\r\nEditMode=Graphics\r\n";
  TRecordingUserInterface ui{TAnswer::No};
  TMainForm form(&ui, NODRA_BIN_DIR);
  form.resize(900, 700);
  // Before any project: every place command is off.
  EXPECT_FALSE(form.Action(TCmd::InsertResistor)->isEnabled());

  // The Insert menu's submenus, with the devices without a model kept disabled.
  QMenu* insert = nullptr;
  for (QAction* a : form.menuBar()->actions())
    if (a->text() == QString::fromStdString(Msg(70002))) insert = a->menu();
  ASSERT_NE(insert, nullptr);
  QStringList submenus;
  for (QAction* a : insert->actions())
    if (a->menu()) submenus << a->text();
  EXPECT_EQ(submenus, QStringList({"Źródło napięcia", "Źródło prądu", "Zasilanie", "Element bierny", "Diodę",
                                   "Tranzystor", "Wzmacniacz operacyjny", "Przełącznik", "Bramkę logiczną",
                                   "Znacznik"}));

  form.OpenProject(QString::fromStdString(file));
  form.UpdateMenuItems();
  for (TCmd cmd : {TCmd::InsertResistor, TCmd::InsertVoltageSin, TCmd::InsertNand, TCmd::InsertText, TCmd::InsertPin,
                   TCmd::InsertVMarker, TCmd::InsertJfetP})
    EXPECT_TRUE(form.Action(cmd)->isEnabled()) << static_cast<int>(cmd);
  for (TCmd cmd : {TCmd::InsertMosN, TCmd::InsertMosP, TCmd::InsertDiodeTunnel, TCmd::InsertDiodeCapacitance,
                   TCmd::InsertFlipFlopD})
    EXPECT_FALSE(form.Action(cmd)->isEnabled()) << static_cast<int>(cmd);
  // Ctrl+D places a text in graphics mode; the DC analysis gives the key up.
  EXPECT_EQ(form.Action(TCmd::InsertText)->shortcut().toString(QKeySequence::PortableText), "Ctrl+D");

  // Every button of the bars shows an icon, and the symbol buttons their hints.
  TMainToolbars& bars = form.Settings().Toolbars();
  for (TToolbar bar : {TToolbar::Main, TToolbar::Primitives, TToolbar::Symbols, TToolbar::Digital}) {
    const QList<QAction*> actions = bars.Bar(bar)->actions();
    EXPECT_FALSE(actions.isEmpty());
    for (QAction* a : actions) EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
  }
  const std::pair<TCmd, const char*> hints[] = {{TCmd::InsertResistor, "Rezystor"}, {TCmd::InsertInductor, "Cewka"},
                                                {TCmd::InsertGround, "Masa"},         {TCmd::InsertArc, "Okrąg / Łuk"},
                                                {TCmd::InsertText, "Opis"},          {TCmd::InsertVMarker, "Napięcie"}};
  for (const auto& [cmd, hint] : hints) EXPECT_EQ(form.Action(cmd)->toolTip().toStdString(), hint);
  EXPECT_EQ(bars.Bar(TToolbar::Symbols)->actions().size(), 12);
  EXPECT_EQ(bars.Bar(TToolbar::Digital)->actions().size(), 7);

  // Text mode: the place commands go off.
  form.Action(TCmd::EditTextMode)->trigger();
  form.UpdateMenuItems();
  EXPECT_FALSE(form.Action(TCmd::InsertResistor)->isEnabled());
  EXPECT_FALSE(form.Action(TCmd::InsertText)->isEnabled());
  form.ActiveDesktop()->Discarding = true;
}

TEST_F(PlaceSymbolsTest, AResistorFromItsButtonFollowsTheMouseTurnsAndIsPlaced) {
  test::TTempDir dir("place_button");
  const std::string file = dir.File("P.ntl");
  std::ofstream(file, std::ios::binary) << kEmpty;
  std::ofstream(project::SettingsFileOf(file), std::ios::binary) << "[Global]\r\nEditMode=Graphics\r\n";
  TRecordingUserInterface ui{TAnswer::No};
  TDevices devices;
  TMainForm form(&ui, NODRA_BIN_DIR);
  form.resize(900, 700);
  form.show();
  auto* window = qobject_cast<TMDIChildSchematic*>(form.OpenProject(QString::fromStdString(file)));
  ASSERT_NE(window, nullptr);
  form.UpdateMenuItems();
  project::TDesktop& d = *form.ActiveDesktop();
  TSchematicView& view = window->View();
  view.SetInitialView(TViewState{0.05L, 0.05L, 0, 0});
  const QImage empty = view.Image();
  const auto at = [&](Extended x, Extended y) { return QPoint(view.ScreenX(x), view.ScreenY(y)); };
  const auto mouse = [&](QEvent::Type type, QPoint p) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(p), QPointF(view.viewport()->mapToGlobal(p)), button, held, Qt::NoModifier,
                      &devices.mouse);
    QApplication::sendEvent(view.viewport(), &event);
  };

  // What the screen shows is what a fresh paint shows: no trace of where a copy was.
  const auto expectClean = [&](const char* stage) {
    const QImage painted = view.Image();
    view.ClearAndRedraw();
    EXPECT_EQ(painted, view.Image()) << stage;
  };
  auto* button = qobject_cast<QToolButton*>(
      form.Settings().Toolbars().Bar(TToolbar::Symbols)->widgetForAction(form.Action(TCmd::InsertResistor)));
  ASSERT_NE(button, nullptr);
  button->click();
  ASSERT_TRUE(d.EditSession.Placing());
  EXPECT_EQ(d.EditSession.Floating.front()->Name(), "R1");
  // Not drawn before the mouse comes, not even by a full repaint; then it follows.
  EXPECT_EQ(view.Image(), empty);
  view.ClearAndRedraw();
  EXPECT_EQ(view.Image(), empty);
  mouse(QEvent::MouseMove, at(1, 1));
  EXPECT_NE(view.Image(), empty);
  expectClean("the first move");
  mouse(QEvent::MouseMove, at(3, 2));
  EXPECT_EQ(Drawn(d), std::vector<std::string>{"R1 ActX=3 ActY=2 Angle=0"});
  // The rotate command (Ctrl+R) turns the floating resistor.
  ASSERT_TRUE(form.Action(TCmd::EditRotate)->isEnabled());
  EXPECT_EQ(form.Action(TCmd::EditRotate)->shortcut().toString(QKeySequence::PortableText), "Ctrl+R");
  form.Action(TCmd::EditRotate)->trigger();
  view.ClearAndRedraw();  // (moving and turning a selection are the editor's own)
  mouse(QEvent::MouseButtonPress, at(3, 2));
  mouse(QEvent::MouseButtonRelease, at(3, 2));
  expectClean("the click");
  ASSERT_EQ(Drawn(d).size(), 2u);
  EXPECT_EQ(Drawn(d)[0].substr(0, 2), "R1");
  EXPECT_NE(Drawn(d)[0].find("Angle=90"), std::string::npos) << Drawn(d)[0];
  // The next follows turned the same way.
  mouse(QEvent::MouseMove, at(6, 2));
  expectClean("the next copy's first move");
  EXPECT_NE(Drawn(d)[1].find("R2 ActX=6"), std::string::npos) << Drawn(d)[1];
  EXPECT_NE(Drawn(d)[1].find("Angle=90"), std::string::npos) << Drawn(d)[1];

  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&view, &esc);
  EXPECT_FALSE(d.EditSession.Placing());
  ASSERT_EQ(Drawn(d).size(), 1u);
  ASSERT_EQ(d.Drawing.Selection.size(), 1u);
  EXPECT_EQ(d.Drawing.Selection.front()->Name(), "R1");
  EXPECT_TRUE(form.Action(TCmd::EditUndo)->isEnabled());
  expectClean("Esc");
  // Esc before the cursor came: the copy never shown leaves nothing either.
  button->click();
  ASSERT_TRUE(d.EditSession.Placing());
  QApplication::sendEvent(&view, &esc);
  EXPECT_EQ(Drawn(d).size(), 1u);
  expectClean("Esc before a move");
  d.Discarding = true;
}

}  // namespace
}  // namespace nodra::app
