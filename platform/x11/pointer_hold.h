// Under XWayland, a window that keeps the compositor's pointer on XWayland while the
// pointer is on the line and while it drags the line. A compositor hands the pointer to
// whichever surface lies under it (sway keeps it on the pressed surface for its managed
// windows only), and XWayland hears of the pointer only while it is over one of its own
// surfaces, and releases every X button whenever it enters one: a drag would stop as
// soon as the pointer left the 3-px line, or end as it entered another X window. This
// window covers the screen, fully transparent, at the bottom of X's stacking, so that X
// hands every event to the windows above it as before, while the compositor keeps the
// pointer on this one surface until the pointer leaves the line.
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

class XConnection;

class PointerHold {
 public:
  explicit PointerHold(const XConnection& x);
  ~PointerHold();
  PointerHold(const PointerHold&) = delete;
  PointerHold& operator=(const PointerHold&) = delete;

  Window id() const { return window_; }
  // Holds the pointer (mapped over the whole screen, below every other window) or lets it
  // go (unmapped).
  void Hold(bool held);

 private:
  const XConnection& x_;
  Window window_ = 0;
  bool held_ = false;
};

}  // namespace platform::x11
