// The export dialog and the coordinates bar, driven by clicks and typing.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "app/graph/coordinates_bar.h"
#include "app/graph/export_dialog.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "results/measure_messages.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using results::TColumnSeparator;
using results::TCoordField;
using results::TDecimalSeparator;
using results::TSearchMode;

// Prepare takes the project path and whether a graph window is active; the destination swaps the
// project's extension, so /tmp/amp.ntl becomes /tmp/amp.txt, and without an active window the
// active-window choice is disabled and all windows are exported.
TEST(ExportDialog, RadioButtonsFollowTheCoupling) {
  test::App();
  TdlgExportResults dlg;
  dlg.Prepare("/tmp/amp.ntl", false);
  EXPECT_EQ(dlg.Destination()->text(), QStringLiteral("/tmp/amp.txt"));
  EXPECT_FALSE(dlg.ActiveWindow()->isEnabled());
  EXPECT_TRUE(dlg.AllWindows()->isChecked());
  EXPECT_TRUE(dlg.SeparatorButton(TColumnSeparator::Space)->isChecked());
  EXPECT_TRUE(dlg.DecimalButton(TDecimalSeparator::Comma)->isChecked());
  EXPECT_TRUE(dlg.OkButton()->isDefault());

  // The two radio groups are coupled so they never share the comma: a comma column separator
  // forces the decimal dot and disables the decimal comma, tab enables it again, and then a
  // decimal comma moves the separator to semicolon and disables the comma separator.
  dlg.SeparatorButton(TColumnSeparator::Comma)->click();
  EXPECT_TRUE(dlg.DecimalButton(TDecimalSeparator::Dot)->isChecked());
  EXPECT_FALSE(dlg.DecimalButton(TDecimalSeparator::Comma)->isEnabled());
  dlg.SeparatorButton(TColumnSeparator::Tab)->click();
  EXPECT_TRUE(dlg.DecimalButton(TDecimalSeparator::Comma)->isEnabled());
  dlg.DecimalButton(TDecimalSeparator::Comma)->click();
  EXPECT_TRUE(dlg.SeparatorButton(TColumnSeparator::Semicolon)->isChecked());
  EXPECT_FALSE(dlg.SeparatorButton(TColumnSeparator::Comma)->isEnabled());
  // Choices turns the checked buttons into the characters the export writes: ';' between columns
  // and ',' in numbers.
  EXPECT_EQ(dlg.Choices().Options().Separator, ';');
  EXPECT_EQ(dlg.Choices().Options().DecimalSeparator, ',');

  // Opened again over an active graph window: the choices of the last use stay.
  dlg.Prepare("/tmp/amp.ntl", true);
  // Preparing again keeps the separators last chosen, and with a graph window active its choice is
  // enabled and selected.
  EXPECT_TRUE(dlg.ActiveWindow()->isEnabled());
  EXPECT_TRUE(dlg.ActiveWindow()->isChecked());
  EXPECT_TRUE(dlg.SeparatorButton(TColumnSeparator::Semicolon)->isChecked());
}

