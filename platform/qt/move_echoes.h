// Tells the echoes of our own geometry requests from moves that the window system made
// on its own. X answers a request asynchronously, and a window manager may answer it
// with a position of its own choosing (openbox pulls a window that lies wholly off
// screen back into view); neither answer is a move of the user's.
#pragma once

#include <QRect>
#include <deque>

namespace platform::qt {

class MoveEchoes {
 public:
  // We asked X to give the window `geometry`.
  void Requested(const QRect& geometry);
  // X (or the window manager on its behalf) reports the window at `geometry`. True when
  // that is a move of the window system's own, which the form must follow.
  bool IsForeignMove(const QRect& geometry);

 private:
  std::deque<QRect> pending_;  // requests not answered yet, oldest first
  QRect known_;                // where X last said the window is
  bool knownValid_ = false;
};

}  // namespace platform::qt
