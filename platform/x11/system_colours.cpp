/*
 * Reads three colour overrides from the server's resource string once, at construction, and
 * afterwards answers from its own fields. A missing string, resource or well-formed value leaves
 * the default in place, each colour on its own.
 */
#include "platform/x11/system_colours.h"

#include <X11/Xresource.h>

#include <cstdio>
#include <cstring>

namespace platform::x11 {

namespace {

// "#rrggbb"; anything else leaves the colour as it was.
void ReadColour(XrmDatabase db, const char* name, const char* className, Rgb& colour) {
  char* type = nullptr;
  XrmValue value{};
  if (!XrmGetResource(db, name, className, &type, &value) || value.addr == nullptr) return;
  unsigned r, g, b;
  char end;
  // Exactly three conversions means that nothing follows the digits, and the length rejects short
  // ones: "#ffffe1" gives 255, 255, 225, while "#12345" also converts three numbers but is only 6
  // long.
  if (std::sscanf(value.addr, "#%2x%2x%2x%c", &r, &g, &b, &end) == 3 &&
      std::strlen(value.addr) == 7)
    colour = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
              static_cast<std::uint8_t>(b)};
}

}  // namespace

SystemColours::SystemColours(Display* display) {
  const char* resources = XResourceManagerString(display);
  if (resources == nullptr) return;
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(resources);
  if (db == nullptr) return;
  ReadColour(db, "guideline.infoBackground", "Guideline.InfoBackground", infoBk_);
  ReadColour(db, "guideline.windowText", "Guideline.WindowText", windowText_);
  ReadColour(db, "guideline.buttonFace", "Guideline.ButtonFace", btnFace_);
  // Values found by ReadColour point into the database, so it goes only after all colours are
  // copied out.
  XrmDestroyDatabase(db);
}

Rgb SystemColours::Resolve(const Color& c) const {
  switch (c.kind) {
    case Color::Kind::Rgb:
      return c.rgb;
    case Color::Kind::BtnFace:
      return btnFace_;
    case Color::Kind::InfoBk:
      return infoBk_;
    case Color::Kind::WindowText:
      return windowText_;
  }
  // Reached only by a kind outside the enumerators.
  return c.rgb;
}

}  // namespace platform::x11
