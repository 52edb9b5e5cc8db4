// Plain values passed between the platform layer and the line's rules. Colours, key
// codes, modifier bits and the screen size are the same types on both sides (values/).
#pragma once

#include "logic/line_logic.h"
#include "platform/application.h"

namespace ui {

// The primary screen as it is now.
inline guideline::ScreenSize CurrentScreen() {
  return {platform::Screen.Width(), platform::Screen.Height()};
}

}  // namespace ui
