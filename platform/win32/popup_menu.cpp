#include "platform/win32/popup_menu.h"

#include <vector>

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform::win32 {
namespace {

// Builds the native menu; an entry's command id is its index in `entries` plus one.
HMENU BuildMenu(const std::vector<MenuItem*>& items, std::vector<MenuItem*>& entries) {
  HMENU menu = CreatePopupMenu();
  for (MenuItem* item : items) {
    if (item->IsSeparator()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (!item->Items.empty()) {
      HMENU submenu = BuildMenu(item->Items, entries);
      AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                  Widen(item->Caption).c_str());
    } else {
      entries.push_back(item);
      AppendMenuW(menu, MF_STRING, entries.size(), Widen(item->Caption).c_str());
    }
  }
  return menu;
}

}  // namespace

MenuItem* TrackMenu(const PopupMenu& menu, int x, int y, NativeHandle owner) {
  std::vector<MenuItem*> entries;
  HMENU native = BuildMenu(menu.Items, entries);
  // TPM_RETURNCMD: the choice comes back here, so OnClick runs after the menu has closed.
  const auto chosen = static_cast<std::size_t>(
      ::TrackPopupMenu(native, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, x, y,
                       0, reinterpret_cast<HWND>(owner), nullptr));
  DestroyMenu(native);  // and its submenus with it
  return chosen >= 1 && chosen <= entries.size() ? entries[chosen - 1] : nullptr;
}

}  // namespace platform::win32
