// The few system calls the program makes directly: run-time library lookup and regions.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace platform {

// A looked-up export; cast it to its real signature before calling it.
using FARPROC = void (*)();

// SetLayeredWindowAttributes as the program calls it: colour key, alpha, LWA_* flags.
// Returns what the system reports.
using SetLayeredWindowAttributesProc = bool (*)(NativeHandle window, Rgb key, std::uint8_t alpha,
                                                std::uint32_t flags);

// Loads a system library with `errorMode` in force; 0 when it cannot be loaded.
LibraryHandle SafeLoadLibrary(std::string_view name, unsigned errorMode = SEM_NOOPENFILEERRORBOX);
// An export of a loaded library, or null when it has none of that name.
FARPROC GetProcAddress(LibraryHandle library, std::string_view name);
bool FreeLibrary(LibraryHandle library);

// The ellipse inscribed in the rectangle (left, top) .. (right, bottom); 0 on failure.
RegionHandle CreateEllipticRgn(int left, int top, int right, int bottom);
// Makes `region` the window's visible shape. On success the region belongs to the system;
// on failure it is still the caller's, to delete.
bool SetWindowRgn(NativeHandle window, RegionHandle region, bool redraw);
bool DeleteObject(RegionHandle region);

}  // namespace platform
