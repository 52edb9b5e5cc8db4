/*
 * Turns reported facts into a hint's state without reading a clock or calling a window system.
 * Facts start or cancel a rest, and TimePassed alone makes the hint appear.
 */
#include "platform/hint_rule.h"

namespace platform {

void HintRule::StartRest(std::uint64_t now) {
  // Each move restarts the wait, so only a still pointer completes it.
  if (over_ && !spent_ && !shown_) restingSince_ = now;
}

void HintRule::PointerMoved(int screenX, int screenY, std::uint64_t now) {
  over_ = true;
  x_ = screenX;
  y_ = screenY;
  StartRest(now);  // a shown hint stays where it came
}

void HintRule::PointerLeft() {
  over_ = false;
  spent_ = false;
  restingSince_.reset();
  Hide();
}

void HintRule::Pressed() {
  if (over_) spent_ = true;
  restingSince_.reset();
  Hide();
}

void HintRule::ProgramActive(bool active, std::uint64_t now) {
  // A repeated notice must not hide the hint or restart the rest.
  if (active == active_) return;
  active_ = active;
  restingSince_.reset();
  // Hiding comes before StartRest, which does nothing while a hint is shown. spent_ stays
  // untouched, so the hint can return without the pointer leaving.
  Hide();
  if (active) StartRest(now);
}

void HintRule::MenuOrPromptOpen(bool open, std::uint64_t now) {
  if (open == blocked_) return;
  blocked_ = open;
  restingSince_.reset();
  Hide();
  if (!open) StartRest(now);
}

void HintRule::TimePassed(std::uint64_t now) {
  if (shown_) {
    if (now >= shownAt_ + ShownMs) {
      Hide();
      spent_ = true;
    }
    return;
  }
  if (restingSince_ && active_ && !blocked_ && now >= *restingSince_ + RestMs) {
    restingSince_.reset();
    // A rest begun at 1000 shows the hint from 1500 and ends it at 4000.
    shown_ = Place{x_, y_ + BelowPointer};
    shownAt_ = now;
  }
}

std::optional<std::uint64_t> HintRule::NextChange() const {
  if (shown_) return shownAt_ + ShownMs;
  if (restingSince_ && active_ && !blocked_) return *restingSince_ + RestMs;
  return std::nullopt;
}

}  // namespace platform
