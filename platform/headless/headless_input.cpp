// Simulated user input: keys, clicks, drags through the system's move loop, closing a
// window, and the scripted answers of prompts and menus.
#include <algorithm>
#include <string>

#include "platform/headless/headless_backend.h"
#include "platform/text_units.h"

namespace platform::headless {

namespace {

std::vector<MenuEntry> Snapshot(const std::vector<MenuItem*>& items) {
  std::vector<MenuEntry> entries;
  entries.reserve(items.size());
  for (const MenuItem* item : items) entries.push_back({item->Caption, Snapshot(item->Items)});
  return entries;
}

// The command at the end of a caption path; null when there is none.
MenuItem* CommandAt(const std::vector<MenuItem*>& items, const std::vector<std::string>& path) {
  // `level` is the list in which the next caption is looked up. For {"A", "B"}, step 0 finds A and
  // moves `level` to A's items, and step 1 finds B there. When two items at one level share a
  // caption, the first one wins.
  const std::vector<MenuItem*>* level = &items;
  for (std::size_t i = 0; i < path.size(); ++i) {
    auto it = std::find_if(level->begin(), level->end(), [&](const MenuItem* item) {
      return !item->IsSeparator() && item->Caption == path[i];
    });
    if (it == level->end()) return nullptr;
    // The last caption must name an item without a submenu, because an item that only opens a
    // submenu is no command. A path that stops at such an item gives null, just like an unknown
    // caption.
    if (i + 1 == path.size()) return (*it)->Items.empty() ? *it : nullptr;
    level = &(*it)->Items;
  }
  // Reached only with an empty path. TrackPopupMenu treats that as a dismissal before it gets
  // here.
  return nullptr;
}

std::string Joined(const std::vector<std::string>& path) {
  std::string text;
  for (const auto& caption : path) text += (text.empty() ? "" : " > ") + caption;
  return text;
}

}  // namespace

// Walks `zOrder_` from the top, so the first window that contains the point hides those below it.
// A window that takes no input is still returned and still covers the others; Click and Drag check
// `inputEnabled` themselves.
Window* HeadlessBackend::WindowAt(Point screen) {
  for (NativeHandle handle : zOrder_) {
    Window& w = windows_.at(handle);
    // The right and bottom edges are outside: a window with Left 10 and Right 15 covers x from 10
    // to 14. The rectangle is tested before the shape, which scans the region's rows.
    if (w.visible && screen.x >= w.bounds.Left && screen.x < w.bounds.Right &&
        screen.y >= w.bounds.Top && screen.y < w.bounds.Bottom && InsideShape(w, screen))
      return &w;
  }
  return nullptr;
}

// The pointer comes to `screen`: the window it left and the one it is on hear of it.
void HeadlessBackend::PointTo(Point screen) {
  Window* w = WindowAt(screen);
  const NativeHandle now = w == nullptr ? 0 : w->handle;
  if (underPointer_ != now && underPointer_ != 0) {
    const NativeHandle left = underPointer_;
    // Cleared before the form is told, so a nested call that arrives here from its handler does
    // not report the same departure twice.
    underPointer_ = 0;
    windows_.at(left).form->NativePointerLeft();
  }
  underPointer_ = now;
  // Told on every call, even when the pointer stays on the same window, and in screen coordinates.
  if (w != nullptr) w->form->NativePointerMoved(screen.x, screen.y);
}

void HeadlessBackend::MovePointer(Point screen) {
  if (!Driving("MovePointer")) return;
  PointTo(screen);
  Idle();
}

bool HeadlessBackend::MoveBySystem(NativeHandle window, Point to) {
  if (!Driving("MoveBySystem")) return false;
  Window* w = Lookup(window, "MoveBySystem");
  if (w == nullptr) return false;
  // The position changes at once, but the form hears of it only through the queued notice, unlike
  // a step in Drag, which reports directly. The size is kept, and `windowManager_` has no say in
  // this move.
  w->bounds = Rect::OfSize(to.x, to.y, w->Width(), w->Height());
  notices_.push_back({window, w->bounds});
  Idle();
  return true;
}

bool HeadlessBackend::PressKey(int key, ShiftState shift) {
  if (!Driving("PressKey")) return false;
  // With `active_` at 0 the search finds nothing, and the key is dropped without a log entry.
  auto it = windows_.find(active_);
  if (it == windows_.end() || !it->second.inputEnabled) return false;
  // Logged before the form handles the key, so that the calls it causes follow it in Calls().
  Log(Call::Kind::KeyDown, active_, {}, std::to_string(key));
  it->second.form->NativeKeyDown(key, shift);
  Idle();
  return true;
}

bool HeadlessBackend::Click(MouseButton button, Point screen, ShiftState shift) {
  if (!Driving("Click")) return false;
  // Pointing comes first because the pointer reaches a window before its button goes down. The
  // form's handlers run in that step, so the window is looked up afresh afterwards.
  PointTo(screen);
  Window* w = WindowAt(screen);
  if (w == nullptr || !w->inputEnabled) return false;
  const NativeHandle handle = w->handle;
  Form& form = *w->form;
  form.NativeButtonPressed();
  // The hit test is made before the activation, so it reflects the form as it was at the press.
  const int hit = form.NativeHitTest(screen.x, screen.y, HTCLIENT);
  Activate(handle);
  if (hit == HTCLIENT) {
    // The bounds are read again after Activate, since the program may react to the activation by
    // moving the window.
    const Rect b = windows_.at(handle).bounds;
    Log(Call::Kind::MouseUp, handle);
    // Passes the client point and then the screen point: with the window at (100, 50), a click at
    // (110, 70) gives client (10, 20).
    form.NativeMouseUp(button, shift, screen.x - b.Left, screen.y - b.Top, screen.x, screen.y);
  }
  // A press and release on the caption without motion moves nothing.
  Idle();
  return true;
}

bool HeadlessBackend::Drag(Point from, const std::vector<Point>& path) {
  if (!Driving("Drag")) return false;
  PointTo(from);
  Window* w = WindowAt(from);
  if (w == nullptr || !w->inputEnabled) return false;
  const NativeHandle handle = w->handle;
  Form& form = *w->form;
  form.NativeButtonPressed();
  const int hit = form.NativeHitTest(from.x, from.y, HTCLIENT);
  Activate(handle);
  if (hit == HTCAPTION) {
    // The move loop places the window relative to where it stood at the press.
    const Point start{w->bounds.Left, w->bounds.Top};
    // Offsets count from the press and do not add up: from a start of (100, 100), the path (5, 0),
    // (10, 0) ends at (110, 100), not (115, 100).
    for (const Point& offset : path) {
      Window* moving = &windows_.at(handle);
      const Point to{start.x + offset.x, start.y + offset.y};
      // A step that leaves the window where it is makes no report and no idle pass.
      if (to.x == moving->bounds.Left && to.y == moving->bounds.Top) continue;
      // The bounds are stored before the form is told, so a handler that asks for them sees the
      // new position.
      moving->bounds = Rect::OfSize(to.x, to.y, moving->Width(), moving->Height());
      // Each step of the move loop is reported at once.
      if (moving->echoes.Reported(moving->bounds) == MoveEchoes::Report::ForeignMove) {
        // Only a report that `echoes` classes as a foreign move is logged and passed to the form.
        Log(Call::Kind::SystemMoved, handle, moving->bounds);
        form.NativeMoved(to.x, to.y);
      }
      Idle();
    }
  } else {
    // Away from the caption only the last offset counts; the points in between are not reported.
    // From (20, 20), the path (3, 0), (8, 4) releases at (28, 24). The release goes to the window
    // that was pressed, so its client coordinates may lie outside that window.
    const Point end = path.empty() ? from : Point{from.x + path.back().x, from.y + path.back().y};
    const Rect b = windows_.at(handle).bounds;
    Log(Call::Kind::MouseUp, handle);
    form.NativeMouseUp(MouseButton::mbLeft, 0, end.x - b.Left, end.y - b.Top, end.x, end.y);
  }
  Idle();
  return true;
}

bool HeadlessBackend::RequestClose(NativeHandle window) {
  if (!Driving("RequestClose")) return false;
  Window* w = Lookup(window, "RequestClose");
  if (w == nullptr) return false;
  // The form only receives the request, and nothing is destroyed here. True therefore means that
  // the request was delivered, not that the window is gone.
  w->form->NativeCloseRequested();
  Idle();
  return true;
}

// ---- prompts ----

void HeadlessBackend::AnswerPrompt(std::string text, std::function<void()> whileOpen) {
  // Kept uncut, because the length limit is known only when InputQuery runs.
  answers_.push_back({Answer::Kind::Text, std::move(text), std::move(whileOpen)});
}
void HeadlessBackend::AcceptPrompt(std::function<void()> whileOpen) {
  answers_.push_back({Answer::Kind::Accept, {}, std::move(whileOpen)});
}
void HeadlessBackend::CancelPrompt(std::function<void()> whileOpen) {
  answers_.push_back({Answer::Kind::Cancel, {}, std::move(whileOpen)});
}

std::optional<std::string> HeadlessBackend::InputQuery(std::string_view caption,
                                                       std::string_view prompt,
                                                       std::string_view value,
                                                       std::size_t maxLength) {
  PromptRecord record;
  record.caption = caption;
  record.text = prompt;
  record.initial = value;
  record.maxLength = maxLength;
  // Taken as the prompt opens, before `whileOpen` can change anything. With no windows at all the
  // result is true.
  record.windowsBlocked = std::all_of(windows_.begin(), windows_.end(), [](const auto& entry) {
    return !entry.second.topmost && !entry.second.inputEnabled;
  });
  // An index and not a reference, because `whileOpen` may open another prompt, and growing
  // `prompts_` can move its elements.
  const std::size_t index = prompts_.size();
  prompts_.push_back(record);
  Log(Call::Kind::Prompt, 0, {}, record.caption);
  // The prompt holds the activation while it is open; when it closes, the activation
  // goes to no window of ours: the program must take the focus back itself.
  SetActive(0);
  if (answers_.empty()) {
    Problem("the prompt \"" + record.caption + "\" opened with no scripted answer");
    return std::nullopt;
  }
  // Taken off the queue before `whileOpen` runs, so a prompt opened inside it gets the next answer
  // and not this one again.
  Answer answer = std::move(answers_.front());
  answers_.pop_front();
  if (answer.whileOpen) answer.whileOpen();
  SetActive(0);
  std::optional<std::string> result;
  // A cancelled prompt matches neither branch and leaves the result empty. Accept reads `value`
  // after `whileOpen` has run, so the caller's text must stay valid for the whole call.
  if (answer.kind == Answer::Kind::Text)
    result = std::string(CutToUtf16Units(answer.text, maxLength));
  else if (answer.kind == Answer::Kind::Accept)
    result = std::string(CutToUtf16Units(value, maxLength));
  prompts_[index].answer = result;
  return result;
}

// ---- menus ----

void HeadlessBackend::ChooseMenu(std::vector<std::string> path, std::function<void()> whileOpen) {
  menuChoices_.push_back({std::move(path), std::move(whileOpen)});
}
void HeadlessBackend::DismissMenu(std::function<void()> whileOpen) {
  // The empty path stands for the dismissal.
  menuChoices_.push_back({{}, std::move(whileOpen)});
}

// The menu takes no activation: the window that had it keeps it.
MenuItem* HeadlessBackend::TrackPopupMenu(const PopupMenu& menu, int x, int y) {
  const std::size_t index = menus_.size();
  // The captions are copied as the menu opens, so later changes to its items do not alter the
  // record.
  menus_.push_back(MenuRecord{{x, y}, Snapshot(menu.Items), {}});
  Log(Call::Kind::Menu, 0);
  if (menuChoices_.empty()) {
    Problem("a menu opened with no scripted choice");
    return nullptr;
  }
  MenuChoice choice = std::move(menuChoices_.front());
  menuChoices_.pop_front();
  if (choice.whileOpen) choice.whileOpen();
  if (choice.path.empty()) return nullptr;
  // The path is resolved against the live items after `whileOpen`. The item found is only
  // returned; running its command is left to the caller.
  MenuItem* item = CommandAt(menu.Items, choice.path);
  if (item == nullptr) {
    Problem("the menu has no command " + Joined(choice.path));
    return nullptr;
  }
  // Filled only when a command was found. A path that fails leaves the record looking like a
  // dismissal, and only the entry in Problems() tells them apart.
  menus_[index].chosen = choice.path;
  return item;
}

}  // namespace platform::headless
