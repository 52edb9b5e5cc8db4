// What a backend (headless, Qt, Win32) provides to the platform layer. Each member maps
// onto the window system and nothing more: the semantics of forms (move handlers, echo
// filtering against the form's record, first-show centring, prompts lifting topmost)
// live in form.cpp/application.cpp, and the rules of move echoes (move_echoes.h) and
// of the hint (hint_rule.h) above the backends too. Backends report events by calling
// the Native* members of Form, Timer and Application, one native event, one call.
//
// Changes to this interface, each for one rule that now lives above the backends:
//  - ShowHint/HideHint and NowMs: the backend only draws the tooltip where it is told;
//    it reports the pointer (Form::NativePointerMoved/NativePointerLeft), button presses
//    (Form::NativeButtonPressed) and the program's activation
//    (Application.NativeActivated) instead of deciding when the hint shows.
//  - ApplyLayered: backends without a user32.dll own an EmulatedUser32 and only apply
//    colour key and alpha; the library, its export and its refusal of windows not
//    created layered are the platform layer's.
//  - Move echoes: a backend that reports moves asks MoveEchoes (move_echoes.h) which
//    reports are the window system's own moves; it reports only those (NativeMoved).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/system.h"
#include "platform/types.h"

namespace platform {

// What SetLayeredWindowAttributes sets: the colour that becomes fully transparent and
// the opacity of the rest (0..255), each only when its LWA_* flag was given.
struct LayeredAttributes {
  std::optional<Rgb> colorKey;
  std::optional<std::uint8_t> alpha;
};

// How a native window is to be created.
struct WindowParams {
  Rect bounds;                // design position and size
  std::uint32_t exStyle = 0;  // WS_EX_LAYERED or 0
  bool stayOnTop = false;     // topmost from creation on
  bool mainForm = false;      // carries the taskbar entry (with Application's title) and
                              // takes the keyboard focus; other forms have no taskbar entry
};

class Backend {
 public:
  virtual ~Backend() = default;

  // ---- windows ----
  // Creates the window hidden. The backend keeps `form` to report its events.
  virtual NativeHandle CreateNativeWindow(Form& form, const WindowParams& params) = 0;
  virtual void DestroyNativeWindow(NativeHandle window) = 0;
  // Moves and sizes at once, without activating. The window system's answer to it (its
  // echo, or a window manager's correction) is no move of the window system's own: it
  // never reaches Form::NativeMoved (MoveEchoes tells them apart). The form's record
  // stays the truth even where the window system cannot hold the position (it places
  // the window as near to it as it can).
  virtual void SetBounds(NativeHandle window, const Rect& bounds) = 0;
  // Makes the window visible, brings it to the top and (where the backend lets it)
  // activates it.
  virtual void Show(NativeHandle window) = 0;
  virtual void Hide(NativeHandle window) = 0;
  virtual void SetTopmost(NativeHandle window, bool topmost) = 0;
  virtual void SetInputEnabled(NativeHandle window, bool enabled) = 0;
  // The background colour changed, or the window must be repainted.
  virtual void Invalidate(NativeHandle window) = 0;
  // A label's caption changed (the label is in form.Labels()).
  virtual void LabelChanged(NativeHandle window, const Label& label) = 0;
  virtual bool HasFocus(NativeHandle window) = 0;
  virtual void SetFocus(NativeHandle window) = 0;
  // The text of the program's single taskbar entry.
  virtual void SetApplicationTitle(std::string_view title) = 0;

  // ---- the hint (when it shows is the platform layer's rule, hint_rule.h) ----
  // Shows `text`, the hint of `window`, as the system's tooltip with its top-left corner
  // at screen (x, y), above every window and taking no focus; replaces a hint already
  // shown. The tooltip may belong to `window` (Win32 owns it by that window).
  virtual void ShowHint(NativeHandle window, std::string_view text, int x, int y) = 0;
  virtual void HideHint() = 0;

  // ---- screen ----
  virtual ScreenSize PrimaryScreenSize() = 0;

  // ---- event loop ----
  // Milliseconds of a monotonic clock, the time the hint rule runs on.
  virtual std::uint64_t NowMs() = 0;
  // Dispatches events until Quit.
  virtual void Run() = 0;
  virtual void Quit() = 0;
  virtual void ProcessMessages() = 0;
  virtual void StartTimer(Timer& timer, int intervalMs) = 0;
  virtual void StopTimer(Timer& timer) = 0;

  // ---- menus and prompts ----
  // Shows the menu at screen (x, y), waits, and returns the chosen entry or null.
  virtual MenuItem* TrackPopupMenu(const PopupMenu& menu, int x, int y) = 0;
  // The modal prompt; the answer on OK, none when cancelled. The edit field takes at
  // most `maxLength` characters.
  virtual std::optional<std::string> InputQuery(std::string_view caption, std::string_view prompt,
                                                std::string_view value, std::size_t maxLength) = 0;

  // ---- system calls (see system.h) ----
  // A backend whose window system has no user32.dll (X11, headless) forwards these three
  // to an EmulatedUser32 (emulated_user32.h), which calls ApplyLayered.
  virtual LibraryHandle LoadSystemLibrary(std::string_view name, unsigned errorMode) = 0;
  virtual FARPROC GetProcAddress(LibraryHandle library, std::string_view name) = 0;
  virtual bool FreeLibrary(LibraryHandle library) = 0;
  virtual RegionHandle CreateEllipticRgn(int left, int top, int right, int bottom) = 0;
  virtual bool SetWindowRgn(NativeHandle window, RegionHandle region, bool redraw) = 0;
  virtual bool DeleteObject(RegionHandle region) = 0;
  // Applies colour key and alpha to a window that was created layered (the emulated
  // export has checked that). Only backends with an EmulatedUser32 are asked; a backend
  // with a real user32 (Win32) never is. False when the window system refused.
  virtual bool ApplyLayered(NativeHandle /*window*/, const LayeredAttributes& /*attributes*/) {
    return false;
  }
};

// True when the form behind `window` asked for WS_EX_LAYERED in its CreateParams.
bool CreatedLayered(NativeHandle window);

}  // namespace platform
