// The system colours without a toolkit: the X resources Guideline.infoBackground,
// Guideline.windowText and Guideline.buttonFace (xrdb; read from the resource string the
// server handed over at connection time, so no round trip), else the classic defaults
// of the tooltip background (255, 255, 225), window text (0, 0, 0) and button face
// (240, 240, 240).
#pragma once

#include <X11/Xlib.h>

#include "platform/types.h"

namespace platform::x11 {

class SystemColours {
 public:
  explicit SystemColours(Display* display);
  Rgb Resolve(const Color& c) const;

 private:
  Rgb infoBk_{255, 255, 225};
  Rgb windowText_{0, 0, 0};
  Rgb btnFace_{240, 240, 240};
};

}  // namespace platform::x11
