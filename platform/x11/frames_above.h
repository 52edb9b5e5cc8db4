// The frames of the windows that the manager stacks above the application window, followed
// while a prompt is open. The line and the bubble are then not kept above, but some
// managers show them above every window they manage whatever we restack (see
// prompt_frame.h), so a window that the user brings up while the prompt is open would stay
// under them; the rectangles of those frames are cut out of our windows' shapes as the
// prompt's is. Which windows lie above comes from the root's _NET_CLIENT_LIST_STACKING,
// read again once after a batch of events in which it changed (each read asks the server
// about every window above), the frames' moves and maps from the root's
// SubstructureNotify: the backend selects both only while frames are followed.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "platform/types.h"

namespace platform::x11 {

class XConnection;

class FramesAbove {
 public:
  // The root's events that following needs.
  static constexpr long RootMask = PropertyChangeMask | SubstructureNotifyMask;

  explicit FramesAbove(const XConnection& x) : x_(x) {}
  FramesAbove(const FramesAbove&) = delete;
  FramesAbove& operator=(const FramesAbove&) = delete;

  // Follows the frames of the managed windows above `owner` from now on.
  void Follow(Window owner);
  void Forget();
  bool Following() const { return owner_ != 0; }
  // Where the shown frames lie (root coordinates, their borders included), bottom to top.
  std::vector<Rect> Where() const;
  // An event that the root's RootMask brings; true when Where() changed.
  bool RootEvent(const XEvent& event);
  // After a batch of events: reads the list again where it changed in the batch; true when
  // Where() changed.
  bool ReadIfRestacked();

 private:
  struct Frame {
    Window id = 0;
    Rect geometry{};
    bool shown = false;
  };
  void Read();
  Frame* Find(Window w);

  const XConnection& x_;
  Window owner_ = 0;
  bool restacked_ = false;  // the list changed since it was read
  std::vector<Frame> frames_;
};

}  // namespace platform::x11
