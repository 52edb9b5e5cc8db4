#include "platform/x11/text_renderer.h"

#include <unistd.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/x11/complex_text.h"
#include "platform/x11/font_face.h"
#include "platform/x11/font_search.h"
#include "values/utf8.h"

namespace platform::x11 {

namespace {

// Font files tried before any fontconfig look-up, first found wins.
constexpr const char* KnownFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",  // Debian, Ubuntu (fonts-dejavu-core)
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",           // Fedora, Arch
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
};

// UTF-8 to code points; a byte that does not start a valid, shortest sequence of a
// scalar value becomes U+FFFD.
std::vector<char32_t> Decode(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const values::Utf8Char ch = values::NextUtf8Char(text, i);
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    constexpr unsigned char LeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // LeadBits is indexed by the sequence's length and strips the length marker from the first
    // byte; each further byte adds six bits. E2 82 AC goes 0x2, 0x82, 0x20AC. A length of 0 would
    // keep the loop from advancing.
    char32_t cp = byte(0) & LeadBits[ch.bytes];
    for (std::size_t k = 1; k < ch.bytes; ++k) cp = (cp << 6) | (byte(k) & 0x3F);
    out.push_back(ch.valid ? cp : U'\uFFFD');
    i += ch.bytes;
  }
  return out;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Characters that need neither bidi nor shaping: Latin, Greek, Cyrillic and common
// punctuation, without combining marks. Anything else takes the complex path, which is
// right for every text, only dearer.
bool IsSimple(char32_t c) {
  // The gaps from 0x2000 to 0x200F and from 0x2028 to 0x202F hold joiners, direction marks and
  // line separators, so text with them goes the complex way.
  if (c < 0x0300) return true;
  if (c < 0x0370) return false;  // combining diacritical marks
  if (c < 0x0590) return c < 0x0483 || c > 0x0489;
  if (c >= 0x1E00 && c < 0x2000) return true;
  if (c >= 0x2010 && c < 0x2028) return true;
  return c >= 0x2030 && c < 0x205F;
}

// A character that belongs to the one before it, and should come from the same font.
bool JoinsPrevious(char32_t c) {
  // Combining marks, variation selectors, the zero-width joiner and emoji skin tones. The
  // character after a joiner is not included and gets a font look-up of its own.
  return (c >= 0x0300 && c < 0x0370) || (c >= 0x1AB0 && c < 0x1B00) ||
         (c >= 0x1DC0 && c < 0x1E00) || (c >= 0x20D0 && c < 0x2100) ||
         (c >= 0xFE00 && c < 0xFE10) || (c >= 0xFE20 && c < 0xFE30) || c == 0x200D ||
         (c >= 0xE0100 && c < 0xE01F0) || (c >= 0x1F3FB && c < 0x1F400);
}

// Runs at levels >= k reversed, from the highest level down to the lowest odd one (L2).
std::vector<TextItem> VisualOrder(std::vector<TextItem> items,
                                  const std::vector<std::uint8_t>& levels) {
  // Each item has a single level, so that of its first character stands for all. With no odd
  // level, lowestOdd stays 255 and nothing is reversed.
  std::uint8_t highest = 0, lowestOdd = 255;
  for (const TextItem& item : items) {
    const std::uint8_t level = levels[item.start];
    highest = std::max(highest, level);
    if (level % 2) lowestOdd = std::min(lowestOdd, level);
  }
  // Items A B C D at levels 0 1 2 1: level 2 reverses C alone, level 1 reverses B C D, and the
  // result is A D C B. Only whole items move here; the direction inside an item is left to Shape.
  for (int k = highest; k >= lowestOdd && k > 0; --k)
    for (std::size_t i = 0; i < items.size();) {
      if (levels[items[i].start] < k) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < items.size() && levels[items[j].start] >= k) ++j;
      std::reverse(items.begin() + static_cast<std::ptrdiff_t>(i),
                   items.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  return items;
}

}  // namespace

// The first font, the fallback fonts, and a paragraph's glyphs.
class TextRenderer::Fonts final : public TextMeasure {
 public:
  Fonts(Display* display, int pixelHeight) : display_(display), pixelHeight_(pixelHeight) {
    for (const char* file : KnownFontFiles) {
      if (access(file, R_OK) != 0) continue;
      primary_ = FontFace::Open(display, library_, file, 0, pixelHeight, FontRendering{});
      if (primary_ != nullptr) break;
    }
    if (primary_ == nullptr) {
      byFontconfig_ = true;
      const FontSearch* search = FontSearch::Get();
      const std::optional<FontChoice> choice =
          search ? search->Match("sans-serif", pixelHeight) : std::nullopt;
      if (choice)
        primary_ = FontFace::Open(display, library_, choice->file, choice->index, choice->pixelSize,
                                  choice->rendering);
    }
    if (primary_ != nullptr)
      averageWidth_ = std::max(primary_->Advance(primary_->GlyphIndex('x')), 1);
  }

