// Plain values that the line's rules (logic/) and the platform layer (platform/) both
// speak. They are declared once, here, so that neither of the two layers includes the
// other; each layer names them in its own namespace with a using-declaration.
// Standard library only.
#pragma once

#include <cstdint>

namespace values {

// A 24-bit colour.
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The primary screen's size in pixels.
struct ScreenSize {
  std::int32_t Width = 0, Height = 0;
};

// Held modifier keys, as a set of bits.
using ShiftState = unsigned;
inline constexpr ShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4;

// The virtual-key codes the key rules read, under the names the rules give them.
// <windows.h> defines macros of the same names: include it after this header.
inline constexpr int VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40;

}  // namespace values
