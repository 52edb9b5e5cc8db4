// "user32.dll" for window systems that have none (X11, the headless one): the library,
// found by its name in any case, with its one export SetLayeredWindowAttributes, which
// keeps user32's rule (a window not created layered is refused and left as it is) and
// hands the rest to the attached backend as a plain fact (Backend::ApplyLayered).
// A backend without its own user32 owns one of these and forwards its system-library
// members to it.
#pragma once

#include <string_view>

#include "platform/system.h"
#include "platform/types.h"

namespace platform {

class EmulatedUser32 {
 public:
  EmulatedUser32();
  ~EmulatedUser32();
  EmulatedUser32(const EmulatedUser32&) = delete;
  EmulatedUser32& operator=(const EmulatedUser32&) = delete;

  // The library's handle when `name` is "user32.dll" (any case), else 0.
  LibraryHandle Load(std::string_view name);
  // The export, or null for another name or a library that is not loaded.
  FARPROC GetProcAddress(LibraryHandle library, std::string_view name) const;
  // False for a library that is not loaded.
  bool Free(LibraryHandle library);

  int References() const { return references_; }
  // How often the export was called, and how often while the library was not loaded.
  int ExportCalls() const { return exportCalls_; }
  int CallsAfterFree() const { return callsAfterFree_; }

 private:
  friend bool EmulatedSetLayeredWindowAttributes(NativeHandle, Rgb, std::uint8_t, std::uint32_t);
  int references_ = 0, exportCalls_ = 0, callsAfterFree_ = 0;
};

}  // namespace platform