// OK hands the choices to the export callback and closes only on Written; KeepOpen leaves the
// dialog shown with its result still Rejected.
TEST(ExportDialog, OkClosesOnlyWhenTheExportWrote) {
  test::App();
  TdlgExportResults dlg;
  dlg.Prepare("/tmp/x.ntl", true);
  results::TExportOutcome answer = results::TExportOutcome::KeepOpen;
  std::string destination;
  // The lambda captures answer by reference, so changing it before the second click changes what
  // the callback returns.
  dlg.SetExport([&](const results::TExportChoices& c) {
    destination = c.Destination;
    return answer;
  });
  dlg.show();
  dlg.Destination()->setText(QStringLiteral(" /tmp/typed.txt "));
  dlg.OkButton()->click();
  // The typed destination arrives trimmed: " /tmp/typed.txt " becomes "/tmp/typed.txt".
  EXPECT_EQ(destination, "/tmp/typed.txt");
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  answer = results::TExportOutcome::Written;
  dlg.OkButton()->click();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// A graph window stand-in: formula 0 is y = x² − 4x on 0 … 4.
class TTarget : public results::ICursorTarget {
 public:
  // Only five samples are held, and moves follow straight segments between them: an X1 of 3.5
  // lands on −1.5, halfway between −3 and 0, not on the parabola's −1.75.
  results::TSeriesCurve Curve{{0, 1, 2, 3, 4}, {0.0L, -3.0L, -4.0L, -3.0L, 0.0L}};
  results::TPlotCursors C;
  // A value of −1 means no formula is selected; MoveCursor then passes no curve and false, so the
  // cursors move freely within 0 … 4.
  int32_t Selected = -1;
  int32_t FormulaCount() const override { return 1; }
  int32_t SelectedFormula() const override { return Selected; }
  void SelectFormula(int32_t index) override { Selected = index; }
  const results::TPlotCursors& Cursors() const override { return C; }
  bool LogXAxis() const override { return false; }
  void MoveCursor(Extended x1, Extended y1, Extended x2, Extended y2, results::TMoveMarks marks) override {
    results::MoveCursors(C, Selected >= 0 ? &Curve : nullptr, Selected >= 0, marks, x1, y1, x2, y2, 0, 4);
  }
  void SnapCursor() override { results::SnapToCurve(C, &Curve); }
  bool Search(TSearchMode mode) override { return results::FindExtremum(C, &Curve, mode); }
  void Activate() override {}
};

// The bar reports bad input through ui, whose entries count the messages shown.
TEST(CoordinatesBarWidget, TypingApplyingTracingAndSearching) {
  test::App();
  TRecordingUserInterface ui;
  // Key events carry a device of their own: the program-wide default one
  // would outlive the application.
  QInputDevice keyboard(QStringLiteral("test keyboard"), 2, QInputDevice::DeviceType::Keyboard);
  TCoordinates bar(ui);
  bar.show();
  // Without a target everything is off.
  EXPECT_FALSE(bar.Field(TCoordField::X1)->isEnabled());
  EXPECT_FALSE(bar.TracingButton()->isEnabled());

  TTarget t;
  bar.SetTarget(&t);
  EXPECT_TRUE(bar.Field(TCoordField::X1)->isEnabled());
  EXPECT_TRUE(bar.TracingButton()->isEnabled());
  EXPECT_FALSE(bar.SearchButton(TSearchMode::Minimum)->isEnabled());
  // The slope panel stays hidden until tracing ties cursor 1 to a curve.
  EXPECT_FALSE(bar.SlopePanel()->isVisible());

  // Tracing puts cursor 1 on the curve and opens the searches.
  bar.TracingButton()->click();
  EXPECT_TRUE(bar.TracingButton()->isChecked());
  EXPECT_TRUE(bar.SearchButton(TSearchMode::Minimum)->isEnabled());
  EXPECT_TRUE(bar.SlopePanel()->isVisible());
  // −3 is the slope of the first segment, from (0, 0) to (1, −3).
  EXPECT_EQ(bar.SlopeValue()->text(), QStringLiteral("-3"));

  // The minimum search lands on the lowest sample, (2, −4).
  bar.SearchButton(TSearchMode::Minimum)->click();
  EXPECT_EQ(bar.Field(TCoordField::X1)->text(), QStringLiteral("2"));
  EXPECT_EQ(bar.Field(TCoordField::Y1)->text(), QStringLiteral("-4"));

  // Typing X1 and Enter: a horizontal move along the curve.
  bar.Field(TCoordField::X1)->setText(QStringLiteral("3.5"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 0, 0, 0, QString(), false, 1, &keyboard);
  QApplication::sendEvent(bar.Field(TCoordField::X1), &enter);
  EXPECT_EQ(t.C.X1, 3.5L);
  EXPECT_EQ(t.C.Y1, -1.5L);
  EXPECT_EQ(bar.Field(TCoordField::Y1)->text(), QStringLiteral("-1.5"));

  // Enter on an unreadable field: one message, nothing moves.
  bar.Field(TCoordField::X2)->setText(QStringLiteral("1..2"));
  // The field is reset to 0 after the message so that the next apply fails only on Y2.
  QApplication::sendEvent(bar.Field(TCoordField::X2), &enter);
  ASSERT_EQ(ui.entries.size(), 1u);
  ui.entries.clear();
  bar.Field(TCoordField::X2)->setText(QStringLiteral("0"));

  // An unreadable field: the message, nothing moves.
  bar.Field(TCoordField::Y2)->setText(QStringLiteral("abc"));
  // Every field is read before any cursor moves: one bad value gives kMsgBadCursorValues and
  // leaves X1 at 3.5.
  bar.ApplyButton()->click();
  ASSERT_EQ(ui.entries.size(), 1u);
  EXPECT_EQ(ui.entries[0].text, Msg(results::kMsgBadCursorValues));
  EXPECT_EQ(t.C.X1, 3.5L);

  // The shortened form keeps the buttons and XY1.
  bar.ShortAction()->trigger();
  // The short form hides the second cursor's fields and the slope panel.
  EXPECT_FALSE(bar.Field(TCoordField::X2)->isVisible());
  EXPECT_TRUE(bar.Field(TCoordField::Y1)->isVisible());
  EXPECT_FALSE(bar.SlopePanel()->isVisible());
  bar.FullAction()->trigger();
  EXPECT_TRUE(bar.Field(TCoordField::DeltaY)->isVisible());

  // Detaching the target turns the bar's controls off again.
  bar.SetTarget(nullptr);
  EXPECT_FALSE(bar.ApplyButton()->isEnabled());
}

}  // namespace
}  // namespace nodra::app
