/*
 * Moves a rectangle by the primary's top-left corner and fits it to X's range, summing in 64 bits
 * because two large ints could overflow before the clamp.
 */
#include "platform/x11/x_coordinates.h"

#include <algorithm>

#include "platform/x11/x_connection.h"

namespace platform::x11 {

Rect ToX(const Rect& primary, const Rect& bounds) {
  const auto coord = [](long long v) {
    return static_cast<int>(std::clamp<long long>(v, -XCoordMax, XCoordMax));
  };
  const auto size = [](int v) { return std::clamp(v, 1, XCoordMax); };
  return Rect::OfSize(coord(static_cast<long long>(primary.Left) + bounds.Left),
                      coord(static_cast<long long>(primary.Top) + bounds.Top), size(bounds.Width()),
                      size(bounds.Height()));
}

}  // namespace platform::x11
