/*
 * Checks the two trimming functions: TrimSet strips a given set of characters, TrimControls strips
 * codes up to 32. Both work inwards from the ends and stop at the first character they do not
 * strip.
 */
#include <gtest/gtest.h>

#include <string>

#include "logic/line_logic.h"
#include "printers.h"

namespace guideline {
namespace {

struct TextCase {
  std::string in, expected;
};

TEST(TrimSet, StripsNameCharactersFromBothEndsOnly) {
  const TextCase cases[] = {
      {"Top", "Top"},
      {"[Top]", "Top"},
      {"[[Top]]", "Top"},
      {" [ Top ] ", "Top"},
      {"[ ]", ""},
      {"]]][[[", ""},
      {"", ""},
      {"[a b]", "a b"},
      {"[a]b", "a]b"},
      {"a[1]b", "a[1]b"},
      {"\t[x] ]", "\t[x"},  // a tab is no name character: it stops the stripping
      {"[x]\t", "x]\t"},
      {"[Ёлка 🎄]", "Ёлка 🎄"},  // multi-byte characters are left whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Visible(c.in));
    EXPECT_EQ(TrimSet(NameTrimChars, c.in), c.expected);
  }
}

// The set is a collection of characters, not a prefix or suffix to match. An empty set strips
// nothing, spaces included.
TEST(TrimSet, StripsOnlyTheGivenSet) {
  EXPECT_EQ(TrimSet("ab", "abcab"), "c");
  EXPECT_EQ(TrimSet("", " x "), " x ");
  EXPECT_EQ(TrimSet("x", "xxx"), "");
}

// The row with NULs passes its length of 12, since a plain literal would end at the first NUL.
TEST(TrimControls, StripsCodesUpTo32AndKeepsTheMiddle) {
  const TextCase cases[] = {
      {"abc", "abc"},
      {"  a b  ", "a b"},
      {std::string("\0\x01\t a\tb \r\n\x1f\0", 12), "a\tb"},
      {" \t\r\n ", ""},
      {"", ""},
      {"\x7f"
       "a\x7f",
       "\x7f"
       "a\x7f"},  // DEL is above 32
      {" Ж ", "Ж"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Visible(c.in));
    EXPECT_EQ(TrimControls(c.in), c.expected);
  }
}

}  // namespace
}  // namespace guideline
