// Plain values shared by the platform layer, the program's windows and the backends.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// An opaque native window handle (HWND on Windows; a backend's own token elsewhere).
using NativeHandle = std::uintptr_t;
using LibraryHandle = std::uintptr_t;  // 0: not loaded
using RegionHandle = std::uintptr_t;   // 0: none

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour as a form resource names it: plain RGB or one of the system's colours,
// which the backend resolves (tooltip background, window text, button face).
struct Color {
  enum class Kind { Rgb, BtnFace, InfoBk, WindowText };
  Kind kind = Kind::Rgb;
  Rgb rgb{};
  constexpr Color() = default;
  constexpr Color(Rgb c) : rgb(c) {}  // NOLINT: an RGB value is a colour
  constexpr explicit Color(Kind k) : kind(k) {}
  friend bool operator==(const Color&, const Color&) = default;
};
inline constexpr Color clBtnFace{Color::Kind::BtnFace};
inline constexpr Color clInfoBk{Color::Kind::InfoBk};
inline constexpr Color clWindowText{Color::Kind::WindowText};

// Left, top, right and bottom edges; right and bottom are excluded. A window at the end
// of the int range has its right or bottom edge wrapped round past INT_MAX; the
// difference modulo 2^32 is still its size, so read the size with Width and Height.
struct Rect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  static Rect OfSize(int left, int top, int width, int height) {
    return {left, top, Wrap(left, width), Wrap(top, height)};
  }
  int Width() const { return Span(Left, Right); }
  int Height() const { return Span(Top, Bottom); }
  friend bool operator==(const Rect&, const Rect&) = default;

 private:
  static int Wrap(int from, int size) {
    return static_cast<int>(static_cast<std::uint32_t>(from) + static_cast<std::uint32_t>(size));
  }
  static int Span(int from, int to) {
    return static_cast<int>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
  }
};

// Held modifier keys, as a set of bits (the same bits as the line's key rules use).
using ShiftState = unsigned;
inline constexpr ShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4;

// Virtual-key codes that the program reads.
inline constexpr int VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40;

enum class MouseButton { mbLeft, mbRight, mbMiddle };

// Hit-test results (WM_NCHITTEST).
inline constexpr int HTCLIENT = 1, HTCAPTION = 2;

// Extended window style that makes a window layered.
inline constexpr std::uint32_t WS_EX_LAYERED = 0x80000;
// Flags of SetLayeredWindowAttributes.
inline constexpr std::uint32_t LWA_COLORKEY = 1, LWA_ALPHA = 2;
// System error mode that suppresses the "file not found" box when a library is missing.
inline constexpr unsigned SEM_NOOPENFILEERRORBOX = 0x8000;

}  // namespace platform
