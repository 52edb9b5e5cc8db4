// The bubble's oval: the rows of CreateEllipticRgn's region, as the Windows program gets
// them. The table was measured under Wine 8 with tests/e2e/ellipse_probe (built by the
// win32 preset): `wine ellipse_probe.exe 0,0,70,60 ...` prints the region's rectangles
// from GetRegionData, one "[left,y,right,y+1]" per pixel row (right excluded), written here as
// "y:left-right". The Wine suite (tests/e2e/test_wine_program.py) repeats the comparison live, and
// with the real bubble's X shape.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/ellipse_region.h"

namespace {

using platform::EllipticRegionSpans;
using platform::RowSpan;

struct Measured {
  struct {
    int left, top, right, bottom;
  } rect;
  std::string rows;  // "y:left-right" per row, as the probe prints them
};

std::vector<RowSpan> Parse(const std::string& text) {
  std::vector<RowSpan> rows;
  std::istringstream in(text);
  RowSpan r;
  char colon, dash;
  while (in >> r.y >> colon >> r.left >> dash >> r.right) rows.push_back(r);
  return rows;
}

const std::vector<Measured> SystemRegions = {
    {{0, 0, 1, 1}, ""},
    {{0, 0, 2, 2}, "0:0-1"},
    {{0, 0, 3, 3}, "0:0-2 1:0-2"},
    {{0, 0, 4, 4}, "0:1-2 1:0-3 2:1-2"},
    {{0, 0, 4, 3}, "0:0-3 1:0-3"},
    {{0, 0, 7, 2}, "0:0-6"},
    {{0, 0, 2, 5}, "0:0-1 1:0-1 2:0-1 3:0-1"},
    {{0, 0, 7, 4}, "0:1-5 1:0-6 2:1-5"},
    {{0, 0, 9, 4}, "0:2-6 1:0-8 2:2-6"},
    {{0, 0, 10, 10}, "0:3-6 1:1-8 2:1-8 3:0-9 4:0-9 5:0-9 6:1-8 7:1-8 8:3-6"},
    {{0, 0, 70, 60},
     "0:28-41 1:24-45 2:21-48 3:18-51 4:16-53 5:15-54 6:13-56 7:12-57 8:10-59 9:9-60 "
     "10:8-61 11:7-62 12:6-63 13:6-63 14:5-64 15:4-65 16:4-65 17:3-66 18:3-66 19:2-67 "
     "20:2-67 21:1-68 22:1-68 23:1-68 24:1-68 25:0-69 26:0-69 27:0-69 28:0-69 29:0-69 "
     "30:0-69 31:0-69 32:0-69 33:0-69 34:1-68 35:1-68 36:1-68 37:1-68 38:2-67 39:2-67 "
     "40:3-66 41:3-66 42:4-65 43:4-65 44:5-64 45:6-63 46:6-63 47:7-62 48:8-61 49:9-60 "
     "50:10-59 51:12-57 52:13-56 53:15-54 54:16-53 55:18-51 56:21-48 57:24-45 58:28-41"},
    {{0, 0, 71, 61},
     "0:29-41 1:24-46 2:21-49 3:19-51 4:17-53 5:15-55 6:13-57 7:12-58 8:11-59 9:10-60 "
     "10:9-61 11:8-62 12:7-63 13:6-64 14:5-65 15:4-66 16:4-66 17:3-67 18:3-67 19:2-68 "
     "20:2-68 21:1-69 22:1-69 23:1-69 24:1-69 25:0-70 26:0-70 27:0-70 28:0-70 29:0-70 "
     "30:0-70 31:0-70 32:0-70 33:0-70 34:0-70 35:1-69 36:1-69 37:1-69 38:1-69 39:2-68 "
     "40:2-68 41:3-67 42:3-67 43:4-66 44:4-66 45:5-65 46:6-64 47:7-63 48:8-62 49:9-61 "
     "50:10-60 51:11-59 52:12-58 53:13-57 54:15-55 55:17-53 56:19-51 57:21-49 58:24-46 "
     "59:29-41"},
    {{0, 0, 100, 30},
     "0:37-62 1:28-71 2:22-77 3:17-82 4:14-85 5:11-88 6:8-91 7:6-93 8:4-95 9:3-96 "
     "10:2-97 11:1-98 12:1-98 13:0-99 14:0-99 15:0-99 16:1-98 17:1-98 18:2-97 19:3-96 "
     "20:4-95 21:6-93 22:8-91 23:11-88 24:14-85 25:17-82 26:22-77 27:28-71 28:37-62"},
    {{5, 7, 75, 67},
     "7:33-46 8:29-50 9:26-53 10:23-56 11:21-58 12:20-59 13:18-61 14:17-62 15:15-64 "
     "16:14-65 17:13-66 18:12-67 19:11-68 20:11-68 21:10-69 22:9-70 23:9-70 24:8-71 "
     "25:8-71 26:7-72 27:7-72 28:6-73 29:6-73 30:6-73 31:6-73 32:5-74 33:5-74 34:5-74 "
     "35:5-74 36:5-74 37:5-74 38:5-74 39:5-74 40:5-74 41:6-73 42:6-73 43:6-73 44:6-73 "
     "45:7-72 46:7-72 47:8-71 48:8-71 49:9-70 50:9-70 51:10-69 52:11-68 53:11-68 "
     "54:12-67 55:13-66 56:14-65 57:15-64 58:17-62 59:18-61 60:20-59 61:21-58 62:23-56 "
     "63:26-53 64:29-50 65:33-46"},
    {{-3, -2, 20, 11},
     "-2:4-12 -1:1-15 0:-1-17 1:-2-18 2:-3-19 3:-3-19 4:-3-19 5:-3-19 6:-2-18 7:-1-17 "
     "8:1-15 9:4-12"},
};

TEST(EllipticRegion, MatchesTheSystemsRegionRowForRow) {
  for (const Measured& m : SystemRegions) {
    const auto& [left, top, right, bottom] = m.rect;
    SCOPED_TRACE(testing::Message() << left << "," << top << "," << right << "," << bottom);
    EXPECT_EQ(EllipticRegionSpans(left, top, right, bottom), Parse(m.rows));
  }
}

// The faults the Qt program's bubble oval had: a one-pixel spike at the middle of the left edge
// (a row reaching column 0 alone) and an empty top row.
TEST(EllipticRegion, TheBubblesOvalHasAFlatSideAndAFilledTopRow) {
  const std::vector<RowSpan> rows = EllipticRegionSpans(0, 0, 70, 60);
  ASSERT_EQ(rows.size(), 59u);
  EXPECT_EQ(rows.front().y, 0);
  EXPECT_GT(rows.front().right, rows.front().left);
  int leftmost = 0;
  for (const RowSpan& r : rows) leftmost += r.left == 0;
  EXPECT_EQ(leftmost, 9);
}

TEST(EllipticRegion, IsSymmetricAndStaysInsideTheRectangleLessOnePixel) {
  for (int w = 1; w <= 80; ++w)
    for (int h = 1; h <= 80; ++h) {
      SCOPED_TRACE(testing::Message() << w << "x" << h);
      const std::vector<RowSpan> rows = EllipticRegionSpans(10, 20, 10 + w, 20 + h);
      ASSERT_EQ(rows.size(), w >= 2 && h >= 2 ? static_cast<std::size_t>(h - 1) : 0u);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowSpan& r = rows[i];
        const RowSpan& mirror = rows[rows.size() - 1 - i];
        ASSERT_EQ(r.y, 20 + static_cast<int>(i));
        ASSERT_LT(r.left, r.right);
        ASSERT_GE(r.left, 10);
        ASSERT_LE(r.right, 10 + w - 1);
        ASSERT_EQ(r.left - 10, 10 + w - 1 - r.right);  // left and right mirror each other
        ASSERT_EQ(r.left, mirror.left);                // and top and bottom
        ASSERT_EQ(r.right, mirror.right);
      }
    }
}

TEST(EllipticRegion, ReversedCornersAndHugeRectanglesAreSafe) {
  EXPECT_EQ(EllipticRegionSpans(70, 60, 0, 0), EllipticRegionSpans(0, 0, 70, 60));
  EXPECT_TRUE(EllipticRegionSpans(5, 5, 5, 5).empty());
  const std::vector<RowSpan> huge = EllipticRegionSpans(-2000000000, 0, 2000000000, 3);
  ASSERT_EQ(huge.size(), 2u);
  EXPECT_EQ(huge[0].right - huge[0].left, 32767);
}

}  // namespace
