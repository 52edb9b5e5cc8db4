// The system calls that the program makes by name: "user32.dll" (emulated) and window
// regions.

#include "platform/qt/qt_backend.h"

namespace platform::qt {

// There is no error box to suppress on X11; a library that is not there is just absent.
LibraryHandle QtBackend::LoadSystemLibrary(std::string_view name, unsigned) {
  return user32_.Load(name);
}

FARPROC QtBackend::GetProcAddress(LibraryHandle library, std::string_view name) {
  return user32_.GetProcAddress(library, name);
}

bool QtBackend::FreeLibrary(LibraryHandle library) { return user32_.Free(library); }

bool QtBackend::ApplyLayered(NativeHandle window, const LayeredAttributes& attributes) {
  NativeWindow* w = Window(window);
  if (w == nullptr) return false;
  std::optional<QRgb> colorKey;
  if (attributes.colorKey)
    colorKey = qRgb(attributes.colorKey->r, attributes.colorKey->g, attributes.colorKey->b);
  w->SetLayered(colorKey, attributes.alpha);
  return true;
}

RegionHandle QtBackend::CreateEllipticRgn(int left, int top, int right, int bottom) {
  const RegionHandle handle = nextRegion_++;
  regions_[handle] = QRegion(QRect(left, top, right - left, bottom - top), QRegion::Ellipse);
  return handle;
}

bool QtBackend::SetWindowRgn(NativeHandle window, RegionHandle region, bool) {
  NativeWindow* w = Window(window);
  auto found = regions_.find(region);
  if (w == nullptr || found == regions_.end()) return false;
  w->SetShape(found->second);
  regions_.erase(found);  // it belongs to the window now
  return true;
}

bool QtBackend::DeleteObject(RegionHandle region) { return regions_.erase(region) == 1; }

}  // namespace platform::qt
