// A form's hint as a comctl32 tooltip: shown below the pointer after it has rested
// 500 ms over the window, for 2.5 s; gone on a click, a key press or when the pointer
// leaves.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace platform::win32 {

NativeHandle CreateHintTooltip(NativeHandle window, std::string_view hint);
void DestroyHintTooltip(NativeHandle tooltip);
// Lets the tooltip show, or not, as the program becomes active or inactive.
void ShowHints(NativeHandle tooltip, bool programActive);
// Takes every shown hint away (a key press).
void HideHints();

}  // namespace platform::win32
