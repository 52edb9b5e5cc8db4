#include "platform/x11/x11_backend.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

#include "platform/application.h"

#include "platform/x11/key_codes.h"
#include "platform/x11/utf8_text.h"
#include "platform/x11/x_errors.h"
#include "platform/x11/xwayland.h"

namespace platform::x11 {

X11Backend::X11Backend(Display* display)
    : x_(display),
      monitor_(x_),
      keepAbove_(x_, StructureNotifyMask),  // the root's own notices: the screen's size
      colours_(display),
      app_(x_, timers_) {
  int errorBase = 0;
  if (XFixesQueryExtension(display, &fixesEventBase_, &errorBase)) {
    // A compositor starting or stopping changes how the bubble's pixels are drawn.
    XFixesSelectSelectionInput(display, x_.root(), x_.atom(A::NET_WM_CM_S0),
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    // The window manager ending while a prompt is open leaves the prompt without the focus.
    XFixesSelectSelectionInput(display, x_.root(), x_.atom(A::WM_S0),
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
  } else {
    fixesEventBase_ = -1;
  }
  ReadCompositor();
  keepAbove_.AddOurs(app_.id());
  keepAbove_.AddOurs(guard_.id());
  app_.OnCloseRequested = [this] {
    if (main_ != nullptr) main_->OwnerForm().NativeCloseRequested();
  };
  app_.OnHiddenChanged = [this](bool hidden) { ProgramHidden(hidden); };
}

// The members go in reverse order: the windows and the fonts before the connection. The
// text renderers go first: a picture that one keeps on a window goes with the window (the
// hint's), and freeing it afterwards would fail.
X11Backend::~X11Backend() { text_.clear(); }

FormWindow* X11Backend::Window(NativeHandle handle) const {
  for (const auto& w : windows_)
    if (reinterpret_cast<NativeHandle>(w.get()) == handle) return w.get();
  return nullptr;
}

NativeHandle X11Backend::CreateNativeWindow(Form& form, const WindowParams& params) {
  windows_.push_back(std::make_unique<FormWindow>(static_cast<WindowHost&>(*this), form, params));
  FormWindow& w = *windows_.back();
  if (w.MainForm() && main_ == nullptr) main_ = &w;
  keepAbove_.AddOurs(w.id());
  w.SetName(title_);
  return reinterpret_cast<NativeHandle>(&w);
}

void X11Backend::DestroyNativeWindow(NativeHandle window) {
  FormWindow* w = Window(window);
  if (w == nullptr) return;
  keepAbove_.RemoveOurs(w->id());
  std::erase(hiddenWithProgram_, w->id());
  if (w == main_) main_ = nullptr;
  {
    // Gone already if another client destroyed the window.
    const ForeseenErrors gone(x_.display(), ForeseenErrors::WindowGone);
    for (const auto& [height, text] : text_) text->Forget(w->id());
  }
  std::erase_if(windows_, [w](const auto& owned) { return owned.get() == w; });
  XFlush(x_.display());
}

void X11Backend::SetBounds(NativeHandle window, const Rect& bounds) {
  if (FormWindow* w = Window(window)) w->Place(bounds);
}

void X11Backend::KeepAboveIfShown(FormWindow& w) {
  keepAbove_.Keep(w.id(), w.Mapped() && w.Topmost());
}

void X11Backend::Show(NativeHandle window) {
  FormWindow* w = Window(window);
  if (w == nullptr) return;
  if (programHidden_) {
    // Minimised: it shows when the program is restored.
    if (std::find(hiddenWithProgram_.begin(), hiddenWithProgram_.end(), w->id()) ==
        hiddenWithProgram_.end())
      hiddenWithProgram_.push_back(w->id());
    return;
  }
  // The line maps first, before any font work: that is when a user sees the program.
  w->Map();
  KeepAboveIfShown(*w);
  if (w->MainForm()) {
    app_.Map();
    focusAsked_ = true;
    app_.Activate(CurrentTime);
  }
  XFlush(x_.display());
}

void X11Backend::Hide(NativeHandle window) {
  FormWindow* w = Window(window);
  if (w == nullptr) return;
  w->Unmap();
  std::erase(hiddenWithProgram_, w->id());
  KeepAboveIfShown(*w);
  if (w->MainForm()) app_.Unmap();
  XFlush(x_.display());
}

void X11Backend::SetTopmost(NativeHandle window, bool topmost) {
  FormWindow* w = Window(window);
  if (w == nullptr) return;
  w->SetTopmost(topmost);
  KeepAboveIfShown(*w);
  if (topmost) {
    w->SetCut({});
    if (std::none_of(windows_.begin(), windows_.end(),
                     [](const auto& o) { return !o->Topmost(); })) {
      prompt_.Forget();
      above_.Forget();
      keepAbove_.SelectAlso(0);
    }
  } else {
    if (!above_.Following()) {
      // Before the reads: no change is missed. The root's FocusIn tells where the focus
      // came to from none (UnderTheFocus).
      keepAbove_.SelectAlso(FramesAbove::RootMask | FocusChangeMask);
      above_.Follow(app_.id());
    }
    CutWhatLiesAbove();
  }
  if (!w->Mapped()) return;
  if (topmost)
    w->Raise();
  else
    keepAbove_.Release(w->id(), app_.id());  // a prompt that opens now comes above it
}

void X11Backend::SetInputEnabled(NativeHandle window, bool enabled) {
  if (FormWindow* w = Window(window)) w->SetInputEnabled(enabled);
}

void X11Backend::Invalidate(NativeHandle window) {
  if (FormWindow* w = Window(window)) w->Invalidate();
}

void X11Backend::LabelChanged(NativeHandle window, const Label&) {
  if (FormWindow* w = Window(window)) w->LabelChanged();
}

// The line has the keyboard when its application window (or the line itself) has the X
// focus. The focus is followed from FocusIn and FocusOut; only right after a request of
// our own is X asked once, since the request may have been refused and its FocusIn is
// still on its way.
bool X11Backend::HasFocus(NativeHandle window) {
  const FormWindow* w = Window(window);
  if (w == nullptr) return false;
  if (focusAsked_) {
    int revert = 0;
    ::Window focus = 0;
    XGetInputFocus(x_.display(), &focus, &revert);
    focusAsked_ = false;
    focus_ = OursOrNone(focus);  // its FocusIn or FocusOut tells the program's activation
  }
  return focus_ != 0 && (focus_ == w->id() || (w->MainForm() && focus_ == app_.id()));
}

// Focus requests go to the line, through its application window; the bubble never takes
// the focus.
void X11Backend::SetFocus(NativeHandle window) {
  const FormWindow* w = Window(window);
  if (w == nullptr || !w->MainForm()) return;
  focusAsked_ = true;
  // At the server's time now (ApplicationWindow::FocusNow), not the user's last event's:
  // that may be older than a focus change made since in another client (the menu's or
  // the prompt's), and X ignores a request older than that.
  Activate(CurrentTime, w->id());
  XFlush(x_.display());
}

// A click on the line gives it the keys. wlroots' X window manager refuses the focus to a
// program that it did not focus itself since the user picked another client's window, or
// went to another workspace; it focuses a managed window that maps on the workspace shown,
// though. So there the application window is mapped anew (it comes to that workspace),
// and the manager focuses it.
void X11Backend::ActivateByClick(Time time) {
  if (main_ == nullptr) return;
  if (focus_ == 0 && app_.Viewable() && ManagerIsWlroots(x_.display())) {
    app_.Unmap();
    app_.Map();
  }
  Activate(time, main_->id());
}

// Through the application window, which the manager makes active; where the manager has
// unmapped it (another herbstluftwm tag, which knows no sticky windows), or another client
// did and it is being mapped again, the line itself takes the focus, and its keys come to
// it directly.
void X11Backend::Activate(Time time, ::Window line) {
  focusAsked_ = true;
  const ForeseenErrors unmapped(x_.display(), ForeseenErrors::WindowGoneOrUnmapped);
  if (app_.UnmappedByManager()) {
    XSetInputFocus(x_.display(), line, RevertToParent, time);
    return;
  }
  app_.Activate(time);
}

void X11Backend::SetApplicationTitle(std::string_view title) {
  title_ = ValidUtf8(title);  // _NET_WM_NAME must be UTF-8; a bad byte becomes U+FFFD
  app_.SetTitle(title_);
  // Every window of ours carries a name; the line's and the bubble's are the program's.
  for (const auto& w : windows_) w->SetName(title_);
  hint_.SetName(title_);
  XFlush(x_.display());
}

void X11Backend::ShowHint(NativeHandle, std::string_view text, int x, int y) {
  const Rect primary = monitor_.Get();
  hint_.Show(text, primary.Left + x, primary.Top + y);
  keepAbove_.AddOurs(hint_.id());
  keepAbove_.Keep(hint_.id(), true);
  XFlush(x_.display());
}

void X11Backend::HideHint() {
  hint_.Hide();
  keepAbove_.Keep(hint_.id(), false);
  XFlush(x_.display());
}

std::uint64_t X11Backend::NowMs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

ScreenSize X11Backend::PrimaryScreenSize() {
  const Rect primary = monitor_.Get();
  return {primary.Width(), primary.Height()};
}

void X11Backend::KeyPressed(XKeyEvent& event) {
  UserInput(event.time);
  if (main_ == nullptr) return;
  if (!numLockMask_) numLockMask_ = NumLockMask(x_.display());
  const KeyStroke key = TranslateKey(XLookupKeysym(&event, 0), event.state, *numLockMask_);
  if (key.key != 0) main_->OwnerForm().NativeKeyDown(key.key, key.shift);
}

// ---- events ----

void X11Backend::ReadCompositor() {
  const bool compositing = XGetSelectionOwner(x_.display(), x_.atom(A::NET_WM_CM_S0)) != 0;
  if (compositing == compositing_) return;
  compositing_ = compositing;
  keepAbove_.SetCompositing(compositing);
  for (const auto& w : windows_) w->Invalidate();
}

::Window X11Backend::OursOrNone(::Window w) const {
  if (w == 0) return 0;
  if (w == app_.id()) return w;
  for (const auto& form : windows_)
    if (form->id() == w) return w;
  return 0;
}

namespace {

// The root's FocusIn as the focus comes to a window below it from none or PointerRoot (not
// a keyboard grab's, which leaves the focus where it was).
bool FocusCameFromNone(const XFocusChangeEvent& f) {
  return f.mode != NotifyGrab && f.mode != NotifyUngrab &&
         (f.detail == NotifyNonlinearVirtual || f.detail == NotifyVirtual);
}

}  // namespace

// A FocusIn or FocusOut of one of our windows, which have no children: the focus is on it,
// or has left it. A keyboard grab (an open menu's) leaves the focus where it was, and focus
// that follows the pointer (PointerRoot) is no focus of ours.
void X11Backend::FocusEvent(const XFocusChangeEvent& f) {
  if (f.mode == NotifyGrab || f.mode == NotifyUngrab) return;
  if (f.detail == NotifyPointer || f.detail == NotifyPointerRoot || f.detail == NotifyDetailNone)
    return;
  if (f.type == FocusIn) {
    FocusIs(f.window);
  } else if (focus_ == f.window) {
    FocusIs(0);
    UnderTheFocus();
  }
}

// The focus went to another client's window. Ours that are not kept above go under it: a
// prompt of ours takes the focus once shown, and some managers (mutter) restack their
// windows on its map, so that where our windows went before it opened no longer holds.
// It is read at our FocusOut, and again at the root's FocusIn as the focus comes to a
// window from none or PointerRoot: wlroots' manager (sway) takes the focus from one window
// to none before it gives it to the next, so the read at our FocusOut may find none (on a
// loaded machine the prompt was then never cut out of the line).
void X11Backend::UnderTheFocus() {
  bool released = false;
  for (const auto& w : windows_) released = released || (w->Mapped() && !w->Topmost());
  if (!released) return;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(x_.display(), &focus, &revert);
  if (focus == None || focus == PointerRoot || OursOrNone(focus) != 0) return;
  for (const auto& w : windows_)
    if (w->Mapped() && !w->Topmost()) keepAbove_.Release(w->id(), focus);
  if (prompt_.Follow(focus, app_.id())) cutDue_ = true;
}

// Where the prompt lies, and the windows that the manager stacks above the application
// window, our released windows show nothing, whatever the manager stacks.
void X11Backend::CutWhatLiesAbove() {
  cutDue_ = false;
  std::vector<Rect> cuts = above_.Where();
  if (const std::optional<Rect> prompt = prompt_.Where()) cuts.push_back(*prompt);
  for (const auto& w : windows_)
    if (!w->Topmost()) w->SetCut(cuts);
}

// The program is active while the X focus is on a window of ours (the application window,
// in practice).
void X11Backend::FocusIs(::Window focus) {
  focus_ = OursOrNone(focus);
  const bool ours = focus_ != 0;
  if (ours == active_) return;
  active_ = ours;
  Application.NativeActivated(ours);
}

void X11Backend::ProgramHidden(bool hidden) {
  programHidden_ = hidden;
  if (hidden) {
    for (const auto& w : windows_) {
      if (!w->Mapped()) continue;
      hiddenWithProgram_.push_back(w->id());
      w->Unmap();
      KeepAboveIfShown(*w);
    }
    return;
  }
  for (const auto& w : windows_) {
    if (std::find(hiddenWithProgram_.begin(), hiddenWithProgram_.end(), w->id()) ==
        hiddenWithProgram_.end())
      continue;
    w->Map();
    KeepAboveIfShown(*w);
  }
  hiddenWithProgram_.clear();
}

// Another client destroyed a window of ours: the program ends as if the line were closed,
// rather than living on with half of itself.
void X11Backend::WindowLost(::Window id) {
  if (id == app_.id()) app_.Lost();
  for (const auto& w : windows_)
    if (w->id() == id) {
      keepAbove_.RemoveOurs(id);
      w->Lost();
    }
  if (main_ != nullptr) main_->OwnerForm().NativeCloseRequested();
}

void X11Backend::Dispatch(XEvent& e) {
  if (e.type == MappingNotify) {
    // The keyboard's symbols or modifiers changed (another layout, a new device).
    XRefreshKeyboardMapping(&e.xmapping);
    numLockMask_.reset();
    return;
  }
  if (monitor_.HandleEvent(e)) return;
  if (fixesEventBase_ >= 0 && e.type == fixesEventBase_ + XFixesSelectionNotify) {
    const auto& notice = reinterpret_cast<const XFixesSelectionNotifyEvent&>(e);
    if (notice.selection != x_.atom(A::WM_S0))
      ReadCompositor();
    else if (notice.owner == None && promptOpen_)
      promptUnfocused_ = true;
    return;
  }
  if (e.xany.window == x_.root()) {
    if (e.type == ConfigureNotify && e.xconfigure.window == x_.root()) monitor_.Invalidate();
    keepAbove_.RootEvent(e);
    if (above_.RootEvent(e)) cutDue_ = true;
    if (e.type == FocusIn && FocusCameFromNone(e.xfocus) && focus_ == 0) UnderTheFocus();
    return;
  }
  if (prompt_.Owns(e)) {
    if (prompt_.HandleEvent(e)) cutDue_ = true;
    return;
  }
  if (e.type == DestroyNotify && e.xdestroywindow.event == e.xdestroywindow.window) {
    WindowLost(e.xdestroywindow.window);
    return;
  }
  if (e.type == FocusIn || e.type == FocusOut) FocusEvent(e.xfocus);
  if (e.type == KeyPress && e.xkey.window == app_.id()) {
    KeyPressed(e.xkey);
    return;
  }
  if (hint_.id() != 0 && e.xany.window == hint_.id()) {
    keepAbove_.OurEvent(e);
    hint_.HandleEvent(e);
    return;
  }
  if (app_.HandleEvent(e) || guard_.HandleEvent(e)) return;
  for (const auto& w : windows_)
    if (w->id() == e.xany.window) {
      keepAbove_.OurEvent(e);
      w->HandleEvent(e);
      return;
    }
}

void X11Backend::AfterEvents() {
  if (promptUnfocused_) FocusPromptAgain();
  if (above_.ReadIfRestacked()) cutDue_ = true;
  if (cutDue_) CutWhatLiesAbove();  // once for a batch of moves and restacks
  for (const auto& w : windows_) w->PaintIfDue();
  hint_.PaintIfDue();
  keepAbove_.Check();
}

// What has come is read once, without flushing: our requests go out together, after the
// repaints, when the loop is about to sleep.
void X11Backend::DispatchPending() {
  Display* d = x_.display();
  XEvent event;
  int queued = XEventsQueued(d, QueuedAlready);
  if (queued == 0) queued = XEventsQueued(d, QueuedAfterReading);
  for (; queued > 0; queued = XEventsQueued(d, QueuedAlready)) {
    XNextEvent(d, &event);
    Dispatch(event);
  }
  AfterEvents();
}

void X11Backend::Run() {
  Display* d = x_.display();
  running_ = true;
  while (running_) {
    DispatchPending();
    if (!running_) break;
    timers_.FireDue();
    if (!running_) break;
    AfterEvents();
    const int timeout = timers_.MillisecondsToNext();
    if (timeout < 0) {
      // No timer: Xlib flushes our requests and sleeps until the next event is read.
      XEvent next;
      XPeekEvent(d, &next);
      continue;
    }
    XFlush(d);
    if (XEventsQueued(d, QueuedAlready) > 0) continue;  // read meanwhile (a reply's wait)
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, timeout);
  }
}

void X11Backend::Quit() { running_ = false; }

void X11Backend::ProcessMessages() {
  DispatchPending();
  XFlush(x_.display());
}

void X11Backend::StartTimer(Timer& timer, int intervalMs) { timers_.Start(timer, intervalMs); }

void X11Backend::StopTimer(Timer& timer) { timers_.Stop(timer); }

// ---- menus and prompts ----
// Both are Qt widgets in the helper process guideline-dialogs (dialog_process.h), so Qt
// never loads into the line's process. While one is open our own events are served, so
// the windows repaint and a lost connection or a destroyed window still ends the program.

namespace {

void Flatten(const std::vector<MenuItem*>& items, int depth, std::vector<MenuEntry>& entries,
             std::vector<MenuItem*>& chosen) {
  for (MenuItem* item : items) {
    entries.push_back({item->Caption, depth});
    chosen.push_back(item);
    Flatten(item->Items, depth + 1, entries, chosen);
  }
}

}  // namespace

DialogContext X11Backend::DialogNow() {
  XFlush(x_.display());
  return {app_.id(), userTime_, ConnectionNumber(x_.display()), [this] {
            // The wait polls the connection, which shows nothing of events read already: a
            // round trip after the batch (the stacking's) can read some, and XPending sees
            // those too.
            do DispatchPending();
            while (running_ && XPending(x_.display()) > 0);
            XFlush(x_.display());  // what the events asked for: the wait only reads
            return running_;
          }};
}

// The helper is ended once it has had nothing to show for DialogProcessLingerMs: one
// wake-up after the last use, none while no dialog is used.
void X11Backend::DialogUsed() {
  const unsigned use = ++dialogUses_;
  timers_.After(std::chrono::milliseconds(DialogProcessLingerMs), [this, use] {
    if (use == dialogUses_) EndDialogProcess();
  });
}

void X11Backend::PrepareDialogs() {
  PrepareDialogProcess();
  DialogUsed();
}

MenuItem* X11Backend::TrackPopupMenu(const PopupMenu& menu, int x, int y) {
  std::vector<MenuEntry> entries;
  std::vector<MenuItem*> items;
  Flatten(menu.Items, 0, entries, items);
  const Rect primary = monitor_.Get();
  const int chosen = PopupMenuProcess(entries, primary.Left + x, primary.Top + y, DialogNow());
  DialogUsed();
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= items.size()) return nullptr;
  MenuItem* item = items[static_cast<std::size_t>(chosen)];
  return item->IsSeparator() || !item->Items.empty() ? nullptr : item;
}

std::optional<std::string> X11Backend::InputQuery(std::string_view caption, std::string_view prompt,
                                                  std::string_view value, std::size_t maxLength) {
  promptOpen_ = true;
  std::optional<std::string> answer =
      InputQueryProcess(caption, prompt, value, maxLength, DialogNow());
  promptOpen_ = promptUnfocused_ = false;
  DialogUsed();
  return answer;
}

// The window manager ended while the prompt was open: X took the prompt out of its frame
// (onto the root, still mapped), and the focus fell to PointerRoot, where the keys go to
// whatever lies under the pointer. The prompt (the window transient for our application
// window) gets the focus back once it stands on the root again; until then each batch of
// events looks once more.
void X11Backend::FocusPromptAgain() {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x_.display(), x_.root(), &root, &parent, &children, &count)) return;
  const ForeseenErrors unmapped(x_.display(), ForeseenErrors::WindowGoneOrUnmapped);
  for (unsigned i = count; i-- > 0 && promptUnfocused_;) {
    ::Window owner = 0;
    XWindowAttributes a;
    if (!XGetTransientForHint(x_.display(), children[i], &owner) || owner != app_.id() ||
        !XGetWindowAttributes(x_.display(), children[i], &a) || a.map_state != IsViewable)
      continue;
    XSetInputFocus(x_.display(), children[i], RevertToPointerRoot, app_.ServerTime());
    promptUnfocused_ = false;
  }
  if (children != nullptr) XFree(children);
}

// The fonts open at the first text drawn (the bubble's first paint), after the line is
// mapped; one renderer per text height.
TextRenderer& X11Backend::Text(int pixelHeight) {
  std::unique_ptr<TextRenderer>& renderer = text_[pixelHeight];
  if (!renderer) renderer = std::make_unique<TextRenderer>(x_.display(), x_.visual(), pixelHeight);
  return *renderer;
}

}  // namespace platform::x11
