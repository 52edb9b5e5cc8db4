// The primary monitor's place and size on the X screen: RandR's primary monitor, or the
// whole screen when there is none (or no RandR). The rules' (0, 0) is its top-left
// corner; only its part on the X screen counts (PrimaryArea). Read afresh whenever RandR or the
// root window says the screen changed, so every use sees the screen as it is without a round trip
// per use.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <vector>

#include "platform/types.h"

namespace platform::x11 {

class XConnection;

struct Monitor {
  Rect rect;  // in root coordinates
  bool primary = false;
};

// Where the rules' screen lies: the primary monitor's part on the X screen (`screen`, at
// the root's origin). A primary monitor wholly off the screen (or none) is no place for
// the line: the first monitor with a part on the screen stands in, its part on it, or
// else the whole screen.
Rect PrimaryArea(const std::vector<Monitor>& monitors, const Rect& screen);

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
