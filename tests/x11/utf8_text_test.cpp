// What the X11 backend writes into _NET_WM_NAME, which must be UTF-8: every byte outside a
// well-formed sequence becomes U+FFFD, everything else stays as it was.
#include "platform/x11/utf8_text.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* Replacement = "\xEF\xBF\xBD";

std::string Times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ValidUtf8, KeepsWellFormedTextAndReplacesEachStrayByte) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"Top [a]", "Top [a]"},
      {"Линия 線 📏", "Линия 線 📏"},
      {"a\xFF"
       "b",
       "a" + std::string(Replacement) + "b"},
      {"\xE2\x82", Times(2, Replacement)},                              // cut short
      {"\xC0\xAF", Times(2, Replacement)},                              // overlong
      {"\xED\xA0\x80", Times(3, Replacement)},                          // a surrogate
      {"\xF4\x90\x80\x80", Times(4, Replacement)},                      // beyond U+10FFFF
      {"\xE2\x82\xAC\x80", "\xE2\x82\xAC" + std::string(Replacement)},  // € and a stray byte
  };
  for (const auto& c : cases) EXPECT_EQ(platform::x11::ValidUtf8(c.in), c.out) << c.in;
}

}  // namespace
