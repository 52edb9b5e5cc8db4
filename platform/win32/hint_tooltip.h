// The program's hint as one comctl32 tracking tooltip: it shows and goes where and
// when the platform layer's hint rule says (hint_rule.h), not by comctl32's own timing.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace platform::win32 {

// `owner` is the window whose hint the tooltip shows; 0 when it cannot be made.
NativeHandle CreateHintTooltip(NativeHandle owner);
void DestroyHintTooltip(NativeHandle tooltip);
// Shows `hint` with the tooltip's top-left corner at screen (x, y).
void ShowHintAt(NativeHandle tooltip, std::string_view hint, int x, int y);
void HideHintTooltip(NativeHandle tooltip);

}  // namespace platform::win32
