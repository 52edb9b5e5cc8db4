#include "platform/x11/application_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <iterator>

#include "platform/x11/timer_queue.h"
#include "platform/x11/window_property.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_errors.h"
#include "platform/x11/xwayland.h"

namespace platform::x11 {

ApplicationWindow::ApplicationWindow(const XConnection& x, TimerQueue& timers)
    : x_(x), timers_(timers), herbstluftwm_(x) {
  Display* d = x_.display();
  XSetWindowAttributes attributes{};
  attributes.colormap = x_.colormap();
  attributes.border_pixel = 0;
  attributes.background_pixel = 0;
  attributes.event_mask =
      StructureNotifyMask | PropertyChangeMask | FocusChangeMask | KeyPressMask | KeyReleaseMask;
  // The ARGB visual: mutter draws no shadow round a window with one.
  window_ = XCreateWindow(d, x_.root(), 0, 0, 1, 1, 0, x_.depth(), InputOutput, x_.visual(),
                          CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attributes);
  // Nothing of it shows and no pointer event goes to it. XWayland hands a window to its
  // compositor only once something of it has been drawn, and sway manages none before
  // that: there it keeps one pixel, of the ARGB visual's fully transparent 0.
  XRectangle pixel{0, 0, 1, 1};
  const int shown = x_.depth() == 32 && RunsOnXWayland(d) ? 1 : 0;
  XShapeCombineRectangles(d, window_, ShapeBounding, 0, 0, &pixel, shown, ShapeSet, Unsorted);
  XShapeCombineRectangles(d, window_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);

  XSizeHints* size = XAllocSizeHints();
  size->flags = PMinSize | PMaxSize | PBaseSize;
  size->min_width = size->max_width = size->base_width = 1;
  size->min_height = size->max_height = size->base_height = 1;
  XWMHints* hints = XAllocWMHints();
  hints->flags = InputHint | StateHint;
  hints->input = True;
  hints->initial_state = NormalState;
  XSetWMNormalHints(d, window_, size);
  XSetWMHints(d, window_, hints);
  XFree(size);
  XFree(hints);
  Atom protocols[] = {x_.atom(A::WM_DELETE_WINDOW), x_.atom(A::WM_TAKE_FOCUS),
                      x_.atom(A::NET_WM_PING)};
  XSetWMProtocols(d, window_, protocols, static_cast<int>(std::size(protocols)));
  x_.SetIdentity(window_);
  x_.SetAtoms(window_, A::NET_WM_WINDOW_TYPE, {A::NET_WM_WINDOW_TYPE_NORMAL});
  // No decorations: a frame would show round the invisible window.
  const long motif[5] = {2 /* decorations field */, 0, 0, 0, 0};
  XChangeProperty(d, window_, x_.atom(A::MOTIF_WM_HINTS), x_.atom(A::MOTIF_WM_HINTS), 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(motif),
                  static_cast<int>(std::size(motif)));
  SetTitle("");
}

ApplicationWindow::~ApplicationWindow() {
  const ForeseenErrors gone(x_.display(), ForeseenErrors::WindowGone);
  if (window_ != 0) XDestroyWindow(x_.display(), window_);
}

void ApplicationWindow::SetTitle(std::string_view utf8) {
  if (window_ != 0) x_.SetName(window_, utf8);
}

void ApplicationWindow::Map() {
  if (window_ == 0 || mapped_) return;
  mapped_ = true;
  wasViewable_ = false;
  movedFor_ = {};
  const ForeseenErrors gone(x_.display(), ForeseenErrors::WindowGone);
  XMapWindow(x_.display(), window_);
  MapAgainIfLost(100);
}

// The window is wanted mapped but is not: a window manager that has only just started
// can lose a map request (openbox, in about one start in four when the program maps
// within milliseconds of the manager's start), and another client can unmap or withdraw
// the window (the manager then lets it go). Either way it would stay without a taskbar
// entry or the focus, so it is asked again, at growing intervals until it is mapped or
// 3.2 s have passed; not while the manager holds it unmapped itself (minimised, on another
// workspace or tag: WM_STATE Normal or Iconic), and no wake-up once it is mapped.
void ApplicationWindow::MapAgainIfLost(int delayMs) {
  if (mapAgainPending_) return;
  mapAgainPending_ = true;
  timers_.After(std::chrono::milliseconds(delayMs), [this, delayMs] {
    mapAgainPending_ = false;
    if (window_ == 0 || !mapped_ || viewable_) return;
    if (!ManagerHoldsIt()) {
      const ForeseenErrors gone(x_.display(), ForeseenErrors::WindowGone);
      XMapWindow(x_.display(), window_);
    }
    if (delayMs < 3200) MapAgainIfLost(delayMs * 2);
  });
}

bool ApplicationWindow::ManagerHoldsIt() const {
  long state = 0;
  unsigned long count = 0;
  const ForeseenErrors gone(x_.display(), ForeseenErrors::WindowGone);
  if (!ReadProperty(x_.display(), window_, x_.atom(A::WM_STATE), x_.atom(A::WM_STATE), 32, &state,
                    1, &count) ||
      count != 1)
    return false;
  return state == NormalState || state == IconicState;
}

void ApplicationWindow::Unmap() {
  if (window_ == 0 || !mapped_) return;
  mapped_ = viewable_ = false;
  const ForeseenErrors gone(x_.display(), ForeseenErrors::WindowGone);
  XUnmapWindow(x_.display(), window_);
}

void ApplicationWindow::Activate(Time time) {
  if (window_ == 0) return;
  // The window may be gone, or unmapped by another client since we knew it viewable.
  const ForeseenErrors unmapped(x_.display(), ForeseenErrors::WindowGoneOrUnmapped);
  if (time != CurrentTime) {
    const long user = static_cast<long>(time);
    XChangeProperty(x_.display(), window_, x_.atom(A::NET_WM_USER_TIME), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&user), 1);
  }
  // X refuses the focus to a window that is not viewable yet; it gets it at its MapNotify.
  focusWanted_ = !viewable_;
  focusTime_ = time;
  if (viewable_) FocusNow(time);
}

