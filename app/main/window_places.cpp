/*
 * Computes child-window rectangles from the area size alone. WindowSize gives the common size, and
 * StepsThatFit says how many diagonal cascade offsets fit with it. Both new-window placement and
 * cascading reuse these two, while tiling splits the area by itself.
 */
#include "app/main/window_places.h"

#include <algorithm>
#include <cmath>

namespace nodra::app {

TPlace WindowSize(int areaWidth, int areaHeight) {
  // Sizes below 1 are raised to 1. An 800 x 600 area gives 600 x 450, a 480 x 360 area gives 400 x
  // 300, and a 300 x 200 area is taken whole.
  const int w = std::max(areaWidth, 1), h = std::max(areaHeight, 1);
  return {0, 0, std::min(w, std::max(w * 3 / 4, 400)), std::min(h, std::max(h * 3 / 4, 300))};
}

namespace {

// How many cascade steps fit in the area with the window size (at least one).
int StepsThatFit(int areaWidth, int areaHeight, const TPlace& size, int step) {
  if (step <= 0) return 1;
  // Area 800 x 600, size 600 x 450, step 28: across is 7 and down is 5, so 6 steps fit.
  const int across = (areaWidth - size.Width) / step;
  const int down = (areaHeight - size.Height) / step;
  return std::max(1, std::min(across, down) + 1);
}

}  // namespace

TPlace NewWindowPlace(int areaWidth, int areaHeight, const std::vector<TPlace>& open, int step) {
  TPlace place = WindowSize(areaWidth, areaHeight);
  const int steps = StepsThatFit(areaWidth, areaHeight, place, step);
  auto taken = [&](int k) {
    return std::any_of(open.begin(), open.end(),
                       [&](const TPlace& p) { return p.Left == k * step && p.Top == k * step; });
  };
  int k = 0;
  while (k < steps && taken(k)) ++k;
  // Every step taken: round again, after the windows already there.
  if (k == steps) k = static_cast<int>(open.size()) % steps;
  place.Left = place.Top = k * step;
  return place;
}

std::vector<TPlace> CascadePlaces(int areaWidth, int areaHeight, int count, int step) {
  std::vector<TPlace> places;
  const TPlace size = WindowSize(areaWidth, areaHeight);
  const int steps = StepsThatFit(areaWidth, areaHeight, size, step);
  for (int i = 0; i < count; ++i) {
    TPlace p = size;
    p.Left = p.Top = (i % steps) * step;
    places.push_back(p);
  }
  return places;
}

std::vector<TPlace> TilePlaces(int areaWidth, int areaHeight, int count) {
  std::vector<TPlace> places;
  if (count <= 0) return places;
  // 5 windows give 3 columns and 2 rows: the top row holds 3 windows, and the bottom row holds 2,
  // each half the area's width.
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  const int rows = (count + columns - 1) / columns;
  const int h = std::max(areaHeight, 1) / rows;
  for (int r = 0; r < rows; ++r) {
    const int inRow = r + 1 < rows ? columns : count - columns * (rows - 1);
    const int w = std::max(areaWidth, 1) / inRow;
    for (int c = 0; c < inRow; ++c) {
      // The last column and row take the pixels the division left over.
      const int width = c + 1 < inRow ? w : areaWidth - c * w;
      const int height = r + 1 < rows ? h : areaHeight - r * h;
      places.push_back({c * w, r * h, width, height});
    }
  }
  return places;
}

}  // namespace nodra::app
