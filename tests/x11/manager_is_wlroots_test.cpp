// Which window manager hands out the focus itself (wlroots'): read from the name on the
// manager's check window, on a private Xvfb, for names and check windows as managers leave
// them.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>

#include "x_server.h"

#include <X11/Xatom.h>  // after gtest: Xlib defines None and Bool

#include "platform/x11/x_errors.h"
#include "platform/x11/xwayland.h"

namespace platform::x11 {
namespace {

struct Case {
  const char* name;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
  std::optional<const char*> managerName;  // none: the check window has no _NET_WM_NAME
  bool checkWindowGone;                    // the root names a window that no longer exists
  bool expected;
};

const Case cases[] = {
    {"WlrootsWm", "wlroots wm", false, true},     {"AnotherManager", "Openbox", false, false},
    {"LongerName", "wlroots wm 2", false, false}, {"ShorterName", "wlroots", false, false},
    {"NoName", std::nullopt, false, false},       {"CheckWindowGone", "wlroots wm", true, false},
};

class ManagerIsWlrootsTest : public testing::TestWithParam<Case> {};

TEST_P(ManagerIsWlrootsTest, ReadsTheCheckWindowsName) {
  XServer server;
  Display* d = server.Display();
  ASSERT_NE(d, nullptr) << "Xvfb did not start";
  HandleXErrors(d);
  const Case& c = GetParam();
  const Window root = DefaultRootWindow(d);
  EXPECT_FALSE(ManagerIsWlroots(d)) << "no manager yet";
  const Window check = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  if (c.managerName) {
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XChangeProperty(d, check, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(*c.managerName),
                    static_cast<int>(std::strlen(*c.managerName)));
  }
  const long named = static_cast<long>(check);
  XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&named), 1);
  if (c.checkWindowGone) XDestroyWindow(d, check);
  XSync(d, False);
  EXPECT_EQ(ManagerIsWlroots(d), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Names, ManagerIsWlrootsTest, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::x11
