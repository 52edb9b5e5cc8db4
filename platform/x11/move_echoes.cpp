#include "platform/x11/move_echoes.h"

#include <algorithm>

namespace platform::x11 {

void MoveEchoes::Requested(const Rect& geometry) { pending_.push_back(geometry); }

bool MoveEchoes::IsForeignMove(const Rect& geometry) {
  const bool moved = !knownValid_ || geometry.Left != known_.Left || geometry.Top != known_.Top;
  const bool changed = !knownValid_ || geometry != known_;
  known_ = geometry;
  knownValid_ = true;
  if (!changed) return false;  // a restack
  auto answered = std::find(pending_.begin(), pending_.end(), geometry);
  if (answered != pending_.end()) {
    pending_.erase(pending_.begin(), answered + 1);  // older requests were answered before it
    return false;
  }
  // Another client's request, answered between ours and their answers: ours stay queued.
  return moved;
}

}  // namespace platform::x11
