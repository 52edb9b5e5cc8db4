// The simulated system calls: the "user32.dll" library with its one optional export,
// and window regions with their ownership.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/headless/headless_backend.h"

namespace platform::headless {

namespace {

// The backend whose "user32.dll" export is called (an export is a plain function).
HeadlessBackend* current = nullptr;

constexpr LibraryHandle User32Handle = 0x7700;

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

HeadlessBackend::HeadlessBackend() { current = this; }

HeadlessBackend::~HeadlessBackend() {
  if (current == this) current = nullptr;
}

// "SetLayeredWindowAttributes" of the simulated user32.dll.
bool LayeredExport(NativeHandle window, Rgb key, std::uint8_t alpha, std::uint32_t flags) {
  return current != nullptr && current->SetLayeredAttributes(window, key, alpha, flags);
}

bool HeadlessBackend::SetLayeredAttributes(NativeHandle window, Rgb key, std::uint8_t alpha,
                                           std::uint32_t flags) {
  ++layeredCalls_;
  if (user32References_ == 0) Problem("SetLayeredWindowAttributes called after FreeLibrary");
  Window* w = Lookup(window, "SetLayeredWindowAttributes");
  // As the real function: a window not created layered is refused and left as it is.
  if (w == nullptr || (w->exStyle & WS_EX_LAYERED) == 0) return false;
  w->layeredAttributesSet = true;
  w->colorKey = key;
  w->alpha = alpha;
  w->layeredFlags = flags;
  w->needsPaint = true;
  return true;
}

LibraryHandle HeadlessBackend::LoadSystemLibrary(std::string_view name, unsigned errorMode) {
  ++libraryLoads_;
  lastErrorMode_ = errorMode;
  if (!user32Loadable_ || !SameName(name, "user32.dll")) return 0;
  ++user32References_;
  return User32Handle;
}

FARPROC HeadlessBackend::GetProcAddress(LibraryHandle library, std::string_view name) {
  if (library != User32Handle || user32References_ == 0) {
    Problem("GetProcAddress on a library that is not loaded");
    return nullptr;
  }
  if (!layeredExportPresent_ || name != "SetLayeredWindowAttributes") return nullptr;
  return reinterpret_cast<FARPROC>(&LayeredExport);
}

bool HeadlessBackend::FreeLibrary(LibraryHandle library) {
  if (library != User32Handle || user32References_ == 0) {
    Problem("FreeLibrary on a library that is not loaded");
    return false;
  }
  --user32References_;
  ++libraryFrees_;
  return true;
}

RegionHandle HeadlessBackend::CreateEllipticRgn(int left, int top, int right, int bottom) {
  const RegionHandle handle = nextRegion_++;
  regions_[handle] =
      RegionRecord{Rect{left, top, right, bottom}, EllipticRegionSpans(left, top, right, bottom),
                   RegionRecord::Owner::Caller};
  return handle;
}

bool HeadlessBackend::SetWindowRgn(NativeHandle window, RegionHandle region, bool redraw) {
  Window* w = Lookup(window, "SetWindowRgn");
  if (w == nullptr) return false;
  if (region != 0) {
    auto it = regions_.find(region);
    if (it == regions_.end() || it->second.owner != RegionRecord::Owner::Caller) {
      Problem("SetWindowRgn with a region the caller does not own");
      return false;
    }
    if (refuseRegions_) return false;
    it->second.owner = RegionRecord::Owner::System;
  }
  // The system deletes the shape it replaces.
  if (w->region != 0) regions_[w->region].owner = RegionRecord::Owner::Deleted;
  w->region = region;
  if (redraw) w->needsPaint = true;
  return true;
}

bool HeadlessBackend::DeleteObject(RegionHandle region) {
  auto it = regions_.find(region);
  if (it == regions_.end()) {
    Problem("DeleteObject on a region that never existed");
    return false;
  }
  switch (it->second.owner) {
    case RegionRecord::Owner::Deleted:
      Problem("region " + std::to_string(region) + " deleted twice");
      return false;
    case RegionRecord::Owner::System:
      Problem("region " + std::to_string(region) + " deleted while a window owns it");
      return false;
    case RegionRecord::Owner::Caller:
      it->second.owner = RegionRecord::Owner::Deleted;
      return true;
  }
  return false;
}

std::optional<Rect> HeadlessBackend::WindowShape(NativeHandle window) const {
  const Window& w = Get(window);
  if (w.region == 0) return std::nullopt;
  return regions_.at(w.region).rect;
}

}  // namespace platform::headless
