// A stand-in for the line in the dialog suites: a plain X window whose button press starts
// the helper and whose release asks for the menu or the prompt through the client of
// guideline-dialogs, as the X11 backend does. It prints "ready <window>" once mapped, then one line
// per use:
//   menu <index>                         the entry chosen, -1 for none
//   text <hex of the UTF-8> | cancelled  the prompt's answer
// each followed by "watched <n>": how often its X connection was served meanwhile.
//
// dialog_driver menu [uses] [give-up|call-again]
// dialog_driver prompt <caption> <prompt> <value> <max length> [uses] [give-up|call-again]
// give-up: the callback answers false once it has seen the property GUIDELINE_POKE change
// on the window (the window manager's own property changes come at any time).
// call-again: there, the callback asks for the same dialog again while the first is open, as
// a second right click does that reaches a line before its menu, and prints
// "again <answer>" before the first call's answer.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/x11/dialog_process.h"

namespace {

const std::vector<platform::x11::MenuEntry> LineMenu = {
    {"Новое имя", 0}, {"Переместить в", 0}, {"начало", 1}, {"центр", 1},  {"конец", 1},
    {"-", 0},         {"Куда скажут", 0},   {"-", 0},      {"Закрыть", 0}};

std::string Hex(const std::string& bytes) {
  std::string out;
  char digits[3];
  for (unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", c);
    out += digits;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const int first = mode == "prompt" ? 6 : 2;
  if ((mode != "menu" && mode != "prompt") || argc < first) {
    std::fputs("usage: dialog_driver menu|prompt ...\n", stderr);
    return 2;
  }
  const int uses = argc > first ? std::atoi(argv[first]) : 1;
  const std::string onPoke = argc > first + 1 ? argv[first + 1] : "";
  const bool giveUp = onPoke == "give-up";

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 200, 100,
                                            0, 0, WhitePixel(display, 0));
  XStoreName(display, window, "dialog driver");
  const long pid = getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  XSelectInput(display, window,
               ButtonPressMask | ButtonReleaseMask | StructureNotifyMask | PropertyChangeMask);
  XMapWindow(display, window);
  for (XEvent event; XNextEvent(display, &event), event.type != MapNotify;) {
  }
  const Atom poke = XInternAtom(display, "GUIDELINE_POKE", False);
  std::printf("ready %lu\n", window);
  std::fflush(stdout);

  for (int use = 0; use < uses;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == ButtonPress) platform::x11::PrepareDialogProcess();
    if (event.type != ButtonRelease) continue;
    ++use;
    int watched = 0;
    // Reads the pending events; true when GUIDELINE_POKE was among them.
    const auto servePoked = [&] {
      ++watched;
      bool poked = false;
      while (XPending(display) > 0) {
        XEvent served;
        XNextEvent(display, &served);
        poked |= served.type == PropertyNotify && served.xproperty.atom == poke;
      }
      return poked;
    };
    // The dialog's answer as printed: "menu <index>", "text <hex>" or "cancelled".
    const auto ask = [&](const platform::x11::DialogContext& context) -> std::string {
      if (mode == "menu")
        return "menu " + std::to_string(platform::x11::PopupMenuProcess(
                             LineMenu, event.xbutton.x_root, event.xbutton.y_root, context));
      const auto text = platform::x11::InputQueryProcess(
          argv[2], argv[3], argv[4], std::strtoul(argv[5], nullptr, 10), context);
      return text ? "text " + Hex(*text) : "cancelled";
    };
    const auto serve = [&] {
      const bool poked = servePoked();
      if (poked && onPoke == "call-again") {
        const std::string again = ask(
            {window, event.xbutton.time, ConnectionNumber(display), [&] { return !servePoked(); }});
        std::printf("again %s\n", again.c_str());
        std::fflush(stdout);
      }
      return !(poked && giveUp);
    };
    const std::string answer = ask({window, event.xbutton.time, ConnectionNumber(display), serve});
    std::printf("%s\n", answer.c_str());
    std::printf("watched %d\n", watched);
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}
