#include "platform/x11/form_window.h"

#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/x11/dialog_process.h"
#include "platform/x11/key_codes.h"
#include "platform/x11/text_renderer.h"
#include "platform/x11/x_connection.h"
#include "platform/x11/x_coordinates.h"
#include "platform/x11/x_errors.h"
#include "platform/x11/xwayland.h"

namespace platform::x11 {

namespace {

// Paints a form's fills, and tells which colours it filled with.
class DrawableCanvas final : public Canvas {
 public:
  DrawableCanvas(const XConnection& x, Drawable target, GC gc, int width, int height,
                 std::vector<Rgb>& filled)
      : x_(x), target_(target), gc_(gc), width_(width), height_(height), filled_(filled) {}
  void FillRect(const Rect& r) override {
    const int left = std::max(r.Left, 0), top = std::max(r.Top, 0);
    const int right = std::min(r.Right, width_), bottom = std::min(r.Bottom, height_);
    if (right <= left || bottom <= top) return;
    filled_.push_back(Brush.Color);
    XSetForeground(x_.display(), gc_, x_.Pixel(Brush.Color));
    XFillRectangle(x_.display(), target_, gc_, left, top, static_cast<unsigned>(right - left),
                   static_cast<unsigned>(bottom - top));
  }

 private:
  const XConnection& x_;
  Drawable target_;
  GC gc_;
  int width_, height_;
  std::vector<Rgb>& filled_;
};

MouseButton ButtonOf(unsigned button) {
  if (button == Button3) return MouseButton::mbRight;
  if (button == Button2) return MouseButton::mbMiddle;
  return MouseButton::mbLeft;
}

bool HasPopupMenu(const Form& form) {
  const auto hasMenu = [](const Label* label) { return label->popupMenu != nullptr; };
  return form.popupMenu != nullptr || std::ranges::any_of(form.Labels(), hasMenu);
}

bool Contains(const Rect& r, int x, int y) {
  return x >= r.Left && y >= r.Top && x < r.Right && y < r.Bottom;
}

constexpr unsigned ButtonMasks = Button1Mask | Button2Mask | Button3Mask;

unsigned MaskOf(unsigned button) {
  return button == Button1 ? Button1Mask : button == Button2 ? Button2Mask : Button3Mask;
}

}  // namespace

FormWindow::FormWindow(WindowHost& backend, Form& form, const WindowParams& params)
    : backend_(backend),
      form_(form),
      mainForm_(params.mainForm),
      topmost_(params.stayOnTop),
      layered_((params.exStyle & WS_EX_LAYERED) != 0) {
  const XConnection& x = backend_.X();
  Display* d = x.display();
  requested_ = ToX(backend_.Primary(), params.bounds);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // no window manager moves, resizes or frames it
  attributes.colormap = x.colormap();
  attributes.border_pixel = 0;
  attributes.background_pixmap = None;  // painted by us only: no flash of a background
  attributes.event_mask = ExposureMask | StructureNotifyMask | VisibilityChangeMask |
                          ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                          EnterWindowMask | LeaveWindowMask | FocusChangeMask;
  window_ = XCreateWindow(
      d, x.root(), requested_.Left, requested_.Top, static_cast<unsigned>(requested_.Width()),
      static_cast<unsigned>(requested_.Height()), 0, x.depth(), InputOutput, x.visual(),
      CWOverrideRedirect | CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
  gc_ = XCreateGC(d, window_, 0, nullptr);
  if (mainForm_ && x.depth() == 32 && RunsOnXWayland(d)) hold_ = std::make_unique<PointerHold>(x);
  x.SetIdentity(window_);
  x.SetNoShadow(window_);
  SetTopmost(topmost_);
}

FormWindow::~FormWindow() {
  Display* d = backend_.X().display();
  // The window's picture went with the window if another client destroyed it.
  const ForeseenErrors gone(d, ForeseenErrors::WindowGone);
  FreeBuffer();
  if (windowPicture_ != 0) XRenderFreePicture(d, windowPicture_);
  if (alphaMask_ != 0) XRenderFreePicture(d, alphaMask_);
  XFreeGC(d, gc_);
  if (window_ != 0) XDestroyWindow(d, window_);
}

void FormWindow::SetName(std::string_view utf8) {
  if (window_ != 0) backend_.X().SetName(window_, utf8);
}

void FormWindow::Place(const Rect& bounds) {
  const Rect target = ToX(backend_.Primary(), bounds);
  if (target == requested_ || window_ == 0) return;
  const bool resized =
      target.Width() != requested_.Width() || target.Height() != requested_.Height();
  // A move of ours that leaves a resting pointer behind must not hand the focus to the
  // window below (focus that follows the mouse); a drag carries the pointer along.
  if (pointerInside_ && viewable_ && !dragging_) backend_.CoverPointer(requested_, target);
  requested_ = target;
  echoes_.Requested(target);
  const ForeseenErrors gone(backend_.X().display(), ForeseenErrors::WindowGone);
  XMoveResizeWindow(backend_.X().display(), window_, target.Left, target.Top,
                    static_cast<unsigned>(target.Width()), static_cast<unsigned>(target.Height()));
  if (resized) paintPending_ = true;
  if (!cuts_.empty() || (resized && cutOnce_)) ApplyShape();  // in the window's coordinates
}

void FormWindow::Map() {
  if (mapped_ || window_ == 0) return;
  mapped_ = true;
  const ForeseenErrors gone(backend_.X().display(), ForeseenErrors::WindowGone);
  XMapRaised(backend_.X().display(), window_);
}

void FormWindow::MapAgain() {
  const ForeseenErrors gone(backend_.X().display(), ForeseenErrors::WindowGone);
  XMapRaised(backend_.X().display(), window_);
}

void FormWindow::Unmap() {
  if (!mapped_ || window_ == 0) return;
  mapped_ = viewable_ = false;
  dragging_ = false;
  const ForeseenErrors gone(backend_.X().display(), ForeseenErrors::WindowGone);
  XUnmapWindow(backend_.X().display(), window_);
}

// No window manager keeps the states of an unmanaged window: they are ours to write, for
// the tools that read every window's (it is on every workspace, in no taskbar or pager,
// and above the others while it is kept there).
void FormWindow::SetTopmost(bool topmost) {
  topmost_ = topmost;
  if (window_ == 0) return;
  if (topmost)
    backend_.X().SetAtoms(window_, A::NET_WM_STATE,
                          {A::NET_WM_STATE_ABOVE, A::NET_WM_STATE_STICKY,
                           A::NET_WM_STATE_SKIP_TASKBAR, A::NET_WM_STATE_SKIP_PAGER});
  else
    backend_.X().SetAtoms(
        window_, A::NET_WM_STATE,
        {A::NET_WM_STATE_STICKY, A::NET_WM_STATE_SKIP_TASKBAR, A::NET_WM_STATE_SKIP_PAGER});
}

void FormWindow::Raise() {
  const ForeseenErrors gone(backend_.X().display(), ForeseenErrors::WindowGone);
  if (window_ != 0) XRaiseWindow(backend_.X().display(), window_);
}

void FormWindow::SetShape(std::vector<XRectangle> spans) {
  shape_ = std::move(spans);
  appliedKeyed_.clear();
  ApplyShape();
  paintPending_ = true;
}

void FormWindow::SetLayered(std::optional<Rgb> colorKey, std::optional<std::uint8_t> alpha) {
  colorKey_ = colorKey;
  alpha_ = alpha.value_or(255);
  paintPending_ = true;
}

void FormWindow::SetCut(std::vector<Rect> cuts) {
  if (cuts == cuts_) return;
  cuts_ = std::move(cuts);
  cutOnce_ = true;
  ApplyShape();
  // What a cut gives back shows what it left there (the transparent fill, or nothing)
  // until it is painted again: painted at once, not at an Expose for the grown shape (under
  // mutter, loaded, the part given back showed the desktop until the line painted again).
  paintPending_ = true;
}

void FormWindow::ApplyShape() {
  if (window_ == 0) return;
  Display* d = backend_.X().display();
  const ForeseenErrors gone(d, ForeseenErrors::WindowGone);
  if (shape_) {
    XShapeCombineRectangles(d, window_, ShapeBounding, 0, 0, shape_->data(),
                            static_cast<int>(shape_->size()), ShapeSet, YXBanded);
  } else if (cutOnce_) {
    // The whole window, named: mutter keeps drawing a window through the mask of its
    // last shape when it goes back to none.
    XRectangle whole{0, 0, static_cast<unsigned short>(requested_.Width()),
                     static_cast<unsigned short>(requested_.Height())};
    XShapeCombineRectangles(d, window_, ShapeBounding, 0, 0, &whole, 1, ShapeSet, YXBanded);
  } else {
    XShapeCombineMask(d, window_, ShapeBounding, 0, 0, None, ShapeSet);
  }
  if (!keyed_.empty())
    XShapeCombineRectangles(d, window_, ShapeBounding, 0, 0, keyed_.data(),
                            static_cast<int>(keyed_.size()), ShapeSubtract, YXBanded);
  appliedKeyed_ = keyed_;
  std::vector<XRectangle> cuts;
  for (const Rect& c : cuts_) {
    // In the window's coordinates, within the window.
    const int left = std::max(c.Left - requested_.Left, 0);
    const int top = std::max(c.Top - requested_.Top, 0);
    const int right = std::min(c.Right - requested_.Left, requested_.Width());
    const int bottom = std::min(c.Bottom - requested_.Top, requested_.Height());
    if (left < right && top < bottom)
      cuts.push_back({static_cast<short>(left), static_cast<short>(top),
                      static_cast<unsigned short>(right - left),
                      static_cast<unsigned short>(bottom - top)});
  }
  if (cuts.empty()) return;
  // XWayland hands the compositor the window's pixels as they were last painted, outside
  // its shape too (sway showed the line across the prompt): they go fully transparent
  // first, while they are still inside the shape.
  if (backend_.X().hasAlpha()) {
    XSetForeground(d, gc_, 0);
    XFillRectangles(d, window_, gc_, cuts.data(), static_cast<int>(cuts.size()));
  }
  XShapeCombineRectangles(d, window_, ShapeBounding, 0, 0, cuts.data(),
                          static_cast<int>(cuts.size()), ShapeSubtract, Unsorted);
}

void FormWindow::HandleEvent(XEvent& e) {
  switch (e.type) {
    case Expose:
      paintPending_ = true;
      break;
    case MapNotify:
      viewable_ = true;
      paintPending_ = true;
      break;
    case UnmapNotify:
      viewable_ = false;
      dragging_ = false;  // an unmapped window loses its pointer grab
      // Not our own Unmap: another client's. The window is shown again at once.
      if (mapped_) MapAgain();
      break;
    case ReparentNotify:
      // Another client put the window into one of its own: back onto the root, where X
      // keeps it at the place we asked for (a window reparented while mapped is mapped
      // again by X).
      foreignParent_ = e.xreparent.parent != backend_.X().root();
      if (foreignParent_) {
        const ForeseenErrors gone(backend_.X().display(), ForeseenErrors::WindowGone);
        XReparentWindow(backend_.X().display(), window_, backend_.X().root(), requested_.Left,
                        requested_.Top);
      }
      break;
    case ConfigureNotify: {
      const XConfigureEvent& c = e.xconfigure;
      if (foreignParent_) break;  // in another client's coordinates, and soon undone
      if (c.border_width != 0) {
        // Another client gave the window a border: it would shift the pixels from the
        // place the readout names.
        const ForeseenErrors gone(backend_.X().display(), ForeseenErrors::WindowGone);
        XSetWindowBorderWidth(backend_.X().display(), window_, 0);
      }
      const Rect now = Rect::OfSize(c.x, c.y, c.width, c.height);
      const MoveEchoes::Report report = echoes_.Reported(now);
      if (report == MoveEchoes::Report::Unchanged &&
          (now.Width() != requested_.Width() || now.Height() != requested_.Height())) {
        // Another client resized the window where it stands: back to the form's size.
        echoes_.Requested(requested_);
        const ForeseenErrors gone(backend_.X().display(), ForeseenErrors::WindowGone);
        XMoveResizeWindow(backend_.X().display(), window_, requested_.Left, requested_.Top,
                          static_cast<unsigned>(requested_.Width()),
                          static_cast<unsigned>(requested_.Height()));
        break;
      }
      if (report != MoveEchoes::Report::ForeignMove) break;
      // Another client moved the window: the form follows (and may pin it to its axis),
      // then the window goes where the form's record says.
      requested_ = now;
      const Rect primary = backend_.Primary();
      form_.NativeMoved(c.x - primary.Left, c.y - primary.Top);
      Place(Rect::OfSize(form_.Left(), form_.Top(), form_.Width(), form_.Height()));
      break;
    }
    case ButtonPress:
      ButtonPressed(e.xbutton);
      break;
    case ButtonRelease:
      ButtonReleased(e.xbutton);
      break;
    case EnterNotify:
    case LeaveNotify: {
      const XCrossingEvent& c = e.xcrossing;
      if (c.detail == NotifyInferior) break;  // into or out of a child: still on the window
      pointerInside_ = e.type == EnterNotify;
      // XWayland's own leave, as the compositor's pointer moves onto the hold, is a leave
      // to the root with the pointer still on the line. Leaving the line for the hold or
      // another window is not, nor a leave to the root elsewhere: Xwayland 22.1 puts a
      // press that follows a single jump of the pointer (an absolute one: a tablet, a
      // remote desktop) back where the pointer was before the jump, off the line.
      const bool ontoHold = c.detail == NotifyAncestor && Contains(requested_, c.x_root, c.y_root);
      if (hold_ && (pointerInside_ || !ontoHold)) hold_->Hold(pointerInside_ || dragging_);
      const Rect primary = backend_.Primary();
      if (e.type == EnterNotify)
        form_.NativePointerMoved(c.x_root - primary.Left, c.y_root - primary.Top);
      else
        form_.NativePointerLeft();
      break;
    }
    case MotionNotify:
      if (!dragging_) {
        if ((e.xmotion.state & ButtonMasks) == 0) {
          const Rect primary = backend_.Primary();
          form_.NativePointerMoved(e.xmotion.x_root - primary.Left, e.xmotion.y_root - primary.Top);
        }
        break;
      }
      // Only the latest position matters: the motions queued right behind it are skipped
      // (up to the next event of another kind, a release say).
      for (XEvent next; XEventsQueued(backend_.X().display(), QueuedAlready) > 0;) {
        XPeekEvent(backend_.X().display(), &next);
        if (next.type != MotionNotify || next.xmotion.window != window_) break;
        XNextEvent(backend_.X().display(), &e);
      }
      DragTo(e.xmotion.x_root, e.xmotion.y_root);
      break;
    case KeyPress:
      backend_.KeyPressed(e.xkey);
      break;
    default:
      break;
  }
}

void FormWindow::ButtonPressed(const XButtonEvent& e) {
  if (e.button > Button3) return;
  form_.NativeButtonPressed();
  // The menu opens on the release: the helper that shows it starts now, in parallel.
  if (e.button == Button3 && inputEnabled_ && HasPopupMenu(form_)) backend_.PrepareDialogs();
  if (!inputEnabled_) return;
  backend_.UserInput(e.time);
  if (mainForm_) backend_.ActivateByClick(e.time);
  const Rect primary = backend_.Primary();
  if (form_.NativeHitTest(e.x_root - primary.Left, e.y_root - primary.Top, HTCLIENT) == HTCAPTION) {
    // Like a title bar: a left drag moves the window, and there are no client events.
    clientPress_ = false;
    if (e.button == Button1 && !dragging_) {
      dragging_ = true;
      dragPointerX_ = e.x_root;
      dragPointerY_ = e.y_root;
      dragLeft_ = form_.Left();
      dragTop_ = form_.Top();
      // The press's own grab holds the pointer: the motions and the release come to this
      // window wherever the pointer goes, and the server lets it go at the release itself.
      // A grab of our own would last until we had read the release, and a click made
      // meanwhile (on the bubble, on a busy machine) would come here instead.
    }
    return;
  }
  clientPress_ = true;
}

void FormWindow::ButtonReleased(const XButtonEvent& e) {
  if (e.button > Button3) return;
  backend_.UserInput(e.time);
  if (dragging_) {
    if (e.button != Button1) return;
    if (hold_) hold_->Hold(pointerInside_);
    DragTo(e.x_root, e.y_root);
    dragging_ = false;
    return;
  }
  if (!clientPress_ || !inputEnabled_) return;
  if ((e.state & ButtonMasks & ~MaskOf(e.button)) == 0) clientPress_ = false;
  if (e.x < 0 || e.y < 0 || e.x >= requested_.Width() || e.y >= requested_.Height())
    return;  // released elsewhere: not over this window
  const Rect primary = backend_.Primary();
  form_.NativeMouseUp(ButtonOf(e.button), ShiftStateOf(e.state), e.x, e.y, e.x_root - primary.Left,
                      e.y_root - primary.Top);
}

// One step of our own move loop: the form hears of the new position first (and may pin it
// to its axis), then the window goes where the form's record says, so X never sees a
// position off the axis.
void FormWindow::DragTo(int rootX, int rootY) {
  form_.NativeMoved(dragLeft_ + (rootX - dragPointerX_), dragTop_ + (rootY - dragPointerY_));
  Place(Rect::OfSize(form_.Left(), form_.Top(), form_.Width(), form_.Height()));
}

void FormWindow::PaintIfDue() {
  if (!paintPending_ || !viewable_ || window_ == 0) return;
  paintPending_ = false;
  const ForeseenErrors gone(backend_.X().display(), ForeseenErrors::WindowGone);
  Paint();
}

std::vector<Rgb> FormWindow::DrawForm(Drawable target, int width, int height) {
  const XConnection& x = backend_.X();
  std::vector<Rgb> filled{backend_.Resolve(form_.GetColor())};
  XSetForeground(x.display(), gc_, x.Pixel(filled.front()));
  XFillRectangle(x.display(), target, gc_, 0, 0, static_cast<unsigned>(width),
                 static_cast<unsigned>(height));
  DrawableCanvas canvas(x, target, gc_, width, height, filled);
  form_.NativePaint(canvas);
  DrawLabels(target, width, height);
  return filled;
}

void FormWindow::DrawLabels(Drawable target, int width, int height) {
  const FontResource& font = form_.Resource().font;
  for (const Label* label : form_.Labels()) {
    if (label->Caption().empty()) continue;
    backend_.Text(font.HeightPixels)
        .DrawLabel(target, width, height, label->Caption(), backend_.Resolve(font.FontColor),
                   {.centred = label->Resource().centred, .wordWrap = label->Resource().wordWrap});
  }
}

// Whether a pixel of the colour key may be among those painted: where the form or its
// paint handler fills with it, or where its labels' text blends into it.
bool FormWindow::KeyMayShow(const std::vector<Rgb>& filled) {
  if (!colorKey_) return false;
  if (std::find(filled.begin(), filled.end(), *colorKey_) != filled.end()) return true;
  const FontResource& font = form_.Resource().font;
  const Rgb ink = backend_.Resolve(font.FontColor);
  for (const Label* label : form_.Labels()) {
    if (label->Caption().empty()) continue;
    for (Rgb paper : filled)
      if (backend_.Text(font.HeightPixels).MayLeave(*colorKey_, ink, paper)) return true;
  }
  return false;
}

void FormWindow::Paint() {
  const int width = requested_.Width(), height = requested_.Height();
  painted_ = Captions();
  if (!layered_ || (!colorKey_ && alpha_ == 255)) {
    DrawForm(window_, width, height);
    return;
  }
  // Layered: without a compositor X shows the colours as they are, so the bubble is drawn
  // straight into its window; with one, drawn off screen and copied at its alpha. Only
  // where the colour key may show are its pixels read back to find the keyed ones.
  const bool blend = backend_.Compositing() && backend_.X().hasAlpha();
  if (!blend) FreeBuffer();
  const std::vector<Rgb> filled = DrawForm(blend ? Buffer(width, height) : window_, width, height);
  if (KeyMayShow(filled)) {
    PaintLayered(width, height);
    return;
  }
  if (blend) CopyAtAlpha(width, height);
  keyed_.clear();
  if (!appliedKeyed_.empty()) ApplyShape();
}

std::vector<std::string> FormWindow::Captions() const {
  std::vector<std::string> captions;
  for (const Label* label : form_.Labels()) captions.push_back(label->Caption());
  return captions;
}

void FormWindow::LabelChanged() {
  if (Captions() != painted_) paintPending_ = true;
}

Pixmap FormWindow::Buffer(int width, int height) {
  const XConnection& x = backend_.X();
  if (buffer_ != 0 && bufferWidth_ == width && bufferHeight_ == height) return buffer_;
  FreeBuffer();
  buffer_ = XCreatePixmap(x.display(), window_, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), static_cast<unsigned>(x.depth()));
  bufferWidth_ = width;
  bufferHeight_ = height;
  return buffer_;
}

void FormWindow::FreeBuffer() {
  Display* d = backend_.X().display();
  if (bufferPicture_ != 0) XRenderFreePicture(d, bufferPicture_);
  if (buffer_ != 0) XFreePixmap(d, buffer_);
  bufferPicture_ = 0;
  buffer_ = 0;
}

// The buffer's pixels premultiplied at the layered alpha, as a compositor blends them: X
// does it (src IN alpha), so nothing travels back to us.
void FormWindow::CopyAtAlpha(int width, int height) {
  Display* d = backend_.X().display();
  XRenderPictFormat* format = XRenderFindVisualFormat(d, backend_.X().visual());
  if (format == nullptr) return;
  if (windowPicture_ == 0) windowPicture_ = XRenderCreatePicture(d, window_, format, 0, nullptr);
  if (bufferPicture_ == 0) bufferPicture_ = XRenderCreatePicture(d, buffer_, format, 0, nullptr);
  if (alphaMask_ == 0 || maskAlpha_ != alpha_) {
    if (alphaMask_ != 0) XRenderFreePicture(d, alphaMask_);
    const XRenderColor alpha{0, 0, 0, static_cast<unsigned short>(alpha_ * 257)};
    alphaMask_ = XRenderCreateSolidFill(d, &alpha);
    maskAlpha_ = alpha_;
  }
  XRenderComposite(d, PictOpSrc, bufferPicture_, alphaMask_, windowPicture_, 0, 0, 0, 0, 0, 0,
                   static_cast<unsigned>(width), static_cast<unsigned>(height));
}

// The layered bubble where the colour key may show: drawn off screen, then its pixels read
// back and made what a compositor blends: alpha premultiplied, the colour key fully
// transparent. Without a compositor X shows the colours as they are, so they are drawn
// opaque and the keyed pixels are cut out of the shape instead.
void FormWindow::PaintLayered(int width, int height) {
  const XConnection& x = backend_.X();
  Display* d = x.display();
  const Pixmap buffer = Buffer(width, height);
  DrawForm(buffer, width, height);
  XImage* image = XGetImage(d, buffer, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!backend_.Compositing()) FreeBuffer();
  if (image == nullptr) return;
  const bool blend = backend_.Compositing() && x.hasAlpha();
  // Pixels are read in place: 32 bits each in our own byte order, as a local server
  // gives them (anything else is drawn as it is, neither keyed nor blended).
  const bool hostOrder =
      (std::endian::native == std::endian::little) == (image->byte_order == LSBFirst);
  keyed_.clear();
  if (image->bits_per_pixel == 32 && hostOrder) {
    const auto rgbMask = static_cast<std::uint32_t>(x.RgbMask());
    const std::uint32_t key =
        colorKey_ ? static_cast<std::uint32_t>(x.Pixel(*colorKey_)) & rgbMask : 0;
    // A pixel as a compositor blends it: premultiplied at alpha_. Most pixels are the
    // background's, so the last one's answer is kept.
    std::uint32_t lastIn = 0, lastOut = 0;
    const auto premultiplied = [&](std::uint32_t pixel) {
      if (pixel != lastIn) {
        lastIn = pixel;
        lastOut = static_cast<std::uint32_t>(x.Pixel(x.ColourOf(pixel), alpha_));
      }
      return lastOut;
    };
    for (int row = 0; row < height; ++row) {
      auto* pixels = reinterpret_cast<std::uint32_t*>(
          image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line);
      for (int col = 0; colorKey_ && col < width;) {
        if ((pixels[col] & rgbMask) != key) {
          ++col;
          continue;
        }
        const int start = col;
        for (; col < width && (pixels[col] & rgbMask) == key; ++col) pixels[col] = 0;
        keyed_.push_back({static_cast<short>(start), static_cast<short>(row),
                          static_cast<unsigned short>(col - start), 1});
      }
      if (blend)
        for (int col = 0; col < width; ++col)
          if (pixels[col] != 0) pixels[col] = premultiplied(pixels[col]);  // 0: keyed
    }
  }
  XPutImage(d, window_, gc_, image, 0, 0, 0, 0, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  XDestroyImage(image);
  if (blend) keyed_.clear();  // transparent pixels already
  const auto same = [](const XRectangle& a, const XRectangle& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  };
  if (!std::equal(keyed_.begin(), keyed_.end(), appliedKeyed_.begin(), appliedKeyed_.end(), same))
    ApplyShape();
}

}  // namespace platform::x11
