#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

// The root's child that holds `w` (another client's window, or ours): the manager's frame
// round it, or `w` itself; 0 when it is gone.
Window TopLevel(Display* display, Window w);

}  // namespace platform::x11
