/*
 * Climbs the window tree, one XQueryTree round trip per level, until the parent is the root.
 */
#include "platform/x11/top_level.h"

#include "platform/x11/x_errors.h"

namespace platform::x11 {

Window TopLevel(Display* display, Window w) {
  const ForeseenErrors gone(display, ForeseenErrors::WindowGone);
  Window top = 0;
  for (Window at = w; at != 0;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, at, &root, &parent, &children, &count)) return 0;
    if (children != nullptr) XFree(children);
    top = at;
    // Zero ends the loop and leaves top on the root's child.
    at = parent == root ? 0 : parent;
  }
  return top;
}

}  // namespace platform::x11
