/*
 * Keeps a window's position, size, colour and state in the form itself and passes changes on to
 * the backend. Requests from the program and events from the window system meet in the same
 * virtual handlers: a move from either side ends in WMMove, whose base version writes the record.
 * CreateHandle must run before Show, Close or SetModalBlocked, which use the native handle
 * unchecked, while the geometry and colour setters work earlier and only change the record.
 */
#include "platform/form.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/application.h"
#include "platform/backend.h"
#include "platform/hints.h"

namespace platform {

// The form keeps a plain pointer and does not own the label, which must stay at its address while
// the form uses it. The order of construction counts: NativeMouseUp takes the last label as the
// topmost.
Label::Label(Form& parent, LabelResource resource)
    : parent_(parent), resource_(std::move(resource)) {
  parent_.labels_.push_back(this);
}

void Label::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  if (parent_.handle_ != 0) TheBackend().LabelChanged(parent_.handle_, *this);
}

Form::Form(const FormResource& resource)
    : resource_(resource),
      left_(resource.designBounds.Left),
      top_(resource.designBounds.Top),
      width_(resource.designBounds.Width()),
      height_(resource.designBounds.Height()),
      color_(resource.color) {}

Form::~Form() {
  hints::FormGone(*this);
  if (handle_ != 0) TheBackend().DestroyNativeWindow(handle_);
}

void Form::SetLeft(int v) { MoveTo(v, top_, width_, height_); }
void Form::SetTop(int v) { MoveTo(left_, v, width_, height_); }
void Form::SetWidth(int v) { MoveTo(left_, top_, v, height_); }
void Form::SetHeight(int v) { MoveTo(left_, top_, width_, v); }
void Form::SetBounds(int left, int top, int width, int height) { MoveTo(left, top, width, height); }

// All the setters end here. A pure resize, say from 100 x 50 to 120 x 50, reaches the backend but
// runs no WMMove.
void Form::MoveTo(int left, int top, int width, int height) {
  const bool moved = left != left_ || top != top_;
  if (!moved && width == width_ && height == height_) return;
  // The record changes first, so that a backend whose window system reports our own
  // move back at once (Win32's WM_MOVE inside SetWindowPos) is seen as an echo.
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (handle_ != 0) TheBackend().SetBounds(handle_, Rect::OfSize(left, top, width, height));
  if (moved) {
    TWMMove msg{left, top};
    WMMove(msg);
  }
}

void Form::SetColor(Color c) {
  if (c == color_) return;
  color_ = c;
  if (handle_ != 0) TheBackend().Invalidate(handle_);
}

bool Form::Focused() const { return handle_ != 0 && TheBackend().HasFocus(handle_); }

bool Form::SetFocus() {
  if (!visible_ || blocked_ || handle_ == 0) return false;
  if (!TheBackend().HasFocus(handle_)) TheBackend().SetFocus(handle_);
  return true;
}

void Form::Show() {
  const bool first = !shownOnce_;
  visible_ = true;
  shownOnce_ = true;
  if (first && resource_.position == Position::poScreenCenter) {
    const ScreenSize screen = TheBackend().PrimaryScreenSize();
    // Worked out in 64 bits so that the subtraction cannot overflow. A 300 pixel window on a 1920
    // pixel screen starts at 810; one of 1000 on 800 gives -100, which becomes 0 and keeps its
    // left or top edge visible.
    const auto centre = [](int screenSize, int size) {
      const std::int64_t c = (std::int64_t{screenSize} - size) / 2;
      return static_cast<int>(std::clamp<std::int64_t>(c, 0, INT32_MAX));
    };
    SetBounds(centre(screen.Width, width_), centre(screen.Height, height_), width_, height_);
  }
  TheBackend().Show(handle_);
}

void Form::Close() {
  // Starts true, so a form without OnCloseQuery closes.
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(canClose);
  if (!canClose) return;
  visible_ = false;
  TheBackend().Hide(handle_);
  if (mainForm_) Application.Terminate();
}

void Form::CreateHandle(bool isMainForm) {
  CreateParamsRec params;
  // A virtual call, which reaches a derived form's override only because construction is over by
  // now.
  CreateParams(params);
  exStyle_ = params.ExStyle;
  mainForm_ = isMainForm;
  WindowParams window;
  window.bounds = Rect::OfSize(left_, top_, width_, height_);
  window.exStyle = exStyle_;
  window.stayOnTop = resource_.formStyle == FormStyle::fsStayOnTop;
  window.mainForm = isMainForm;
  handle_ = TheBackend().CreateNativeWindow(*this, window);
  // A new window gets a move from the system at once.
  TWMMove msg{left_, top_};
  // Calls the handler directly: MoveTo would see an unchanged position and return without running
  // it.
  WMMove(msg);
}

void Form::SetModalBlocked(bool blocked) {
  blocked_ = blocked;
  // Unblocking gives topmost back only to a form whose resource asks for it.
  TheBackend().SetTopmost(handle_, !blocked && resource_.formStyle == FormStyle::fsStayOnTop);
  TheBackend().SetInputEnabled(handle_, !blocked);
}

void Form::NativeMoved(int left, int top) {
  if (left == left_ && top == top_) return;  // the echo of our own move
  TWMMove msg{left, top};
  WMMove(msg);
}

int Form::NativeHitTest(int screenX, int screenY, int platformDefault) {
  // The message has no field for the platform's own answer, so it goes to the base WMNCHitTest
  // through this member.
  platformHitDefault_ = platformDefault;
  TWMNCHitTest msg{screenX, screenY, 0};
  WMNCHitTest(msg);
  return msg.Result;
}

void Form::NativeKeyDown(int key, ShiftState shift) {
  // Comes before the blocked test, so the hint rule hears of the key even while a prompt is open.
  hints::Pressed();
  if (blocked_ || !OnKeyDown) return;
  OnKeyDown(key, shift);
}

void Form::NativeMouseUp(MouseButton b, ShiftState shift, int x, int y, int screenX, int screenY) {
  if (blocked_) return;
  // Labels fill the client area, so the topmost one gets the mouse.
  PopupMenu* menu = popupMenu;
  if (!labels_.empty()) {
    Label& label = *labels_.back();
    if (label.OnMouseUp) label.OnMouseUp(b, shift, x, y);
    // The label's menu replaces the form's even when it is null: a right click on a label without
    // a menu opens none.
    menu = label.popupMenu;
  } else if (OnMouseUp) {
    OnMouseUp(b, shift, x, y);
  }
  if (b == MouseButton::mbRight && menu != nullptr) menu->Popup(screenX, screenY);
}

void Form::NativePointerMoved(int screenX, int screenY) {
  hints::PointerMoved(*this, screenX, screenY);
}

void Form::NativePointerLeft() { hints::PointerLeft(*this); }

void Form::NativeButtonPressed() { hints::Pressed(); }

void Form::NativePaint(Canvas& canvas) {
  if (OnPaint) OnPaint(canvas);
}

void Form::CreateParams(CreateParamsRec& params) { params.ExStyle = 0; }

void Form::WMMove(TWMMove& msg) {
  // Only records the position; changing msg in an override does not move the native window.
  left_ = msg.XPos;
  top_ = msg.YPos;
}

void Form::WMNCHitTest(TWMNCHitTest& msg) { msg.Result = platformHitDefault_; }

}  // namespace platform
