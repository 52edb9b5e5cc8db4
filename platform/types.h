// Plain values shared by the platform layer, the program's windows and the backends.
#pragma once

#include <cstdint>
#include <string>

#include "values/values.h"

// The constants below that the program's rules name as Win32 names them (VK_*, HTCLIENT,
// HTCAPTION, WS_EX_LAYERED, LWA_*, SEM_NOOPENFILEERRORBOX) keep those names; <windows.h>
// defines macros of the same names, so a backend includes it after every header of ours.
namespace platform {

// An opaque native window handle (HWND on Windows; a backend's own token elsewhere).
using NativeHandle = std::uintptr_t;
using LibraryHandle = std::uintptr_t;  // 0: not loaded
using RegionHandle = std::uintptr_t;   // 0: none

using values::Rgb;
using values::ScreenSize;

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

// Held modifier keys and the virtual-key codes the program reads: the key rules' own.
using values::ShiftState;
using values::ssAlt;
using values::ssCtrl;
using values::ssShift;
using values::VK_DOWN;
using values::VK_LEFT;
using values::VK_RIGHT;
using values::VK_UP;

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
