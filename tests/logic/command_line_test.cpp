/*
 * Pins down how SplitCommandLine turns a raw command line into arguments: the program path is
 * dropped, blanks separate, quotes group and vanish, and overlong arguments are cut. Short inputs
 * run through CheckAll, which labels a failure with the line itself. The long-run tests use
 * LongCase labels instead and build their inputs from repeated characters around the 4096-unit
 * limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logic/line_logic.h"
#include "printers.h"

namespace guideline {
namespace {

using Args = std::vector<std::string>;

struct Case {
  std::string line;
  Args expected;
};

void CheckAll(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(Visible(c.line));
    EXPECT_EQ(SplitCommandLine(c.line), c.expected);
  }
}

// n counts copies, not bytes: 4096 copies of a two-byte letter make 8192 bytes.
std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// An empty pair of quotes in front is skipped before the path is read, so in the fifth case prog
// is still the path and only a remains.
TEST(SplitCommandLine, SkipsTheProgramPath) {
  CheckAll({
      {"", {}},
      {"prog", {}},
      {"prog 1 100 Top", {"1", "100", "Top"}},
      {R"("C:\Program Files\guideline.exe" 1)", {"1"}},
      {"\"\" prog a", {"a"}},
      {"\"prog a", {}},  // the unclosed quote keeps the rest inside the path
  });
}

TEST(SplitCommandLine, SeparatesAtEveryCodeFrom1To32) {
  // The literal is split after \x01 and \x1f because a hex escape takes in every hex digit that
  // follows; "\x01b" would be the single byte 0x1b. Code 127 is no separator and stays an
  // argument.
  CheckAll({
      {"  prog\t a\t\tb  ", {"a", "b"}},
      {"prog a\x01"
       "b\x1f"
       "c\r\nd",
       {"a", "b", "c", "d"}},
      {"prog \x7f", {"\x7f"}},
  });
}

TEST(SplitCommandLine, EndsAtTheFirstNul) {
  // The explicit length 10 carries the embedded NUL into the string; without it the constructor
  // would stop there. The second case shows that an open quote does not carry reading past the
  // NUL.
  CheckAll({
      {std::string("prog a\0b c", 10), {"a"}},
      {std::string("prog \"a\0b\"", 10), {"a"}},
  });
}

// Quotes only switch blanks between separating and ordinary, so quoted and bare pieces that touch
// form one argument: a"b c"d gives ab cd.
TEST(SplitCommandLine, KeepsBlanksInsideQuotesAndDropsTheQuotes) {
  CheckAll({
      {"prog \"a b\"", {"a b"}},
      {"prog \"[a b]\" x", {"[a b]", "x"}},
      {"prog a\"b c\"d", {"ab cd"}},
      {R"(prog "a"" b")", {"a b"}},
      {"prog a\"\"b", {"ab"}},
      {"prog a\"\" b", {"a", "b"}},
      {"prog \"\t tab\"", {"\t tab"}},
      {"prog \" \"", {" "}},
      {R"(prog a\"b c")", {"a\\b c"}},  // a backslash is an ordinary character
  });
}

// An empty pair where an argument would start yields nothing, not an empty argument. With three
// quotes the first two are skipped and the third opens the quoted text.
TEST(SplitCommandLine, SkipsPairsOfQuotesInFrontOfAnArgument) {
  CheckAll({
      {"prog \"\"", {}},
      {"prog \"\" x", {"x"}},
      {R"(prog "" ""  "" x)", {"x"}},
      {R"(prog """"x)", {"x"}},
      {"prog x \"\"", {"x"}},
      {R"(prog """a b")", {"a b"}},
  });
}

TEST(SplitCommandLine, AnUnmatchedQuoteRunsToTheEnd) {
  CheckAll({
      {"prog a \"", {"a"}},  // it comes out empty, which ends the list
      {R"(prog a """)", {"a"}},
      {"prog ab\"", {"ab"}},
      {"prog a \" b", {"a", " b"}},
      {"prog a \" ", {"a", " "}},
  });
}

// Invalid UTF-8 is neither replaced nor dropped, and a blank after an incomplete sequence still
// separates.
TEST(SplitCommandLine, PassesUtf8AndStrayBytesThroughUntouched) {
  CheckAll({
      {"prog 0 10 \"Ёлка 🎄\"", {"0", "10", "Ёлка 🎄"}},
      {"prog \xff \xc3", {"\xff", "\xc3"}},
      {"prog a\xc3\" b\"", {"a\xc3 b"}},  // a broken sequence does not swallow the quote
      {"prog \xe2\x82 x", {"\xe2\x82", "x"}},
  });
}

TEST(SplitCommandLine, ReturnsEveryArgument) {
  CheckAll({{"prog 1 2 3 4 5", {"1", "2", "3", "4", "5"}}});
}

// Long runs, labelled because the lines themselves are unreadable in a trace.
struct LongCase {
  const char* label;
  std::string line;
  Args expected;
};

// Units match UTF-16 rather than bytes: a Cyrillic letter counts one, an emoji two, a stray byte
// one. After 4095 letters an emoji would reach 4097, so it moves whole to the next argument; after
// 4094 it just fits. Dropped quotes count nothing. The program path is cut too, so its 4097th
// letter becomes the first argument.
TEST(SplitCommandLine, ContinuesAnArgumentOver4096UnitsAsTheNextOne) {
  const std::string a4096(4096, 'a');
  const LongCase cases[] = {
      {"4096 plain", "p " + a4096, {a4096}},
      {"4097 plain", "p " + a4096 + "b c", {a4096, "b", "c"}},
      {"8193 plain", "p " + a4096 + a4096 + "b", {a4096, a4096, "b"}},
      {"4096 Cyrillic", "p " + Repeat("Ж", 4096), {Repeat("Ж", 4096)}},
      {"4097 Cyrillic", "p " + Repeat("Ж", 4097), {Repeat("Ж", 4096), "Ж"}},
      {"2048 emoji", "p " + Repeat("😀", 2048), {Repeat("😀", 2048)}},
      {"emoji at the cut", "p " + std::string(4095, 'a') + "😀b", {std::string(4095, 'a'), "😀b"}},
      {"emoji just fits",
       "p " + std::string(4094, 'a') + "😀b",
       {std::string(4094, 'a') + "😀", "b"}},
      {"4097 stray bytes", "p " + std::string(4097, '\xff'), {std::string(4096, '\xff'), "\xff"}},
      {"quotes add nothing",
       "p \"\"" + std::string(2048, 'a') + "\"\"" + std::string(2048, 'a'),
       {a4096}},
      {"program path", std::string(4097, 'p') + " x", {"p", "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(SplitCommandLine(c.line), c.expected);
  }
}

// The cut does not close the quote, so a blank right after it is kept as text. When the quote
// closes exactly at the limit, a following b starts a new argument instead of joining the full
// one.
TEST(SplitCommandLine, ContinuesAnOverlongQuotedStretchStillQuoted) {
  const std::string a4096(4096, 'a');
  const LongCase cases[] = {
      {"blank kept after the cut", "p \"" + a4096 + " b\" c", {a4096, " b", "c"}},
      {"stretch that just fits", "p \"" + a4096 + "\" c", {a4096, "c"}},
      {"unquoted text after a full stretch", "p \"" + a4096 + "\"b", {a4096, "b"}},
      {"two cuts", "p \"" + a4096 + a4096 + " x\"", {a4096, a4096, " x"}},
      {"emoji at the cut",
       "p \"" + std::string(4095, 'a') + "😀 x\"",
       {std::string(4095, 'a'), "😀 x"}},
      {"unclosed", "p \"" + a4096 + " ", {a4096, " "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(SplitCommandLine(c.line), c.expected);
  }
}

}  // namespace
}  // namespace guideline
