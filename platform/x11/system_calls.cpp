// The system calls that the program makes by name: "user32.dll" with its
// SetLayeredWindowAttributes, looked up at run time, and window regions.
#include <strings.h>

#include <string>

#include "platform/ellipse_region.h"
#include "platform/x11/x11_backend.h"

namespace platform::x11 {

namespace {

constexpr LibraryHandle User32 = 0x32;
X11Backend* current = nullptr;  // the backend whose windows the export reaches

// As on Windows: only a window created layered takes the attributes.
bool SetLayeredWindowAttributes(NativeHandle window, Rgb key, std::uint8_t alpha,
                                std::uint32_t flags) {
  FormWindow* w = current != nullptr ? current->Window(window) : nullptr;
  if (w == nullptr || !CreatedLayered(window)) return false;
  std::optional<Rgb> colorKey;
  if (flags & LWA_COLORKEY) colorKey = key;
  std::optional<std::uint8_t> opacity;
  if (flags & LWA_ALPHA) opacity = alpha;
  w->SetLayered(colorKey, opacity);
  return true;
}

}  // namespace

LibraryHandle X11Backend::LoadSystemLibrary(std::string_view name, unsigned) {
  // There is no error box to suppress on X11; a library that is not there is just absent.
  if (strcasecmp(std::string(name).c_str(), "user32.dll") != 0) return 0;
  current = this;
  ++user32Loads_;
  return User32;
}

FARPROC X11Backend::GetProcAddress(LibraryHandle library, std::string_view name) {
  if (library != User32 || user32Loads_ == 0 || name != "SetLayeredWindowAttributes")
    return nullptr;
  SetLayeredWindowAttributesProc proc = &SetLayeredWindowAttributes;
  return reinterpret_cast<FARPROC>(proc);
}

bool X11Backend::FreeLibrary(LibraryHandle library) {
  if (library != User32 || user32Loads_ == 0) return false;
  --user32Loads_;
  return true;
}

RegionHandle X11Backend::CreateEllipticRgn(int left, int top, int right, int bottom) {
  const RegionHandle handle = nextRegion_++;
  std::vector<XRectangle>& spans = regions_[handle];
  for (const RowSpan& row : EllipticRegionSpans(left, top, right, bottom))
    spans.push_back({static_cast<short>(row.left), static_cast<short>(row.y),
                     static_cast<unsigned short>(row.right - row.left), 1});
  return handle;
}

bool X11Backend::SetWindowRgn(NativeHandle window, RegionHandle region, bool) {
  FormWindow* w = Window(window);
  auto found = regions_.find(region);
  if (w == nullptr || found == regions_.end()) return false;
  w->SetShape(std::move(found->second));
  regions_.erase(found);  // it belongs to the window now
  return true;
}

bool X11Backend::DeleteObject(RegionHandle region) { return regions_.erase(region) == 1; }

}  // namespace platform::x11
