/*
 * Stands in for user32 with a counted library handle and one plain function. Load adds a
 * reference, GetProcAddress gives the function out only while a reference is held, and Free drops
 * one. The function has no object of its own to work on, so it finds its counters through the
 * file's `current` pointer, set by the constructor and by each successful Load.
 */
#include "platform/emulated_user32.h"

#include <algorithm>
#include <cctype>

#include "platform/application.h"
#include "platform/backend.h"

namespace platform {

namespace {

constexpr LibraryHandle User32 = 0x7700;
// The emulation whose export is called (an export is a plain function).
EmulatedUser32* current = nullptr;

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

bool EmulatedSetLayeredWindowAttributes(NativeHandle window, Rgb key, std::uint8_t alpha,
                                        std::uint32_t flags) {
  if (current == nullptr) return false;
  ++current->exportCalls_;
  // A call without a loaded library is counted but still carried out.
  if (current->references_ == 0) ++current->callsAfterFree_;
  if (!CreatedLayered(window)) return false;
  LayeredAttributes attributes;
  // An attribute whose flag is missing stays unset in what the backend receives.
  if (flags & LWA_COLORKEY) attributes.colorKey = key;
  if (flags & LWA_ALPHA) attributes.alpha = alpha;
  return TheBackend().ApplyLayered(window, attributes);
}

EmulatedUser32::EmulatedUser32() { current = this; }

EmulatedUser32::~EmulatedUser32() {
  // A newer emulation may have taken over the pointer; it must keep it.
  if (current == this) current = nullptr;
}

LibraryHandle EmulatedUser32::Load(std::string_view name) {
  if (!SameName(name, "user32.dll")) return 0;
  current = this;
  ++references_;
  return User32;
}

FARPROC EmulatedUser32::GetProcAddress(LibraryHandle library, std::string_view name) const {
  if (library != User32 || references_ == 0 || name != "SetLayeredWindowAttributes") return nullptr;
  SetLayeredWindowAttributesProc proc = &EmulatedSetLayeredWindowAttributes;
  return reinterpret_cast<FARPROC>(proc);
}

bool EmulatedUser32::Free(LibraryHandle library) {
  if (library != User32 || references_ == 0) return false;
  --references_;
  return true;
}

}  // namespace platform
