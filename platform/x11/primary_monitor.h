// The primary monitor's place and size on the X screen: RandR's primary monitor, or the
// whole screen when there is none (or no RandR). The rules' (0, 0) is its top-left
// corner. Read afresh whenever RandR or the root window says the screen changed, so
// every use sees the screen as it is without a round trip per use.
#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "platform/types.h"

namespace platform::x11 {

class XConnection;

class PrimaryMonitor {
 public:
  explicit PrimaryMonitor(const XConnection& x);

  // In X's root coordinates.
  Rect Get();
  // Called for every event: true when it was RandR's and was handled here.
  bool HandleEvent(XEvent& event);
  // The root window changed size.
  void Invalidate() { cached_.reset(); }

 private:
  Rect Read() const;

  const XConnection& x_;
  int eventBase_ = -1;
  bool monitors_ = false;  // RandR 1.5 or later: monitors, also those of --setmonitor
  std::optional<Rect> cached_;
};

}  // namespace platform::x11
