#include "platform/keypad.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform {

namespace {

// Each digit key's other function and its digit, in Windows' numbering.
constexpr std::array<std::pair<int, int>, 11> Keys{{
    {0x2D, 0x60},      // Insert, 0
    {0x23, 0x61},      // End, 1
    {VK_DOWN, 0x62},   // 2
    {0x22, 0x63},      // Page Down, 3
    {VK_LEFT, 0x64},   // 4
    {0x0C, 0x65},      // Clear, 5
    {VK_RIGHT, 0x66},  // 6
    {0x24, 0x67},      // Home, 7
    {VK_UP, 0x68},     // 8
    {0x21, 0x69},      // Page Up, 9
    {0x2E, 0x6E},      // Delete, the decimal point
}};

}  // namespace

bool IsKeypadFunction(int key) {
  return std::ranges::any_of(Keys, [key](const auto& entry) { return entry.first == key; });
}

KeyStroke KeypadKey(int function, bool numLock, ShiftState held) {
  if (!numLock) return {function, held};
  if ((held & ssShift) != 0) return {function, held & ~ssShift};
  for (const auto& [other, digit] : Keys)
    if (other == function) return {digit, held};
  return {function, held};
}

}  // namespace platform
