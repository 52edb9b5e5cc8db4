// The system calls that the program makes by name: "user32.dll" (emulated) and window
// regions.
#include "platform/ellipse_region.h"
#include "platform/x11/x11_backend.h"

namespace platform::x11 {

// There is no error box to suppress on X11; a library that is not there is just absent.
LibraryHandle X11Backend::LoadSystemLibrary(std::string_view name, unsigned) {
  return user32_.Load(name);
}

FARPROC X11Backend::GetProcAddress(LibraryHandle library, std::string_view name) {
  return user32_.GetProcAddress(library, name);
}

bool X11Backend::FreeLibrary(LibraryHandle library) { return user32_.Free(library); }

bool X11Backend::ApplyLayered(NativeHandle window, const LayeredAttributes& attributes) {
  FormWindow* w = Window(window);
  if (w == nullptr) return false;
  w->SetLayered(attributes.colorKey, attributes.alpha);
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
