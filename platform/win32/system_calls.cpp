// The system calls that the program makes directly, on the real Win32 functions.
#include "platform/system.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_backend.h"

// After the platform headers: <windows.h> defines macros with the names of their constants.
#include <windows.h>

namespace platform::win32 {
namespace {

using RealSetLayeredWindowAttributes = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
RealSetLayeredWindowAttributes realSetLayered = nullptr;

// The program calls SetLayeredWindowAttributes with its own types; the real function
// does the work and its checks (a window not created layered is refused).
bool SetLayeredAdapter(NativeHandle window, Rgb key, std::uint8_t alpha, std::uint32_t flags) {
  return realSetLayered(reinterpret_cast<HWND>(window), RGB(key.r, key.g, key.b), alpha, flags) !=
         FALSE;
}

}  // namespace

LibraryHandle Win32Backend::LoadSystemLibrary(std::string_view name, unsigned errorMode) {
  const UINT previous = SetErrorMode(errorMode);
  HMODULE library = LoadLibraryW(Widen(name).c_str());
  SetErrorMode(previous);
  return reinterpret_cast<LibraryHandle>(library);
}

FARPROC Win32Backend::GetProcAddress(LibraryHandle library, std::string_view name) {
  const std::string exportName(name);
  const ::FARPROC real = ::GetProcAddress(reinterpret_cast<HMODULE>(library), exportName.c_str());
  if (real == nullptr) return nullptr;
  if (name == "SetLayeredWindowAttributes") {
    // Through FARPROC, the type of no particular function, so the cast is not a mistake.
    realSetLayered =
        reinterpret_cast<RealSetLayeredWindowAttributes>(reinterpret_cast<FARPROC>(real));
    SetLayeredWindowAttributesProc adapter = SetLayeredAdapter;
    return reinterpret_cast<FARPROC>(adapter);
  }
  return reinterpret_cast<FARPROC>(real);
}

bool Win32Backend::FreeLibrary(LibraryHandle library) {
  return ::FreeLibrary(reinterpret_cast<HMODULE>(library)) != FALSE;
}

RegionHandle Win32Backend::CreateEllipticRgn(int left, int top, int right, int bottom) {
  return reinterpret_cast<RegionHandle>(::CreateEllipticRgn(left, top, right, bottom));
}

bool Win32Backend::SetWindowRgn(NativeHandle window, RegionHandle region, bool redraw) {
  return ::SetWindowRgn(reinterpret_cast<HWND>(window), reinterpret_cast<HRGN>(region), redraw) !=
         0;
}

bool Win32Backend::DeleteObject(RegionHandle region) {
  return ::DeleteObject(reinterpret_cast<HGDIOBJ>(region)) != FALSE;
}

}  // namespace platform::win32
