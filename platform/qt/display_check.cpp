#include "platform/qt/display_check.h"

// Xlib's macros (None, Bool, Status) clash with Qt's headers: kept apart in this file.
#include <X11/Xlib.h>

namespace platform::qt {

bool DisplayReachable() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

}  // namespace platform::qt
