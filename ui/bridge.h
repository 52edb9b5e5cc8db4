// The platform layer's primary screen as the line's rules take it. Colours, key codes and
// modifier bits need no such step: both sides name the same types (values/).
#pragma once

#include "logic/line_logic.h"
#include "platform/application.h"

namespace ui {

// The primary screen as it is now.
inline guideline::ScreenSize CurrentScreen() {
  return {platform::Screen.Width(), platform::Screen.Height()};
}

}  // namespace ui
