#include "platform/controls.h"

#include "platform/application.h"
#include "platform/backend.h"
#include "platform/hints.h"

namespace platform {

Timer::Timer(bool enabled, int intervalMs) : interval_(intervalMs) { SetEnabled(enabled); }

Timer::~Timer() { SetEnabled(false); }

void Timer::SetEnabled(bool enabled) {
  // Repeating the current state returns early, so destroying a stopped timer never reaches
  // TheBackend, which would abort with none attached.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled)
    TheBackend().StartTimer(*this, interval_);
  else
    TheBackend().StopTimer(*this);
}

void Timer::SetInterval(int intervalMs) {
  interval_ = intervalMs;
  if (enabled_) TheBackend().StartTimer(*this, interval_);
}

void Timer::NativeTick() {
  // A tick delivered after the timer was disabled is dropped.
  if (enabled_ && OnTimer) OnTimer();
}

void PopupMenu::Popup(int x, int y) {
  // A backend may serve the program's events while the menu is open (the X11 one does, while
  // its helper shows the menu): a second right click meanwhile opens no second menu.
  static bool open = false;
  if (open) return;
  open = true;
  hints::MenuOrPromptOpen(true);
  MenuItem* chosen = TheBackend().TrackPopupMenu(*this, x, y);
  hints::MenuOrPromptOpen(false);
  open = false;
  if (chosen != nullptr && chosen->OnClick) chosen->OnClick();
}

}  // namespace platform
