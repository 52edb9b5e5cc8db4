// One font at one pixel size for the X11 backend's labels: a FreeType face whose glyphs are
// rendered to 8-bit coverage and uploaded to an X Render glyph set the first time they are
// laid out. Only those glyphs are kept (an advance each), nothing per glyph of the face:
// a label shows a few dozen of a font's thousands.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <unordered_map>

namespace platform::x11 {

// How a font's glyphs are rasterised. The defaults are FreeType's own hinting at full
// strength with grey-level edges: what a font opened by its file gets, with no fontconfig
// configuration read. A font found through fontconfig takes the configuration's values.
struct FontRendering {
  bool antialias = true;
  bool hinting = true;
  bool autohint = false;
  bool embeddedBitmaps = false;
  enum class Hints { Off, Slight, Medium, Full } hintStyle = Hints::Full;
};

// The FreeType library, shared by every face of one renderer.
class FreeTypeLibrary {
 public:
  FreeTypeLibrary();
  ~FreeTypeLibrary();
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
  FT_Library Get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

// Close it before its display: it frees its glyph set on that connection.
class FontFace {
 public:
  // Null when the file is not a font FreeType can scale to `pixelSize`.
  static std::unique_ptr<FontFace> Open(Display* display, const FreeTypeLibrary& library,
                                        const std::string& file, int index, double pixelSize,
                                        const FontRendering& rendering);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // The face at its size, for shaping.
  FT_Face Face() const { return face_; }
  const std::string& File() const { return file_; }
  int Ascent() const { return ascent_; }
  int Descent() const { return descent_; }
  bool Antialiased() const { return !mono_; }
  bool Has(char32_t c) const { return FT_Get_Char_Index(face_, c) != 0; }
  // 0, the missing-glyph box, for a character the font lacks.
  unsigned GlyphIndex(char32_t c) const { return FT_Get_Char_Index(face_, c); }
  // The glyph's advance in pixels; renders and uploads it on first use.
  int Advance(unsigned glyph);
  // The glyph set the glyphs are in, by their index in the face.
  GlyphSet Glyphs() const { return glyphSet_; }

  // How many glyphs have been rendered and uploaded (for the tests).
  std::size_t CachedGlyphs() const { return advances_.size(); }

 private:
  FontFace(Display* display, FT_Face face, std::string file, int loadFlags, bool mono);
  // Renders the glyph and adds it to the glyph set; returns its advance.
  int Upload(unsigned glyph);

  Display* display_;
  FT_Face face_;
  std::string file_;
  int loadFlags_;
  bool mono_;
  int ascent_ = 0, descent_ = 0;
  GlyphSet glyphSet_ = 0;
  std::unordered_map<unsigned, int> advances_;  // by glyph index: the glyphs uploaded
};

}  // namespace platform::x11
