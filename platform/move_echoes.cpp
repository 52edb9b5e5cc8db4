#include "platform/move_echoes.h"

#include <algorithm>

namespace platform {

void MoveEchoes::Requested(const Rect& rect, std::uint64_t nowMs) {
  pending_.push_back(rect);
  if (lateAnswerMs_ == 0) return;
  // The window manager may still tell of the place the window had before this request,
  // having sent that notice before it took the request.
  if (known_) recent_.push_back({*known_, nowMs});
  recent_.push_back({rect, nowMs});
}

MoveEchoes::Report MoveEchoes::Reported(const Rect& rect, std::uint64_t nowMs) {
  const bool moved = !known_ || rect.Left != known_->Left || rect.Top != known_->Top;
  const bool changed = !known_ || rect != *known_;
  known_ = rect;
  std::erase_if(recent_, [&](const Request& r) { return nowMs - r.at > lateAnswerMs_; });
  if (!changed) return Report::Unchanged;
  auto answered = std::find(pending_.begin(), pending_.end(), rect);
  if (answered != pending_.end()) {
    // Any older request was answered (or corrected) before this one.
    pending_.erase(pending_.begin(), answered + 1);
    return Report::Echo;
  }
  if (!pending_.empty()) {
    pending_.pop_front();
    return Report::Correction;
  }
  if (std::any_of(recent_.begin(), recent_.end(), [&](const Request& r) { return r.rect == rect; }))
    return Report::LateEcho;
  return moved ? Report::ForeignMove : Report::Unchanged;
}

}  // namespace platform
