// The simulated system calls: the "user32.dll" library with its one optional export,
// and window regions with their ownership.
#include <string>

#include "platform/headless/headless_backend.h"

namespace platform::headless {

// Simulates the system by bookkeeping: calls update counters and records, and misuse of a library
// or region handle goes to Problem and makes the call fail. Layered attributes are stored on the
// window, which is then marked for painting. A region starts as the caller's, passes to the system
// once SetWindowRgn accepts it, and ends as Deleted. Its record stays in regions_ even then, which
// lets DeleteObject tell a second deletion from an unknown handle.
bool HeadlessBackend::ApplyLayered(NativeHandle window, const LayeredAttributes& attributes) {
  Window* w = Lookup(window, "SetLayeredWindowAttributes");
  if (w == nullptr) return false;
  w->layeredAttributesSet = true;
  w->colorKey = attributes.colorKey;
  w->alpha = attributes.alpha;
  w->needsPaint = true;
  return true;
}

// The attempt is counted before its outcome is known, so a load refused by user32Loadable_ still
// adds to libraryLoads_, while FreeLibrary counts successes only.
LibraryHandle HeadlessBackend::LoadSystemLibrary(std::string_view name, unsigned errorMode) {
  ++libraryLoads_;
  lastErrorMode_ = errorMode;
  return user32Loadable_ ? user32_.Load(name) : 0;
}

FARPROC HeadlessBackend::GetProcAddress(LibraryHandle library, std::string_view name) {
  if (library == 0 || user32_.References() == 0) {
    Problem("GetProcAddress on a library that is not loaded");
    return nullptr;
  }
  // An absent export is a valid outcome, so it gives null without a Problem.
  return layeredExportPresent_ ? user32_.GetProcAddress(library, name) : nullptr;
}

bool HeadlessBackend::FreeLibrary(LibraryHandle library) {
  if (!user32_.Free(library)) {
    Problem("FreeLibrary on a library that is not loaded");
    return false;
  }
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

// With region 1 on the window, setting region 2 makes 2 the system's and 1 Deleted; setting 2
// again then fails, because the caller no longer owns it.
bool HeadlessBackend::SetWindowRgn(NativeHandle window, RegionHandle region, bool redraw) {
  Window* w = Lookup(window, "SetWindowRgn");
  if (w == nullptr) return false;
  // Region 0 removes the shape and skips both the ownership check and the refusal.
  if (region != 0) {
    auto it = regions_.find(region);
    if (it == regions_.end() || it->second.owner != RegionRecord::Owner::Caller) {
      Problem("SetWindowRgn with a region the caller does not own");
      return false;
    }
    // Refusing before the owner changes leaves the region with the caller, who must still delete
    // it.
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
  // The result is the ellipse's bounding box, not its spans.
  return regions_.at(w.region).rect;
}

}  // namespace platform::headless
