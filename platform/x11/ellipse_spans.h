// The pixel rows of the ellipse inscribed in a rectangle, as X rectangles for XShape.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace platform::x11 {

std::vector<XRectangle> EllipseSpans(int left, int top, int right, int bottom);

}  // namespace platform::x11
