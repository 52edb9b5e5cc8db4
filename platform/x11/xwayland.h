// XWayland, an X server that shows its windows through a Wayland compositor, where a
// window the compositor is to manage must have drawn something; and wlroots' X window
// manager there (sway's, cage's), which hands out the X focus itself.
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

bool RunsOnXWayland(Display* display);

// Whether the window manager is wlroots' own. It gives the X focus only to the managed
// window that the compositor focuses (one that it has just mapped on the workspace shown,
// or the user's pick), or to another window of the client of that one: it turns every
// other focus change back, and an activation request only marks the window urgent.
bool ManagerIsWlroots(Display* display);

}  // namespace platform::x11
