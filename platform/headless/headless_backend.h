// A simulated window system for the window-behaviour tests. It keeps real state
// (geometry, visibility, stacking, activation, layered attributes, regions, pixels,
// timers on a virtual clock) and is driven from a test's session, which Run() executes
// inside the event loop. Everything is exact, and nothing happens unless the program or
// the session makes it happen. Where it matters it behaves like X: the window system
// answers a SetBounds later, from its event loop (ProcessMessages, or when the loop is
// idle after a driven event), with a notice of where the window now is, which a window
// manager may have corrected; and it tells the program when it gains or loses the
// activation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/ellipse_region.h"
#include "platform/emulated_user32.h"
#include "platform/label_layout.h"
#include "platform/move_echoes.h"

namespace platform::headless {

struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// One native window as the simulated window system holds it.
struct Window {
  NativeHandle handle = 0;
  Form* form = nullptr;
  Rect bounds;  // where the window system has it, in screen pixels
  std::uint32_t exStyle = 0;
  bool mainForm = false;
  bool visible = false;
  bool topmost = false;
  bool inputEnabled = true;
  // Set by SetLayeredWindowAttributes, which accepts only windows created layered;
  // the key and the alpha only when their flags were given.
  bool layeredAttributesSet = false;
  std::optional<Rgb> colorKey;
  std::optional<std::uint8_t> alpha;
  RegionHandle region = 0;  // the window's shape; the system owns it
  MoveEchoes echoes;        // our requests and the notices about this window
  // The client area as last painted, row by row (width x height).
  std::vector<Rgb> pixels;
  bool needsPaint = true;

  int Width() const { return bounds.Width(); }
  int Height() const { return bounds.Height(); }
};

// The hint as the tooltip window shows it.
struct HintShown {
  std::string text;
  Point at;  // top-left corner
  friend bool operator==(const HintShown&, const HintShown&) = default;
};

// What the program asked and got from one input prompt.
struct PromptRecord {
  std::string caption, text, initial;
  std::size_t maxLength = 0;
  // Every window of the program was not topmost and took no input while it was open.
  bool windowsBlocked = false;
  std::optional<std::string> answer;  // none: cancelled
};

// A menu as it was shown: captions ("-" for separators) with their submenus.
struct MenuEntry {
  std::string caption;
  std::vector<MenuEntry> items;
  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};
struct MenuRecord {
  Point at;
  std::vector<MenuEntry> entries;
  std::vector<std::string> chosen;  // caption path; empty when dismissed
};

// One call the program made on the window system, or one event it delivered.
struct Call {
  enum class Kind {
    CreateWindow,
    DestroyWindow,
    SetBounds,
    Show,
    Hide,
    SetTopmost,
    SetInputEnabled,
    SetFocus,
    SetTitle,
    LabelChanged,
    SystemMoved,  // the window system moved a window and reported it
    Activated,    // the program gained (flag) or lost the activation
    ShowHint,
    HideHint,
    KeyDown,
    MouseUp,
    Prompt,
    Menu,
    TimerTick,
  };
  Kind kind;
  NativeHandle window = 0;
  Rect bounds{};
  std::string text;
  bool flag = false;
};

class HeadlessBackend final : public Backend {
 public:
  // ---- set-up (before or during the run) ----
  void SetScreenSize(int width, int height) { screen_ = {width, height}; }
  // What Run() does inside the event loop; the program's Run returns when it has ended.
  void SetSession(std::function<void()> session) { session_ = std::move(session); }
  // The "user32.dll" library loads at all, and has "SetLayeredWindowAttributes".
  void SetUser32Loadable(bool loadable) { user32Loadable_ = loadable; }
  void SetLayeredExportPresent(bool present) { layeredExportPresent_ = present; }
  // SetWindowRgn refuses every region (the caller keeps it).
  void SetRefuseWindowRegions(bool refuse) { refuseRegions_ = refuse; }
  // A window manager that places each window the program moves where `place` says
  // (given the window and the requested rectangle); none places it exactly.
  using Placement = std::function<Rect(NativeHandle, const Rect&)>;
  void SetWindowManager(Placement place) { windowManager_ = std::move(place); }

  // Answers for the next prompts, in order. The text is what the edit field holds when
  // OK is pressed (cut to the field's length); `whileOpen` runs inside the prompt's loop.
  void AnswerPrompt(std::string text, std::function<void()> whileOpen = {});
  void AcceptPrompt(std::function<void()> whileOpen = {});  // OK on the initial value
  void CancelPrompt(std::function<void()> whileOpen = {});
  // Choices for the next menus, in order, by caption path ({"Переместить в", "конец"}).
  void ChooseMenu(std::vector<std::string> path, std::function<void()> whileOpen = {});
  void DismissMenu(std::function<void()> whileOpen = {});

