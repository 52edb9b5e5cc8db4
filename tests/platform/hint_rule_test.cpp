// The hint's one rule, on a virtual clock: each case is a script of facts at given
// times and of what must show then.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/hint_rule.h"

namespace platform {
namespace {

using Place = HintRule::Place;

// One script line, either a fact fed to the rule or an Expect that checks it. `kind` decides which
// other fields are read; times must not decrease within a script, as the clock is not turned back.
struct Step {
  enum Kind { Move, Leave, Press, Active, Inactive, Open, Close, Expect } kind;
  std::uint64_t at;
  std::optional<Place> shown{};  // Expect: where the hint shows, none for hidden
  int x = 30, y = 40;            // Move
};
Step Moved(std::uint64_t at, int x = 30, int y = 40) { return {Step::Move, at, {}, x, y}; }
// Takes the pointer's position, not the hint's, and adds BelowPointer itself. The defaults match
// Moved's, so Shown(700) after Moved(600, 50, 50) still expects the hint under 30, 40.
Step Shown(std::uint64_t at, int x = 30, int y = 40) {
  return {Step::Expect, at, Place{x, y + HintRule::BelowPointer}};
}
Step Hidden(std::uint64_t at) { return {Step::Expect, at, std::nullopt}; }
Step Fact(Step::Kind kind, std::uint64_t at) { return {kind, at}; }

// PrintTo lets GoogleTest show a case by its name in messages.
struct Case {
  const char* name;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
  std::vector<Step> steps;  // the program is active from 0 unless a case says otherwise
};

// Each limit is checked on both sides: after Moved(0) the hint is hidden at 499, there from 500 to
// 2999 and gone at 3000. A motion at 300 moves the start to 800.
const Case cases[] = {
    {"ShowsAfterRestingHalfASecond", {Moved(0), Hidden(499), Shown(500)}},
    {"MotionRestartsTheRest", {Moved(0), Moved(300, 35, 45), Hidden(799), Shown(800, 35, 45)}},
    {"ShownHintStaysWhereItCameWhenThePointerMoves",
     {Moved(0), Shown(500), Moved(600, 50, 50), Shown(700)}},
    {"GoesAfterTwoAndAHalfSeconds", {Moved(0), Shown(500), Shown(2999), Hidden(3000)}},
    {"DoesNotComeBackUntilThePointerLeft",
     {Moved(0), Hidden(3000), Moved(3100, 31, 40), Hidden(3400), Hidden(3700), Hidden(9000),
      Fact(Step::Leave, 9000), Moved(9100), Shown(9600)}},
    {"GoesOnAClickOrKey",
     {Moved(0), Shown(500), Fact(Step::Press, 600), Hidden(600), Moved(700), Hidden(5000)}},
    {"APressBeforeItShowsCancelsIt", {Moved(0), Fact(Step::Press, 200), Hidden(5000)}},
    {"GoesWhenThePointerLeaves", {Moved(0), Shown(500), Fact(Step::Leave, 800), Hidden(800)}},
    {"LeavingBeforeItShowsCancelsIt", {Moved(0), Fact(Step::Leave, 300), Hidden(5000)}},
    {"NeverWhileTheProgramIsInactive",
     {Fact(Step::Inactive, 0), Moved(0), Hidden(5000), Fact(Step::Active, 5000), Hidden(5499),
      Shown(5500)}},
    {"GoesWhenTheProgramTurnsInactive",
     {Moved(0), Shown(500), Fact(Step::Inactive, 700), Hidden(700)}},
    {"NeverWhileAMenuOrPromptIsOpen",
     {Fact(Step::Open, 0), Moved(0), Hidden(5000), Fact(Step::Close, 5000), Hidden(5499),
      Shown(5500)}},
    {"GoesWhenAMenuOpens", {Moved(0), Shown(500), Fact(Step::Open, 600), Hidden(600)}},
};

class HintRuleTest : public ::testing::TestWithParam<Case> {};

// Waits are ended one by one, each with its own due time, before the step's fact is applied. A
// script that jumps from 0 to 3000 thus still passes through 500. TimePassed must clear or advance
// NextChange, or the loop would not end.
TEST_P(HintRuleTest, FollowsTheScript) {
  HintRule rule;
  // A case for an inactive program overrides this with its own fact at 0.
  rule.ProgramActive(true, 0);
  int index = 0;
  for (const Step& step : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(index++) + " at " + std::to_string(step.at));
    // The clock reaches the step's time: every wait that ends until then has ended.
    while (rule.NextChange() && *rule.NextChange() <= step.at) rule.TimePassed(*rule.NextChange());
    switch (step.kind) {
      case Step::Move:
        rule.PointerMoved(step.x, step.y, step.at);
        break;
      case Step::Leave:
        rule.PointerLeft();
        break;
      case Step::Press:
        rule.Pressed();
        break;
      case Step::Active:
      case Step::Inactive:
        rule.ProgramActive(step.kind == Step::Active, step.at);
        break;
      case Step::Open:
      case Step::Close:
        rule.MenuOrPromptOpen(step.kind == Step::Open, step.at);
        break;
      // EXPECT lets the script run on after a mismatch; the trace names the step.
      case Step::Expect:
        EXPECT_EQ(rule.Shown(), step.shown);
        break;
    }
  }
}

// Case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Script, HintRuleTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
