#pragma once
// Where child windows go in the main window's multiple-document area: the
// place of a new window and the cascade and tile arrangements. Plain
// rectangles in area coordinates, so the rules are tested without windows.

#include <vector>

namespace nodra::app {

struct TPlace {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TPlace&) const = default;
};

// How far each cascaded window sits below and right of the one before (a title bar's height).
inline constexpr int kCascadeStep = 28;

// The size of a new or cascaded window: three quarters of the area, but no
// smaller than 400 x 300 where the area allows it.
TPlace WindowSize(int areaWidth, int areaHeight);

// A new window's place: the first step of the cascade whose corner no open
// window takes, so a new window never covers the last one exactly; when the
// steps run out of the area, the cascade starts again at the top left.
TPlace NewWindowPlace(int areaWidth, int areaHeight, const std::vector<TPlace>& open, int step = kCascadeStep);

// Places of count windows cascaded from the top left, each at WindowSize.
std::vector<TPlace> CascadePlaces(int areaWidth, int areaHeight, int count, int step = kCascadeStep);

// Places of count windows tiled over the whole area: as many columns as the
// square root asks, rows filled from the top, the last row's windows wider
// so that no gap is left.
std::vector<TPlace> TilePlaces(int areaWidth, int areaHeight, int count);

}  // namespace nodra::app
