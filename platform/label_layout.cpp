#include "platform/label_layout.h"

#include <algorithm>

namespace platform {

namespace {

// A line's pieces at their tab stops: a tab moves the pen to the next multiple of eight
// average character widths (a pen already on a stop moves a whole stop on).
class LinePen {
 public:
  explicit LinePen(TextMeasure& measure)
      : measure_(measure), tabStop_(std::max(8 * measure.AverageCharWidth(), 1)) {}

  LabelLine Lay(std::string_view text) const {
    LabelLine line;
    int pen = 0;
    std::size_t start = 0;
    while (true) {
      const std::size_t tab = text.find('\t', start);
      const std::string_view piece = text.substr(start, tab - start);
      if (!piece.empty()) {
        line.runs.push_back({std::string(piece), pen});
        pen += measure_.Width(piece);
      }
      if (tab == std::string_view::npos) break;
      pen = (pen / tabStop_ + 1) * tabStop_;
      start = tab + 1;
    }
    line.width = pen;
    return line;
  }

  int Width(std::string_view text) const { return Lay(text).width; }

 private:
  TextMeasure& measure_;
  int tabStop_;
};

bool IsBlank(char c) { return c == ' '; }

// Greedy wrap between words: a word goes on the line when the line with it still fits.
// Blanks at a break are dropped; blanks that begin the caption's line are kept.
void Wrap(std::string_view text, int width, const LinePen& pen, std::vector<std::string>& out) {
  std::size_t wordEnd = 0;
  while (wordEnd < text.size() && IsBlank(text[wordEnd])) ++wordEnd;
  while (wordEnd < text.size() && !IsBlank(text[wordEnd])) ++wordEnd;
  std::string line(text.substr(0, wordEnd));
  std::size_t at = wordEnd;
  while (at < text.size()) {
    std::size_t wordStart = at;
    while (wordStart < text.size() && IsBlank(text[wordStart])) ++wordStart;
    std::size_t end = wordStart;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    const std::string_view word = text.substr(wordStart, end - wordStart);
    std::string candidate = line;
    candidate.append(text.substr(at, end - at));
    // Trailing blanks of the caption's line stay on it.
    if (word.empty() || pen.Width(candidate) <= width) {
      line = std::move(candidate);
    } else {
      out.push_back(std::move(line));
      line = std::string(word);
    }
    at = end;
  }
  out.push_back(std::move(line));
}

}  // namespace

std::vector<LabelLine> LayOutLabel(std::string_view caption, int width, int height,
                                   const LabelOptions& options, TextMeasure& measure) {
  if (caption.empty()) return {};
  const LinePen pen(measure);
  std::vector<std::string> texts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = caption.find_first_of("\r\n", start);
    const std::string_view line = caption.substr(start, end - start);
    if (options.wordWrap)
      Wrap(line, width, pen, texts);
    else
      texts.emplace_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
    if (caption[end] == '\r' && start < caption.size() && caption[start] == '\n') ++start;
  }

  const int lineHeight = measure.LineHeight();
  // Integer halves as the Windows program takes them: an odd pixel over goes to the
  // bottom (or right), an odd pixel cut off comes from the bottom (or right).
  const int top = options.centred ? (height - lineHeight * static_cast<int>(texts.size())) / 2 : 0;
  std::vector<LabelLine> lines;
  lines.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    LabelLine line = pen.Lay(texts[i]);
    line.x = options.centred ? (width - line.width) / 2 : 0;
    line.y = top + static_cast<int>(i) * lineHeight;
    for (LabelRun& run : line.runs) run.x += line.x;
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace platform
