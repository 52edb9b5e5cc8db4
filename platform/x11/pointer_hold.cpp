/*
 * Makes one transparent window up front, then maps it across the screen or unmaps it as Hold is
 * told. The held_ flag makes a repeated call with the same value send nothing to X.
 */
#include "platform/x11/pointer_hold.h"

#include "platform/x11/x_connection.h"

namespace platform::x11 {

PointerHold::PointerHold(const XConnection& x) : x_(x) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.colormap = x_.colormap();
  // A window whose depth differs from its parent's needs its own border pixel and colormap, or X
  // refuses it with BadMatch.
  attributes.border_pixel = 0;
  attributes.background_pixel = 0;  // the ARGB visual's fully transparent pixel
  window_ =
      XCreateWindow(x_.display(), x_.root(), 0, 0, 1, 1, 0, x_.depth(), InputOutput, x_.visual(),
                    CWOverrideRedirect | CWColormap | CWBorderPixel | CWBackPixel, &attributes);
  x_.SetIdentity(window_);
  // A type that sway gives no keyboard focus when the window maps (wlroots' list).
  x_.SetAtoms(window_, A::NET_WM_WINDOW_TYPE, {A::NET_WM_WINDOW_TYPE_TOOLTIP});
}

PointerHold::~PointerHold() { XDestroyWindow(x_.display(), window_); }

void PointerHold::Hold(bool held) {
  if (held == held_) return;
  held_ = held;
  Display* d = x_.display();
  if (!held) {
    XUnmapWindow(d, window_);
    return;
  }
  const int screen = DefaultScreen(d);
  XMoveResizeWindow(d, window_, 0, 0, static_cast<unsigned>(DisplayWidth(d, screen)),
                    static_cast<unsigned>(DisplayHeight(d, screen)));
  // Lowered before it is mapped, so that it does not appear above other windows even briefly.
  XLowerWindow(d, window_);
  XMapWindow(d, window_);
}

}  // namespace platform::x11
