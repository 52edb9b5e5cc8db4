/*
 * Turns an ellipse into one-pixel-high spans from top to bottom, solving its equation at each
 * row's centre; an empty rectangle gives none.
 */
#include "platform/x11/ellipse_spans.h"

#include <cmath>

namespace platform::x11 {

// Each row holds the pixels whose centres lie inside the ellipse.
std::vector<XRectangle> EllipseSpans(int left, int top, int right, int bottom) {
  std::vector<XRectangle> spans;
  const double a = (right - left) / 2.0, b = (bottom - top) / 2.0;
  if (a <= 0 || b <= 0) return spans;
  for (int y = top; y < bottom; ++y) {
    const double dy = (y + 0.5 - top - b) / b;
    if (dy * dy >= 1) continue;
    // For a 4 x 4 box at 0, row 0 has dy = -0.75 and half = 1.32, giving pixels 1 and 2.
    const double half = a * std::sqrt(1 - dy * dy);
    const int from = static_cast<int>(std::lround(left + a - half));
    const int to = static_cast<int>(std::lround(left + a + half));
    if (to > from)
      spans.push_back({static_cast<short>(from), static_cast<short>(y),
                       static_cast<unsigned short>(to - from), 1});
  }
  return spans;
}

}  // namespace platform::x11
