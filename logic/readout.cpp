#include <cstdint>

#include "logic/line_logic.h"
#include "logic/saturate.h"

namespace guideline {
namespace {

bool Vertical(std::int32_t orientation) { return orientation > 0; }

}  // namespace

std::int32_t LineCoordinate(Geometry line, std::int32_t orientation) {
  if (!Vertical(orientation)) return line.Top;
  return Saturate(std::int64_t{line.Left} + line.Width);
}

std::string ReadoutText(std::string_view lineName, std::int32_t orientation,
                        std::int32_t coordinate) {
  std::string text(lineName);
  if (!text.empty()) text += "\r ";
  text += Vertical(orientation) ? "x=" : "y=";
  text += std::to_string(coordinate);
  return text;
}

Point PlaceInfoBelow(Geometry line, std::int32_t orientation) {
  if (!Vertical(orientation)) return {0, Saturate(std::int64_t{line.Top} + line.Height)};
  return {Saturate(std::int64_t{line.Left} + line.Width), 0};
}

Point PlaceInfoBeside(Geometry line, std::int32_t bubbleWidth, std::int32_t bubbleHeight,
                      ScreenSize screen, std::int32_t orientation) {
  // Along the line's axis of travel: its near edge, its thickness, the bubble's extent.
  const bool vertical = Vertical(orientation);
  const std::int64_t pos = vertical ? line.Left : line.Top;
  const std::int64_t thick = vertical ? line.Width : line.Height;
  const std::int64_t bubble = vertical ? bubbleWidth : bubbleHeight;
  const std::int64_t limit = vertical ? screen.Width : screen.Height;
  // The bubble touches the line after it, but leaves a gap of the thickness before it.
  const std::int32_t at =
      Saturate(pos + thick + bubble < limit ? pos + thick : pos - thick - bubble);
  return vertical ? Point{at, 0} : Point{0, at};
}

}  // namespace guideline
