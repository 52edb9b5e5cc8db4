#include "platform/x11/text_renderer.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/x11/complex_text.h"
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
  if (c < 0x0300) return true;
  if (c < 0x0370) return false;  // combining diacritical marks
  if (c < 0x0590) return c < 0x0483 || c > 0x0489;
  if (c >= 0x1E00 && c < 0x2000) return true;
  if (c >= 0x2010 && c < 0x2028) return true;
  return c >= 0x2030 && c < 0x205F;
}

// A character that belongs to the one before it, and should come from the same font.
bool JoinsPrevious(char32_t c) {
  return (c >= 0x0300 && c < 0x0370) || (c >= 0x1AB0 && c < 0x1B00) ||
         (c >= 0x1DC0 && c < 0x1E00) || (c >= 0x20D0 && c < 0x2100) ||
         (c >= 0xFE00 && c < 0xFE10) || (c >= 0xFE20 && c < 0xFE30) || c == 0x200D ||
         (c >= 0xE0100 && c < 0xE01F0) || (c >= 0x1F3FB && c < 0x1F400);
}

// Runs at levels >= k reversed, from the highest level down to the lowest odd one (L2).
std::vector<TextItem> VisualOrder(std::vector<TextItem> items,
                                  const std::vector<std::uint8_t>& levels) {
  std::uint8_t highest = 0, lowestOdd = 255;
  for (const TextItem& item : items) {
    const std::uint8_t level = levels[item.start];
    highest = std::max(highest, level);
    if (level % 2) lowestOdd = std::min(lowestOdd, level);
  }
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
      FcPattern* pattern = FcPatternCreate();
      FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file));
      FcPatternAddInteger(pattern, FC_INDEX, 0);
      FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelHeight);
      primary_ = XftFontOpenPattern(display, pattern);  // takes the pattern when it opens
      if (primary_ != nullptr) {
        file_ = file;
        break;
      }
      FcPatternDestroy(pattern);
    }
    if (primary_ == nullptr) {
      byFontconfig_ = true;
      primary_ =
          XftFontOpen(display, DefaultScreen(display), XFT_FAMILY, XftTypeString, "sans-serif",
                      XFT_PIXEL_SIZE, XftTypeDouble, static_cast<double>(pixelHeight), nullptr);
      FcChar8* file = nullptr;
      if (primary_ != nullptr &&
          FcPatternGetString(primary_->pattern, FC_FILE, 0, &file) == FcResultMatch)
        file_ = reinterpret_cast<const char*>(file);
    }
    XGlyphInfo x{};
    if (primary_ != nullptr)
      XftTextExtents8(display, primary_, reinterpret_cast<const FcChar8*>("x"), 1, &x);
    averageWidth_ = std::max<int>(x.xOff, 1);
  }

  ~Fonts() override {
    for (auto& [index, font] : fallbacks_)
      if (font != nullptr) XftFontClose(display_, font);
    if (candidates_ != nullptr) FcFontSetDestroy(candidates_);
    if (request_ != nullptr) FcPatternDestroy(request_);
    if (primary_ != nullptr) XftFontClose(display_, primary_);
  }

  bool Usable() const { return primary_ != nullptr; }
  XftFont* Primary() const { return primary_; }
  const std::string& File() const { return file_; }
  bool ByFontconfig() const { return byFontconfig_; }
  bool SearchedFallbacks() const { return request_ != nullptr; }

  int Width(std::string_view utf8) override {
    glyphs_.clear();
    return Lay(utf8, glyphs_);
  }
  int LineHeight() override {
    return primary_ ? primary_->ascent + primary_->descent : pixelHeight_;
  }
  int AverageCharWidth() override { return averageWidth_; }

  // The glyphs of one paragraph from its pen origin on the baseline; returns its advance.
  int Lay(std::string_view utf8, std::vector<PlacedGlyph>& out) {
    if (primary_ == nullptr) return 0;
    const std::vector<char32_t> text = Decode(utf8);
    const bool simple = std::all_of(text.begin(), text.end(), [&](char32_t c) {
      return IsControl(c) || (IsSimple(c) && XftCharExists(display_, primary_, c));
    });
    if (simple) return Plain(text, std::vector<XftFont*>(text.size(), primary_), out);

    std::vector<XftFont*> fonts(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      XftFont* previous = i > 0 ? fonts[i - 1] : nullptr;
      fonts[i] = previous && JoinsPrevious(text[i]) && XftCharExists(display_, previous, text[i])
                     ? previous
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
  // Glyph by glyph, left to right, from each character's font.
  int Plain(const std::vector<char32_t>& text, const std::vector<XftFont*>& fonts,
            std::vector<PlacedGlyph>& out) {
    int pen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const FT_UInt glyph = XftCharIndex(display_, fonts[i], text[i]);
      XGlyphInfo info{};
      XftGlyphExtents(display_, fonts[i], &glyph, 1, &info);
      out.push_back({fonts[i], glyph, pen, 0});
      pen += info.xOff;
    }
    return pen;
  }

  // The first font that has the character: ours, else the first of fontconfig's list for
  // a sans font at our size that has it; ours again (its missing-glyph box) when none has.
  XftFont* FontFor(char32_t c) {
    if (IsControl(c) || XftCharExists(display_, primary_, c)) return primary_;
    const auto known = byCharacter_.find(c);
    if (known != byCharacter_.end()) return known->second;
    if (request_ == nullptr) {
      request_ = FcPatternCreate();
      FcPatternAddString(request_, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
      FcPatternAddDouble(request_, FC_PIXEL_SIZE, pixelHeight_);
      FcConfigSubstitute(nullptr, request_, FcMatchPattern);
      FcDefaultSubstitute(request_);
      FcResult result;
      candidates_ = FcFontSort(nullptr, request_, FcTrue, nullptr, &result);
    }
    XftFont* found = primary_;
    for (int i = 0; candidates_ != nullptr && i < candidates_->nfont; ++i) {
      FcCharSet* charset = nullptr;
      if (FcPatternGetCharSet(candidates_->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
          !FcCharSetHasChar(charset, c))
        continue;
      auto [slot, fresh] = fallbacks_.try_emplace(i, nullptr);
      if (fresh) {
        FcPattern* prepared = FcFontRenderPrepare(nullptr, request_, candidates_->fonts[i]);
        slot->second = prepared ? XftFontOpenPattern(display_, prepared) : nullptr;
        if (slot->second == nullptr && prepared != nullptr) FcPatternDestroy(prepared);
      }
      if (slot->second != nullptr) {
        found = slot->second;
        break;
      }
    }
    byCharacter_[c] = found;
    return found;
  }

  Display* display_;
  int pixelHeight_;
  XftFont* primary_ = nullptr;
  std::string file_;
  bool byFontconfig_ = false;
  int averageWidth_ = 1;
  FcPattern* request_ = nullptr;
  FcFontSet* candidates_ = nullptr;
  std::unordered_map<int, XftFont*> fallbacks_;  // by index in candidates_
  std::unordered_map<char32_t, XftFont*> byCharacter_;
  std::vector<PlacedGlyph> glyphs_;
};

TextRenderer::TextRenderer(Display* display, Visual* visual, Colormap colormap, int pixelHeight)
    : display_(display), visual_(visual), colormap_(colormap), pixelHeight_(pixelHeight) {}

TextRenderer::~TextRenderer() {
  if (draw_ != nullptr) XftDrawDestroy(draw_);
}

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
// products are; sub-pixel text has a coverage m of its own for each channel.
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
  XftFont* font = fonts_->Primary();
  FcBool antialias = FcTrue;
  int rgba = FC_RGBA_UNKNOWN;
  if (font != nullptr) {
    FcPatternGetBool(font->pattern, FC_ANTIALIAS, 0, &antialias);
    FcPatternGetInteger(font->pattern, FC_RGBA, 0, &rgba);
  }
  const bool subpixel =
      rgba == FC_RGBA_RGB || rgba == FC_RGBA_BGR || rgba == FC_RGBA_VRGB || rgba == FC_RGBA_VBGR;
  const int step = antialias ? 1 : 255;  // unsmoothed text has no edges
  if (subpixel) {
    for (int c = 0; c < 3; ++c) {
      bool reached = false;
      for (int m = 0; m <= 255 && !reached; m += step)
        reached = near(inks[c], papers[c], target[c], m);
      if (!reached) return false;
    }
    return true;
  }
  for (int m = 0; m <= 255; m += step) {
    bool all = true;
    for (int c = 0; c < 3 && all; ++c) all = near(inks[c], papers[c], target[c], m);
    if (all) return true;
  }
  return false;
}

void TextRenderer::Forget(Drawable drawable) {
  if (draw_ == nullptr || XftDrawDrawable(draw_) != drawable) return;
  XftDrawDestroy(draw_);
  draw_ = nullptr;
}

void TextRenderer::DrawLabel(Drawable drawable, int width, int height, std::string_view caption,
                             Rgb color, LabelOptions options) {
  Measure();
  if (!fonts_->Usable() || width <= 0 || height <= 0) return;
  const std::vector<LabelLine> lines = LayOutLabel(caption, width, height, options, *fonts_);
  if (draw_ == nullptr)
    draw_ = XftDrawCreate(display_, drawable, visual_, colormap_);
  else
    XftDrawChange(draw_, drawable);
  if (draw_ == nullptr) return;
  XRectangle clip{0, 0, static_cast<unsigned short>(std::min(width, 32767)),
                  static_cast<unsigned short>(std::min(height, 32767))};
  XftDrawSetClipRectangles(draw_, 0, 0, &clip, 1);
  const XRenderColor render{static_cast<unsigned short>(color.r * 257),
                            static_cast<unsigned short>(color.g * 257),
                            static_cast<unsigned short>(color.b * 257), 0xFFFF};
  XftColor xftColor;
  if (!XftColorAllocValue(display_, visual_, colormap_, &render, &xftColor)) return;

  const int ascent = fonts_->Primary()->ascent, lineHeight = fonts_->LineHeight();
  std::vector<PlacedGlyph> glyphs;
  std::vector<XftGlyphFontSpec> specs;
  for (const LabelLine& line : lines) {
    if (line.y + lineHeight <= 0 || line.y >= height) continue;  // cut off wholly
    const int baseline = line.y + ascent;
    for (const LabelRun& run : line.runs) {
      glyphs.clear();
      fonts_->Lay(run.text, glyphs);
      specs.clear();
      for (const PlacedGlyph& g : glyphs) {
        const int x = run.x + g.x;
        if (x < -4 * lineHeight || x > width + lineHeight) continue;  // far outside: skipped
        specs.push_back(
            {g.font, g.glyph, static_cast<short>(x), static_cast<short>(baseline + g.y)});
      }
      if (!specs.empty())
        XftDrawGlyphFontSpec(draw_, &xftColor, specs.data(), static_cast<int>(specs.size()));
    }
  }
  XftColorFree(display_, visual_, colormap_, &xftColor);
}

}  // namespace platform::x11
