/*
 * Tests for TGraphModel, which works on a TPlotWindow by reference and reads and writes its
 * Settings: centre position, division size and division count on each axis. Its W and H must be
 * set before any pixel mapping. TSeriesCache evaluates a formula over a buffer's points, through a
 * watch list, into a series of Y values with a validity flag for each point. The series then feeds
 * the model's ZoomAll, which fits the view, and Trace, which cuts polylines at the edges and at
 * breaks. The tests also cover the 1-2-5 normalisation, the view history, scale labels and saving
 * to and loading from an ini section.
 */
#include "results/graph_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace nodra::results {
namespace {

using engine::TDataBuffer;

// A buffer whose unknown 0 holds y(x) at the given X values, and a watch list naming it out:V.
struct TFixture {
  TDataBuffer buffer;
  engine::TWatchList watches;
  TFixture() {
    // Naming unknown 0 "out:V" lets formulas such as "1/(out:V-5)" read the filled values.
    watches.emplace_back("out:V");
    watches.back().AddTerm<engine::TVariableWatch>(0);
  }
  template <class F>
  void Fill(const std::vector<Extended>& xs, F y) {
    for (Extended x : xs) buffer.AppendPoint(x, std::vector<Extended>{y(x)});
  }
};

// Returns n evenly spaced values that include both ends; Range(0, 1, 3) gives 0, 0.5 and 1. n must
// be at least 2, because the step divides by n - 1.
std::vector<Extended> Range(Extended from, Extended to, int n) {
  std::vector<Extended> xs;
  for (int i = 0; i < n; ++i) xs.push_back(from + (to - from) * i / (n - 1));
  return xs;
}

// NormalizeDiv moves a division size to 1, 2 or 5 times a power of ten, judged by magnitude. kFrom
// sets the lowest decade it keeps, and zero becomes 1E-15 even when kFrom is -30.
TEST(GraphModel, NormalizeDivsTakesOneTwoFiveTimesAPowerOfTen) {
  struct Case {
    const char* name;
    Extended div;
    int kFrom;
    Extended expected;
  } cases[] = {
      {"0.3 goes up to 0.5", 0.3L, -30, 0.5L},
      {"0.22 goes down to 0.2", 0.22L, -30, 0.2L},
      {"0.11 goes down to 0.1", 0.11L, -30, 0.1L},
      {"exactly 1 stays", 1, -30, 1},
      {"7 goes to 10", 7, -30, 10},
      {"4.4 goes to 5", 4.4L, -30, 5},
      {"large", 3.3e6L, -30, 5e6L},
      {"zero becomes 1E-15", 0, -30, 1e-15L},
      {"tiny X keeps its decade", 1e-20L, -30, 1e-20L},
      {"tiny Y is raised to 1E-15", 1e-20L, -15, 1e-15L},
      {"negative counts by magnitude", -0.3L, -30, 0.5L},
  };
  for (const auto& c : cases) {
    Extended got = TGraphModel::NormalizeDiv(c.div, c.kFrom);
    // Expected values span 1E-20 to 5E6, so the check compares the ratio with 1 instead of using
    // an absolute difference.
    EXPECT_NEAR(static_cast<double>(got / c.expected), 1.0, 1e-12) << c.name;
  }
}

TEST(GraphModel, ZoomAllFitsTheTaskAndTheValues) {
  struct Case {
    const char* name;
    Extended start, stop;
    bool log;
    int points;
    Extended (*y)(Extended);
    // expected range of Y before normalising (max, min), or none for an unchanged view
    bool changes;
    // A max of 0 skips the range check. For the zero curve the range is 1E-12 and -1E-12, each
    // moved out by 20 % of their 2E-12 difference, giving ±1.4E-12.
    double max, min;
  } cases[] = {
      {"flat curve at 2", 0, 1, false, 50, [](Extended) { return 2.0L; }, true, 0, 0},
      {"zero everywhere", 0, 1, false, 50, [](Extended) { return 0.0L; }, true, 1.4e-12, -1.4e-12},
      {"four points leave the view", 0, 1, false, 4, [](Extended x) { return x; }, false, 0, 0},
      {"negative ramp", -5, -1, false, 50, [](Extended x) { return x; }, true, 0, 0},
      {"decades", 1, 1e6L, true, 61, [](Extended x) { return std::log10(x); }, true, 0, 0},
  };
  for (const auto& c : cases) {
    TFixture f;
    project::TPlotWindow w;
    w.Start = c.start, w.Stop = c.stop, w.LogXAxis = c.log;
    std::vector<Extended> xs;
    if (c.log)
      for (int i = 0; i < c.points; ++i) xs.push_back(std::pow(10.0L, 6.0L * i / (c.points - 1)));
    else
      xs = Range(c.start, c.stop, c.points);
    f.Fill(xs, c.y);
    TGraphModel m(w);
    m.W = 500, m.H = 300;
    const project::TGraphWindowSettings before = w.Settings;
    TSeriesCache cache;
    const TSeries& s = cache.Get("out:V", f.buffer, f.watches, c.log, c.start);
    m.ZoomAll(f.buffer.Count(), {&s});
    // With only four points, ZoomAll leaves the division size and position alone. It still sets
    // the division count from the size: 10 at W = 500.
    if (!c.changes) {
      EXPECT_EQ(*w.Settings.XDivCount, 10) << "the counts follow the size" << c.name;
      EXPECT_EQ(w.Settings.XDiv, before.XDiv) << c.name;
      EXPECT_EQ(w.Settings.YPos, before.YPos) << c.name;
      continue;
    }
    // The task's X range lies inside the view with some margin.
    auto left = m.ScreenX(c.start), right = m.ScreenX(c.stop);
    ASSERT_TRUE(left && right) << c.name;
    EXPECT_GT(*left, 0) << c.name;
    EXPECT_LT(*right, m.W) << c.name;
    // The task's X span must take more than half of the width and less than all of it, which
    // leaves a margin on both sides.
    EXPECT_LT(*right - *left, m.W) << c.name;
    EXPECT_GT(*right - *left, m.W / 2) << c.name;
    // Every value lies inside the view.
    for (size_t i = 0; i < s.Size(); ++i) {
      auto y = m.ScreenY(s.Y[i]);
      ASSERT_TRUE(y);
      EXPECT_GE(*y, 0) << c.name;
      EXPECT_LE(*y, m.H) << c.name;
    }
    if (c.max != 0) {
      // The top and bottom of the view hold the fitted range to within the normalisation.
      const double top = static_cast<double>(m.YT());
      const double span = static_cast<double>(w.Settings.YDiv * m.YDivCount());
      // The 60 % tolerance allows for the view growing when the division size is rounded up to 1,
      // 2 or 5. Since c.min is negative, -c.min * 0.6 is a positive tolerance.
      EXPECT_NEAR(top, c.max, c.max * 0.6) << c.name;
      EXPECT_NEAR(top - span, c.min, -c.min * 0.6) << c.name;
    }
  }
}

TEST(GraphModel, FlatCurveRangeBeforeNormalising) {
  // A curve constant at c > 0: 1.1c + 1E-12 and 0.9c - 1E-12 moved out by 20 % of their difference.
  TFixture f;
  project::TPlotWindow w;
  w.Start = 0, w.Stop = 1;
  f.Fill(Range(0, 1, 20), [](Extended) { return 5.0L; });
  TGraphModel m(w);
  m.W = 400, m.H = 300;  // 10 divisions of 30 pixels
  TSeriesCache cache;
  m.ZoomAll(f.buffer.Count(), {&cache.Get("out:V", f.buffer, f.watches, false, 0)});
  const double max = 5.5 + 1e-12, min = 4.5 - 1e-12, d = 0.2 * (max - min);
  // The view is centred on the curve: (5.5 + 4.5) / 2 = 5.
  EXPECT_NEAR(static_cast<double>(w.Settings.YPos), (max + min) / 2, 1e-9);
  // (max - min + 2d) / 10 = 0.14 normalises to 0.2 and the count follows: round(0.14 * 10 / 0.2) = 7.
  EXPECT_NEAR(static_cast<double>(w.Settings.YDiv), 0.2, 1e-15);
  EXPECT_EQ(*w.Settings.YDivCount, static_cast<int>(std::lround((max - min + 2 * d) / 10 * 10 / 0.2)));
}

TEST(GraphModel, ScreenAndWorldMapBothWays) {
  struct Case {
    const char* name;
    bool log;
    Extended xpos, xdiv, x;
  } cases[] = {
      {"linear", false, 0.5L, 0.1L, 0.73L},
      {"negative", false, -3, 2, -7.5L},
      {"decades", true, 3, 1, 2.5e4L},
  };
  for (const auto& c : cases) {
    project::TPlotWindow w;
    w.LogXAxis = c.log;
    w.Settings.XPos = c.xpos, w.Settings.XDiv = c.xdiv;
    w.Settings.YPos = 1, w.Settings.YDiv = 0.5L;
    w.Settings.XDivCount = 10, w.Settings.YDivCount = 8;
    TGraphModel m(w);
    m.W = 1000, m.H = 800;
    auto sx = m.ScreenX(c.x);
    auto sy = m.ScreenY(1.25L);
    ASSERT_TRUE(sx && sy) << c.name;
    // With 8 divisions over 800 pixels, one division is 100 pixels and the centre Y = 1 sits at
    // pixel 400. The value 1.25 is half a division of 0.5 above it, so it lands 50 pixels higher,
    // at 350.
    EXPECT_EQ(*sy, 400 - 50) << c.name;
    auto [x, y] = m.ScreenToReal(*sx, *sy);
    EXPECT_NEAR(static_cast<double>(x / c.x), 1, 1e-2) << c.name;  // one pixel of a decade
    EXPECT_NEAR(static_cast<double>(y), 1.25, 1e-12) << c.name;
  }
  // A default window on decades has no pixel for X = 0.
  project::TPlotWindow w;
  w.LogXAxis = true;
  TGraphModel m(w);
  EXPECT_FALSE(m.ScreenX(0)) << "no place for 0 on decades";
  EXPECT_FALSE(m.ScreenY(1.7E304L)) << "undefined value";
  // A division of 1E-30 puts -1 far below the view, so ScreenY clamps it: to kCurveLimit by
  // default and to kCursorLimit when that limit is passed.
  w.Settings.YDiv = 1e-30L;
  EXPECT_EQ(*m.ScreenY(-1), TGraphModel::kCurveLimit) << "clamped for curves";
  EXPECT_EQ(*m.ScreenY(-1, TGraphModel::kCursorLimit), TGraphModel::kCursorLimit) << "clamped for cursors";
}

TEST(GraphModel, ViewCommandsAndHistory) {
  project::TPlotWindow w;
  w.Settings.XDiv = 1, w.Settings.YDiv = 1;
  TGraphModel m(w);
  // Record stores the current view. With only that one entry, ZoomPrevious has nothing to return
  // to and reports false.
  m.Record();
  EXPECT_FALSE(m.ZoomPrevious()) << "a single view: nothing to go back to";
  m.ZoomIn(true);
  EXPECT_NEAR(static_cast<double>(w.Settings.XDiv), 0.5, 1e-15) << "1/3 normalises to 0.5";
  EXPECT_TRUE(w.Settings.IsOldWindow);
  m.ZoomOut(false);
  EXPECT_NEAR(static_cast<double>(w.Settings.YDiv), 2, 1e-15) << "1.8 normalises to 2";
  // Pan moves 2.3 divisions of the current size in each direction given: 2.3 × 0.5 = 1.15 on X and
  // -2.3 × 2 = -4.6 on Y.
  m.Pan(1, -1);
  EXPECT_NEAR(static_cast<double>(w.Settings.XPos), 1.15, 1e-12);
  EXPECT_NEAR(static_cast<double>(w.Settings.YPos), -4.6, 1e-12);
  // Each command saved the view it changed, so three steps back undo the pan, the zoom out and the
  // zoom in in turn. A fourth step finds nothing left.
  ASSERT_TRUE(m.ZoomPrevious());
  EXPECT_EQ(w.Settings.XPos, 0);
  EXPECT_NEAR(static_cast<double>(w.Settings.YDiv), 2, 1e-15);
  ASSERT_TRUE(m.ZoomPrevious());
  EXPECT_NEAR(static_cast<double>(w.Settings.YDiv), 1, 1e-15);
  ASSERT_TRUE(m.ZoomPrevious());
  EXPECT_NEAR(static_cast<double>(w.Settings.XDiv), 1, 1e-15);
  EXPECT_FALSE(m.ZoomPrevious());
  // 150 pans would add 150 views, but the history stops growing at kCapacity.
  for (int i = 0; i < 150; ++i) m.Pan(1, 0);
  EXPECT_EQ(m.History.Size(), TViewHistory::kCapacity);

  // A zoom window over the middle quarter.
  w.Settings.XPos = 0, w.Settings.YPos = 0, w.Settings.XDiv = 1, w.Settings.YDiv = 1;
  w.Settings.XDivCount = 8, w.Settings.YDivCount = 8;
  m.W = 800, m.H = 800;
  EXPECT_FALSE(m.ZoomWindow(10, 10, 10, 50)) << "no width";
  // The box 300–500 is centred on pixel 400, so X stays 0. Its 200 pixels span 2 units of the old
  // view, which spread over 8 divisions gives 0.25 per division before normalising.
  ASSERT_TRUE(m.ZoomWindow(300, 300, 500, 500));
  EXPECT_NEAR(static_cast<double>(w.Settings.XPos), 0, 1e-12);
  EXPECT_NEAR(static_cast<double>(w.Settings.XDiv), 0.5, 1e-12) << "2 / 8 divisions normalises to 0.5";
}

TEST(GraphModel, ScaleLabels) {
  EXPECT_EQ(TGraphModel::LabelDigits(1.0L, 1.5L), 3);
  EXPECT_EQ(TGraphModel::LabelDigits(7, 7), 8);
  project::TPlotWindow w;
  // X covers 1.25 ± 5 × 0.25, which is 0 to 2.5, so there are 11 marks from pixel 0 to 500.
  w.Settings.XPos = 1.25L, w.Settings.XDiv = 0.25L, w.Settings.XDivCount = 10;
  w.Settings.YPos = 0, w.Settings.YDiv = 0.2L, w.Settings.YDivCount = 10;
  TGraphModel m(w);
  m.W = 500, m.H = 300;
  const std::vector<TScaleMark> xs = m.XScale();
  ASSERT_EQ(xs.size(), 11u);
  EXPECT_EQ(xs.front().Pixel, 0);
  EXPECT_EQ(xs[0].Label, "0 ") << "a value below a hundredth of a division";
  EXPECT_EQ(xs[1].Label, "250m");
  EXPECT_EQ(xs.back().Label, "2.5");
  EXPECT_EQ(xs.back().Pixel, 500);
  // Y marks start at the top line, 0 + 5 × 0.2 = 1, and mark 5 at 0 falls on pixel 150, the middle
  // of 300.
  const std::vector<TScaleMark> ys = m.YScale();
  ASSERT_EQ(ys.size(), 11u);
  EXPECT_EQ(ys.front().Label, "1") << "the top line first";
  EXPECT_EQ(ys[5].Pixel, 150);
}

TEST(GraphModel, TraceBreaksAndCutsAtTheEdges) {
  TFixture f;
  project::TPlotWindow w;
  w.Start = 0;
  // y = x, with a failing point (division by zero) at x = 5.
  f.Fill(Range(0, 10, 11), [](Extended x) { return x; });
  // With 10 pixels per division on both axes, y = x at X = 1 maps to pixel (0, 90) and at X = 9 to
  // (80, 10). The points at X = 0 and 10 lie outside the view, so the line is cut at the edges.
  w.Settings.XPos = 5, w.Settings.XDiv = 1, w.Settings.XDivCount = 8;  // X from 1 to 9
  w.Settings.YPos = 5, w.Settings.YDiv = 1, w.Settings.YDivCount = 10;
  TGraphModel m(w);
  m.W = 80, m.H = 100;
  TSeriesCache cache;
  const TSeries& s = cache.Get("1/(out:V-5)", f.buffer, f.watches, false, 0);
  // The formula compiles, so ErrorCode stays 0 even though its value fails at one point.
  ASSERT_EQ(s.ErrorCode, 0);
  EXPECT_FALSE(s.Valid[5]) << "the failing point is a break";
  std::vector<TPolyline> lines = m.Trace(cache.Get("out:V", f.buffer, f.watches, false, 0));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.front().front(), (TScreenPoint{0, 90})) << "cut at the left edge";
  EXPECT_EQ(lines.front().back(), (TScreenPoint{80, 10})) << "cut at the right edge";
  lines = m.Trace(s);
  EXPECT_EQ(lines.size(), 2u) << "two stretches around the break";

