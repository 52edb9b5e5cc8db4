// The context menu and the prompts of the X11 program, shown by guideline-dialogs (Qt 6
// Widgets) in a process of its own, so that Qt never loads into the line's process. The
// helper starts at the first use and stays parked for the next one until the caller ends it
// (EndDialogProcess) or this process ends. Each call blocks until the user has answered, serving
// the caller's X connection meanwhile through the context's callback.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::x11 {

// One entry of a menu flattened depth first: an entry followed by one of a greater depth
// opens a submenu holding those; the caption "-" is a separator.
struct MenuEntry {
  std::string caption;
  int depth;
};

struct DialogContext {
  unsigned long transientFor;  // the line's application window, 0 for none
  unsigned long userTime;      // X timestamp of the user's action that asked for it
  int watchFd;                 // the caller's X connection, -1 for none
  // Called whenever watchFd is readable while the dialog is open; false ends the dialog
  // (the helper is killed) and the call returns nothing.
  std::function<bool()> onWatchFdReadable;
};

// Starts the helper if it is not running, without waiting for it: called when the right
// button goes down, Qt's start-up (about 40 ms) overlaps the click, and the menu that opens
// on the release finds the helper ready.
void PrepareDialogProcess();

// How long the caller keeps a helper that has nothing to show after its last use (its start
// or a call's return), then ends it with EndDialogProcess(): the prompt that follows a menu
// choice, or a menu soon after the last, finds it ready, and a line that has shown its menu
// is back at its resting memory within seconds.
inline constexpr int DialogProcessLingerMs = 5000;

// Ends the helper, unless a call is waiting on it; the next use starts a fresh one.
void EndDialogProcess();

// The index of the entry chosen, or -1 when the menu was dismissed or could not be shown.
int PopupMenuProcess(const std::vector<MenuEntry>& entries, int x, int y,
                     const DialogContext& context);

// The text confirmed, or nothing when the prompt was cancelled or could not be shown.
// maxLength counts UTF-16 units.
std::optional<std::string> InputQueryProcess(std::string_view caption, std::string_view prompt,
                                             std::string_view value, std::size_t maxLength,
                                             const DialogContext& context);

}  // namespace platform::x11
