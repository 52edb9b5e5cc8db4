// A top-level window with the semantics the program's two windows rely on.
// These semantics live here, once, above the backends:
//  - a change of Left/Top that really moves the window runs WMMove before the setter
//    returns; setting the value it already has does nothing;
//  - a move made by the window system or the user (NativeMoved) runs the same handler;
//    the backend never reports the echo of our own request, nor a window manager's
//    correction of a position we chose: this object's record stays the truth;
//  - the first Show of a poScreenCenter form centres it, with the form already Visible;
//  - layered attributes take effect only on a window whose CreateParams asked for
//    WS_EX_LAYERED;
//  - while an input prompt is open, every form takes no input and is not topmost;
//  - a form's hint shows and goes by one rule (hint_rule.h), whatever the backend.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

class Form;
class PopupMenu;

// A surface for OnPaint: the form's client area, already filled with the form's Color.
class Canvas {
 public:
  struct {
    Rgb Color{};
  } Brush;
  virtual ~Canvas() = default;
  // Fills `r` (right and bottom excluded, clipped to the client area) with Brush.Color.
  virtual void FillRect(const Rect& r) = 0;
};

enum class FormStyle { fsNormal, fsStayOnTop };
enum class Position { poDesigned, poScreenCenter };

struct FontResource {
  std::string Name;       // e.g. "MS Sans Serif"; the backend picks an equivalent if missing
  int HeightPixels = 11;  // character height in device pixels
  Color FontColor = clWindowText;
};

// A form's design-time properties. Every form is frameless (no border, no title bar,
// no system menu), so its window size and client size agree.
struct FormResource {
  FormStyle formStyle = FormStyle::fsNormal;
  Position position = Position::poDesigned;
  Color color = clBtnFace;
  Rect designBounds{0, 0, 100, 100};  // where the native window is first created
  FontResource font;
  std::string hint;       // tooltip text; shown only when showHint
  bool showHint = false;  // after 500 ms of rest over the form, for 2.5 s
};

// A label that fills its form's client area (Align = alClient) and draws its caption,
// as plain text, over the form's background (Transparent).
struct LabelResource {
  bool centred = false;   // Alignment taCenter and Layout tlCenter: centred both ways
  bool wordWrap = false;  // wraps between words to the label's width
  std::string hint;       // tooltip, as the form's
  bool showHint = false;
};

class Label {
 public:
  Label(Form& parent, LabelResource resource);
  // Replaces the shown text and repaints. "\r" (with or without "\n") breaks the line,
  // tabs are expanded, "&" is drawn as "&".
  void SetCaption(std::string caption);
  const std::string& Caption() const { return caption_; }
  const LabelResource& Resource() const { return resource_; }

  // Runs when any mouse button is released over the label (x, y in client pixels).
  std::function<void(MouseButton, ShiftState, int x, int y)> OnMouseUp;
  // Opened at the pointer when the right button is released over the label, after OnMouseUp.
  PopupMenu* popupMenu = nullptr;

 private:
  Form& parent_;
  LabelResource resource_;
  std::string caption_;
};

// What CreateParams may change before the native window is created.
struct CreateParamsRec {
  std::uint32_t ExStyle = 0;
};

struct TWMMove {
  int XPos = 0, YPos = 0;  // the window's new Left and Top
};
struct TWMNCHitTest {
  int XPos = 0, YPos = 0;  // screen coordinates of the pointer
  int Result = 0;
};

class Form {
 public:
  explicit Form(const FormResource& resource);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Geometry in device pixels, the window's own record. Setters move or size the window
  // at once without activating it; a real move runs WMMove before returning.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int ClientWidth() const { return width_; }
  int ClientHeight() const { return height_; }
  void SetLeft(int v);
  void SetTop(int v);
  void SetWidth(int v);
  void SetHeight(int v);
  void SetClientWidth(int v) { SetWidth(v); }
  void SetClientHeight(int v) { SetHeight(v); }
  // One change of the whole rectangle: at most one WMMove.
  void SetBounds(int left, int top, int width, int height);

  Color GetColor() const { return color_; }
  void SetColor(Color c);  // the background colour; repaints

  // True when this window has the keyboard focus.
  bool Focused() const;
  // Nothing when the form already is the active window; otherwise gives it the keyboard
  // focus, which activates it. Returns false (and does nothing) on a hidden form; the
  // program always shows its windows normally, so that never happens in practice.
  bool SetFocus();

  bool Visible() const { return visible_; }
  // Makes a hidden form visible, brings it to the top and activates it. The first show of
  // a poScreenCenter form centres it first (one move, Visible already true).
  void Show();
  // Asks OnCloseQuery; when allowed, hides the form, and closing the main form ends
  // Application.Run.
  void Close();

  NativeHandle Handle() const { return handle_; }
  const FormResource& Resource() const { return resource_; }
  std::uint32_t ExStyle() const { return exStyle_; }
  const std::vector<Label*>& Labels() const { return labels_; }

  // Events, bound by the form's own constructor as its resource names them.
  std::function<void()> OnCreate;
  std::function<void(Canvas&)> OnPaint;
  std::function<void(int& key, ShiftState)> OnKeyDown;
  std::function<void(bool& canClose)> OnCloseQuery;
  std::function<void(MouseButton, ShiftState, int x, int y)> OnMouseUp;
  PopupMenu* popupMenu = nullptr;

  // ---- called by Application ----
  // Creates the native window (hidden, at the design position) after CreateParams; the
  // system's first move then runs WMMove.
  void CreateHandle(bool isMainForm);
  // Lifts or restores topmost and input while an input prompt is open.
  void SetModalBlocked(bool blocked);

  // ---- called by backends: one native event, one call ----
  void NativeMoved(int left, int top);  // moved by the user or window system
  int NativeHitTest(int screenX, int screenY, int platformDefault);  // returns HT* code
  void NativeKeyDown(int key, ShiftState shift);
  // A button released at client (x, y), pointer at screen (screenX, screenY).
  void NativeMouseUp(MouseButton b, ShiftState shift, int x, int y, int screenX, int screenY);
  void NativePaint(Canvas& canvas);  // after the backend filled the Color
  void NativeCloseRequested() { Close(); }
  // The pointer is on the window at screen (x, y): it entered or moved; and it left.
  void NativePointerMoved(int screenX, int screenY);
  void NativePointerLeft();
  // A mouse button went down on the window (client area or caption).
  void NativeButtonPressed();

 protected:
  // Lets the form add extended styles before its native window is created.
  virtual void CreateParams(CreateParamsRec& params);
  // Base: records the new position. Overrides call it first.
  virtual void WMMove(TWMMove& msg);
  // Base: the platform's own result (HTCLIENT inside a frameless window). Overrides call
  // it first.
  virtual void WMNCHitTest(TWMNCHitTest& msg);

 private:
  friend class Label;
  void MoveTo(int left, int top, int width, int height);

  FormResource resource_;
  int left_, top_, width_, height_;
  Color color_;
  NativeHandle handle_ = 0;
  std::uint32_t exStyle_ = 0;
  bool visible_ = false;
  bool shownOnce_ = false;
  bool mainForm_ = false;
  bool blocked_ = false;
  int platformHitDefault_ = HTCLIENT;
  std::vector<Label*> labels_;
};

}  // namespace platform
