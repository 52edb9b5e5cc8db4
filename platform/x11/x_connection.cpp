/*
 * Opens the program's shared view of an X display: it interns the atoms, settles on one visual
 * with its colormap, and derives from the visual's masks how colours become pixel values. The
 * constructor does all of this once, and the other methods only read the result, so they can be
 * const and called in any order. Properties are written straight onto a window, while requests to
 * the window manager go as client messages through SendToRoot. Nothing here flushes or waits for a
 * reply after such a write or message.
 */
#include "platform/x11/x_connection.h"
#include "platform/x11/x_errors.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cstring>
#include <vector>

namespace platform::x11 {

namespace {

// In the order of enum A.
const char* const AtomNames[] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_TAKE_FOCUS",
    "WM_STATE",
    "UTF8_STRING",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "_NET_WM_PING",
    "_NET_WM_DESKTOP",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_STICKY",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_USER_TIME",
    "_NET_FRAME_EXTENTS",
    "_NET_ACTIVE_WINDOW",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_WM_CM_S0",
    "_MOTIF_WM_HINTS",
    "_COMPTON_SHADOW",
    "WM_S0",
    "_GUIDELINE_TIME_STAMP",
};
// XInternAtoms reads Count names, so a missing one would send it past the array. Two swapped names
// still pass this check.
static_assert(std::size(AtomNames) == static_cast<std::size_t>(A::Count));

// How far a colour channel's value is shifted up in a pixel: its mask's lowest set bit.
int ChannelShift(unsigned long mask) { return mask == 0 ? 0 : std::countr_zero(mask); }

}  // namespace

XConnection::XConnection(Display* display)
    : display_(display), screen_(DefaultScreen(display)), root_(RootWindow(display, screen_)) {
  // False creates atoms the server lacks, so the array holds usable values even when no window
  // manager has run yet.
  XInternAtoms(display_, const_cast<char**>(AtomNames), static_cast<int>(A::Count), False, atoms_);
  XVisualInfo info;
  if (XMatchVisualInfo(display_, screen_, 32, TrueColor, &info)) {
    visual_ = info.visual;
    depth_ = 32;
    // A window whose visual differs from its parent's needs a colormap made for that visual, or
    // its creation fails with BadMatch.
    colormap_ = XCreateColormap(display_, root_, visual_, AllocNone);
  } else {
    visual_ = DefaultVisual(display_, screen_);
    depth_ = DefaultDepth(display_, screen_);
    colormap_ = DefaultColormap(display_, screen_);
  }
  // A mask of 0xFF0000 gives a shift of 16.
  redShift_ = ChannelShift(visual_->red_mask);
  greenShift_ = ChannelShift(visual_->green_mask);
  blueShift_ = ChannelShift(visual_->blue_mask);
}

// Closing the connection also destroys the windows and the colormap made on it, so whatever uses
// the display must go first.
XConnection::~XConnection() { XCloseDisplay(display_); }

unsigned long XConnection::Pixel(Rgb c, std::uint8_t alpha) const {
  // Adding 127 rounds to nearest: 255 at alpha 128 gives 32767 / 255 = 128. At alpha 255 the value
  // is unchanged.
  const auto scale = [alpha](std::uint8_t v) -> unsigned long { return (v * alpha + 127) / 255; };
  unsigned long pixel =
      scale(c.r) << redShift_ | scale(c.g) << greenShift_ | scale(c.b) << blueShift_;
  if (depth_ == 32) {
    const unsigned long rgb = visual_->red_mask | visual_->green_mask | visual_->blue_mask;
    // With masks covering the low 24 bits and alpha 0x80, 0x80808080 is cut to 0x80000000, so pure
    // red becomes 0x80800000.
    pixel |= (~rgb & 0xFFFFFFFFUL) & (0x01010101UL * alpha);  // alpha in the bits left over
  }
  return pixel;
}

Rgb XConnection::ColourOf(unsigned long pixel) const {
  // Alpha is dropped and the premultiplication is not undone, so only an opaque pixel gives back
  // its original colour.
  return {static_cast<std::uint8_t>((pixel & visual_->red_mask) >> redShift_),
          static_cast<std::uint8_t>((pixel & visual_->green_mask) >> greenShift_),
          static_cast<std::uint8_t>((pixel & visual_->blue_mask) >> blueShift_)};
}

void XConnection::SetName(Window w, std::string_view utf8) const {
  const ForeseenErrors gone(display_, ForeseenErrors::WindowGone);  // ours, or gone
  const auto* data = reinterpret_cast<const unsigned char*>(utf8.data());
  const int length = static_cast<int>(utf8.size());
  XChangeProperty(display_, w, atom(A::NET_WM_NAME), atom(A::UTF8_STRING), 8, PropModeReplace, data,
                  length);
  XChangeProperty(display_, w, XA_WM_NAME, atom(A::UTF8_STRING), 8, PropModeReplace, data, length);
}

void XConnection::SetIdentity(Window w) const {
  // Xlib takes format 32 data as an array of long, even where long has 64 bits, so a pid_t would
  // not do.
  const long pid = getpid();
  XChangeProperty(display_, w, atom(A::NET_WM_PID), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[HOST_NAME_MAX + 1] = {};
  // The zeroed last byte is kept out of the call, so strlen finds an end even if the name was
  // truncated.
  if (gethostname(host, sizeof host - 1) == 0)
    XChangeProperty(display_, w, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host),
                    static_cast<int>(std::strlen(host)));
  static const char wmClass[] = "guideline\0Guideline";  // instance and class, each ended by NUL
  // sizeof counts the literal's final NUL, which ends the class: 10 + 10 = 20 bytes.
  XChangeProperty(display_, w, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(wmClass), sizeof wmClass);
}

void XConnection::SetAtoms(Window w, A property, std::initializer_list<A> values) const {
  const ForeseenErrors gone(display_, ForeseenErrors::WindowGone);  // ours, or gone
  std::vector<Atom> list;
  list.reserve(values.size());
  for (A v : values) list.push_back(atom(v));
  XChangeProperty(display_, w, atom(property), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(list.data()),
                  static_cast<int>(list.size()));
}

void XConnection::SendToRoot(Window w, A type, long d0, long d1, long d2, long d3) const {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = atom(type);
  e.xclient.format = 32;
  e.xclient.data.l[0] = d0;
  e.xclient.data.l[1] = d1;
  e.xclient.data.l[2] = d2;
  e.xclient.data.l[3] = d3;
  // The window manager selects these masks on the root, which is how the event reaches it.
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// A::Count stands for no second state and must be tested before atom(), which would index past the
// table with it.
void XConnection::ChangeState(Window w, bool add, A state, A state2) const {
  // Source indication 1: a normal application.
  SendToRoot(w, A::NET_WM_STATE, add ? 1 : 0, static_cast<long>(atom(state)),
             state2 == A::Count ? 0 : static_cast<long>(atom(state2)), 1);
}

void XConnection::SetNoShadow(Window w) const {
  const long none = 0;
  XChangeProperty(display_, w, atom(A::COMPTON_SHADOW), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&none), 1);
}

}  // namespace platform::x11
