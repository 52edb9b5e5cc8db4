// Makes a layered window translucent through the optional system function.
#pragma once

#include "platform/types.h"

namespace ui {

// Draws `window` at opacity 127/255 with the pixels of exactly `colorKey` fully
// transparent. Looked up at run time, so the program runs where the function is
// missing; false then. Has no effect on a window that was not created layered.
bool MakeTranslucent(platform::NativeHandle window, platform::Rgb colorKey);

}  // namespace ui