  // The faces go before the library they belong to.
  ~Fonts() override {
    fallbacks_.clear();
    primary_.reset();
  }

  bool Usable() const { return primary_ != nullptr; }
  const FontFace& Primary() const { return *primary_; }
  std::string File() const { return primary_ ? primary_->File() : std::string(); }
  bool ByFontconfig() const { return byFontconfig_; }
  bool SearchedFallbacks() const { return searched_; }

  int Width(std::string_view utf8) override {
    glyphs_.clear();
    return Lay(utf8, glyphs_);
  }
  int LineHeight() override {
    return primary_ ? primary_->Ascent() + primary_->Descent() : pixelHeight_;
  }
  int AverageCharWidth() override { return averageWidth_; }

  // The glyphs of one paragraph from its pen origin on the baseline; returns its advance.
  int Lay(std::string_view utf8, std::vector<PlacedGlyph>& out) {
    if (primary_ == nullptr) return 0;
    const std::vector<char32_t> text = Decode(utf8);
    const bool simple = std::all_of(text.begin(), text.end(), [&](char32_t c) {
      return IsControl(c) || (IsSimple(c) && primary_->Has(c));
    });
    if (simple) return Plain(text, std::vector<FontFace*>(text.size(), primary_.get()), out);

    std::vector<FontFace*> fonts(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      FontFace* previous = i > 0 ? fonts[i - 1] : nullptr;
      fonts[i] = previous && JoinsPrevious(text[i]) && previous->Has(text[i]) ? previous
                                                                              : FontFor(text[i]);
    }
    ComplexText* complex = ComplexText::Get();
    if (complex == nullptr) return Plain(text, fonts, out);
    const std::vector<std::uint8_t> levels = complex->Levels(text);
    std::vector<TextItem> items;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (items.empty() || fonts[i] != items.back().font || levels[i] != levels[items.back().start])
        items.push_back({i, 0, fonts[i], levels[i] % 2 == 1});
      ++items.back().length;
    }
    return complex->Shape(text, VisualOrder(std::move(items), levels), out);
  }

