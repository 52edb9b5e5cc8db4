// The frames above the application window as the backend follows them while a prompt is
// open (platform/x11/frames_above.h), on a private Xvfb: another client's windows stand
// for the application window in its frame, other clients' windows (framed or not) and the
// root's _NET_CLIENT_LIST_STACKING that a manager keeps.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <X11/Xatom.h>  // after gtest: Xlib defines None and Bool
#include "platform/x11/frames_above.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_errors.h"
#include "x_server.h"

namespace platform::x11 {
namespace {

class FramesAboveTest : public ::testing::Test {
 public:  // the steps of a table below change the windows through it
  void SetUp() override {
    ASSERT_NE(server_.Display(), nullptr) << "Xvfb did not start";
    other_ = server_.Display();
    ours_.emplace(XOpenDisplay(server_.Name().c_str()));
    ASSERT_NE(ours_->display(), nullptr);
    HandleXErrors(ours_->display());
    // As the backend selects them while it follows the frames.
    XSelectInput(ours_->display(), ours_->root(), FramesAbove::RootMask);
    const Window root = DefaultRootWindow(other_);
    ownerFrame_ = XCreateSimpleWindow(other_, root, 0, 0, 10, 10, 0, 0, 0);
    owner_ = XCreateSimpleWindow(other_, ownerFrame_, 0, 5, 1, 1, 0, 0, 0);
    below_ = XCreateSimpleWindow(other_, root, 0, 0, 300, 300, 0, 0, 0);
    frame_ = XCreateSimpleWindow(other_, root, 100, 80, 220, 150, 2, 0, 0);
    framed_ = XCreateSimpleWindow(other_, frame_, 0, 20, 220, 130, 0, 0, 0);
    unframed_ = XCreateSimpleWindow(other_, root, 600, 400, 50, 40, 0, 0, 0);
    hidden_ = XCreateSimpleWindow(other_, root, 700, 500, 30, 30, 0, 0, 0);
    XMapSubwindows(other_, ownerFrame_);
    XMapSubwindows(other_, frame_);
    for (Window w : {ownerFrame_, below_, frame_, unframed_}) XMapWindow(other_, w);
    Stacking({below_, owner_, framed_, unframed_, hidden_});
  }

  // The manager's list of its clients, bottom to top.
  void Stacking(std::vector<Window> clients) {
    std::vector<long> items(clients.begin(), clients.end());
    XChangeProperty(other_, DefaultRootWindow(other_),
                    XInternAtom(other_, "_NET_CLIENT_LIST_STACKING", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(items.data()),
                    static_cast<int>(items.size()));
    XSync(other_, False);
  }

  // Feeds `frames` the root's events that reached our connection as one batch, as the
  // backend does; true when Where() changed.
  bool Events(FramesAbove& frames) {
    XSync(other_, False);
    XSync(ours_->display(), False);
    bool changed = false;
    while (XPending(ours_->display()) > 0) {
      XEvent e;
      XNextEvent(ours_->display(), &e);
      changed = frames.RootEvent(e) || changed;
    }
    return frames.ReadIfRestacked() || changed;
  }

  XServer server_;
  Display* other_ = nullptr;
  std::optional<XConnection> ours_;
  Window ownerFrame_ = 0, owner_ = 0, below_ = 0, frame_ = 0, framed_ = 0, unframed_ = 0,
         hidden_ = 0;
};

using Rects = std::vector<Rect>;

TEST_F(FramesAboveTest, TheShownFramesAboveTheOwnerWithTheirBordersAndNothingElse) {
  FramesAbove frames(*ours_);
  Events(frames);  // what the set-up sent
  frames.Follow(owner_);
  // Not the window below the owner, nor the owner's own frame, nor the unmapped one.
  EXPECT_EQ(frames.Where(),
            (Rects{Rect::OfSize(100, 80, 224, 154), Rect::OfSize(600, 400, 50, 40)}));
  frames.Forget();
  EXPECT_EQ(frames.Where(), Rects{});
  XMoveWindow(other_, unframed_, 0, 0);
  EXPECT_FALSE(Events(frames)) << "a forgotten frame's move";
  // An owner that the manager does not list (yet, or any more), and no list at all.
  frames.Follow(frame_);
  EXPECT_EQ(frames.Where(), Rects{});
  XDeleteProperty(other_, DefaultRootWindow(other_),
                  XInternAtom(other_, "_NET_CLIENT_LIST_STACKING", False));
  EXPECT_FALSE(Events(frames));
  frames.Follow(owner_);
  EXPECT_EQ(frames.Where(), Rects{});
}

TEST_F(FramesAboveTest, FollowsTheStackingAndTheFramesMovesMapsAndEnds) {
  FramesAbove frames(*ours_);
  Events(frames);
  frames.Follow(owner_);
  const Rect framed = Rect::OfSize(100, 80, 224, 154);
  const Rect unframed = Rect::OfSize(600, 400, 50, 40);
  const Rect below = Rect::OfSize(0, 0, 300, 300), hidden = Rect::OfSize(700, 500, 30, 30);
  ASSERT_EQ(frames.Where(), (Rects{framed, unframed}));

  struct Step {
    const char* what;
    void (*change)(FramesAboveTest&);
    Rects where;
    bool changed = true;
  };
  const Step steps[] = {
      {"the window below raised over the owner",
       [](FramesAboveTest& t) {
         t.Stacking({t.owner_, t.framed_, t.unframed_, t.below_});
       },
       {framed, unframed, below}},
      {"the frame moved and resized",
       [](FramesAboveTest& t) { XMoveResizeWindow(t.other_, t.frame_, 20, 30, 240, 160); },
       {Rect::OfSize(20, 30, 244, 164), unframed, below}},
      {"the owner raised over two of them",
       [](FramesAboveTest& t) {
         t.Stacking({t.framed_, t.unframed_, t.owner_, t.below_});
       },
       {below}},
      {"one above unmapped", [](FramesAboveTest& t) { XUnmapWindow(t.other_, t.below_); }, {}},
      {"and mapped again", [](FramesAboveTest& t) { XMapWindow(t.other_, t.below_); }, {below}},
      {"a new window over it, unmapped first",
       [](FramesAboveTest& t) {
         t.Stacking({t.owner_, t.below_, t.hidden_});
       },
       {below},
       false},
      {"then mapped", [](FramesAboveTest& t) { XMapWindow(t.other_, t.hidden_); }, {below, hidden}},
      {"one destroyed", [](FramesAboveTest& t) { XDestroyWindow(t.other_, t.below_); }, {hidden}},
      {"one taken off the root",
       [](FramesAboveTest& t) { XReparentWindow(t.other_, t.hidden_, t.frame_, 0, 0); },
       {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(*this);
    EXPECT_EQ(Events(frames), step.changed);
    EXPECT_EQ(frames.Where(), step.where);
  }
}

}  // namespace
}  // namespace platform::x11
