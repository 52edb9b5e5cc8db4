// The program's one Xlib connection and what every window of ours shares: the atoms, the
// 32-bit ARGB visual and its colormap, and the few EWMH requests the backend makes.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/types.h"

namespace platform::x11 {

// X carries window positions and sizes as 16-bit values: a position beyond them would wrap
// round to somewhere on the screen, so a window goes as far off screen as X allows instead.
inline constexpr int XCoordMax = 32767;

// The atoms we use, interned in one round trip at start-up; each is named as its atom
// without the leading underscore.
enum class A {
  WM_PROTOCOLS,
  WM_DELETE_WINDOW,
  WM_TAKE_FOCUS,
  WM_STATE,
  UTF8_STRING,
  NET_WM_NAME,
  NET_WM_PID,
  NET_WM_PING,
  NET_WM_DESKTOP,
  NET_WM_STATE,
  NET_WM_STATE_ABOVE,
  NET_WM_STATE_STICKY,
  NET_WM_STATE_HIDDEN,
  NET_WM_STATE_FULLSCREEN,
  NET_WM_STATE_MAXIMIZED_VERT,
  NET_WM_STATE_MAXIMIZED_HORZ,
  NET_WM_STATE_SKIP_TASKBAR,
  NET_WM_STATE_SKIP_PAGER,
  NET_WM_WINDOW_TYPE,
  NET_WM_WINDOW_TYPE_NORMAL,
  NET_WM_WINDOW_TYPE_TOOLTIP,
  NET_WM_USER_TIME,
  NET_FRAME_EXTENTS,
  NET_ACTIVE_WINDOW,
  NET_CLIENT_LIST_STACKING,
  NET_WM_CM_S0,
  MOTIF_WM_HINTS,
  COMPTON_SHADOW,
  WM_S0,                 // the window manager's selection (screen 0)
  GUIDELINE_TIME_STAMP,  // ours: a zero-length change to it tells the server's time
  Count
};

class XConnection {
 public:
  explicit XConnection(Display* display);  // takes the display over
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  Display* display() const { return display_; }
  Window root() const { return root_; }
  int screen() const { return screen_; }
  Atom atom(A a) const { return atoms_[static_cast<int>(a)]; }

  // The 32-bit TrueColor visual with alpha (the default visual where there is none).
  Visual* visual() const { return visual_; }
  int depth() const { return depth_; }
  Colormap colormap() const { return colormap_; }
  bool hasAlpha() const { return depth_ == 32; }
  // The pixel value of an opaque colour, or of a premultiplied one at `alpha`.
  unsigned long Pixel(Rgb c, std::uint8_t alpha = 255) const;
  Rgb ColourOf(unsigned long pixel) const;
  unsigned long RgbMask() const {
    return visual_->red_mask | visual_->green_mask | visual_->blue_mask;
  }

  // _NET_WM_NAME and WM_NAME exactly as given (an empty text included), as UTF-8.
  void SetName(Window w, std::string_view utf8) const;
  // _NET_WM_PID, WM_CLIENT_MACHINE and WM_CLASS ("guideline", "Guideline").
  void SetIdentity(Window w) const;
  void SetAtoms(Window w, A property, std::initializer_list<A> values) const;
  // A client message to the root, as EWMH asks for requests to the window manager.
  void SendToRoot(Window w, A type, long d0, long d1 = 0, long d2 = 0, long d3 = 0) const;
  void ChangeState(Window w, bool add, A state, A state2 = A::Count) const;
  // Asks a compositor to draw no shadow round `w`: picom and compton draw one round every
  // window, override-redirect ones included, unless _COMPTON_SHADOW is 0.
  void SetNoShadow(Window w) const;

 private:
  Display* display_;
  int screen_;
  Window root_;
  Atom atoms_[static_cast<int>(A::Count)];
  Visual* visual_;
  int depth_;
  Colormap colormap_;
  int redShift_ = 16, greenShift_ = 8, blueShift_ = 0;
};

}  // namespace platform::x11
