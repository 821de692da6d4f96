// The display refresh: the progress text in the status bar, shown only when
// its tenth of a percent changes, the long round every 31 rounds for the plot
// windows, and the snapshot of a parked simulation thread read without waiting.

#include "app/main/display_refresh.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <cmath>
#include <limits>
#include <vector>

#include "app/main/status_line.h"
#include "engine/circuit_mgr.h"
#include "engine/sim_thread.h"
#include "ntl/user_interface.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

TEST(DisplayRefresh, ProgressTextHasThreeDecimalsAndPercentSign) {
  struct {
    const char* name;
    Extended percent;
    const char* text;
  } cases[] = {
      {"nothing yet", 0, "0.000 % "},
      {"rounded to three decimals", 12.3456L, "12.346 % "},
      {"done", 100, "100.000 % "},
      {"not a number", std::numeric_limits<Extended>::quiet_NaN(), "0.000 % "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TDisplayRefresh::ProgressText(c.percent), QString::fromLatin1(c.text));
  }
}

TEST(DisplayRefresh, ActivityPanelPaintsTheProgressAsAnInvertedBar) {
  test::App();
  QStatusBar bar;
  TStatusLine status(bar);
  bar.resize(1000, 30);
  bar.show();
  status.SetActivity(QStringLiteral(" "));
  status.SetProgress(QStringLiteral("50.000 % "), 500);
  // Panel 1 is the second label of the bar.
  QList<QLabel*> labels = bar.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_GE(labels.size(), 2);
  QWidget* panel = labels[1];
  const QImage picture = panel->grab().toImage();
  const int y = picture.height() / 2;
  // Silver inverted under the bar, plain silver after it.
  EXPECT_EQ(QColor(picture.pixel(2, y)), QColor(0x3F, 0x3F, 0x3F));
  EXPECT_EQ(QColor(picture.pixel(picture.width() - 3, y)), QColor(0xC0, 0xC0, 0xC0));
  // A new activity starts without a bar.
  status.SetActivity(QStringLiteral(" "));
  EXPECT_EQ(QColor(panel->grab().toImage().pixel(2, y)), QColor(0xC0, 0xC0, 0xC0));
}

TEST(DisplayRefresh, ShowsProgressWhenItsTenthChangesAndRefreshesPlots) {
  test::App();
  QStatusBar bar;
  TStatusLine status(bar);
  TDisplayRefresh refresh(status);
  struct {
    const char* name;
    bool hasTask;
    Extended percent;
    const char* shown;  // panel 2 afterwards
    int progress;       // the activity panel's 0..1000
  } rounds[] = {
      {"no task shows nothing", false, 50, "", 0},
      {"first progress", true, 12.34L, "12.340 % ", 123},
      {"same tenth is not rewritten", true, 12.341L, "12.340 % ", 123},
      {"next tenth", true, 12.36L, "12.360 % ", 124},
      {"complete", true, 100, "100.000 % ", 1000},
  };
  engine::TSimProgress next;
  refresh.ProgressSource = [&next] { return std::optional<engine::TSimProgress>(next); };
  std::vector<bool> longTicks;
  refresh.RefreshPlots = [&longTicks](const engine::TSimProgress&, bool longTick) { longTicks.push_back(longTick); };
  for (const auto& r : rounds) {
    SCOPED_TRACE(r.name);
    next.HasTask = r.hasTask;
    next.Percent = r.percent;
    refresh.Round();
    EXPECT_EQ(status.ProgressText(), QString::fromLatin1(r.shown));
    EXPECT_EQ(status.Progress(), r.progress);
  }
  // Plot windows are asked every round; every 31st round is the long one (3.1 s).
  for (int i = 0; i < 62 - 5; ++i) refresh.Round();
  ASSERT_EQ(longTicks.size(), 62u);
  for (size_t i = 0; i < longTicks.size(); ++i) EXPECT_EQ(longTicks[i], i == 30 || i == 61) << i;
  EXPECT_EQ(refresh.Ticks(), 0);
}

TEST(DisplayRefresh, ReadsAParkedSimulationThreadWithoutWaiting) {
  test::App();
  QStatusBar bar;
  TStatusLine status(bar);
  TDisplayRefresh refresh(status);
  engine::TCircuitMgr manager;
  TRecordingUserInterface ui{TAnswer::No};
  engine::TSimThread thread(manager, ui);
  refresh.ProgressSource = [&thread] { return std::optional<engine::TSimProgress>(thread.Progress()); };
  int plots = 0;
  refresh.RefreshPlots = [&plots](const engine::TSimProgress& p, bool) { plots += p.HasTask ? 100 : 1; };
  refresh.Round();
  EXPECT_EQ(plots, 1);
  EXPECT_EQ(status.ProgressText(), QString()) << "no task: the panel stays";
  EXPECT_EQ(refresh.LastShown(), TDisplayRefresh::kNothingShown);
  refresh.Start();
  EXPECT_TRUE(refresh.IsActive());
  refresh.Stop();
}

}  // namespace
}  // namespace nodra::app
