// Any argument list, given as NUL-separated arguments like /proc/<pid>/cmdline: the
// start-up rules give a clamped orientation, a bare name that is also the title, and
// the window values in their order, and the first tick repeats the position.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/require.h"
#include "logic/line_logic.h"

using namespace guideline;

namespace {

std::vector<std::string> SplitAtNul(std::string_view s) {
  std::vector<std::string> args;
  if (s.empty()) return args;
  for (std::size_t start = 0;;) {
    const std::size_t end = s.find('\0', start);
    args.emplace_back(s.substr(start, end - start));
    if (end == std::string_view::npos) return args;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using F = StartAssignment::Field;
  const auto args = SplitAtNul({reinterpret_cast<const char*>(data), size});
  const ScreenSize screen{1024, 768};
  const StartArguments start = ApplyStartArguments(args, screen);
  const LineState& s = start.state;

  REQUIRE(s.Orientation == 0 || s.Orientation == 1);
  REQUIRE(s.FirstTick);
  REQUIRE(start.title == s.LineName);
  if (!s.LineName.empty()) {
    REQUIRE(NameTrimChars.find(s.LineName.front()) == std::string_view::npos);
    REQUIRE(NameTrimChars.find(s.LineName.back()) == std::string_view::npos);
  }
  REQUIRE(args.size() >= 3 || s.LineName.empty());

  const auto& a = start.assignments;
  const bool hasPosition = args.size() >= 2;
  REQUIRE(a.size() == (hasPosition ? 5u : 4u));
  const std::size_t colorAt = hasPosition ? 1 : 0;
  REQUIRE(a[colorAt].field == F::Color);
  REQUIRE(a[colorAt].color == (s.Orientation == 1 ? Aqua : Yellow));

  const auto tick = FirstTickMove(args, s);
  REQUIRE(tick.has_value() == hasPosition);
  if (hasPosition) {
    const bool left = tick->edge == Move::Edge::Left;
    REQUIRE(left == (s.Orientation == 1));
    REQUIRE(a[0].field == (left ? F::Left : F::Top));
    REQUIRE(a[0].value == tick->value);
    REQUIRE(tick->value == ToIntDef(args[1], 0));
  }
  return 0;
}