 private:
  // Glyph by glyph, left to right, from each character's font; a control character is
  // the missing-glyph box.
  static int Plain(const std::vector<char32_t>& text, const std::vector<FontFace*>& fonts,
                   std::vector<PlacedGlyph>& out) {
    int pen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned glyph = IsControl(text[i]) ? 0 : fonts[i]->GlyphIndex(text[i]);
      out.push_back({fonts[i], glyph, pen, 0});
      pen += fonts[i]->Advance(glyph);
    }
    return pen;
  }

  // The first font that has the character: ours, else the first of fontconfig's list for
  // a sans font at our size that has it; ours again (its missing-glyph box) when none has.
  FontFace* FontFor(char32_t c) {
    if (IsControl(c) || primary_->Has(c)) return primary_.get();
    const auto known = byCharacter_.find(c);
    if (known != byCharacter_.end()) return known->second;
    if (!searched_) {
      searched_ = true;
      if (const FontSearch* search = FontSearch::Get())
        candidates_ = search->Sort("sans-serif", pixelHeight_);
    }
    FontFace* found = primary_.get();
    for (int i = 0; candidates_ != nullptr && i < candidates_->Size(); ++i) {
      if (!candidates_->Has(i, c)) continue;
      auto [slot, fresh] = fallbacks_.try_emplace(i, nullptr);
      if (fresh) {
        const std::optional<FontChoice> choice = candidates_->Choice(i);
        if (choice)
          slot->second = FontFace::Open(display_, library_, choice->file, choice->index,
                                        choice->pixelSize, choice->rendering);
      }
      if (slot->second != nullptr) {
        found = slot->second.get();
        break;
      }
    }
    byCharacter_[c] = found;
    return found;
  }

  Display* display_;
  int pixelHeight_;
  FreeTypeLibrary library_;
  std::unique_ptr<FontFace> primary_;
  bool byFontconfig_ = false;
  int averageWidth_ = 1;
  bool searched_ = false;
  std::unique_ptr<FontSearch::List> candidates_;
  std::unordered_map<int, std::unique_ptr<FontFace>> fallbacks_;  // by index in candidates_
  std::unordered_map<char32_t, FontFace*> byCharacter_;
  std::vector<PlacedGlyph> glyphs_;
};

TextRenderer::TextRenderer(Display* display, Visual* visual, int pixelHeight)
    : display_(display), visual_(visual), pixelHeight_(pixelHeight) {}

TextRenderer::~TextRenderer() {
  if (target_ != 0) XRenderFreePicture(display_, target_);
  if (ink_ != 0) XRenderFreePicture(display_, ink_);
}

// The reference stays valid as long as the renderer, since Fonts is never replaced once made.
TextMeasure& TextRenderer::Measure() {
  if (!fonts_) fonts_ = std::make_unique<Fonts>(display_, pixelHeight_);
  return *fonts_;
}

std::string TextRenderer::FontFile() {
  Measure();
  return fonts_->File();
}

bool TextRenderer::OpenedByFontconfig() {
  Measure();
  return fonts_->ByFontconfig();
}

bool TextRenderer::SearchedFallbacks() const { return fonts_ && fonts_->SearchedFallbacks(); }

// X blends a glyph's edge as ink * m + paper * (1 - m) per channel, rounded as 8-bit
// products are, m being the glyph's coverage there (one level for all three channels).
bool TextRenderer::MayLeave(Rgb colour, Rgb ink, Rgb paper) {
  Measure();
  // A paint asks the same again and again (the bubble at every move).
  if (lastLeave_ && lastLeave_->colour == colour && lastLeave_->ink == ink &&
      lastLeave_->paper == paper)
    return lastLeave_->may;
  const bool may = Blends(colour, ink, paper);
  lastLeave_ = {colour, ink, paper, may};
  return may;
}

bool TextRenderer::Blends(Rgb colour, Rgb ink, Rgb paper) {
  const auto mul = [](int a, int b) {
    const int t = a * b + 0x80;
    return ((t >> 8) + t) >> 8;
  };
  const auto near = [&](int i, int p, int c, int m) {
    const int blended = std::min(mul(i, m) + mul(p, 255 - m), 255);
    return blended >= c - 1 && blended <= c + 1;
  };
  const int inks[] = {ink.r, ink.g, ink.b}, papers[] = {paper.r, paper.g, paper.b},
            target[] = {colour.r, colour.g, colour.b};
  const int step = fonts_->Usable() && !fonts_->Primary().Antialiased() ? 255 : 1;
  for (int m = 0; m <= 255; m += step) {
    bool all = true;
    for (int c = 0; c < 3 && all; ++c) all = near(inks[c], papers[c], target[c], m);
    if (all) return true;
  }
  return false;
}

void TextRenderer::Forget(Drawable drawable) {
  if (target_ == 0 || targetDrawable_ != drawable) return;
  XRenderFreePicture(display_, target_);
  target_ = 0;
  targetDrawable_ = 0;
}

