// The keypad's digit keys as Windows hands them to a program, which both backends follow:
// digits with NumLock on, their other function with Shift (Shift then counts as
// released), and their other function with the modifiers as held without NumLock.
#include "platform/keypad.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace platform {
namespace {

constexpr int Clear = 0x0C, Home = 0x24, Insert = 0x2D, Delete = 0x2E;

struct Case {
  const char* name;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
  int function;
  bool numLock;
  ShiftState held;
  KeyStroke expected;
};

const Case cases[] = {
    {"TwoIsADigitWithNumLock", VK_DOWN, true, 0, {0x62, 0}},
    {"EightIsADigitWithNumLock", VK_UP, true, 0, {0x68, 0}},
    {"Zero", Insert, true, 0, {0x60, 0}},
    {"Five", Clear, true, 0, {0x65, 0}},
    {"Seven", Home, true, 0, {0x67, 0}},
    {"ThePoint", Delete, true, 0, {0x6E, 0}},
    {"CtrlAndAltStayWithTheDigit", VK_LEFT, true, ssCtrl | ssAlt, {0x64, ssCtrl | ssAlt}},
    {"ShiftGivesTheArrowWithoutShift", VK_DOWN, true, ssShift, {VK_DOWN, 0}},
    {"ShiftAndCtrlGiveTheArrowWithCtrl", VK_RIGHT, true, ssShift | ssCtrl, {VK_RIGHT, ssCtrl}},
    {"ArrowWithoutNumLock", VK_UP, false, 0, {VK_UP, 0}},
    {"ShiftStaysWithoutNumLock", VK_UP, false, ssShift, {VK_UP, ssShift}},
    {"AllModifiersStayWithoutNumLock",
     VK_LEFT,
     false,
     ssShift | ssCtrl | ssAlt,
     {VK_LEFT, ssShift | ssCtrl | ssAlt}},
};

class KeypadTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeypadTest, AsWindowsHandsItOver) {
  const Case& c = GetParam();
  ASSERT_TRUE(IsKeypadFunction(c.function));
  const KeyStroke got = KeypadKey(c.function, c.numLock, c.held);
  EXPECT_EQ(got.key, c.expected.key);
  EXPECT_EQ(got.shift, c.expected.shift);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeypadTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeypadFunctionTest, OnlyTheDigitKeysOtherFunctions) {
  for (int key : {0x0D, 0x20, int{'A'}, int{'2'}, 0x62, 0x70})
    EXPECT_FALSE(IsKeypadFunction(key)) << key;
}

}  // namespace
}  // namespace platform
