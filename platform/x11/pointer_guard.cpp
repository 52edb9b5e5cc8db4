#include "platform/x11/pointer_guard.h"

#include "platform/x11/x_connection.h"

namespace platform::x11 {

namespace {

bool Contains(const Rect& r, int x, int y) {
  return x >= r.Left && y >= r.Top && x < r.Right && y < r.Bottom;
}

}  // namespace

PointerGuard::PointerGuard(const XConnection& x) : x_(x) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  // Leaving it: the user moved the pointer. A press on it: the user clicked where the line
  // was; the guard goes, and the next click reaches the window below.
  attributes.event_mask = LeaveWindowMask | ButtonPressMask;
  window_ = XCreateWindow(x_.display(), x_.root(), 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent,
                          CWOverrideRedirect | CWEventMask, &attributes);
}

PointerGuard::~PointerGuard() { XDestroyWindow(x_.display(), window_); }

void PointerGuard::Cover(const Rect& from, const Rect& to) {
  ::Window root = 0, child = 0;
  int x = 0, y = 0, winX = 0, winY = 0;
  unsigned mask = 0;
  if (!XQueryPointer(x_.display(), x_.root(), &root, &child, &x, &y, &winX, &winY, &mask))
    return;  // on another screen
  if (!Contains(from, x, y) || Contains(to, x, y)) return;
  XMoveWindow(x_.display(), window_, x, y);
  XMapRaised(x_.display(), window_);
  mapped_ = true;
}

bool PointerGuard::HandleEvent(const XEvent& e) {
  if (e.xany.window != window_) return false;
  if ((e.type == LeaveNotify || e.type == ButtonPress) && mapped_) {
    XUnmapWindow(x_.display(), window_);
    mapped_ = false;
  }
  return true;
}

}  // namespace platform::x11
