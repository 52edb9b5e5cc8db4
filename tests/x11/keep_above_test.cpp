// The root's events that KeepAbove selects for the backend (platform/x11/keep_above.h), on a
// private Xvfb: the backend's own, what it wants for a while (the frames above the
// application window while a prompt is open) and KeepAbove's own watch of the root each come
// and go without taking the others along.
#include <gtest/gtest.h>

#include <optional>

#include "platform/x11/frames_above.h"
#include "platform/x11/keep_above.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_errors.h"
#include "x_server.h"

namespace platform::x11 {
namespace {

class KeepAboveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server_.Display(), nullptr) << "Xvfb did not start";
    ours_.emplace(XOpenDisplay(server_.Name().c_str()));
    ASSERT_NE(ours_->display(), nullptr);
    HandleXErrors(ours_->display());
  }

  // The root's events that our connection has selected, as the server holds them.
  long RootMask() {
    XWindowAttributes a;
    if (!XGetWindowAttributes(ours_->display(), ours_->root(), &a)) return -1;
    return a.your_event_mask;
  }

  XServer server_;
  std::optional<XConnection> ours_;
};

TEST_F(KeepAboveTest, TheRootsEventsWantedForAWhileOutlastTheWatchAndGoAlone) {
  KeepAbove keep(*ours_, StructureNotifyMask);
  const Window kept = XCreateSimpleWindow(ours_->display(), ours_->root(), 0, 0, 10, 10, 0, 0, 0);
  XMapWindow(ours_->display(), kept);
  keep.AddOurs(kept);
  keep.Keep(kept, true);
  keep.Check();
  EXPECT_EQ(RootMask(), StructureNotifyMask) << "nothing watched while nothing is wanted";

  struct Step {
    const char* what;
    void (*change)(KeepAbove&);
    long mask;
  };
  constexpr long Frames = FramesAbove::RootMask;
  const Step steps[] = {
      {"the frames above followed", [](KeepAbove& k) { k.SelectAlso(FramesAbove::RootMask); },
       StructureNotifyMask | Frames},
      {"a compositor starts: the root watched too",
       [](KeepAbove& k) {
         k.SetCompositing(true);
         k.Check();
       },
       StructureNotifyMask | Frames},
      {"the compositor ends: the watch goes, the frames' events stay",
       [](KeepAbove& k) {
         k.SetCompositing(false);
         k.Check();
       },
       StructureNotifyMask | Frames},
      {"the compositor again",
       [](KeepAbove& k) {
         k.SetCompositing(true);
         k.Check();
       },
       StructureNotifyMask | Frames},
      {"the prompt closes: the watch's SubstructureNotify stays, the property changes go",
       [](KeepAbove& k) { k.SelectAlso(0); }, StructureNotifyMask | SubstructureNotifyMask},
      {"the compositor ends: the backend's own events alone",
       [](KeepAbove& k) {
         k.SetCompositing(false);
         k.Check();
       },
       StructureNotifyMask},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(keep);
    EXPECT_EQ(RootMask(), step.mask);
  }
}

}  // namespace
}  // namespace platform::x11
