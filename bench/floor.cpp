// The floor that guideline is measured against: the least a guide line can be on X11.
// One raw-Xlib window of the line's size and colours, always on top and frameless, that
// moves itself 10 pixels on an arrow key and follows a left-button drag along its axis.
// It has no bubble, no menu and no timer, so what guideline costs above it is the price
// of everything else.
//
// Usage: guideline_floor [orientation [position]]   (0 horizontal, 1 vertical)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kThickness = 3;
constexpr int kKeyStep = 10;

struct Line {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  bool vertical = false;
  int x = 0, y = 0, width = 0, height = 0;
  // Where a drag started: the pointer's root coordinate and the line's position then.
  bool dragging = false;
  int dragPointer = 0, dragStart = 0;
};

int OnIoError(Display*) {
  std::fputs("guideline_floor: lost the connection to the X server\n", stderr);
  std::_Exit(1);
}

unsigned long Colour(Display* display, unsigned short r, unsigned short g, unsigned short b) {
  XColor colour{};
  colour.red = r;
  colour.green = g;
  colour.blue = b;
  XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour);
  return colour.pixel;
}

Atom AtomOf(Display* display, const char* name) { return XInternAtom(display, name, False); }

// Frameless (Motif hints), always on top, at the position asked for, with the pid and
// class that tools look windows up by: the same hints a real line sets.
void SetHints(Line& line, int argc, char** argv) {
  Display* d = line.display;
  struct {
    unsigned long flags, functions, decorations;
    long inputMode;
    unsigned long status;
  } motif{2, 0, 0, 0, 0};
  Atom motifAtom = AtomOf(d, "_MOTIF_WM_HINTS");
  XChangeProperty(d, line.window, motifAtom, motifAtom, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&motif), 5);

  Atom above = AtomOf(d, "_NET_WM_STATE_ABOVE");
  XChangeProperty(d, line.window, AtomOf(d, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&above), 1);

  long pid = getpid();
  XChangeProperty(d, line.window, AtomOf(d, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);

  XSizeHints size{};
  size.flags = USPosition | PPosition | PSize;
  size.x = line.x;
  size.y = line.y;
  size.width = line.width;
  size.height = line.height;
  XWMHints wm{};
  wm.flags = InputHint;
  wm.input = True;
  char name[] = "guideline_floor";
  XClassHint cls{name, name};
  XmbSetWMProperties(d, line.window, "", "", argv, argc, &size, &wm, &cls);

  Atom deleteWindow = AtomOf(d, "WM_DELETE_WINDOW");
  XSetWMProtocols(d, line.window, &deleteWindow, 1);
}

void MoveAlongAxis(Line& line, int position) {
  if (line.vertical)
    line.x = position;
  else
    line.y = position;
  XMoveWindow(line.display, line.window, line.x, line.y);
}

void Paint(const Line& line) {
  // Two rows (columns) of the band colour over one of the window colour.
  if (line.vertical)
    XFillRectangle(line.display, line.window, line.gc, 0, 0, 2, line.height);
  else
    XFillRectangle(line.display, line.window, line.gc, 0, 0, line.width, 2);
}

void OnKey(Line& line, XKeyEvent& event) {
  KeySym key = XLookupKeysym(&event, 0);
  int step = (event.state & ControlMask) ? 1 : (event.state & ShiftMask) ? 5 : kKeyStep;
  if (line.vertical && (key == XK_Left || key == XK_Right))
    MoveAlongAxis(line, line.x + (key == XK_Left ? -step : step));
  if (!line.vertical && (key == XK_Up || key == XK_Down))
    MoveAlongAxis(line, line.y + (key == XK_Up ? -step : step));
}

void OnMotion(Line& line, XMotionEvent& event) {
  // Only the newest of the queued motions matters.
  while (XCheckTypedWindowEvent(line.display, line.window, MotionNotify,
                                reinterpret_cast<XEvent*>(&event))) {
  }
  if (!line.dragging) return;
  int pointer = line.vertical ? event.x_root : event.y_root;
  MoveAlongAxis(line, line.dragStart + pointer - line.dragPointer);
}

}  // namespace

int main(int argc, char** argv) {
  Line line;
  line.display = XOpenDisplay(nullptr);
  if (!line.display) {
    std::fputs("guideline_floor: cannot open the display\n", stderr);
    return 1;
  }
  XSetIOErrorHandler(OnIoError);
  Display* d = line.display;
  int screen = DefaultScreen(d);
  line.vertical = argc > 1 && std::atoi(argv[1]) > 0;
  int position = argc > 2 ? std::atoi(argv[2]) : 0;
  if (line.vertical) {
    line.x = position;
    line.width = kThickness;
    line.height = DisplayHeight(d, screen);
  } else {
    line.y = position;
    line.width = DisplayWidth(d, screen);
    line.height = kThickness;
  }

  XSetWindowAttributes attributes{};
  attributes.background_pixel =
      line.vertical ? Colour(d, 0, 0xffff, 0xffff) : Colour(d, 0xffff, 0xffff, 0);
  attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                          ButtonMotionMask | StructureNotifyMask;
  line.window = XCreateWindow(d, RootWindow(d, screen), line.x, line.y, line.width, line.height, 0,
                              CopyFromParent, InputOutput, CopyFromParent,
                              CWBackPixel | CWEventMask, &attributes);
  XGCValues gcValues{};
  gcValues.foreground = line.vertical ? Colour(d, 0, 0, 0xffff) : Colour(d, 0xffff, 0, 0);
  line.gc = XCreateGC(d, line.window, GCForeground, &gcValues);
  SetHints(line, argc, argv);
  XMapWindow(d, line.window);

  Atom protocols = AtomOf(d, "WM_PROTOCOLS");
  Atom deleteWindow = AtomOf(d, "WM_DELETE_WINDOW");
  for (;;) {
    XEvent event;
    XNextEvent(d, &event);
    switch (event.type) {
      case Expose:
        if (event.xexpose.count == 0) Paint(line);
        break;
      case KeyPress:
        OnKey(line, event.xkey);
        break;
      case ButtonPress:
        if (event.xbutton.button == Button1) {
          line.dragging = true;
          line.dragPointer = line.vertical ? event.xbutton.x_root : event.xbutton.y_root;
          line.dragStart = line.vertical ? line.x : line.y;
        }
        break;
      case ButtonRelease:
        if (event.xbutton.button == Button1) line.dragging = false;
        break;
      case MotionNotify:
        OnMotion(line, event.xmotion);
        break;
      case ConfigureNotify:
        // A window manager's synthetic notice carries the root position.
        if (event.xconfigure.send_event) {
          line.x = event.xconfigure.x;
          line.y = event.xconfigure.y;
        }
        break;
      case ClientMessage:
        if (event.xclient.message_type == protocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
          XCloseDisplay(d);
          return 0;
        }
        break;
    }
  }
}