  // ---- driving, from the session: each returns once the loop is idle again ----
  // Runs the timers that fall due within `ms` milliseconds, in order.
  void AdvanceTime(int ms);
  // A key press to the focused window; false when no window of ours takes it.
  bool PressKey(int key, ShiftState shift = 0);
  // A press and release of `button` at a screen point. The press activates the window
  // under it; a caption (HTCAPTION) press starts the move loop, a client one ends in
  // a mouse-up. False when no window of ours is there or it takes no input.
  bool Click(MouseButton button, Point screen, ShiftState shift = 0);
  // The left button pressed at `from`, the pointer moved by each of `path` (offsets from
  // `from`), then released. On a caption this is the system's move loop: each step puts
  // the window at its start position plus the offset and reports the move.
  bool Drag(Point from, const std::vector<Point>& path);
  // The pointer moves to a screen point (entering or leaving windows), no button held.
  void MovePointer(Point screen);
  // The window manager moves a window on its own (its keyboard move, a script): the
  // notice comes from the event loop, as every notice does.
  bool MoveBySystem(NativeHandle window, Point to);
  // The user closes a window through the window system (taskbar, Alt+F4).
  bool RequestClose(NativeHandle window);
  // Another application takes the activation.
  void ActivateOtherApplication();

  // ---- state ----
  const Window& Get(NativeHandle window) const;
  std::size_t WindowCount() const { return windows_.size(); }
  std::vector<NativeHandle> StackingOrder() const { return zOrder_; }  // top first
  // The active window, which also holds the keyboard focus (the program's windows
  // have no child controls that could take it apart from their window); 0 for none.
  NativeHandle ActiveWindow() const { return active_; }
  const std::string& ApplicationTitle() const { return title_; }
  // The texts of the program's taskbar entries (the visible main windows).
  std::vector<std::string> TaskbarEntries() const;
  ScreenSize Screen() const { return screen_; }
  std::size_t RunningTimers() const { return timers_.size(); }
  const std::optional<HintShown>& Hint() const { return hint_; }

  // The client pixel (x, y) of `window` as last painted.
  Rgb PixelAt(NativeHandle window, int x, int y) const;
  // The screen as composed from the visible windows over the desktop: shapes, colour
  // keys and alpha applied.
  Rgb ScreenPixel(int x, int y) const;
  static constexpr Rgb DesktopColor{0, 96, 128};
  // What a form colour looks like on this system.
  static Rgb Resolve(Color color);
  // The lines the window's (topmost) label shows, laid out by the label rules in a
  // nominal font: CharAdvance pixels per character, LineHeight pixels per line.
  std::vector<LabelLine> LabelLayout(NativeHandle window) const;
  // The same lines as text, a tab stop shown as the blanks up to it.
  std::vector<std::string> DisplayedLines(NativeHandle window) const;
  static constexpr int CharAdvance = 6, LineHeight = 13;
  // The rectangle whose inscribed ellipse is the window's shape; none if rectangular.
  std::optional<Rect> WindowShape(NativeHandle window) const;
  bool InsideShape(const Window& window, Point screen) const;

  const std::vector<PromptRecord>& Prompts() const { return prompts_; }
  const std::vector<MenuRecord>& Menus() const { return menus_; }
  const std::vector<Call>& Calls() const { return calls_; }
  int LibraryLoads() const { return libraryLoads_; }
  int LibraryFrees() const { return libraryFrees_; }
  unsigned LastLoadErrorMode() const { return lastErrorMode_; }
  int LayeredCalls() const { return user32_.ExportCalls(); }
  int RefusedFocusRequests() const { return refusedFocus_; }
  bool QuitRequested() const { return quit_; }

  // Everything that went wrong: misuse by the program (regions deleted twice or owned
  // by the system, libraries freed more often than loaded), leaks (regions and library
  // loads still held), scripted answers left unused, prompts and menus with no answer,
  // a session that ended with the program still running.
  std::vector<std::string> Problems() const;

