// Drawing a form: its background colour, its OnPaint and its labels.
#pragma once

#include "platform/types.h"
#include "platform/win32/native_window.h"

namespace platform::win32 {

// Handles WM_PAINT of a form's window.
void PaintForm(NativeHandle window, WindowState& state);

// The 0x00BBGGRR value of a colour, with the system colours resolved.
unsigned long ColorRef(Color color);

}  // namespace platform::win32
