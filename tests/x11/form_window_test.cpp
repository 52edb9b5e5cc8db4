// A form's window cut where the prompt lies and given back (platform/x11/form_window.h), on
// a private Xvfb without a compositor: X shows what a window has painted, and where its
// shape grows it shows whatever was below until the window paints there again.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <X11/Xutil.h>  // after gtest: Xlib defines None and Bool
#include "platform/form.h"
#include "platform/x11/form_window.h"
#include "platform/x11/text_renderer.h"
#include "platform/x11/window_host.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_errors.h"
#include "x_server.h"

namespace platform::x11 {
namespace {

constexpr Rgb kRed{255, 0, 0};

// The backend as far as a window without labels or input needs it.
class Host final : public WindowHost {
 public:
  explicit Host(const XConnection& x) : x_(x) {}
  const XConnection& X() const override { return x_; }
  Rect Primary() override { return Rect::OfSize(0, 0, 640, 480); }
  bool Compositing() const override { return false; }
  Rgb Resolve(const Color& c) const override { return c.rgb; }
  TextRenderer& Text(int pixelHeight) override {
    if (!text_) text_ = std::make_unique<TextRenderer>(x_.display(), x_.visual(), pixelHeight);
    return *text_;
  }
  void UserInput(Time) override {}
  void ActivateByClick(Time) override {}
  void KeyPressed(XKeyEvent&) override {}
  void CoverPointer(const Rect&, const Rect&) override {}
  void PrepareDialogs() override {}

 private:
  const XConnection& x_;
  std::unique_ptr<TextRenderer> text_;
};

class FormWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server_.Display(), nullptr) << "Xvfb did not start";
    other_ = server_.Display();
    ours_.emplace(XOpenDisplay(server_.Name().c_str()));
    ASSERT_NE(ours_->display(), nullptr);
    HandleXErrors(ours_->display());
    host_.emplace(*ours_);
  }

  // What the window's loop does: its events handled, then the paints that are due.
  void Events(FormWindow& w) {
    XSync(ours_->display(), False);
    while (XPending(ours_->display()) > 0) {
      XEvent e;
      XNextEvent(ours_->display(), &e);
      if (e.xany.window == w.id()) w.HandleEvent(e);
    }
    w.PaintIfDue();
    XSync(ours_->display(), False);
  }

  // Pixels of the row read back from the screen, by another client, that are red.
  int RedAlong(int y, int left, int width) {
    XImage* image = XGetImage(other_, DefaultRootWindow(other_), left, y,
                              static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
    EXPECT_NE(image, nullptr);
    if (image == nullptr) return 0;
    int red = 0;
    for (int x = 0; x < width; ++x) red += XGetPixel(image, x, 0) == 0xFF0000 ? 1 : 0;
    XDestroyImage(image);
    return red;
  }

  XServer server_;
  Display* other_ = nullptr;
  std::optional<XConnection> ours_;
  std::optional<Host> host_;
};

TEST_F(FormWindowTest, ACutGivenBackIsPaintedAgainWithoutACompositor) {
  FormResource resource;
  resource.color = Color(kRed);
  resource.designBounds = Rect::OfSize(0, 100, 640, 3);
  Form form(resource);
  FormWindow w(*host_, form, {.bounds = resource.designBounds});
  w.Map();
  Events(w);
  ASSERT_EQ(RedAlong(101, 0, 640), 640) << "the window painted whole";

  w.SetCut({Rect::OfSize(200, 50, 240, 150)});
  Events(w);
  EXPECT_EQ(RedAlong(101, 200, 240), 0) << "the root shows through the cut";
  EXPECT_EQ(RedAlong(101, 0, 200) + RedAlong(101, 440, 200), 400) << "the rest stays";

  // The prompt's and a window's above it, that one partly off the window's left end.
  w.SetCut({Rect::OfSize(200, 50, 240, 150), Rect::OfSize(-50, 90, 100, 20)});
  Events(w);
  EXPECT_EQ(RedAlong(101, 0, 50) + RedAlong(101, 200, 240), 0) << "both cuts show the root";
  EXPECT_EQ(RedAlong(101, 50, 150) + RedAlong(101, 440, 200), 350) << "the rest stays";

  w.SetCut({});
  Events(w);
  EXPECT_EQ(RedAlong(101, 0, 640), 640) << "the part given back is painted again";
}

}  // namespace
}  // namespace platform::x11