  // ---- Backend ----
  NativeHandle CreateNativeWindow(Form& form, const WindowParams& params) override;
  void DestroyNativeWindow(NativeHandle window) override;
  void SetBounds(NativeHandle window, const Rect& bounds) override;
  void Show(NativeHandle window) override;
  void Hide(NativeHandle window) override;
  void SetTopmost(NativeHandle window, bool topmost) override;
  void SetInputEnabled(NativeHandle window, bool enabled) override;
  void Invalidate(NativeHandle window) override;
  void LabelChanged(NativeHandle window, const Label& label) override;
  bool HasFocus(NativeHandle window) override;
  void SetFocus(NativeHandle window) override;
  void SetApplicationTitle(std::string_view title) override;
  void ShowHint(NativeHandle window, std::string_view text, int x, int y) override;
  void HideHint() override;
  ScreenSize PrimaryScreenSize() override { return screen_; }
  std::uint64_t NowMs() override { return static_cast<std::uint64_t>(now_); }
  void Run() override;
  void Quit() override { quit_ = true; }
  void ProcessMessages() override { Idle(); }
  void StartTimer(Timer& timer, int intervalMs) override;
  void StopTimer(Timer& timer) override;
  MenuItem* TrackPopupMenu(const PopupMenu& menu, int x, int y) override;
  std::optional<std::string> InputQuery(std::string_view caption, std::string_view prompt,
                                        std::string_view value, std::size_t maxLength) override;
  LibraryHandle LoadSystemLibrary(std::string_view name, unsigned errorMode) override;
  FARPROC GetProcAddress(LibraryHandle library, std::string_view name) override;
  bool FreeLibrary(LibraryHandle library) override;
  RegionHandle CreateEllipticRgn(int left, int top, int right, int bottom) override;
  bool SetWindowRgn(NativeHandle window, RegionHandle region, bool redraw) override;
  bool DeleteObject(RegionHandle region) override;
  bool ApplyLayered(NativeHandle window, const LayeredAttributes& attributes) override;

 private:
  struct Answer {
    enum class Kind { Text, Accept, Cancel } kind;
    std::string text;
    std::function<void()> whileOpen;
  };
  struct MenuChoice {
    std::vector<std::string> path;  // empty: dismiss
    std::function<void()> whileOpen;
  };
  struct TimerEntry {
    int due = 0, interval = 0;
    std::uint64_t order = 0;  // start order, for timers due at the same moment
  };
  struct RegionRecord {
    Rect rect;
    std::vector<RowSpan> rows;  // the pixels, as the system's elliptic region has them
    enum class Owner { Caller, System, Deleted } owner = Owner::Caller;
  };

  struct Notice {
    NativeHandle window;
    Rect bounds;
  };

  Window* Lookup(NativeHandle window, const char* operation);
  void DeliverNotices();
  void SetActive(NativeHandle window);
  void PointTo(Point screen);
  bool Driving(const char* what);
  void Idle();
  void Paint(Window& window);
  void Raise(NativeHandle window);
  void Activate(NativeHandle window);
  Window* WindowAt(Point screen);
  void Log(Call::Kind kind, NativeHandle window, Rect bounds = {}, std::string text = {},
           bool flag = false);
  void Problem(std::string text) { problems_.push_back(std::move(text)); }

  ScreenSize screen_{1024, 768};
  std::function<void()> session_;
  bool user32Loadable_ = true, layeredExportPresent_ = true, refuseRegions_ = false;

  std::map<NativeHandle, Window> windows_;
  std::vector<NativeHandle> zOrder_;
  NativeHandle nextHandle_ = 0x100;
  NativeHandle active_ = 0;
  bool programActive_ = false;     // as last told to the program
  NativeHandle underPointer_ = 0;  // the window the pointer is on
  std::deque<Notice> notices_;     // not yet delivered, oldest first
  Placement windowManager_;
  std::optional<HintShown> hint_;
  std::string title_;

  bool running_ = false, quit_ = false;
  int now_ = 0;
  std::map<Timer*, TimerEntry> timers_;
  std::uint64_t timerStarts_ = 0;

  std::deque<Answer> answers_;
  std::deque<MenuChoice> menuChoices_;
  std::vector<PromptRecord> prompts_;
  std::vector<MenuRecord> menus_;
  std::vector<Call> calls_;

  EmulatedUser32 user32_;
  int libraryLoads_ = 0, libraryFrees_ = 0;
  unsigned lastErrorMode_ = 0;
  std::map<RegionHandle, RegionRecord> regions_;
  RegionHandle nextRegion_ = 0x5000;
  int refusedFocus_ = 0;
  std::vector<std::string> problems_;
};

}  // namespace platform::headless
