/*
 * Checks ToIntDef, which turns decimal or hexadecimal text into an int32 and hands back the
 * caller's default when the text is not a number as a whole. The tests are tables run through one
 * helper with one fixed default, grouped by sign, range, prefix, stray characters and trimming.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "logic/line_logic.h"
#include "printers.h"

namespace guideline {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// Distinct from every value the cases parse, so a failed conversion shows as such.
constexpr std::int32_t kDefault = -777;

struct Case {
  std::string text;
  std::int32_t expected;
};

// Every row gets the same default, so a row expecting kDefault means that the conversion failed.
void CheckAll(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(Visible(c.text));
    EXPECT_EQ(ToIntDef(c.text, kDefault), c.expected);
  }
}

TEST(ToIntDef, ReadsDecimalWithOptionalSign) {
  CheckAll({
      {"0", 0},
      {"7", 7},
      {"007", 7},
      {"00000000000000000000042", 42},
      {"+5", 5},
      {"-5", -5},
      {"-0", 0},
      {"+0", 0},
  });
}

// Length is no measure of range: "0002147483647" has more digits than the limit and still fits.
// Decimal text is not read as an unsigned pattern, so 4294967295 fails.
TEST(ToIntDef, AcceptsTheWholeInt32RangeAndNothingBeyond) {
  CheckAll({
      {"2147483647", kMax},
      {"-2147483648", kMin},
      {"+2147483647", kMax},
      {"2147483648", kDefault},
      {"-2147483649", kDefault},
      {"4294967295", kDefault},
      {"4294967296", kDefault},
      {"99999999999999999999999", kDefault},
      {"0002147483647", kMax},
  });
}

TEST(ToIntDef, ReadsHexBehindEachPrefix) {
  CheckAll({
      {"$10", 16},
      {"x10", 16},
      {"X10", 16},
      {"0x10", 16},
      {"0X10", 16},
      {"$aBcDeF", 0xABCDEF},
      {"0x0", 0},
      {"$7FFFFFFF", kMax},
  });
}

// Eight significant digits fill the 32 bits, and the top bit becomes the sign: $80000000 is kMin.
// A ninth significant digit fails, while zeros in front do not count.
TEST(ToIntDef, ReadsHexAsA32BitPatternWithAnyNumberOfLeadingZeros) {
  CheckAll({
      {"$FFFFFFFF", -1},
      {"$0FFFFFFFF", -1},
      {"$80000000", kMin},
      {"$000000001", 1},
      {"0x00000000000000000000FF", 255},
      {"$100000000", kDefault},
      {"$FFFFFFFF0", kDefault},
      {"x123456789", kDefault},
  });
}

TEST(ToIntDef, FailsOnSignInFrontOfHexPrefix) {
  CheckAll({
      {"-$10", kDefault},
      {"+$10", kDefault},
      {"-0x5", kDefault},
      {"+0x5", kDefault},
      {"-x5", kDefault},
  });
}

TEST(ToIntDef, FailsOnPrefixOrSignWithoutDigits) {
  CheckAll({
      {"", kDefault},
      {"$", kDefault},
      {"x", kDefault},
      {"0x", kDefault},
      {"0X", kDefault},
      {"-", kDefault},
      {"+", kDefault},
      {"$ ", kDefault},
  });
}

// A prefix is accepted once and with at most one zero before the x. Some literals are split
// because an escape would otherwise take in the digit after it: "\x7f" followed by 5 would be read
// as one longer hex escape.
TEST(ToIntDef, FailsOnAnyOtherCharacter) {
  CheckAll({
      {"12abc", kDefault},
      {"abc", kDefault},
      {"1 2", kDefault},
      {"1\t2", kDefault},
      {"+-5", kDefault},
      {"--5", kDefault},
      {"$-1", kDefault},
      {"$G", kDefault},
      {"0x0x1", kDefault},
      {"00x10", kDefault},
      {"1e3", kDefault},
      {"1.0", kDefault},
      {"\x7f"
       "5",
       kDefault},                  // DEL is not a control character to strip
      {"\xd9\xa1", kDefault},      // ARABIC-INDIC DIGIT ONE
      {"\xef\xbc\x91", kDefault},  // FULLWIDTH DIGIT ONE
      {std::string("4\0"
                   "2",
                   3),
       kDefault},  // NUL inside the number
  });
}

// Stripping comes before the sign and prefix are read, so " $FF " is still hexadecimal. Text with
// nothing left fails like an empty one.
TEST(ToIntDef, StripsCodesUpTo32AtBothEnds) {
  CheckAll({
      {"  42  ", 42},
      {"\t\r\n42\x1f", 42},
      {std::string("\0\0"
                   "42\0",
                   5),
       42},
      {"\x01-7\x20", -7},
      {" $FF ", 255},
      {" \t ", kDefault},
  });
}

// The default may itself be an ordinary number or an int32 limit, so no value is reserved to
// signal failure.
TEST(ToIntDef, ReturnsTheDefaultGiven) {
  EXPECT_EQ(ToIntDef("junk", 0), 0);
  EXPECT_EQ(ToIntDef("junk", kMin), kMin);
  EXPECT_EQ(ToIntDef("12", kMin), 12);
}

}  // namespace
}  // namespace guideline
