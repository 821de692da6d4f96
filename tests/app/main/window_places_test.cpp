// Places of new, cascaded and tiled child windows, as plain rectangles.

#include "app/main/window_places.h"

#include <gtest/gtest.h>

namespace nodra::app {
namespace {

TEST(WindowPlaces, NewWindowsCascadeAfterTheOpenOnes) {
  const int s = kCascadeStep;
  struct TCase {
    const char* name;
    int width, height;
    std::vector<TPlace> open;
    TPlace expected;
  };
  // A new window gets three quarters of the area, at least 400 x 300 unless the area is smaller,
  // and the first cascade step whose corner no open window holds exactly. For 1000 x 800 that
  // gives 750 x 600, and for 480 x 340 it gives 400 x 300. A window moved to (5, 3) no longer
  // holds step 0.
  const TCase cases[] = {
      {"first window: top left, three quarters of the area", 1000, 800, {}, {0, 0, 750, 600}},
      {"second below and right of the first", 1000, 800, {{0, 0, 750, 600}}, {s, s, 750, 600}},
      {"a freed first step is taken again", 1000, 800, {{s, s, 750, 600}}, {0, 0, 750, 600}},
      {"corners count, sizes do not", 1000, 800, {{0, 0, 10, 10}, {s, s, 900, 700}}, {2 * s, 2 * s, 750, 600}},
      {"a moved window frees its step", 1000, 800, {{5, 3, 750, 600}}, {0, 0, 750, 600}},
      {"small area: at least 400 x 300", 480, 340, {}, {0, 0, 400, 300}},
      {"tiny area: the whole area", 300, 200, {}, {0, 0, 300, 200}},
      // 1000-750 leaves room for 8 steps of 28 across, 800-600 for 7 down: 8 places.
      {"every step taken: round again after the windows there", 1000, 800,
       {{0, 0, 1, 1}, {s, s, 1, 1}, {2 * s, 2 * s, 1, 1}, {3 * s, 3 * s, 1, 1}, {4 * s, 4 * s, 1, 1},
        {5 * s, 5 * s, 1, 1}, {6 * s, 6 * s, 1, 1}, {7 * s, 7 * s, 1, 1}, {0, 0, 1, 1}},
       {s, s, 750, 600}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // In the last case step 0 holds two windows and every other step one, and the expected place
    // is step 1.
    const TPlace p = NewWindowPlace(c.width, c.height, c.open);
    EXPECT_EQ(p, c.expected) << p.Left << "," << p.Top << " " << p.Width << "x" << p.Height;
  }
}

TEST(WindowPlaces, CascadeAndTileKeepUsefulSizes) {
  // With 1000 x 800, window i sits i steps down and right, and each is 750 x 600.
  const std::vector<TPlace> cascade = CascadePlaces(1000, 800, 3);
  ASSERT_EQ(cascade.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cascade[i].Left, i * kCascadeStep);
    EXPECT_EQ(cascade[i].Top, i * kCascadeStep);
    EXPECT_EQ(cascade[i].Width, 750);
    EXPECT_EQ(cascade[i].Height, 600);
  }
  // More windows than steps: the cascade starts again at the top.
  EXPECT_EQ(CascadePlaces(1000, 800, 9)[8].Left, 0);

  struct TCase {
    const char* name;
    int count;
    std::vector<TPlace> expected;
  };
  // A width of 1001 shows where the odd pixel goes: the right column gets 501, and a row spanning
  // the area gets all 1001. The rows split 800 into two of 400.
  const TCase cases[] = {
      {"one window fills the area", 1, {{0, 0, 1001, 800}}},
      {"two side by side", 2, {{0, 0, 500, 800}, {500, 0, 501, 800}}},
      {"three: two above, one across below", 3, {{0, 0, 500, 400}, {500, 0, 501, 400}, {0, 400, 1001, 400}}},
      {"four in a square", 4, {{0, 0, 500, 400}, {500, 0, 501, 400}, {0, 400, 500, 400}, {500, 400, 501, 400}}},
      {"none", 0, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TilePlaces(1001, 800, c.count), c.expected);
  }
}

}  // namespace
}  // namespace nodra::app
