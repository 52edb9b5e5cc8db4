// X's key symbols and modifier bits as the rules read them: the modifiers each where the
// rules look for it, and the keypad's digit keys by NumLock as on Windows.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <X11/keysym.h>  // after gtest: Xlib defines None and Bool
#include "platform/x11/key_codes.h"

namespace platform::x11 {
namespace {

constexpr unsigned NumLock = Mod2Mask;  // the usual binding; the mask is passed in

struct Case {
  const char* name;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
  KeySym firstLevel;
  unsigned state;
  unsigned numLockMask;
  KeyStroke expected;
};

const Case cases[] = {
    {"PlainArrow", XK_Down, 0, NumLock, {VK_DOWN, 0}},
    {"ShiftIsShift", XK_Up, ShiftMask, NumLock, {VK_UP, ssShift}},
    {"ControlIsCtrl", XK_Left, ControlMask, NumLock, {VK_LEFT, ssCtrl}},
    {"Mod1IsAlt", XK_Right, Mod1Mask, NumLock, {VK_RIGHT, ssAlt}},
    {"AllThree",
     XK_Right,
     ShiftMask | ControlMask | Mod1Mask,
     NumLock,
     {VK_RIGHT, ssShift | ssCtrl | ssAlt}},
    {"LocksAndOtherModifiersAreNoModifiers",
     XK_Up,
     LockMask | Mod4Mask | NumLock,
     NumLock,
     {VK_UP, 0}},
    {"ALetterByItsCapital", XK_q, 0, NumLock, {'Q', 0}},
    {"AKeyWithoutACode", XK_Multi_key, 0, NumLock, {0, 0}},
    // The keypad's 2 and 8: arrows without NumLock, with the modifiers held.
    {"KeypadDownWithoutNumLock", XK_KP_Down, 0, NumLock, {VK_DOWN, 0}},
    {"KeypadUpWithShiftWithoutNumLock", XK_KP_Up, ShiftMask, NumLock, {VK_UP, ssShift}},
    // With NumLock on, digits; Shift makes them arrows and counts as released.
    {"KeypadTwoWithNumLock", XK_KP_Down, NumLock, NumLock, {0x62, 0}},
    {"KeypadEightWithNumLock", XK_KP_Up, NumLock, NumLock, {0x68, 0}},
    {"KeypadEightWithNumLockAndCtrl", XK_KP_Up, NumLock | ControlMask, NumLock, {0x68, ssCtrl}},
    {"KeypadTwoWithNumLockAndShift", XK_KP_Down, NumLock | ShiftMask, NumLock, {VK_DOWN, 0}},
    {"KeypadFourWithNumLockShiftAndCtrl",
     XK_KP_Left,
     NumLock | ShiftMask | ControlMask,
     NumLock,
     {VK_LEFT, ssCtrl}},
    {"KeypadDecimalPointWithNumLock", XK_KP_Delete, NumLock, NumLock, {0x6E, 0}},
    // NumLock bound elsewhere: its bit is the one that counts.
    {"NumLockOnAnotherModifier", XK_KP_Down, Mod3Mask, Mod3Mask, {0x62, 0}},
    {"Mod2WhenNumLockIsOnAnotherModifier", XK_KP_Down, Mod2Mask, Mod3Mask, {VK_DOWN, 0}},
    {"NoNumLockModifierAtAll", XK_KP_Down, Mod2Mask, 0, {VK_DOWN, 0}},
    // A keypad that has digits only.
    {"KeypadDigitSymbol", XK_KP_2, 0, NumLock, {0x62, 0}},
    {"KeypadEnterIsReturn", XK_KP_Enter, 0, NumLock, {0x0D, 0}},
};

class KeyCodesTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeyCodesTest, TranslatesAsTheRulesReadKeys) {
  const Case& c = GetParam();
  const KeyStroke got = TranslateKey(c.firstLevel, c.state, c.numLockMask);
  EXPECT_EQ(got.key, c.expected.key);
  EXPECT_EQ(got.shift, c.expected.shift);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyCodesTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ButtonCase {
  unsigned state;
  ShiftState expected;
};

// The mouse's modifiers go the same way (a click's Shift reaches the rules as ssShift).
TEST(ShiftStateOfTest, EachModifierToItsBit) {
  const ButtonCase cases[] = {{0, 0},
                              {ShiftMask, ssShift},
                              {ControlMask, ssCtrl},
                              {Mod1Mask, ssAlt},
                              {Button1Mask | Mod2Mask | LockMask, 0},
                              {ShiftMask | ControlMask, ssShift | ssCtrl}};
  for (const ButtonCase& c : cases) EXPECT_EQ(ShiftStateOf(c.state), c.expected) << c.state;
}

}  // namespace
}  // namespace platform::x11
