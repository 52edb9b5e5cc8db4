/*
 * Turns the command line (orientation, position, name) into a line's starting state and an ordered
 * list of field assignments, then offers the same position again as a move for the first tick.
 */
#include "logic/line_logic.h"

namespace guideline {

StartArguments ApplyStartArguments(const std::vector<std::string>& args, ScreenSize screen) {
  using F = StartAssignment::Field;
  StartArguments out;
  LineState& s = out.state;
  if (!args.empty()) s.Orientation = ToIntDef(args[0], 0);
  if (args.size() >= 3) s.LineName = TrimSet(NameTrimChars, args[2]);
  // Without a third argument the title is the state's default name.
  out.title = s.LineName;
  // Out-of-range orientations are clamped, not rejected: 7 becomes 1, -3 becomes 0.
  if (s.Orientation < 0) s.Orientation = 0;
  if (s.Orientation > 1) s.Orientation = 1;

  auto& a = out.assignments;
  const bool hasPosition = args.size() >= 2;
  if (!IsVertical(s)) {
    if (hasPosition) a.push_back({F::Top, ToIntDef(args[1], 0)});
    a.push_back({F::Color, 0, Yellow});
    a.push_back({F::Left, 0});
    a.push_back({F::Width, screen.Width});
    a.push_back({F::Height, LineThickness});
  } else {
    if (hasPosition) a.push_back({F::Left, ToIntDef(args[1], 0)});
    a.push_back({F::Color, 0, Aqua});
    a.push_back({F::Top, 0});
    a.push_back({F::Height, screen.Height});
    a.push_back({F::Width, LineThickness});
  }
  return out;
}

std::optional<Move> FirstTickMove(const std::vector<std::string>& args, const LineState& state) {
  // No position argument means no move, whereas an explicit 0 still yields one.
  if (args.size() < 2) return std::nullopt;
  const auto edge = state.Orientation == 1 ? Move::Edge::Left : Move::Edge::Top;
  return Move{edge, ToIntDef(args[1], 0)};
}

}  // namespace guideline
