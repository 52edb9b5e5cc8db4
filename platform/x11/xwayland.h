// Whether the X server is XWayland, an X server that shows its windows through a Wayland
// compositor, where a window the compositor is to manage must have drawn something.
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

bool RunsOnXWayland(Display* display);

}  // namespace platform::x11
