// The label rules on a font of 5 pixels per character and 10 per line: where each line
// of a caption goes in a label, wrapped and centred as the bubble's label is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/label_layout.h"

namespace platform {
// GoogleTest looks for PrintTo in the namespace of its argument's type, so this must stay in
// namespace platform. Elsewhere it would not be found and a failed match would lose this readable
// form.
void PrintTo(const LabelLine& line, std::ostream* os) {
  *os << "{x=" << line.x << " y=" << line.y << " width=" << line.width;
  for (const LabelRun& run : line.runs) *os << " \"" << run.text << "\"@" << run.x;
  *os << "}";
}
}  // namespace platform

namespace {

using platform::LabelLine;
using platform::LabelOptions;
using platform::LayOutLabel;

class FiveByTen final : public platform::TextMeasure {
 public:
  int Width(std::string_view text) override {
    // Counts calls, not characters measured; AHugeNameIsMeasuredLinearly puts a limit on the
    // total.
    ++calls;
    int n = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and add nothing: "Линия" is ten bytes
    // but five characters, so it measures 25 pixels.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;  // characters, not bytes
    return 5 * n;
  }
  int LineHeight() override { return 10; }
  int AverageCharWidth() override { return 5; }
  int calls = 0;
};

// A line without tabs: one run at the line's x.
LabelLine Line(int x, int y, const std::string& text, int characters) {
  // The caller gives the character count because text.size() counts bytes and would double the
  // width of Cyrillic. A run's x is measured from the label's edge, not from the start of its
  // line, so both get the same x.
  return {x, y, 5 * characters, {{text, x}}};
}

// Both options must be off by default: the case that sets only centred expects no wrapping, and
// those that pass {} expect text from the top left.
constexpr LabelOptions Bubble{.centred = true, .wordWrap = true};

struct LayoutCase {
  const char* name;
  std::string caption;
  int width, height;
  LabelOptions options;
  // Top to bottom. An empty vector means that nothing is laid out, while a blank line inside a
  // caption still takes an entry, with width 0 and no runs.
  std::vector<LabelLine> lines;
};

class LabelLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LabelLayout, PlacesEachLine) {
  const LayoutCase& c = GetParam();
  FiveByTen measure;
  EXPECT_THAT(LayOutLabel(c.caption, c.width, c.height, c.options, measure),
              ::testing::ElementsAreArray(c.lines));
}

