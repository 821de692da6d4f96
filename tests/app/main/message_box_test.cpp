// Message boxes of the desktop: long unbroken texts wrap, and the box is wide
// enough for its whole caption ("Information" was cut to "Inf...on").

#include <gtest/gtest.h>

#include <QApplication>

#include "app/main/qt_user_interface.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

TEST(MessageBox, LongRunsGetBreakOpportunities) {
  const QChar zw(0x200B);
  struct TCase {
    const char* name;
    QString text, expected;
  };
  const TCase cases[] = {
      {"short words unchanged", "No x in abcd", "No x in abcd"},
      {"a run of exactly the limit gets one break after it", QString(5, 'x'), QString(5, 'x') + zw},
      {"a long run every five characters", "a " + QString(12, 'y'), "a " + QString(5, 'y') + zw + QString(5, 'y') + zw + "yy"},
      {"blanks start the count again", "abcd efgh", "abcd efgh"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BreakLongRuns(c.text, 5), c.expected);
  }
}

TEST(MessageBox, WideEnoughForTheCaptionAndTextWraps) {
  test::App();
  const QString caption = QStringLiteral("Information");
  auto box = MakeMessageBox(nullptr, QMessageBox::Information, caption, QStringLiteral("Not found: x"), QMessageBox::Ok);
  box->show();
  QApplication::processEvents();
  EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(caption) + 160);
  // A search text of 2000 characters without a blank still fits on a screen.
  auto wide = MakeMessageBox(nullptr, QMessageBox::Information, caption, "Not found: " + QString(2000, 'w'),
                             QMessageBox::Ok);
  wide->show();
  QApplication::processEvents();
  EXPECT_LT(wide->width(), 1200);
}

}  // namespace
}  // namespace nodra::app
