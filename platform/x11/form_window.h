// One form's native window: an override-redirect window on the 32-bit ARGB visual, exactly
// where the form's record says (no window manager has a say), painted from the form and
// its labels, reporting its input to the form.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/move_echoes.h"
#include "platform/x11/pointer_hold.h"
#include "platform/x11/window_host.h"

namespace platform::x11 {

class FormWindow {
 public:
  FormWindow(WindowHost& backend, Form& form, const WindowParams& params);
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  Form& OwnerForm() const { return form_; }
  Window id() const { return window_; }
  bool MainForm() const { return mainForm_; }
  bool Topmost() const { return topmost_; }
  // Mapped as far as the program is concerned (shown, and not minimised with the program).
  bool Mapped() const { return mapped_; }

  // Asks X for the form's rectangle (the rules' coordinates), as near as X's 16-bit
  // coordinates allow.
  void Place(const Rect& bounds);
  void Map();
  void Unmap();
  void Raise();
  void SetTopmost(bool topmost);
  void SetInputEnabled(bool enabled) { inputEnabled_ = enabled; }
  void Invalidate() { paintPending_ = true; }
  // A label's caption was set: a paint is due only when a caption differs from the one on
  // the screen.
  void LabelChanged();
  // Spans of the window's shape, or none for the whole rectangle.
  void SetShape(std::vector<XRectangle> spans);
  void SetLayered(std::optional<Rgb> colorKey, std::optional<std::uint8_t> alpha);
  // Rectangles of the screen (root coordinates) cut out of the shape, or none: where the
  // open prompt lies, and the windows above it.
  void SetCut(std::vector<Rect> cuts);
  void SetName(std::string_view utf8);
  // Another client destroyed the window: no request goes to it any more.
  void Lost() { window_ = 0; }

  // The window's own events (not the root's notices about it).
  void HandleEvent(XEvent& event);
  // Paints now when a paint is due and the window is viewable.
  void PaintIfDue();

 private:
  void MapAgain();  // after another client's unmap
  void Paint();
  void PaintLayered(int width, int height);
  std::vector<Rgb> DrawForm(Drawable target, int width, int height);  // the colours filled
  void DrawLabels(Drawable target, int width, int height);
  bool KeyMayShow(const std::vector<Rgb>& filled);
  void CopyAtAlpha(int width, int height);
  Pixmap Buffer(int width, int height);
  void FreeBuffer();
  std::vector<std::string> Captions() const;
  void ApplyShape();
  void ButtonPressed(const XButtonEvent& e);
  void ButtonReleased(const XButtonEvent& e);
  void DragTo(int rootX, int rootY);

  WindowHost& backend_;
  Form& form_;
  const bool mainForm_;
  Window window_ = 0;
  GC gc_ = nullptr;
  bool mapped_ = false;
  bool viewable_ = false;
  bool foreignParent_ = false;  // another client reparented the window
  bool topmost_ = false;
  bool inputEnabled_ = true;
  bool paintPending_ = true;

  Rect requested_{};   // what X holds as far as we know, in X's coordinates
  MoveEchoes echoes_;  // in X's coordinates too

  bool dragging_ = false;
  int dragPointerX_ = 0, dragPointerY_ = 0;  // where the drag began, root coordinates
  int dragLeft_ = 0, dragTop_ = 0;           // the form's position then
  bool clientPress_ = false;
  bool pointerInside_ = false;         // between its EnterNotify and LeaveNotify
  std::unique_ptr<PointerHold> hold_;  // the main form's, under XWayland

  std::optional<std::vector<XRectangle>> shape_;
  std::vector<XRectangle> keyed_;  // pixels of the colour key, cut out without a compositor
  std::vector<XRectangle> appliedKeyed_;
  std::vector<Rect> cuts_;
  bool cutOnce_ = false;  // a cut was made: the shape names the whole window since
  bool layered_ = false;
  std::optional<Rgb> colorKey_;
  std::uint8_t alpha_ = 255;
  std::vector<std::string> painted_;  // the captions as last painted
  Pixmap buffer_ = 0;                 // kept only while a compositor runs
  int bufferWidth_ = 0, bufferHeight_ = 0;
  Picture bufferPicture_ = 0, windowPicture_ = 0, alphaMask_ = 0;
  std::uint8_t maskAlpha_ = 0;
};

}  // namespace platform::x11
