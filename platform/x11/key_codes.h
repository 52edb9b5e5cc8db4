// X key symbols and modifier masks as the platform layer's virtual-key codes and shift
// states (Windows' numbering, which the rules read).
#pragma once

#include <X11/Xlib.h>

#include "platform/keypad.h"
#include "platform/types.h"

namespace platform::x11 {

// The Shift, Ctrl and Alt of an event's modifier mask.
ShiftState ShiftStateOf(unsigned modifiers);

// A key press as the rules read it: `firstLevel` is the key's symbol without modifiers
// (XLookupKeysym at index 0), `state` the event's modifiers and `numLockMask` the
// modifier bit that Num_Lock sets (0 when no modifier has it). A key the program has no
// code for is key 0.
KeyStroke TranslateKey(KeySym firstLevel, unsigned state, unsigned numLockMask);

// The modifier bit that Num_Lock sets in the server's modifier mapping, or 0.
unsigned NumLockMask(Display* display);

}  // namespace platform::x11
