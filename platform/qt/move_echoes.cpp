#include "platform/qt/move_echoes.h"

#include <algorithm>

namespace platform::qt {

void MoveEchoes::Requested(const QRect& geometry) { pending_.push_back(geometry); }

bool MoveEchoes::IsForeignMove(const QRect& geometry) {
  const bool changed = !knownValid_ || geometry != known_;
  const bool moved = !knownValid_ || geometry.topLeft() != known_.topLeft();
  known_ = geometry;
  knownValid_ = true;
  // A restack, or a window manager's reply that nothing changed: nothing to learn.
  if (!changed) return false;
  auto answered = std::find(pending_.begin(), pending_.end(), geometry);
  if (answered != pending_.end()) {
    // The echo of a request; any older one was answered (or corrected) before it.
    pending_.erase(pending_.begin(), answered + 1);
    return false;
  }
  if (!pending_.empty()) {
    // The window manager placed the window elsewhere than we asked: a correction.
    pending_.pop_front();
    return false;
  }
  return moved;
}

}  // namespace platform::qt