void ApplicationWindow::FocusNow(Time time) {
  // A request of the program's own (not a user's event) is made at the server's time now:
  // a user's last event of ours can be older than a focus change made since in another
  // client (the menu's or the prompt's), and X ignores a request older than that; mutter
  // takes a time of 0 (CurrentTime) in _NET_ACTIVE_WINDOW for a buggy client.
  if (time == CurrentTime) time = ServerTime();
  // Source 1, a normal application, with the user's time: mutter and kwin honour it. The
  // manager hears of it before the FocusIn comes: awesome, reading the prompt's unmapping
  // and our FocusIn together (a loaded machine), carried out the focus change pending from
  // the unmapping (to a window of its own) at the FocusIn, took the FocusIn for the line's
  // focus, and then the activation for one already done.
  x_.SendToRoot(window_, A::NET_ACTIVE_WINDOW, 1, static_cast<long>(time), 0);
  XSetInputFocus(x_.display(), window_, RevertToParent, time);
}

// The time of the PropertyNotify that a zero-length append to a property of our own
// brings: the server's time when it made the change. After XSync the notice is in our
// queue, unless the window was gone (then CurrentTime).
Time ApplicationWindow::ServerTime() const {
  Display* d = x_.display();
  const Atom stamp = x_.atom(A::GUIDELINE_TIME_STAMP);
  {
    const ForeseenErrors gone(d, ForeseenErrors::WindowGone);
    const unsigned char nothing = 0;
    XChangeProperty(d, window_, stamp, XA_STRING, 8, PropModeAppend, &nothing, 0);
    XSync(d, False);
  }
  struct Wanted {
    Window window;
    Atom atom;
  } wanted{window_, stamp};
  // Xlib's predicate type: the argument is not const there.
  const auto matches = [](Display*, XEvent* e, XPointer arg) -> Bool {  // NOLINT
    const auto* w = reinterpret_cast<const Wanted*>(arg);
    return e->type == PropertyNotify && e->xproperty.window == w->window &&
           e->xproperty.atom == w->atom;
  };
  XEvent notice;
  if (!XCheckIfEvent(d, &notice, matches, reinterpret_cast<XPointer>(&wanted))) return CurrentTime;
  return notice.xproperty.time;
}

