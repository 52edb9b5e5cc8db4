// Qt's keys and modifiers as the virtual-key codes and shift bits of the platform layer.
#pragma once

#include <Qt>

#include "platform/types.h"

namespace platform::qt {

// The Windows virtual-key code of a Qt key; 0 for a key that has none here.
int VirtualKey(int qtKey);
ShiftState ShiftOf(Qt::KeyboardModifiers modifiers);

}  // namespace platform::qt
