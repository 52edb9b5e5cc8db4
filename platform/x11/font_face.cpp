/*
 * Opens a scalable font file with FreeType and fills an X Render glyph set with its glyphs one by
 * one, as text asks for them. Open fixes the load flags, and each later Upload uses them. Advance
 * answers from advances_ and calls Upload on a miss, so a glyph has to pass through Advance before
 * text is drawn from Glyphs(). A face must be gone before its FreeTypeLibrary, whose end also
 * frees the faces still open in it.
 */
#include "platform/x11/font_face.h"

#include <cmath>
#include <vector>

namespace platform::x11 {

namespace {

int LoadFlags(const FontRendering& r) {
  int flags = FT_LOAD_DEFAULT;
  if (r.antialias && !r.embeddedBitmaps) flags |= FT_LOAD_NO_BITMAP;
  // The hint style counts only for antialiased text: without antialiasing, hinting with style Off
  // still hints, for the mono target.
  if (!r.hinting || (r.antialias && r.hintStyle == FontRendering::Hints::Off))
    flags |= FT_LOAD_NO_HINTING;
  if (!r.antialias)
    flags |= FT_LOAD_TARGET_MONO;
  else if (r.hintStyle == FontRendering::Hints::Slight)
    flags |= FT_LOAD_TARGET_LIGHT;
  else
    flags |= FT_LOAD_TARGET_NORMAL;
  if (r.autohint) flags |= FT_LOAD_FORCE_AUTOHINT;
  return flags;
}

}  // namespace

FreeTypeLibrary::FreeTypeLibrary() {
  if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FreeTypeLibrary::~FreeTypeLibrary() {
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

std::unique_ptr<FontFace> FontFace::Open(Display* display, const FreeTypeLibrary& library,
                                         const std::string& file, int index, double pixelSize,
                                         const FontRendering& rendering) {
  FT_Face face = nullptr;
  if (library.Get() == nullptr || FT_New_Face(library.Get(), file.c_str(), index, &face) != 0)
    return nullptr;
  // FreeType takes 1/64 units: 12.5 pixels become 800. The zero resolutions below mean 72 dpi,
  // where a point is a pixel.
  const auto size = static_cast<FT_F26Dot6>(std::lround(pixelSize * 64));
  if (!FT_IS_SCALABLE(face) || FT_Set_Char_Size(face, size, size, 0, 0) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  return std::unique_ptr<FontFace>(
      new FontFace(display, face, file, LoadFlags(rendering), !rendering.antialias));
}

FontFace::FontFace(Display* display, FT_Face face, std::string file, int loadFlags, bool mono)
    : display_(display), face_(face), file_(std::move(file)), loadFlags_(loadFlags), mono_(mono) {
  // Whole pixels, the ascent rounded down and the descent up from the scaled metrics.
  ascent_ = static_cast<int>(face_->size->metrics.ascender >> 6);
  // FreeType's descender is negative below the baseline: -200 >> 6 is -4, a descent of 4.
  descent_ = static_cast<int>(-(face_->size->metrics.descender >> 6));
}

FontFace::~FontFace() {
  if (glyphSet_ != 0) XRenderFreeGlyphSet(display_, glyphSet_);
  FT_Done_Face(face_);
}

int FontFace::Advance(unsigned glyph) {
  const auto known = advances_.find(glyph);
  if (known != advances_.end()) return known->second;
  const int advance = Upload(glyph);
  // A glyph that failed to load is recorded too, with advance 0, and not tried again.
  advances_.emplace(glyph, advance);
  return advance;
}

int FontFace::Upload(unsigned glyph) {
  if (glyphSet_ == 0)
    glyphSet_ =
        XRenderCreateGlyphSet(display_, XRenderFindStandardFormat(display_, PictStandardA8));
  // Stays zeroed when the glyph cannot be rendered: an empty glyph is then added, so its index
  // still exists in the set.
  XGlyphInfo info{};
  std::vector<char> coverage;
  if (FT_Load_Glyph(face_, glyph, loadFlags_) == 0 &&
      FT_Render_Glyph(face_->glyph, mono_ ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const bool grey = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256;
    if (grey || bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      // An A8 image: a byte of coverage per pixel, each row padded to 4 bytes.
      const unsigned stride = (bitmap.width + 3) & ~3u;
      // A width of 5 gives a stride of 8, and the 3 padding bytes stay 0.
      coverage.assign(static_cast<std::size_t>(stride) * bitmap.rows, 0);
      for (unsigned y = 0; y < bitmap.rows; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        // Mono rows hold 8 pixels a byte, leftmost in the top bit: x = 10 reads byte 1 shifted by
        // 5, and the bit becomes 0 or 255.
        for (unsigned x = 0; x < bitmap.width; ++x)
          coverage[static_cast<std::size_t>(y) * stride + x] =
              static_cast<char>(grey ? row[x] : ((row[x / 8] >> (7 - x % 8)) & 1) * 255);
      }
      info.width = static_cast<unsigned short>(bitmap.width);
      info.height = static_cast<unsigned short>(bitmap.rows);
      // X Render wants the origin relative to the image's left edge, FreeType gives the reverse: a
      // bitmap_left of 2 becomes -2.
      info.x = static_cast<short>(-slot->bitmap_left);
      info.y = static_cast<short>(slot->bitmap_top);
    }
    // Rounded to the nearest pixel: 490 / 64 is 7.66 and gives 8.
    info.xOff = static_cast<short>((slot->advance.x + 32) >> 6);
  }
  const Glyph id = glyph;
  XRenderAddGlyphs(display_, glyphSet_, &id, &info, 1, coverage.data(),
                   static_cast<int>(coverage.size()));
  return info.xOff;
}

}  // namespace platform::x11
