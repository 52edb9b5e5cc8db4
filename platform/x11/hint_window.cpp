/*
 * Shows one line of text in a small bordered window that takes no pointer input. Show creates the
 * window on first use, sizes it to the text, keeps it on the primary monitor and maps it, but
 * draws nothing itself. HandleEvent learns from the server when the window is mapped, and
 * PaintIfDue draws once a paint is pending and that notice has come.
 */
#include "platform/x11/hint_window.h"

#include <X11/extensions/shape.h>

#include <algorithm>

#include "platform/x11/text_renderer.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_errors.h"

namespace platform::x11 {

namespace {

constexpr int TextHeight = 11;     // device pixels, as the bubble's
constexpr int PadX = 4, PadY = 2;  // around the text, inside the border

}  // namespace

HintWindow::~HintWindow() {
  if (window_ == 0) return;
  XFreeGC(backend_.X().display(), gc_);
  const ForeseenErrors gone(backend_.X().display(), ForeseenErrors::WindowGone);
  XDestroyWindow(backend_.X().display(), window_);
}

void HintWindow::Create() {
  const XConnection& x = backend_.X();
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.colormap = x.colormap();
  // A border pixel and a colormap must be given where the window's depth or visual differs from
  // the root's, or X refuses the window with BadMatch.
  attributes.border_pixel = 0;
  attributes.background_pixmap = None;
  attributes.event_mask = ExposureMask | StructureNotifyMask | VisibilityChangeMask;
  window_ = XCreateWindow(
      x.display(), x.root(), 0, 0, 1, 1, 0, x.depth(), InputOutput, x.visual(),
      CWOverrideRedirect | CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
  gc_ = XCreateGC(x.display(), window_, 0, nullptr);
  x.SetIdentity(window_);
  x.SetAtoms(window_, A::NET_WM_WINDOW_TYPE, {A::NET_WM_WINDOW_TYPE_TOOLTIP});
  x.SetNoShadow(window_);
  // The pointer goes through it to the window below, as through a system tooltip.
  XShapeCombineRectangles(x.display(), window_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  x.SetName(window_, name_);
}

void HintWindow::SetName(std::string_view utf8) {
  // Kept even before the window exists, so that Create can apply it.
  name_ = utf8;
  if (window_ != 0) backend_.X().SetName(window_, name_);
}

void HintWindow::Show(std::string_view text, int x, int y) {
  if (window_ == 0) Create();
  text_ = text;
  TextMeasure& measure = backend_.Text(TextHeight).Measure();
  // The 1 is the border: text 50 wide gives 50 + 2 * (4 + 1) = 60.
  width_ = std::clamp(measure.Width(text_) + 2 * (PadX + 1), 1, XCoordMax);
  height_ = std::clamp(measure.LineHeight() + 2 * (PadY + 1), 1, XCoordMax);
  const Rect primary = backend_.Primary();
  // The left edge is applied last, so a hint wider than the monitor keeps its start visible. With
  // the right edge at 1920 and a width of 60, x = 1900 becomes 1860.
  x = std::max(std::min(x, primary.Right - width_), primary.Left);
  y = std::max(std::min(y, primary.Bottom - height_), primary.Top);
  Display* d = backend_.X().display();
  const ForeseenErrors gone(d, ForeseenErrors::WindowGone);
  XMoveResizeWindow(d, window_, x, y, static_cast<unsigned>(width_),
                    static_cast<unsigned>(height_));
  XMapRaised(d, window_);
  shown_ = true;
  // Mapping a window that is already mapped brings no MapNotify, so new text needs its paint
  // requested here.
  paintPending_ = true;
}

void HintWindow::Hide() {
  if (window_ == 0 || !shown_) return;
  // Cleared without waiting for UnmapNotify, so no paint goes to the hidden window; one still
  // pending waits for the next MapNotify.
  shown_ = viewable_ = false;
  const ForeseenErrors gone(backend_.X().display(), ForeseenErrors::WindowGone);
  XUnmapWindow(backend_.X().display(), window_);
}

void HintWindow::HandleEvent(const XEvent& e) {
  if (e.type == Expose || e.type == MapNotify) paintPending_ = true;
  if (e.type == MapNotify) viewable_ = true;
  if (e.type == UnmapNotify) viewable_ = false;
}

void HintWindow::PaintIfDue() {
  if (!paintPending_ || !viewable_) return;
  paintPending_ = false;
  const XConnection& x = backend_.X();
  Display* d = x.display();
  const ForeseenErrors gone(d, ForeseenErrors::WindowGone);
  const Rgb text = backend_.Resolve(clWindowText);
  // The whole window is filled in the text colour, and the background then covers all but the
  // outer pixel, which leaves the border.
  XSetForeground(d, gc_, x.Pixel(text));
  XFillRectangle(d, window_, gc_, 0, 0, static_cast<unsigned>(width_),
                 static_cast<unsigned>(height_));
  XSetForeground(d, gc_, x.Pixel(backend_.Resolve(clInfoBk)));
  // A width of 1 would give -1, a huge number once cast to unsigned.
  XFillRectangle(d, window_, gc_, 1, 1, static_cast<unsigned>(std::max(width_ - 2, 1)),
                 static_cast<unsigned>(std::max(height_ - 2, 1)));
  backend_.Text(TextHeight)
      .DrawLabel(window_, width_, height_, text_, text, {.centred = true, .wordWrap = false});
}

}  // namespace platform::x11
