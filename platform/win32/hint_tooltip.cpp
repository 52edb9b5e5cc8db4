#include "platform/win32/hint_tooltip.h"

#include <algorithm>
#include <vector>

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <commctrl.h>  // after <windows.h>, whose types it uses

namespace platform::win32 {
namespace {

constexpr int InitialDelayMs = 500, ShownMs = 2500;

std::vector<HWND>& Tooltips() {
  static std::vector<HWND> tooltips;
  return tooltips;
}

}  // namespace

NativeHandle CreateHintTooltip(NativeHandle window, std::string_view hint) {
  const auto owner = reinterpret_cast<HWND>(window);
  // The bubble is never the active window, so its tooltip must not wait for that;
  // ShowHints keeps it to the times when the program is active.
  HWND tooltip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  if (tooltip == nullptr) return 0;
  std::wstring text = Widen(hint);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // The whole window is the tool; the tooltip watches its mouse messages itself.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(owner);
  tool.lpszText = text.data();
  SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, InitialDelayMs);
  SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, ShownMs);
  Tooltips().push_back(tooltip);
  return reinterpret_cast<NativeHandle>(tooltip);
}

void DestroyHintTooltip(NativeHandle tooltip) {
  const auto window = reinterpret_cast<HWND>(tooltip);
  std::erase(Tooltips(), window);
  DestroyWindow(window);
}

void ShowHints(NativeHandle tooltip, bool programActive) {
  SendMessageW(reinterpret_cast<HWND>(tooltip), TTM_ACTIVATE, programActive, 0);
}

void HideHints() {
  for (HWND tooltip : Tooltips()) SendMessageW(tooltip, TTM_POP, 0, 0);
}

}  // namespace platform::win32