bool ApplicationWindow::HandleEvent(const XEvent& e) {
  if (herbstluftwm_.HandleEvent(e)) return true;
  if (window_ == 0 || e.xany.window != window_) return false;
  switch (e.type) {
    case MapNotify:
      viewable_ = wasViewable_ = true;
      // On every workspace, asked after mapping: xfwm4 ignores _NET_WM_DESKTOP = all (and
      // then withholds the focus on another workspace), openbox knows no sticky state.
      x_.ChangeState(window_, true, A::NET_WM_STATE_STICKY);
      x_.SendToRoot(window_, A::NET_WM_DESKTOP, 0xFFFFFFFFL, 1);
      if (focusWanted_) Activate(focusTime_);
      MoveFrameOffScreen();
      break;
    case UnmapNotify:
      viewable_ = false;
      // Not our own Unmap: another client's, or the manager's (withdrawn, or hidden).
      if (mapped_) MapAgainIfLost(100);
      break;
    case ReparentNotify:
      // herbstluftwm puts a client it manages, anew at each map, into the window that it
      // draws the decoration in, and takes it out once told to draw none (a switch of tags
      // leaves it as it was).
      if (e.xreparent.parent != x_.root()) herbstluftwm_.TurnOff(window_);
      break;
    case PropertyNotify:
      if (e.xproperty.atom == x_.atom(A::NET_WM_STATE)) StateChanged();
      if (e.xproperty.atom == x_.atom(A::NET_FRAME_EXTENTS) && viewable_) MoveFrameOffScreen();
      break;
    case ClientMessage: {
      const XClientMessageEvent& m = e.xclient;
      if (m.message_type != x_.atom(A::WM_PROTOCOLS)) break;
      const Atom protocol = static_cast<Atom>(m.data.l[0]);
      if (protocol == x_.atom(A::WM_TAKE_FOCUS)) {
        const ForeseenErrors unmapped(x_.display(), ForeseenErrors::WindowGoneOrUnmapped);
        XSetInputFocus(x_.display(), window_, RevertToParent, static_cast<Time>(m.data.l[1]));
      } else if (protocol == x_.atom(A::WM_DELETE_WINDOW)) {
        if (OnCloseRequested) OnCloseRequested();
      } else if (protocol == x_.atom(A::NET_WM_PING)) {
        XEvent reply = e;
        reply.xclient.window = x_.root();
        XSendEvent(x_.display(), x_.root(), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &reply);
      }
      break;
    }
    default:
      break;
  }
  return true;
}

// Most managers leave the window undecorated, as its Motif hints ask; awesome's stock
// rc.lua gives every client a border and a normal one a title bar. A manager says how far
// its frame reaches round the window in _NET_FRAME_EXTENTS; the window then asks to go
// where the whole frame lies just off the screen's top-left corner (the frame's outer
// corner goes to the asked place: no window gravity is set), where it keeps its taskbar
// entry and the focus. Asked once for each size of frame: herbstluftwm sets the extents
// again at every move, and keeps part of a floating window on screen whatever is asked.
void ApplicationWindow::MoveFrameOffScreen() {
  Display* d = x_.display();
  std::array<long, 4> extents{};
  unsigned long count = 0;
  const ForeseenErrors gone(d, ForeseenErrors::WindowGone);
  if (!ReadProperty(d, window_, x_.atom(A::NET_FRAME_EXTENTS), XA_CARDINAL, 32, extents.data(),
                    extents.size(), &count) ||
      count != extents.size())
    return;
  if (extents == std::array<long, 4>{} || extents == movedFor_) return;
  movedFor_ = extents;
  Window root;
  int x, y;
  unsigned int width, height, border, depth;
  if (!XGetGeometry(d, window_, &root, &x, &y, &width, &height, &border, &depth)) return;
  const long frameWidth = extents[0] + static_cast<long>(width) + extents[1];
  const long frameHeight = extents[2] + static_cast<long>(height) + extents[3];
  XMoveWindow(d, window_, static_cast<int>(-frameWidth), static_cast<int>(-frameHeight));
}

// Minimised is _NET_WM_STATE_HIDDEN, not an Iconic WM_STATE: four managers make the
// window Iconic on another workspace, where the line must stay. A manager that made the
// window full-screen or maximised (xfwm4, kwin) is asked at once to undo it.
void ApplicationWindow::StateChanged() {
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  const ForeseenErrors gone(x_.display(), ForeseenErrors::WindowGone);
  if (XGetWindowProperty(x_.display(), window_, x_.atom(A::NET_WM_STATE), 0, 64, False, XA_ATOM,
                         &type, &format, &count, &after, &data) != Success)
    return;
  bool hidden = false, fullscreen = false, maxVert = false, maxHorz = false;
  const auto* atoms = reinterpret_cast<const long*>(data);
  for (unsigned long i = 0; i < count && format == 32; ++i) {
    const auto a = static_cast<Atom>(atoms[i]);
    hidden = hidden || a == x_.atom(A::NET_WM_STATE_HIDDEN);
    fullscreen = fullscreen || a == x_.atom(A::NET_WM_STATE_FULLSCREEN);
    maxVert = maxVert || a == x_.atom(A::NET_WM_STATE_MAXIMIZED_VERT);
    maxHorz = maxHorz || a == x_.atom(A::NET_WM_STATE_MAXIMIZED_HORZ);
  }
  if (data != nullptr) XFree(data);
  if (fullscreen) x_.ChangeState(window_, false, A::NET_WM_STATE_FULLSCREEN);
  if (maxVert || maxHorz)
    x_.ChangeState(window_, false, A::NET_WM_STATE_MAXIMIZED_VERT, A::NET_WM_STATE_MAXIMIZED_HORZ);
  if (hidden != hidden_) {
    hidden_ = hidden;
    if (OnHiddenChanged) OnHiddenChanged(hidden);
  }
}

}  // namespace platform::x11
