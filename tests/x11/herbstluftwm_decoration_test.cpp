// The application window tells herbstluftwm to draw no decoration round it, over
// herbstluftwm's command channel, each time herbstluftwm frames it: on a private Xvfb
// against a stand-in that serves the channel as herbstluftwm 0.9.5 does (ipc-server.cpp,
// xmainloop.cpp) and frames the window as it does at every map (a reparent into a window
// of its own, and out to the root once the decoration is off).
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "x_server.h"

#include <X11/Xatom.h>  // after gtest: Xlib defines None and Bool
#include <X11/Xutil.h>

#include "platform/x11/application_window.h"
#include "platform/x11/timer_queue.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_errors.h"

namespace platform::x11 {
namespace {

using Words = std::vector<std::string>;

// herbstluftwm's side: it hears of every new child of the root, takes a window whose
// class is HERBST_IPC_CLASS for a command window (looked at only then), runs the words in
// its _HERBST_IPC_ARGS there and at each later change of its properties, deletes them and
// answers with its output, error and exit status.
class StandIn {
 public:
  enum Hook { Announced, NotThere, LeftByAKilledOne };

  StandIn(Display* d, Hook hook, long status) : d_(d), status_(status) {
    root_ = DefaultRootWindow(d_);
    XSelectInput(d_, root_, SubstructureNotifyMask);
    if (hook != NotThere) {
      const long window = static_cast<long>(XCreateSimpleWindow(d_, root_, 0, 0, 1, 1, 0, 0, 0));
      if (hook == LeftByAKilledOne) XDestroyWindow(d_, static_cast<Window>(window));
      XChangeProperty(d_, root_, Intern("__HERBST_HOOK_WIN_ID"), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&window), 1);
    }
    XSync(d_, False);
  }

  // Frames `client` as herbstluftwm does when it manages it: a window of its own, the
  // client reparented into it.
  void Frame(Window client) {
    const Window frame = XCreateSimpleWindow(d_, root_, 10, 10, 20, 40, 0, 0, 0);
    XReparentWindow(d_, client, frame, 4, 20);
    XSync(d_, False);
  }
  // The decoration turned off: the client straight on the root.
  void Unframe(Window client) {
    XReparentWindow(d_, client, root_, 10, 10);
    XSync(d_, False);
  }

  // Handles what has come in; returns whether anything had, or a command ran.
  bool Pump() {
    bool any = false;
    while (XPending(d_) > 0) {
      any = true;
      XEvent e;
      XNextEvent(d_, &e);
      if (e.type == CreateNotify && IsCommandWindow(e.xcreatewindow.window)) {
        XSelectInput(d_, e.xcreatewindow.window, PropertyChangeMask);
        known_.push_back(e.xcreatewindow.window);
      }
    }
    // At the window's creation or a change of its properties, as herbstluftwm looks.
    if (answering)
      for (Window w : known_) any = Run(w) || any;
    XSync(d_, False);
    return any;
  }

  // The command windows among the root's children now.
  std::size_t CommandWindows() {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(d_, root_, &root, &parent, &children, &count);
    std::size_t found = 0;
    for (unsigned int i = 0; i < count; ++i) found += IsCommandWindow(children[i]) ? 1 : 0;
    if (children != nullptr) XFree(children);
    return found;
  }

  std::vector<Words> commands;
  bool answering = true;  // false: holds its answers back, as a busy manager would

 private:
  Atom Intern(const char* name) { return XInternAtom(d_, name, False); }

  bool IsCommandWindow(Window w) {
    const ForeseenErrors gone(d_, ForeseenErrors::WindowGone);
    XClassHint hint{};
    if (XGetClassHint(d_, w, &hint) == 0) return false;
    const bool is = std::string(hint.res_class) == "HERBST_IPC_CLASS";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return is;
  }

  bool Run(Window w) {
    const ForeseenErrors gone(d_, ForeseenErrors::WindowGone);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom args = Intern("_HERBST_IPC_ARGS");
    if (XGetWindowProperty(d_, w, args, 0, 4096, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success ||
        type == None)
      return false;  // run already, or not given yet
    Words words(1);
    for (unsigned long i = 0; i < count; ++i) {
      if (data[i] == '\0')
        words.emplace_back();
      else
        words.back() += static_cast<char>(data[i]);
    }
    XFree(data);
    EXPECT_EQ(type, Intern("UTF8_STRING"));
    EXPECT_EQ(format, 8);
    commands.push_back(words);
    XDeleteProperty(d_, w, args);
    const unsigned char nothing = 0;
    XChangeProperty(d_, w, Intern("_HERBST_IPC_OUTPUT"), Intern("UTF8_STRING"), 8, PropModeReplace,
                    &nothing, 0);
    XChangeProperty(d_, w, Intern("_HERBST_IPC_EXIT_STATUS"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&status_), 1);
    return true;
  }

  Display* d_;
  Window root_;
  long status_;
  std::vector<Window> known_;  // the command windows it has heard of
};

struct Case {
  const char* name;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
  StandIn::Hook hook;
  long status;  // the stand-in's answer
  bool told;    // whether the window tells it to draw no decoration
};

const Case cases[] = {
    {"Herbstluftwm", StandIn::Announced, 0, true},
    // 0.9.3 and earlier: "Object "clients.0x…" has no attribute "decorated"", status 3.
    {"HerbstluftwmWithoutTheAttribute", StandIn::Announced, 3, true},
    {"AnotherManager", StandIn::NotThere, 0, false},
    {"LeftByAKilledHerbstluftwm", StandIn::LeftByAKilledOne, 0, false},
};

class HerbstluftwmDecorationTest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ASSERT_NE(server_.Display(), nullptr) << "Xvfb did not start";
    HandleXErrors(server_.Display());
    ours_.emplace(XOpenDisplay(server_.Name().c_str()));
    ASSERT_NE(ours_->display(), nullptr);
    HandleXErrors(ours_->display());
  }

