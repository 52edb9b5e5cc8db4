/*
 * Checks how the program's start arguments become a line. ApplyStartArguments gives a state, an
 * ordered list of assignments and a title; FirstTickMove then takes the same arguments with the
 * state and gives the position to apply once more. Expected lists are put together by small
 * helpers and compared as sequences, so a wrong order fails just as a wrong value does. The last
 * test runs the whole chain, starting from a raw command line.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "logic/line_logic.h"
#include "printers.h"

namespace guideline {
namespace {

using Args = std::vector<std::string>;
using F = StartAssignment::Field;
constexpr ScreenSize kScreen{1024, 768};
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// The colour stays value-initialised here, as the value stays 0 in Paint, so that whole
// assignments can be compared.
StartAssignment Set(F field, std::int32_t value) { return {field, value, {}}; }
StartAssignment Paint(Rgb color) { return {F::Color, 0, color}; }

// These are the assignments made when no position is given: the line starts at 0 along its length,
// takes the screen's size in that direction and is 3 thick. The order of the entries is part of
// what is checked.
const std::vector<StartAssignment> kHorizontalSize = {Paint(Yellow), Set(F::Left, 0),
                                                      Set(F::Width, 1024), Set(F::Height, 3)};
const std::vector<StartAssignment> kVerticalSize = {Paint(Aqua), Set(F::Top, 0),
                                                    Set(F::Height, 768), Set(F::Width, 3)};

// Takes the list by value, so the shared constants stay unchanged. The position goes in front
// because it is expected before the colour and the sizes.
std::vector<StartAssignment> With(StartAssignment first, std::vector<StartAssignment> rest) {
  rest.insert(rest.begin(), first);
  return rest;
}

std::string Label(const Args& args) {
  std::string s = "args:";
  for (const auto& a : args) s += " " + Visible(a);
  return s;
}

// Orientation is clamped to 0 or 1: text that does not parse, zero and negative numbers give 0,
// and positive numbers give 1. A missing position adds no assignment, while one that does not
// parse adds an explicit 0; "2147483648" is such a case, being one past the int32 range. Arguments
// after the third change nothing.
TEST(ApplyStartArguments, OrientationAndPositionGiveTheLineAndItsOrderOfAssignments) {
  struct Case {
    Args args;
    std::int32_t orientation;
    std::vector<StartAssignment> assignments;
  };
  const Case cases[] = {
      {{}, 0, kHorizontalSize},
      {{"0"}, 0, kHorizontalSize},
      {{"-5"}, 0, kHorizontalSize},
      {{"abc"}, 0, kHorizontalSize},
      {{"-2147483648"}, 0, kHorizontalSize},
      {{"1"}, 1, kVerticalSize},
      {{"7"}, 1, kVerticalSize},
      {{"$1"}, 1, kVerticalSize},
      {{"0x1"}, 1, kVerticalSize},
      {{"2147483647"}, 1, kVerticalSize},
      {{" 1 "}, 1, kVerticalSize},
      {{"0", "50"}, 0, With(Set(F::Top, 50), kHorizontalSize)},
      {{"0", "-20"}, 0, With(Set(F::Top, -20), kHorizontalSize)},
      {{"0", "abc"}, 0, With(Set(F::Top, 0), kHorizontalSize)},
      {{"0", "$FFFFFFFF"}, 0, With(Set(F::Top, -1), kHorizontalSize)},
      {{"x", "-2147483648"}, 0, With(Set(F::Top, kMin), kHorizontalSize)},
      {{"1", "100"}, 1, With(Set(F::Left, 100), kVerticalSize)},
      {{"9", "2147483648"}, 1, With(Set(F::Left, 0), kVerticalSize)},
      {{"0", "50", "Top"}, 0, With(Set(F::Top, 50), kHorizontalSize)},
      {{"1", "5", "n", "ignored", "ignored"}, 1, With(Set(F::Left, 5), kVerticalSize)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Label(c.args));
    const StartArguments got = ApplyStartArguments(c.args, kScreen);
    EXPECT_EQ(got.state.Orientation, c.orientation);
    EXPECT_EQ(got.assignments, c.assignments);
    EXPECT_TRUE(got.state.FirstTick);
  }
}

// The odd screen shape tells screen sizes from the fixed thickness: the vertical line takes 100000
// as its height and keeps a width of 3.
TEST(ApplyStartArguments, SizesTheLineToTheScreenGiven) {
  const ScreenSize tall{3, 100000};
  EXPECT_EQ(ApplyStartArguments({}, tall).assignments,
            (std::vector<StartAssignment>{Paint(Yellow), Set(F::Left, 0), Set(F::Width, 3),
                                          Set(F::Height, 3)}));
  EXPECT_EQ(ApplyStartArguments({"1"}, tall).assignments,
            (std::vector<StartAssignment>{Paint(Aqua), Set(F::Top, 0), Set(F::Height, 100000),
                                          Set(F::Width, 3)}));
}

// Brackets and spaces are stripped from both ends until another character stops them, so "[a]b"
// loses its first bracket and keeps the inner one. State and title must both hold the stripped
// name.
TEST(ApplyStartArguments, TheThirdArgumentNamesTheLineBareAndTitlesTheProgram) {
  struct Case {
    Args args;
    std::string name;
  };
  const Case cases[] = {
      {{}, ""},
      {{"0"}, ""},
      {{"0", "50"}, ""},
      {{"0", "50", "Top"}, "Top"},
      {{"0", "50", "[Top]"}, "Top"},
      {{"0", "50", "[[Top]]"}, "Top"},
      {{"1", "50", "[ ]"}, ""},
      {{"0", "50", "[a b]"}, "a b"},
      {{"0", "50", "[a]b"}, "a]b"},
      {{"0", "50", "a[1]b"}, "a[1]b"},
      {{"0", "50", "\tTop ] "}, "\tTop"},
      {{"0", "50", "Ёлка 🎄"}, "Ёлка 🎄"},
      {{"0", "50", "Top", "Bottom"}, "Top"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Label(c.args));
    const StartArguments got = ApplyStartArguments(c.args, kScreen);
    EXPECT_EQ(got.state.LineName, c.name);
    EXPECT_EQ(got.title, c.name);
  }
}

// The name is 2048 repeats of a two-byte and a four-byte UTF-8 character, 12288 bytes in all, so a
// fixed-size buffer or a cut inside a character would show.
TEST(ApplyStartArguments, KeepsALongNameWhole) {
  std::string name;
  for (int i = 0; i < 2048; ++i) name += "Ж😀";
  const StartArguments got = ApplyStartArguments({"0", "1", name}, kScreen);
  EXPECT_EQ(got.state.LineName, name);
  EXPECT_EQ(got.title, name);
}

// Without a second argument there is nothing to move, which differs from a position that does not
// parse: that one gives a move to 0. The state is set by hand, so orientations that start-up would
// never produce can be tried too.
TEST(FirstTickMove, AppliesThePositionAgainAlongTheLinesAxis) {
  struct Case {
    Args args;
    std::int32_t orientation;
    std::optional<Move> expected;
  };
  const Case cases[] = {
      {{}, 0, std::nullopt},
      {{"1"}, 1, std::nullopt},
      {{"0", "50"}, 0, Move{Move::Edge::Top, 50}},
      {{"1", "100"}, 1, Move{Move::Edge::Left, 100}},
      {{"1", "abc", "n"}, 1, Move{Move::Edge::Left, 0}},
      {{"0", "-2147483648"}, 0, Move{Move::Edge::Top, kMin}},
      // Only exactly 1 counts as vertical here; the start-up clamp makes it so.
      {{"2", "7"}, 2, Move{Move::Edge::Top, 7}},
      {{"-1", "7"}, -1, Move{Move::Edge::Top, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Label(c.args) + " orientation " + std::to_string(c.orientation));
    LineState state;
    state.Orientation = c.orientation;
    EXPECT_EQ(FirstTickMove(c.args, state), c.expected);
  }
}

// The quotes keep "[Left edge]" together as one argument and are gone after splitting, as is the
// program name. The same argument list must serve both calls, since the position is read from it a
// second time.
TEST(StartUp, CommandLineToFirstTick) {
  const Args args = SplitCommandLine(R"(guideline.exe 1 "100" "[Left edge]")");
  const StartArguments start = ApplyStartArguments(args, kScreen);
  EXPECT_EQ(start.state.LineName, "Left edge");
  EXPECT_EQ(start.state.Orientation, 1);
  EXPECT_EQ(FirstTickMove(args, start.state), (Move{Move::Edge::Left, 100}));
}

}  // namespace
}  // namespace guideline
