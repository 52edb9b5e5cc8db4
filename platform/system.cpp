/*
 * Forwards the program's library and region calls to the current backend. Several calls answer a
 * zero handle here, without asking the backend.
 */
#include "platform/system.h"

#include "platform/application.h"
#include "platform/backend.h"

namespace platform {

LibraryHandle SafeLoadLibrary(std::string_view name, unsigned errorMode) {
  return TheBackend().LoadSystemLibrary(name, errorMode);
}

FARPROC GetProcAddress(LibraryHandle library, std::string_view name) {
  // Zero is what a failed SafeLoadLibrary returns, so its result can be passed on unchecked.
  return library == 0 ? nullptr : TheBackend().GetProcAddress(library, name);
}

bool FreeLibrary(LibraryHandle library) {
  return library != 0 && TheBackend().FreeLibrary(library);
}

RegionHandle CreateEllipticRgn(int left, int top, int right, int bottom) {
  return TheBackend().CreateEllipticRgn(left, top, right, bottom);
}

bool SetWindowRgn(NativeHandle window, RegionHandle region, bool redraw) {
  return TheBackend().SetWindowRgn(window, region, redraw);
}

bool DeleteObject(RegionHandle region) { return region != 0 && TheBackend().DeleteObject(region); }

bool CreatedLayered(NativeHandle window) {
  // Reads the style from the form's record, not from the native window; a handle without a form
  // counts as not layered.
  const Form* form = Application.FindForm(window);
  return form != nullptr && (form->ExStyle() & WS_EX_LAYERED) != 0;
}

}  // namespace platform
