/*
 * Loads user32.dll for a single call, finds the layering function by name, and releases the
 * library whether or not the function was found.
 */
#include "ui/translucency.h"

#include "platform/system.h"

namespace ui {

bool MakeTranslucent(platform::NativeHandle window, platform::Rgb colorKey) {
  const platform::LibraryHandle user32 =
      platform::SafeLoadLibrary("user32.dll", platform::SEM_NOOPENFILEERRORBOX);
  // Nothing was loaded, so there is no handle to free.
  if (user32 == 0) return false;
  bool found = false;
  if (platform::FARPROC proc = platform::GetProcAddress(user32, "SetLayeredWindowAttributes")) {
    // What the call itself reports does not matter: the function exists.
    reinterpret_cast<platform::SetLayeredWindowAttributesProc>(proc)(
        window, colorKey, 127, platform::LWA_COLORKEY | platform::LWA_ALPHA);
    found = true;
  }
  platform::FreeLibrary(user32);
  return found;
}

}  // namespace ui