  // Both sides handle what comes in until neither has anything more.
  void Settle(ApplicationWindow& app, StandIn& wm) {
    for (int round = 0; round < 50; ++round) {
      XSync(ours_->display(), False);
      bool any = false;
      while (XPending(ours_->display()) > 0) {
        any = true;
        XEvent e;
        XNextEvent(ours_->display(), &e);
        app.HandleEvent(e);
      }
      XSync(ours_->display(), False);
      if (!wm.Pump() && !any) return;
    }
    ADD_FAILURE() << "the two sides never settled";
  }

  // The command that turns the decoration off for `w`: herbstluftwm names a client by its
  // window id in lower-case hex (WindowID::str).
  static Words TurnOff(Window w) {
    std::ostringstream path;
    path << "clients.0x" << std::hex << w << ".decorated";
    return {"set_attr", path.str(), "false"};
  }

  XServer server_;
  std::optional<XConnection> ours_;
  TimerQueue timers_;
};

TEST_P(HerbstluftwmDecorationTest, EveryFrameIsToldOffOnlyUnderHerbstluftwm) {
  const Case& c = GetParam();
  StandIn wm(server_.Display(), c.hook, c.status);
  ApplicationWindow app(*ours_, timers_);
  Settle(app, wm);
  EXPECT_TRUE(wm.commands.empty()) << "nothing before it is framed";

  wm.Frame(app.id());
  Settle(app, wm);
  std::vector<Words> want;
  if (c.told) want.push_back(TurnOff(app.id()));
  EXPECT_EQ(wm.commands, want) << "framed";

  wm.Unframe(app.id());
  Settle(app, wm);
  EXPECT_EQ(wm.commands, want) << "nothing asked once it is on the root";

  // Managed anew (herbstluftwm's client after the window was mapped again), and once more
  // after a command that failed.
  wm.Frame(app.id());
  Settle(app, wm);
  if (c.told) want.push_back(TurnOff(app.id()));
  EXPECT_EQ(wm.commands, want) << "framed anew";
  EXPECT_EQ(wm.CommandWindows(), 0u) << "each command window goes with its answer";
}

INSTANTIATE_TEST_SUITE_P(Managers, HerbstluftwmDecorationTest, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Framed twice before herbstluftwm answered the first command: one command window at a
// time, and the second command is sent once the first is answered, not lost.
TEST_F(HerbstluftwmDecorationTest, AFrameBeforeTheAnswerIsToldOffAfterIt) {
  StandIn wm(server_.Display(), StandIn::Announced, 0);
  ApplicationWindow app(*ours_, timers_);
  wm.answering = false;
  wm.Frame(app.id());
  Settle(app, wm);
  wm.Frame(app.id());
  Settle(app, wm);
  EXPECT_EQ(wm.CommandWindows(), 1u) << "one command under way";
  EXPECT_TRUE(wm.commands.empty());

  wm.answering = true;
  Settle(app, wm);
  EXPECT_EQ(wm.commands, (std::vector<Words>{TurnOff(app.id()), TurnOff(app.id())}));
  EXPECT_EQ(wm.CommandWindows(), 0u);
}

// herbstluftwm ended with a command unanswered (killed, or replaced by a new one): that
// command's window goes, and the herbstluftwm that frames the window next is told.
TEST_F(HerbstluftwmDecorationTest, ACommandThatAnEndedHerbstluftwmLeftGoesAndTheNextIsTold) {
  Display* first = XOpenDisplay(server_.Name().c_str());
  ASSERT_NE(first, nullptr);
  HandleXErrors(first);
  ApplicationWindow app(*ours_, timers_);
  {
    StandIn ended(first, StandIn::Announced, 0);
    ended.answering = false;
    ended.Frame(app.id());
    Settle(app, ended);
    ASSERT_EQ(ended.CommandWindows(), 1u) << "a command under way";
    ended.Unframe(app.id());  // its frame goes with its connection, and would take ours
    Settle(app, ended);
  }
  XCloseDisplay(first);  // its hooks' window goes; the root still names it

  StandIn next(server_.Display(), StandIn::Announced, 0);
  next.Frame(app.id());
  Settle(app, next);
  EXPECT_EQ(next.commands, std::vector<Words>{TurnOff(app.id())});
  EXPECT_EQ(next.CommandWindows(), 0u) << "the unanswered one gone too";
}

}  // namespace
}  // namespace platform::x11