  // Points before the task's start break the curve too.
  w.Start = 3;
  // The cache must be cleared because a new task start changes which points are valid.
  cache.Clear();
  const TSeries& late = cache.Get("out:V", f.buffer, f.watches, false, 3);
  // Range(0, 10, 11) makes each index equal its X, so index 2 lies before the start of 3 and index
  // 3 is the first valid point.
  EXPECT_FALSE(late.Valid[2]);
  EXPECT_TRUE(late.Valid[3]);
  // A formula naming an unknown watch reports a nonzero ErrorCode.
  EXPECT_EQ(cache.Get("nonsense:V", f.buffer, f.watches, false, 0).ErrorCode != 0, true);
}

// The cache keeps each formula's series and, on a later Get, evaluates only the points added
// since. Y[2] = 2 × 1 stays from the first pass. When the buffer has fewer points than the series,
// the whole series is rebuilt.
TEST(GraphModel, SeriesReadsOnlyNewPoints) {
  TFixture f;
  f.Fill(Range(0, 1, 3), [](Extended x) { return 2 * x; });
  TSeriesCache cache;
  const TSeries* s = &cache.Get("out:V", f.buffer, f.watches, false, 0);
  ASSERT_EQ(s->Size(), 3u);
  f.buffer.AppendPoint(2, std::vector<Extended>{7});
  s = &cache.Get("out:V", f.buffer, f.watches, false, 0);
  ASSERT_EQ(s->Size(), 4u);
  EXPECT_EQ(s->Y[3], 7);
  EXPECT_EQ(s->Y[2], 2);
  f.buffer.ClearPoints();
  f.buffer.AppendPoint(0, std::vector<Extended>{9});
  s = &cache.Get("out:V", f.buffer, f.watches, false, 0);
  ASSERT_EQ(s->Size(), 1u) << "a buffer that shrank is read again";
  EXPECT_EQ(s->Y[0], 9);
}

