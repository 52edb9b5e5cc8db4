/*
 * Turns a key, a prompt answer or a fixed target into one edge and its new value, which the caller
 * assigns to the window. Key steps take the edge from the arrow pressed, whatever the orientation,
 * while the start, centre, end and typed moves take it from the line's state. Only the wrap
 * sequence remembers anything between calls.
 */
#include <cstdint>

#include "logic/line_logic.h"
#include "logic/saturate.h"

namespace guideline {
namespace {

using Edge = Move::Edge;

// The edge a line travels along: Top for a horizontal line, Left for a vertical one.
Edge TravelEdge(const LineState& state) { return IsVertical(state) ? Edge::Left : Edge::Top; }

}  // namespace

std::optional<Move> KeyStep(int key, ShiftState shift, Geometry line) {
  // Ctrl wins when Shift is held too. The 64-bit type widens the sums below, so Saturate sees the
  // true result.
  const std::int64_t step = (shift & ssCtrl) ? 1 : (shift & ssShift) ? 5 : 10;
  switch (key) {
    case VK_LEFT:
      return Move{Edge::Left, Saturate(line.Left - step)};
    case VK_RIGHT:
      return Move{Edge::Left, Saturate(line.Left + step)};
    case VK_UP:
      return Move{Edge::Top, Saturate(line.Top - step)};
    case VK_DOWN:
      return Move{Edge::Top, Saturate(line.Top + step)};
    default:
      return std::nullopt;
  }
}

std::optional<Move> WrapLine::Next(Geometry line, ScreenSize screen) {
  if (Done()) return std::nullopt;
  // The counter advances even when a test finds nothing, so four calls always finish the sequence.
  switch (next_++) {
    case 0:
      if (line.Top > screen.Height) return Move{Edge::Top, 0};
      break;
    case 1:
      // With Height 3, Top -3 stays and Top -4 wraps. The line lands exactly on screen.Height,
      // which the strict test in case 0 leaves alone.
      if (std::int64_t{line.Top} + line.Height < 0) return Move{Edge::Top, screen.Height};
      break;
    case 2:
      if (line.Left > screen.Width) return Move{Edge::Left, 0};
      break;
    case 3:
      if (std::int64_t{line.Left} + line.Width < 0) return Move{Edge::Left, screen.Width};
      break;
  }
  return std::nullopt;
}

std::optional<Move> PinLine(Geometry, std::int32_t orientation) {
  if (orientation <= 0) return Move{Edge::Left, 0};
  if (orientation == 1) return Move{Edge::Top, 0};
  return std::nullopt;
}

Move MoveToStart(const LineState& state) { return {TravelEdge(state), 0}; }

Move MoveToCentre(const LineState& state, ScreenSize screen) {
  // The line's near edge goes to the middle; division truncates toward zero.
  return {TravelEdge(state), (IsVertical(state) ? screen.Width : screen.Height) / 2};
}

Move MoveToEnd(const LineState& state, Geometry line, ScreenSize screen) {
  if (IsVertical(state)) return {Edge::Left, Saturate(std::int64_t{screen.Width} - line.Width)};
  return {Edge::Top, Saturate(std::int64_t{screen.Height} - line.Height)};
}

Prompt MoveToTypedPrompt(const LineState& state, Geometry line) {
  if (IsVertical(state)) {
    // The coordinate the readout shows, not the window's own Left.
    return {"Переместить", "Введите X", std::to_string(LineCoordinate(line, state.Orientation))};
  }
  return {"Переместить", "Введите Y", std::to_string(line.Top)};
}

std::optional<Move> MoveToTyped(const LineState& state, Geometry line, ScreenSize screen,
                                const PromptAnswer& answer) {
  if (!answer.ok || TrimControls(answer.text).empty()) return std::nullopt;
  // Text that is not a number becomes 0, so it still moves the line.
  std::int32_t a = ToIntDef(answer.text, 0);
  if (a < 0) a = 0;
  if (!IsVertical(state)) {
    if (a > screen.Height) a = screen.Height;
    return Move{Edge::Top, a};
  }
  // A typed x is the readout's column, so the line lands with Left + Width = a.
  if (a > screen.Width) a = Saturate(std::int64_t{screen.Width} - line.Width);
  // With Width 3, a typed 200 gives Left 197, and the readout shows 200 again.
  return Move{Edge::Left, Saturate(std::int64_t{a} - line.Width)};
}

Prompt RenamePrompt() { return {"Новое имя линии", "Введите", TrimSet(NameTrimChars, "")}; }

std::optional<std::string> RenameLine(const PromptAnswer& answer) {
  if (!answer.ok) return std::nullopt;
  const std::string_view name = TrimControls(answer.text);
  // An empty name is still a value, which clears the old one; nullopt means cancelled.
  if (name.empty()) return std::string();
  return "[" + std::string(name) + "]";
}

}  // namespace guideline
