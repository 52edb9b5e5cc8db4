/*
 * Finds the root's child that holds a focused dialog, then keeps its rectangle current from the
 * StructureNotify events selected on it. Follow starts this, HandleEvent updates the position and
 * the shown state, and Forget ends it by zeroing frame_, which alone empties Where(). Follow and
 * HandleEvent compare Where() before and after, so a move while the frame is unmapped reports no
 * change.
 */
#include "platform/x11/prompt_frame.h"

#include <X11/Xutil.h>

#include "platform/x11/x_connection.h"
#include "platform/x11/x_errors.h"

namespace platform::x11 {

std::optional<Rect> PromptFrame::Where() const {
  if (frame_ == 0 || !shown_) return std::nullopt;
  return geometry_;
}

bool PromptFrame::Follow(Window focus, Window owner) {
  Display* d = x_.display();
  const ForeseenErrors gone(d, ForeseenErrors::WindowGone);
  // Up to the root's child, looking for the dialog on the way (the focus may be on a
  // window inside it).
  bool dialog = false;
  Window top = 0;
  for (Window at = focus; at != 0;) {
    Window transientFor = 0;
    dialog = dialog || (XGetTransientForHint(d, at, &transientFor) && transientFor == owner);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, at, &root, &parent, &children, &count)) return false;
    if (children != nullptr) XFree(children);
    top = at;
    at = parent == root ? 0 : parent;
  }
  if (!dialog || top == frame_) return false;
  const std::optional<Rect> before = Where();
  Forget();
  // Selected before the attributes are read, so a change made after the read still arrives as an
  // event.
  XSelectInput(d, top, StructureNotifyMask);
  XWindowAttributes a;
  // Forget has already emptied Where(), so losing the window here is a change only if a rectangle
  // was known before.
  if (!XGetWindowAttributes(d, top, &a)) return before.has_value();  // gone meanwhile
  frame_ = top;
  // X gives the size without the border: a width of 400 with a border of 2 makes 404.
  geometry_ = Rect::OfSize(a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width);
  shown_ = a.map_state == IsViewable;
  return Where() != before;
}

void PromptFrame::Forget() {
  if (frame_ == 0) return;
  const ForeseenErrors gone(x_.display(), ForeseenErrors::WindowGone);
  XSelectInput(x_.display(), frame_, NoEventMask);
  forgotten_ = frame_;
  frame_ = 0;
}

bool PromptFrame::Owns(const XEvent& e) const {
  return e.xany.window != 0 && (e.xany.window == frame_ || e.xany.window == forgotten_);
}

bool PromptFrame::HandleEvent(const XEvent& e) {
  if (e.xany.window != frame_) return false;  // a forgotten frame's
  const std::optional<Rect> before = Where();
  switch (e.type) {
    case ConfigureNotify: {
      const XConfigureEvent& c = e.xconfigure;
      geometry_ =
          Rect::OfSize(c.x, c.y, c.width + 2 * c.border_width, c.height + 2 * c.border_width);
      break;
    }
    case MapNotify:
      shown_ = true;
      break;
    case UnmapNotify:
      shown_ = false;
      break;
    case ReparentNotify:  // no longer the root's child: a manager came or went
    case DestroyNotify:
      Forget();
      break;
    default:
      break;
  }
  return Where() != before;
}

}  // namespace platform::x11
