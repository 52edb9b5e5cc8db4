// Keeps the pointer over a window of ours while the program moves the line or the bubble
// out from under it. A manager whose focus follows the mouse (i3 and awesome as they come,
// openbox or xfwm4 set so) focuses the window that the pointer enters; a key that moves
// the line away from a resting pointer would otherwise hand the next keys to the window
// below. A 1 x 1 InputOnly window of ours takes the pointer's place instead and goes as
// soon as the pointer leaves it, so that a move of the user's own still focuses the
// window it reaches.
#pragma once

#include <X11/Xlib.h>

#include "platform/types.h"

namespace platform::x11 {

class XConnection;

class PointerGuard {
 public:
  explicit PointerGuard(const XConnection& x);
  ~PointerGuard();
  PointerGuard(const PointerGuard&) = delete;
  PointerGuard& operator=(const PointerGuard&) = delete;

  Window id() const { return window_; }
  // Before a window of ours that holds the pointer moves from `from` to `to` (root
  // coordinates): covers the pointer where the move leaves it uncovered.
  void Cover(const Rect& from, const Rect& to);
  // Returns true when the event was the guard's.
  bool HandleEvent(const XEvent& event);

 private:
  const XConnection& x_;
  Window window_ = 0;
  bool mapped_ = false;
};

}  // namespace platform::x11
