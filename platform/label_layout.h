// How a label lays out its caption, the rules the Windows program's labels follow (its
// DrawText), written once for the backends that draw text themselves and for the
// headless one: lines break at "\r", "\n" or "\r\n"; tabs stop every 8 average
// character widths; with word wrap, lines break between words to the label's width (a
// word wider than that stays whole and, centred, is cut off at both sides); centred, the
// text block's middle is the label's middle both ways (taller text is cut equally at top
// and bottom); every character is drawn literally (an "&" is an "&"). Standard library
// only; the font is whatever the measure says.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The font a label is drawn in, as far as its layout needs it.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // The advance of UTF-8 text (no tab, no line break) laid out as one paragraph.
  virtual int Width(std::string_view utf8) = 0;
  virtual int LineHeight() = 0;        // from one line's top to the next one's
  virtual int AverageCharWidth() = 0;  // the unit of the tab stops
};

// A piece of a line between tabs, drawn with its left edge at x.
struct LabelRun {
  std::string text;
  int x = 0;
  friend bool operator==(const LabelRun&, const LabelRun&) = default;
};

// One line as it is drawn. x and y are the top-left corner of the line's box in label
// pixels (y is the line's top, its baseline is y plus the font's ascent); either may be
// negative or beyond the label, where the line is cut off. Each line is a paragraph of
// its own: its direction comes from its own text, so a right-to-left name can neither
// reverse nor move another line. Each run is shaped on its own; the runs stand at their
// tab stops left to right.
struct LabelLine {
  int x = 0, y = 0, width = 0;
  std::vector<LabelRun> runs;  // x of each run is in label pixels too; empty pieces left out
  friend bool operator==(const LabelLine&, const LabelLine&) = default;
};

struct LabelOptions {
  bool centred = false;   // both ways; otherwise from the top-left corner
  bool wordWrap = false;  // between words, to the label's width
};

// The lines of `caption` in a label of width x height pixels. An empty caption shows no
// line.
std::vector<LabelLine> LayOutLabel(std::string_view caption, int width, int height,
                                   const LabelOptions& options, TextMeasure& measure);

}  // namespace platform
