// The two dialogs guideline-dialogs shows, each one request's worth.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace dialogs {

struct Entry {
  QString caption;
  int depth;
};

// The window whose dialogs these are and the X timestamp of the user's action, so that the
// window manager stacks a prompt over the line and gives it the focus.
struct Owner {
  unsigned long transientFor;
  unsigned long userTime;
};

// Loads the style and the menu's font and draws a menu off screen, so that the first menu
// does not wait for them.
void PrepareMenu();

// The entry chosen, or -1 when the menu was dismissed.
int ShowMenu(const std::vector<Entry>& entries, int x, int y);

// The text confirmed with OK or Enter; nothing when cancelled (Cancel, Esc, the close box).
std::optional<QString> ShowPrompt(const QString& caption, const QString& prompt,
                                  const QString& value, int maxLength, const Owner& owner);

}  // namespace dialogs
