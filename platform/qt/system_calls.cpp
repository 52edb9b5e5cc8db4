// The system calls that the program makes by name: "user32.dll" with its
// SetLayeredWindowAttributes, looked up at run time, and window regions.
#include <QString>

#include "platform/qt/qt_backend.h"

namespace platform::qt {

namespace {

constexpr LibraryHandle User32 = 0x32;
QtBackend* current = nullptr;  // the backend whose windows the export reaches

// As on Windows: only a window created layered takes the attributes.
bool SetLayeredWindowAttributes(NativeHandle window, Rgb key, std::uint8_t alpha,
                                std::uint32_t flags) {
  NativeWindow* w = current != nullptr ? current->Window(window) : nullptr;
  if (w == nullptr || !CreatedLayered(window)) return false;
  std::optional<QRgb> colorKey;
  if (flags & LWA_COLORKEY) colorKey = qRgb(key.r, key.g, key.b);
  std::optional<std::uint8_t> opacity;
  if (flags & LWA_ALPHA) opacity = alpha;
  w->SetLayered(colorKey, opacity);
  return true;
}

}  // namespace

LibraryHandle QtBackend::LoadSystemLibrary(std::string_view name, unsigned) {
  // There is no error box to suppress on X11; a library that is not there is just absent.
  if (QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
          .compare(QStringLiteral("user32.dll"), Qt::CaseInsensitive) != 0)
    return 0;
  current = this;
  ++user32Loads_;
  return User32;
}

FARPROC QtBackend::GetProcAddress(LibraryHandle library, std::string_view name) {
  if (library != User32 || user32Loads_ == 0 || name != "SetLayeredWindowAttributes")
    return nullptr;
  SetLayeredWindowAttributesProc proc = &SetLayeredWindowAttributes;
  return reinterpret_cast<FARPROC>(proc);
}

bool QtBackend::FreeLibrary(LibraryHandle library) {
  if (library != User32 || user32Loads_ == 0) return false;
  --user32Loads_;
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
