/*
 * Drives a comctl32 tooltip purely through window messages. Creation registers a single tool with
 * the control, and showing or hiding describes that same tool again, so nothing is kept here
 * besides the native handle. A nonzero handle from CreateHintTooltip has to exist before the other
 * functions are called.
 */
#include "platform/win32/hint_tooltip.h"

#include <string>

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <commctrl.h>  // after <windows.h>, whose types it uses

namespace platform::win32 {
namespace {

HWND ToHwnd(NativeHandle window) { return reinterpret_cast<HWND>(window); }

// The control finds a tool by hwnd and uId together, so both must come out the same for every
// message; the owner is read back from the tooltip window.
TOOLINFOW ToolOf(HWND tooltip, wchar_t* text) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = GetWindow(tooltip, GW_OWNER);
  tool.uId = 1;
  tool.lpszText = text;
  return tool;
}

}  // namespace

NativeHandle CreateHintTooltip(NativeHandle owner) {
  HWND tooltip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, ToHwnd(owner),
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
  if (tooltip == nullptr) return 0;
  wchar_t empty[] = L"";
  TOOLINFOW tool = ToolOf(tooltip, empty);
  // Placed by us (TTM_TRACKPOSITION), shown and hidden by us (TTM_TRACKACTIVATE).
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  return reinterpret_cast<NativeHandle>(tooltip);
}

void DestroyHintTooltip(NativeHandle tooltip) { DestroyWindow(ToHwnd(tooltip)); }

void ShowHintAt(NativeHandle tooltip, std::string_view hint, int x, int y) {
  HWND window = ToHwnd(tooltip);
  std::wstring text = Widen(hint);
  TOOLINFOW tool = ToolOf(window, text.data());
  // Text and position go first, so activation does not show the previous hint or the previous
  // place.
  SendMessageW(window, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(window, TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
  SendMessageW(window, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void HideHintTooltip(NativeHandle tooltip) {
  HWND window = ToHwnd(tooltip);
  TOOLINFOW tool = ToolOf(window, nullptr);
  SendMessageW(window, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace platform::win32