TEST(GraphModel, CollapseKeepsEveryColumnsExtent) {
  // 10,000 points of a fast sine over 100 pixels: at most four vertices per column.
  TFixture f;
  f.Fill(Range(0, 1, 10000), [](Extended x) { return std::sin(x * 2000); });
  project::TPlotWindow w;
  w.Settings.XPos = 0.5L, w.Settings.XDiv = 0.1L, w.Settings.XDivCount = 10;
  w.Settings.YPos = 0, w.Settings.YDiv = 0.25L, w.Settings.YDivCount = 10;
  TGraphModel m(w);
  m.W = 100, m.H = 100;
  TSeriesCache cache;
  const TSeries& s = cache.Get("out:V", f.buffer, f.watches, false, 0);
  // TracePlain keeps every point, while Trace reduces each pixel column to at most four vertices.
  // With columns 0 to 100 that is at most 4 × 101 vertices, and the lowest and highest pixel in
  // each column must match the plain trace.
  std::vector<TPolyline> plain = m.TracePlain(s), collapsed = m.Trace(s);
  ASSERT_EQ(collapsed.size(), 1u);
  EXPECT_LE(collapsed.front().size(), 4u * 101);
  // Per column: the same lowest and highest pixel.
  std::map<int32_t, std::pair<int32_t, int32_t>> a, b;
  auto extent = [](const TPolyline& l, std::map<int32_t, std::pair<int32_t, int32_t>>& out) {
    for (const TScreenPoint& p : l) {
      auto [it, fresh] = out.try_emplace(p.X, p.Y, p.Y);
      if (!fresh) it->second = {std::min(it->second.first, p.Y), std::max(it->second.second, p.Y)};
    }
  };
  extent(plain.front(), a);
  extent(collapsed.front(), b);
  EXPECT_EQ(a, b);
}

