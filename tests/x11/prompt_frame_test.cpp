// The open prompt's frame as the backend follows it (platform/x11/prompt_frame.h), on a
// private Xvfb: windows of another client stand for the application window, a manager's
// frame, the prompt inside it and an unrelated window.
#include <gtest/gtest.h>

#include <optional>

#include <X11/Xutil.h>  // after gtest: Xlib defines None and Bool
#include "platform/x11/prompt_frame.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_errors.h"
#include "x_server.h"

namespace platform::x11 {
namespace {

class PromptFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server_.Display(), nullptr) << "Xvfb did not start";
    other_ = server_.Display();
    ours_.emplace(XOpenDisplay(server_.Name().c_str()));
    ASSERT_NE(ours_->display(), nullptr);
    HandleXErrors(ours_->display());  // as the backend does: a gone frame's errors foreseen
    const Window root = DefaultRootWindow(other_);
    owner_ = XCreateSimpleWindow(other_, root, 0, 0, 1, 1, 0, 0, 0);
    frame_ = XCreateSimpleWindow(other_, root, 100, 80, 220, 150, 2, 0, 0);
    prompt_ = XCreateSimpleWindow(other_, frame_, 0, 20, 220, 130, 0, 0, 0);
    field_ = XCreateSimpleWindow(other_, prompt_, 10, 10, 100, 20, 0, 0, 0);
    unrelated_ = XCreateSimpleWindow(other_, root, 400, 300, 50, 50, 0, 0, 0);
    XSetTransientForHint(other_, prompt_, owner_);
    XMapSubwindows(other_, frame_);
    XMapWindow(other_, frame_);
    XMapWindow(other_, unrelated_);
    XSync(other_, False);
  }

  // Feeds `frame` the events that reached our connection; true when any changed Where().
  bool Events(PromptFrame& frame) {
    XSync(other_, False);
    XSync(ours_->display(), False);
    bool changed = false;
    while (XPending(ours_->display()) > 0) {
      XEvent e;
      XNextEvent(ours_->display(), &e);
      EXPECT_TRUE(frame.Owns(e)) << "an event of a window it does not follow, type " << e.type;
      changed = frame.HandleEvent(e) || changed;
    }
    return changed;
  }

  XServer server_;
  Display* other_ = nullptr;
  std::optional<XConnection> ours_;
  Window owner_ = 0, frame_ = 0, prompt_ = 0, field_ = 0, unrelated_ = 0;
};

TEST_F(PromptFrameTest, FollowsTheFrameOfADialogOfTheOwnerOnlyWithItsBorder) {
  PromptFrame frame(*ours_);
  EXPECT_FALSE(frame.Follow(unrelated_, owner_));
  EXPECT_FALSE(frame.Follow(prompt_, unrelated_));  // a dialog of another window
  EXPECT_EQ(frame.Where(), std::nullopt);
  // The focus on a window inside the prompt: the frame is the root's child round it.
  EXPECT_TRUE(frame.Follow(field_, owner_));
  EXPECT_EQ(frame.Where(), Rect::OfSize(100, 80, 224, 154));
  EXPECT_FALSE(frame.Follow(prompt_, owner_));  // the same frame again
}

TEST_F(PromptFrameTest, MovesWithTheFrameAndIsNoneWhileItIsUnmapped) {
  PromptFrame frame(*ours_);
  ASSERT_TRUE(frame.Follow(prompt_, owner_));
  XMoveResizeWindow(other_, frame_, 300, 200, 240, 160);  // the manager's move, or the user's
  EXPECT_TRUE(Events(frame));
  EXPECT_EQ(frame.Where(), Rect::OfSize(300, 200, 244, 164));
  XUnmapWindow(other_, frame_);
  EXPECT_TRUE(Events(frame));
  EXPECT_EQ(frame.Where(), std::nullopt);
  XMapWindow(other_, frame_);
  EXPECT_TRUE(Events(frame));
  EXPECT_EQ(frame.Where(), Rect::OfSize(300, 200, 244, 164));
}

// The frame's last events may still be on their way when it is forgotten: they are its, so
// that the backend never takes the frame's DestroyNotify for the loss of a window of ours.
TEST_F(PromptFrameTest, OwnsTheEventsOfAFrameForgottenOrDestroyed) {
  PromptFrame frame(*ours_);
  ASSERT_TRUE(frame.Follow(prompt_, owner_));
  XMoveWindow(other_, frame_, 10, 10);
  XSync(other_, False);
  XSync(ours_->display(), False);  // the move's ConfigureNotify is queued, not yet read
  frame.Forget();
  EXPECT_EQ(frame.Where(), std::nullopt);
  EXPECT_FALSE(Events(frame));  // owned, and no change
  ASSERT_TRUE(frame.Follow(prompt_, owner_));
  XDestroyWindow(other_, frame_);
  EXPECT_TRUE(Events(frame));
  EXPECT_EQ(frame.Where(), std::nullopt);
}

}  // namespace
}  // namespace platform::x11
