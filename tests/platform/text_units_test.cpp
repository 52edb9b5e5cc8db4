// The platform's count of a text field's length, in UTF-16 units.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_units.h"
#include "tests/logic/printers.h"

namespace platform {
namespace {

TEST(CutToUtf16Units, CountsUtf16UnitsAndNeverSplitsACharacter) {
  struct Case {
    std::string in;
    std::size_t max;
    std::string expected;
  };
  const Case cases[] = {
      {"abc", 2, "ab"},
      {"abc", 3, "abc"},
      {"abc", 99, "abc"},
      {"abc", 0, ""},
      {"ЖЖЖ", 2, "ЖЖ"},  // two bytes, one unit each
      {"€€", 1, "€"},    // three bytes, one unit
      {"ab😀", 3, "ab"},  // an emoji is two units and does not fit in one
      {"ab😀", 4, "ab😀"},
      {"😀😀", 3, "😀"},
      {"😀", 1, ""},
      {"\xff\xfe"
       "ab",
       2, "\xff\xfe"},  // each invalid byte is one character
      {"\xe2\x82"
       "x",
       1, "\xe2"},                      // a truncated sequence is not a character
      {"\xf0\x9f\x98", 2, "\xf0\x9f"},  // not even at the end of the text
      {"\xc0\xaf"
       "x",
       1, "\xc0"},  // an overlong form neither
      {"\xe0\x9f\xbf", 1, "\xe0"},
      {"\xf0\x8f\xbf\xbf", 1, "\xf0"},
      {"\xed\xa0\x80", 2, "\xed\xa0"},  // nor an encoded surrogate
      {"\xf4\x90\x80\x80", 1, "\xf4"},  // nor anything above U+10FFFF
      {"\xf4\x8f\xbf\xbf"
       "a",
       2, "\xf4\x8f\xbf\xbf"},  // U+10FFFF is two units
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Visible(c.in) + " to " + std::to_string(c.max));
    EXPECT_EQ(CutToUtf16Units(c.in, c.max), c.expected);
  }
}

TEST(CutToUtf16Units, CutsAPromptAnswerAt255Units) {
  std::string cyrillic;
  for (int i = 0; i < 300; ++i) cyrillic += "Ж";
  EXPECT_EQ(CutToUtf16Units(cyrillic, 255), cyrillic.substr(0, std::size_t{255} * 2));

  std::string emoji;
  for (int i = 0; i < 200; ++i) emoji += "😀";
  EXPECT_EQ(CutToUtf16Units(emoji, 255), emoji.substr(0, std::size_t{127} * 4));
}

}  // namespace
}  // namespace platform
