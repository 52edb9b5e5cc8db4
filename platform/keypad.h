// The keypad's digit keys as Windows hands them to a program, for every backend: with
// NumLock on they are digits (VK_NUMPAD0 to VK_NUMPAD9, VK_DECIMAL), which move nothing;
// with NumLock on and Shift held each is its other function (an arrow, Home, Page Up...)
// and Shift counts as released, since Windows' keyboard layer lets it go for that key;
// with NumLock off each is its other function with the modifiers as held.
#pragma once

#include "platform/types.h"

namespace platform {

struct KeyStroke {
  int key = 0;  // a virtual-key code
  ShiftState shift = 0;
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// Whether `key` is the other function of one of the keypad's digit keys (VK_CLEAR for
// its 5, VK_DELETE for its decimal point).
bool IsKeypadFunction(int key);

// A press of the keypad's digit key whose other function is `function` (IsKeypadFunction).
KeyStroke KeypadKey(int function, bool numLock, ShiftState held);

}  // namespace platform