TEST(GraphModel, WriteDataReadDataRoundTrip) {
  project::TPlotWindow w;
  w.Kind = 3;
  w.LogXAxis = true;
  w.Start = 10, w.Stop = 1e6L;
  w.Record.XStart = 10, w.Record.XStop = 1e6L, w.Record.LogXAxis = true, w.Record.SecParameter = "R1.R";
  w.Record.SecParameterCount = 2, w.Record.SecParameterValue[0] = 1, w.Record.SecParameterValue[1] = 2.5L;
  w.TaskId = 7;
  w.Settings.XDiv = 0.5L, w.Settings.YDiv = 20, w.Settings.XPos = 3, w.Settings.YPos = -40;
  w.Settings.XDivCount = 9, w.Settings.YDivCount = 7;
  w.Settings.IsOldWindow = true;
  w.Settings.CursorX1 = 100, w.Settings.CursorY1 = -3, w.Settings.CursorX2 = 1e3L, w.Settings.CursorY2 = 4;
  w.Settings.VarNames = {"out:Vabs", "in:Varg"};
  w.Settings.VarLabels = {"|out|", "!in:Varg"};
  w.Settings.SelectedGraph = 1;
  TGraphModel m(w);
  project::TIniFile ini;
  // WriteData saves the window kind, axes, task, record, settings, cursors, formulas and labels
  // under section "R0", and ReadData restores them into a fresh window.
  m.WriteData(ini, "R0");
  project::TPlotWindow back;
  TGraphModel n(back);
  n.ReadData(ini, "R0");
  EXPECT_EQ(back.Kind, 3);
  EXPECT_TRUE(back.LogXAxis);
  EXPECT_EQ(back.TaskId, 7);
  EXPECT_EQ(back.Stop, 1e6L);
  EXPECT_EQ(back.Record.SecParameter, "R1.R");
  EXPECT_EQ(back.Record.SecParameterValue[1], 2.5L);
  EXPECT_EQ(back.Settings.XDivCount, 9);
  EXPECT_EQ(back.Settings.CursorX2, 1e3L);
  EXPECT_EQ(back.Settings.VarLabels, w.Settings.VarLabels);
  EXPECT_EQ(back.Settings.SelectedGraph, 1);
  EXPECT_TRUE(back.Settings.IsOldWindow);
  // What was read writes the same section again.
  project::TIniFile again;
  n.WriteData(again, "R0");
  EXPECT_EQ(again.Text(), ini.Text());

  // A label list shorter than the formulas is padded with the formulas.
  w.Settings.VarNames = {"a:V", "b:V"};
  w.Settings.VarLabels = {"A"};
  // Only one label is written for two formulas, so ReadData fills the missing label with the
  // formula's own text.
  m.WriteData(ini, "R1");
  project::TPlotWindow padded;
  TGraphModel p(padded);
  p.ReadData(ini, "R1");
  ASSERT_EQ(padded.Settings.VarLabels.size(), 2u);
  EXPECT_EQ(padded.Settings.VarLabels[1], padded.Settings.VarNames[1]);
}

}  // namespace
}  // namespace nodra::results
