// Tells the echoes of our own geometry requests from moves that another client made
// (a pager or xdotool moving the line). X answers a request asynchronously; for our
// unmanaged windows it answers with exactly what we asked, so only a notice that
// matches no request is a move the form must follow.
#pragma once

#include <deque>

#include "platform/types.h"

namespace platform::x11 {

class MoveEchoes {
 public:
  // We asked X for `geometry` (X's coordinates).
  void Requested(const Rect& geometry);
  // X reports the window at `geometry`: true when that is a move of another client's.
  bool IsForeignMove(const Rect& geometry);

 private:
  std::deque<Rect> pending_;  // requests not answered yet, oldest first
  Rect known_{};              // where X last said the window is
  bool knownValid_ = false;
};

}  // namespace platform::x11
