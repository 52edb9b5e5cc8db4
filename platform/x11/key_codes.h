// X key symbols and modifier masks as the platform layer's virtual-key codes and shift
// states (Windows' numbering, which the rules read).
#pragma once

#include <X11/Xlib.h>

#include "platform/types.h"

namespace platform::x11 {

int VirtualKey(KeySym keysym);  // 0 for a key the program has no code for
// The Shift, Ctrl and Alt of an event's modifier mask.
ShiftState ShiftStateOf(unsigned modifiers);

}  // namespace platform::x11