// 14 characters fit the 70-pixel width; 6 lines the 60-pixel height.
INSTANTIATE_TEST_SUITE_P(
    Rules, LabelLayout,
    ::testing::Values(
        LayoutCase{"EmptyCaptionShowsNothing", "", 70, 60, Bubble, {}},
        LayoutCase{"OneLineCentredBothWays", "y=200", 70, 60, Bubble, {Line(22, 25, "y=200", 5)}},
        LayoutCase{"CarriageReturnBreaksAndKeepsTheBlankAfterIt",
                   "Top\r y=200",
                   70,
                   60,
                   Bubble,
                   {Line(27, 20, "Top", 3), Line(20, 30, " y=200", 6)}},
        LayoutCase{"CrLfIsOneBreak",
                   "a\r\nb",
                   70,
                   60,
                   Bubble,
                   {Line(32, 20, "a", 1), Line(32, 30, "b", 1)}},
        LayoutCase{
            "LfAloneAndCrCrBreakToo",
            "a\nb\r\rc",
            70,
            60,
            Bubble,
            {Line(32, 10, "a", 1), Line(32, 20, "b", 1), {35, 30, 0, {}}, Line(32, 40, "c", 1)}},
        LayoutCase{"TabsStopEveryEightCharacters",
                   "a\tb\r\tc\r12345678\td",
                   200,
                   30,
                   {},
                   {{0, 0, 45, {{"a", 0}, {"b", 40}}},
                    {0, 10, 45, {{"c", 40}}},
                    {0, 20, 85, {{"12345678", 0}, {"d", 80}}}}},
        LayoutCase{"WrapsBetweenWordsToTheWidth",
                   "aaaa bbbb cccc dddd",
                   70,
                   60,
                   Bubble,
                   {Line(0, 20, "aaaa bbbb cccc", 14), Line(25, 30, "dddd", 4)}},
        LayoutCase{"BlanksAtABreakAreDropped",
                   "aaaaaaaaaaaaa    b  ",
                   70,
                   60,
                   Bubble,
                   {Line(2, 20, "aaaaaaaaaaaaa", 13), Line(27, 30, "b  ", 3)}},
        LayoutCase{"ALongWordStaysWholeAndIsCutAtBothSides",
                   "ab abcdefghijklmnopqrst cd",
                   70,
                   60,
                   Bubble,
                   {Line(30, 15, "ab", 2), Line(-15, 25, "abcdefghijklmnopqrst", 20),
                    Line(30, 35, "cd", 2)}},
        LayoutCase{"CyrillicCountsCharacters",
                   "Линия один два",
                   70,
                   60,
                   Bubble,
                   {Line(0, 25, "Линия один два", 14)}},
        LayoutCase{"AmpersandsAreText", "a&&b&", 70, 60, Bubble, {Line(22, 25, "a&&b&", 5)}},
        LayoutCase{"WithoutWrapALongLineStaysWhole",
                   "aaaa bbbb cccc dddd",
                   70,
                   60,
                   {.centred = true},
                   {Line(-12, 25, "aaaa bbbb cccc dddd", 19)}},
        LayoutCase{"NotCentredStartsAtTheTopLeft",
                   "ab\rc",
                   70,
                   60,
                   {},
                   {Line(0, 0, "ab", 2), Line(0, 10, "c", 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Text taller than the label is cut equally at top and bottom; an odd pixel left over
// goes below, an odd pixel cut off comes from below.
TEST(LabelLayoutOverflow, TheBlocksMiddleIsTheLabelsMiddle) {
  // The expected top is half the space left over, rounded toward zero. Three lines in 60 leave 30
  // pixels, so the first starts at 15. Seven lines in 61 are 9 too tall, so it starts at -4: 4
  // pixels are cut at the top and 5 at the bottom. Rounding down would give -5.
  struct Case {
    int lines, height, top;
  } cases[] = {{1, 60, 25}, {3, 60, 15}, {6, 60, 0}, {12, 60, -30}, {6, 61, 0}, {7, 61, -4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines in " << c.height);
    std::string caption = "x";
    // The caption already holds one line, so c.lines - 1 breaks make c.lines lines, with none at
    // the end.
    for (int i = 1; i < c.lines; ++i) caption += "\rx";
    FiveByTen measure;
    const std::vector<LabelLine> lines = LayOutLabel(caption, 70, c.height, Bubble, measure);
    // Must stop the test on a wrong count, because the loop below indexes lines up to c.lines.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.lines));
    for (int i = 0; i < c.lines; ++i) EXPECT_EQ(lines[i].y, c.top + 10 * i);
  }
}

// A name of 100 000 characters lays out without measuring the text over and over.
TEST(LabelLayoutOverflow, AHugeNameIsMeasuredLinearly) {
  std::string name;
  for (int i = 0; i < 20000; ++i) name += "abcd ";
  FiveByTen measure;
  const std::vector<LabelLine> lines = LayOutLabel(name + "\r y=5", 70, 60, Bubble, measure);
  // Three words take 14 characters, or 70 pixels; a fourth would need 19. So 20000 / 3 gives 6666
  // full lines, one more holds the last two words and one the readout: 6668. All are returned,
  // although the label's height has room for six.
  ASSERT_EQ(lines.size(), 20000u / 3 + 1 + 1);  // three words fit a line
  EXPECT_EQ(lines.back().runs.at(0).text, " y=5");
  // The name has 100 000 characters, so the limit is less than one call per character, or five per
  // word.
  EXPECT_LT(measure.calls, 100000);
}

}  // namespace
