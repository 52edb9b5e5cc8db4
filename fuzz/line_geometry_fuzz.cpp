// Any geometry, screen, bubble, orientation and key, as the line window would run them:
// a key step, the four wrap tests and the pin after each move, then the readout, the
// bubble's placement and the menu commands. Checked for overflow by UBSan and for the
// bounds that the rules promise.
//
// Input: eleven little-endian int32 (missing bytes read as 0) — Left, Top, Width,
// Height, screen width, screen height, bubble width, bubble height, orientation, key,
// modifiers (bit 8: the line has the focus) — then the text typed into a prompt.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/require.h"
#include "logic/line_logic.h"

using namespace guideline;

namespace {

constexpr std::size_t kFields = 11;

void Apply(Geometry& g, const Move& m) { (m.edge == Move::Edge::Left ? g.Left : g.Top) = m.value; }

// The number in a readout or a prompt, read back as the user would type it.
std::int32_t ReadBack(std::string_view text) {
  return ToIntDef(text.substr(text.rfind('=') + 1), 12345);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::int32_t v[kFields] = {};
  const std::size_t header = std::min(size, sizeof v);
  std::memcpy(v, data, header);
  const std::string answer(reinterpret_cast<const char*>(data) + header, size - header);

  Geometry line{v[0], v[1], v[2], v[3]};
  const ScreenSize screen{v[4], v[5]};
  const std::int32_t bubbleW = v[6], bubbleH = v[7], orientation = v[8];
  const int key = v[9];
  const auto shift = static_cast<ShiftState>(v[10]);
  const bool focused = (shift & 0x100) != 0;
  LineState state;
  state.Orientation = orientation;
  const bool vertical = IsVertical(state);

  auto applyAndPin = [&](const Move& m) {
    Apply(line, m);
    if (!focused) return;
    if (auto pin = PinLine(line, orientation)) {
      Apply(line, *pin);
      REQUIRE(pin->value == 0);
    }
  };

  if (auto step = KeyStep(key, shift, line)) {
    const std::int64_t before = step->edge == Move::Edge::Left ? line.Left : line.Top;
    const std::int64_t moved = step->value - before;
    REQUIRE(moved >= -10 && moved <= 10);
    applyAndPin(*step);
  }
  int tests = 0;
  for (WrapLine wrap; !wrap.Done(); ++tests) {
    if (auto m = wrap.Next(line, screen)) applyAndPin(*m);
  }
  REQUIRE(tests == 4);
  if (line.Width >= 0 && line.Height >= 0 && screen.Width >= 0 && screen.Height >= 0) {
    REQUIRE(line.Top >= -line.Height && line.Top <= screen.Height);
    REQUIRE(line.Left >= -line.Width && line.Left <= screen.Width);
  }

  const std::int32_t coordinate = LineCoordinate(line, orientation);
  REQUIRE(coordinate == (vertical ? std::clamp<std::int64_t>(std::int64_t{line.Left} + line.Width,
                                                             INT32_MIN, INT32_MAX)
                                  : line.Top));
  const std::string text = ReadoutText(answer, orientation, coordinate);
  REQUIRE(ReadBack(text) == coordinate);
  REQUIRE(text.compare(0, answer.size(), answer) == 0);

  const Point below = PlaceInfoBelow(line, orientation);
  const Point beside = PlaceInfoBeside(line, bubbleW, bubbleH, screen, orientation);
  REQUIRE((vertical ? below.Top : below.Left) == 0);
  REQUIRE((vertical ? beside.Top : beside.Left) == 0);
  if (!(beside == below) && line.Width >= 0 && line.Height >= 0 && bubbleW >= 0 && bubbleH >= 0) {
    // Not after the line, so wholly before it.
    REQUIRE(vertical ? beside.Left <= line.Left : beside.Top <= line.Top);
  }

  REQUIRE(MoveToStart(state).value == 0);
  const std::int64_t extent = vertical ? screen.Width : screen.Height;
  const std::int64_t offCentre = 2 * std::int64_t{MoveToCentre(state, screen).value} - extent;
  REQUIRE(offCentre >= -1 && offCentre <= 1);
  const std::int64_t thickness = vertical ? line.Width : line.Height;
  REQUIRE(MoveToEnd(state, line, screen).value ==
          std::clamp<std::int64_t>(extent - thickness, INT32_MIN, INT32_MAX));

  const Prompt prompt = MoveToTypedPrompt(state, line);
  REQUIRE(ToIntDef(prompt.initial, 12345) == (vertical ? coordinate : line.Top));
  if (auto typed = MoveToTyped(state, line, screen, {true, answer})) {
    if (!vertical && screen.Height >= 0) {
      REQUIRE(typed->value >= 0 && typed->value <= screen.Height);
    }
    if (vertical && screen.Width >= 0 && line.Width >= 0) {
      REQUIRE(std::int64_t{typed->value} + line.Width <= screen.Width);
    }
  } else {
    REQUIRE(TrimControls(answer).empty());
  }
  REQUIRE(!MoveToTyped(state, line, screen, {false, answer}));

  const auto name = RenameLine({true, answer});
  REQUIRE(name.has_value());
  REQUIRE(name->empty() == TrimControls(answer).empty());
  REQUIRE(name->empty() || (name->front() == '[' && name->back() == ']'));
  return 0;
}
