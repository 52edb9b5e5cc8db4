// A PopupMenu as a native popup menu with its submenus.
#pragma once

#include "platform/controls.h"
#include "platform/types.h"

namespace platform::win32 {

// Shows `menu` at screen (x, y) for `owner`, waits, and returns the chosen entry or null.
MenuItem* TrackMenu(const PopupMenu& menu, int x, int y, NativeHandle owner);

}  // namespace platform::win32