Picture TextRenderer::Target(Drawable drawable) {
  if (target_ != 0 && targetDrawable_ == drawable) return target_;
  if (target_ != 0) XRenderFreePicture(display_, target_);
  target_ = 0;
  targetDrawable_ = 0;
  XRenderPictFormat* format = XRenderFindVisualFormat(display_, visual_);
  if (format == nullptr) return 0;
  target_ = XRenderCreatePicture(display_, drawable, format, 0, nullptr);
  targetDrawable_ = drawable;
  return target_;
}

Picture TextRenderer::Ink(Drawable drawable, Rgb colour) {
  if (ink_ != 0 && inkColour_ == colour) return ink_;
  if (ink_ == 0) {
    XRenderPictFormat* format = XRenderFindStandardFormat(display_, PictStandardARGB32);
    const Pixmap pixel = XCreatePixmap(display_, drawable, 1, 1, 32);
    XRenderPictureAttributes repeat{};
    repeat.repeat = True;
    ink_ = XRenderCreatePicture(display_, pixel, format, CPRepeat, &repeat);
    XFreePixmap(display_, pixel);  // the picture keeps it
  }
  const XRenderColor render{static_cast<unsigned short>(colour.r * 257),
                            static_cast<unsigned short>(colour.g * 257),
                            static_cast<unsigned short>(colour.b * 257), 0xFFFF};
  XRenderFillRectangle(display_, PictOpSrc, ink_, &render, 0, 0, 1, 1);
  inkColour_ = colour;
  return ink_;
}

void TextRenderer::DrawLabel(Drawable drawable, int width, int height, std::string_view caption,
                             Rgb color, LabelOptions options) {
  Measure();
  if (!fonts_->Usable() || width <= 0 || height <= 0) return;
  const std::vector<LabelLine> lines = LayOutLabel(caption, width, height, options, *fonts_);
  const Picture target = Target(drawable);
  if (target == 0) return;
  XRectangle clip{0, 0, static_cast<unsigned short>(std::min(width, 32767)),
                  static_cast<unsigned short>(std::min(height, 32767))};
  XRenderSetPictureClipRectangles(display_, target, 0, 0, &clip, 1);
  const Picture ink = Ink(drawable, color);
  XRenderPictFormat* coverage = XRenderFindStandardFormat(display_, PictStandardA8);

  const int ascent = fonts_->Primary().Ascent(), lineHeight = fonts_->LineHeight();
  std::vector<PlacedGlyph> glyphs;
  std::vector<unsigned> ids;
  std::vector<XGlyphElt32> elements;
  for (const LabelLine& line : lines) {
    if (line.y + lineHeight <= 0 || line.y >= height) continue;  // cut off wholly
    const int baseline = line.y + ascent;
    for (const LabelRun& run : line.runs) {
      glyphs.clear();
      fonts_->Lay(run.text, glyphs);
      ids.clear();
      ids.reserve(glyphs.size());  // the elements point into it
      elements.clear();
      // One element per stretch of glyphs of one font that follow each other's advances;
      // each element's offset is from where the glyph before it left the pen.
      int penX = 0, penY = 0;
      for (const PlacedGlyph& g : glyphs) {
        const int x = run.x + g.x, y = baseline + g.y;
        if (x < -4 * lineHeight || x > width + lineHeight) continue;  // far outside: skipped
        const int advance = g.font->Advance(g.glyph);                 // uploads it if it is new
        if (elements.empty() || elements.back().glyphset != g.font->Glyphs() || x != penX ||
            y != penY)
          elements.push_back({g.font->Glyphs(), ids.data() + ids.size(), 0, x - penX, y - penY});
        ids.push_back(g.glyph);
        ++elements.back().nchars;
        penX = x + advance;
        penY = y;
      }
      if (!elements.empty())
        XRenderCompositeText32(display_, PictOpOver, ink, target, coverage, 0, 0, 0, 0,
                               elements.data(), static_cast<int>(elements.size()));
    }
  }
}

}  // namespace platform::x11
