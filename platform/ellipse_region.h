// The pixels of the ellipse inscribed in a rectangle, as the Windows program's
// CreateEllipticRgn makes them, so that the Linux bubble's shape matches its oval pixel
// for pixel. Standard library only.
#pragma once

#include <vector>

namespace platform {

// The pixels [left, right) of one row y.
struct RowSpan {
  int y = 0, left = 0, right = 0;
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// The region CreateEllipticRgn(left, top, right, bottom) covers: one span per row, top
// row first; rows it does not touch are left out. Like the system's, it lies within
// [left, right - 1) x [top, bottom - 1): the ellipse is that of a rectangle one pixel
// narrower and lower. Empty when the rectangle is under 2 x 2 pixels. Sizes are taken
// up to 32767 pixels (X's own limit), larger ones as 32767.
std::vector<RowSpan> EllipticRegionSpans(int left, int top, int right, int bottom);

}  // namespace platform
