// Plain values passed between the platform layer and the line's rules.
#pragma once

#include "logic/line_logic.h"
#include "platform/application.h"
#include "platform/types.h"

namespace ui {

// Key codes and modifier bits reach the rules unchanged.
static_assert(platform::ssShift == guideline::ssShift && platform::ssAlt == guideline::ssAlt &&
              platform::ssCtrl == guideline::ssCtrl);
static_assert(platform::VK_LEFT == guideline::VK_LEFT && platform::VK_UP == guideline::VK_UP &&
              platform::VK_RIGHT == guideline::VK_RIGHT && platform::VK_DOWN == guideline::VK_DOWN);

inline guideline::ShiftState ToLogic(platform::ShiftState shift) { return shift; }

inline platform::Rgb ToPlatform(guideline::Rgb c) { return {c.r, c.g, c.b}; }

// The primary screen as it is now.
inline guideline::ScreenSize CurrentScreen() {
  return {platform::Screen.Width(), platform::Screen.Height()};
}

}  // namespace ui
