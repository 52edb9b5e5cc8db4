// The rules' rectangles in X's root coordinates. X carries window positions and sizes as
// 16-bit values: a position beyond them would wrap round to somewhere on the screen, so a
// window goes as far off screen as X allows instead.
#pragma once

#include "platform/types.h"

namespace platform::x11 {

// `bounds` in the rules' coordinates, whose (0, 0) is `primary`'s top-left corner;
// positions clamped to ±XCoordMax (x_connection.h), sizes to 1..XCoordMax.
Rect ToX(const Rect& primary, const Rect& bounds);

}  // namespace platform::x11
