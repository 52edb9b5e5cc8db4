/*
 * Turns Unicode text into positioned glyphs through function pointers that are resolved at run
 * time, so the headers serve only for types and constants. The first Get fills one table of entry
 * points, which Levels and Shape then call for the rest of the process. Levels gives a direction
 * level per character. The caller cuts the text into items, puts them in visual order and passes
 * them to Shape, which runs a single pen through them from left to right.
 */
#include "platform/x11/complex_text.h"

#include <dlfcn.h>
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include "platform/x11/library_symbol.h"

namespace platform::x11 {

// The entry points, looked up by name in the libraries' stable sonames.
struct ComplexText::Api {
  void* harfbuzz = nullptr;
  void* fribidi = nullptr;
  decltype(&hb_buffer_create) bufferCreate = nullptr;
  decltype(&hb_buffer_destroy) bufferDestroy = nullptr;
  decltype(&hb_buffer_add_utf32) addUtf32 = nullptr;
  decltype(&hb_buffer_set_direction) setDirection = nullptr;
  decltype(&hb_buffer_guess_segment_properties) guessProperties = nullptr;
  decltype(&hb_buffer_get_glyph_infos) glyphInfos = nullptr;
  decltype(&hb_buffer_get_glyph_positions) glyphPositions = nullptr;
  decltype(&hb_ft_font_create_referenced) ftFontCreate = nullptr;
  decltype(&hb_font_destroy) fontDestroy = nullptr;
  decltype(&hb_shape) shape = nullptr;
  decltype(&fribidi_get_bidi_types) bidiTypes = nullptr;
  decltype(&fribidi_get_bracket_types) bracketTypes = nullptr;
  decltype(&fribidi_get_par_embedding_levels_ex) levels = nullptr;
};

namespace {

// Set at the first Get, before the attempt to load and whatever comes of it.
bool loaded = false;

// HarfBuzz is required: with one entry point missing the result is null and fribidi is not even
// opened.
std::unique_ptr<ComplexText::Api> Load() {
  auto api = std::make_unique<ComplexText::Api>();
  api->harfbuzz = dlopen("libharfbuzz.so.0", RTLD_LAZY | RTLD_LOCAL);
  void* hb = api->harfbuzz;
  if (!(FindSymbol(hb, "hb_buffer_create", api->bufferCreate) &&
        FindSymbol(hb, "hb_buffer_destroy", api->bufferDestroy) &&
        FindSymbol(hb, "hb_buffer_add_utf32", api->addUtf32) &&
        FindSymbol(hb, "hb_buffer_set_direction", api->setDirection) &&
        FindSymbol(hb, "hb_buffer_guess_segment_properties", api->guessProperties) &&
        FindSymbol(hb, "hb_buffer_get_glyph_infos", api->glyphInfos) &&
        FindSymbol(hb, "hb_buffer_get_glyph_positions", api->glyphPositions) &&
        FindSymbol(hb, "hb_ft_font_create_referenced", api->ftFontCreate) &&
        FindSymbol(hb, "hb_font_destroy", api->fontDestroy) &&
        FindSymbol(hb, "hb_shape", api->shape))) {
    if (hb) dlclose(hb);
    return nullptr;
  }
  api->fribidi = dlopen("libfribidi.so.0", RTLD_LAZY | RTLD_LOCAL);
  void* fb = api->fribidi;
  // Levels tests only the levels pointer, so it must be null when any of the three lookups fails.
  if (!(FindSymbol(fb, "fribidi_get_bidi_types", api->bidiTypes) &&
        FindSymbol(fb, "fribidi_get_bracket_types", api->bracketTypes) &&
        FindSymbol(fb, "fribidi_get_par_embedding_levels_ex", api->levels)))
    api->levels = nullptr;
  return api;
}

}  // namespace

ComplexText::ComplexText(std::unique_ptr<Api> api) : api_(std::move(api)) {}

// The libraries stay loaded until the process ends: fonts of theirs may be cached.
ComplexText::~ComplexText() = default;

ComplexText* ComplexText::Get() {
  // The initializer runs once, so a failed load is remembered as null and not tried again.
  static ComplexText* instance = [] {
    loaded = true;
    std::unique_ptr<Api> api = Load();
    return api ? new ComplexText(std::move(api)) : nullptr;  // lives as long as the process
  }();
  return instance;
}

bool ComplexText::Loaded() { return loaded; }

std::vector<std::uint8_t> ComplexText::Levels(const std::vector<char32_t>& text) const {
  std::vector<std::uint8_t> levels(text.size(), 0);
  if (api_->levels == nullptr || text.empty()) return levels;
  const auto length = static_cast<FriBidiStrIndex>(text.size());
  const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> resolved(text.size());
  api_->bidiTypes(chars, length, types.data());
  api_->bracketTypes(chars, length, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  // fribidi returns the highest level plus one, and 0 on failure; the zeros set at the start then
  // stand, which means all left to right.
  if (api_->levels(types.data(), brackets.data(), length, &direction, resolved.data()) == 0)
    return levels;
  for (std::size_t i = 0; i < text.size(); ++i) levels[i] = static_cast<std::uint8_t>(resolved[i]);
  return levels;
}

// Glyphs are appended to what out already holds. Each item must have a font, and its start and
// length count characters of text in logical order, wherever the item stands visually.
int ComplexText::Shape(const std::vector<char32_t>& text, const std::vector<TextItem>& visualItems,
                       std::vector<PlacedGlyph>& out) const {
  hb_position_t pen = 0;  // 26.6 fixed point
  for (const TextItem& item : visualItems) {
    hb_font_t* font = api_->ftFontCreate(item.font->Face());
    hb_buffer_t* buffer = api_->bufferCreate();
    // The whole paragraph is the context, so that joining letters join across items.
    api_->addUtf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()),
                   static_cast<int>(text.size()), static_cast<unsigned>(item.start),
                   static_cast<int>(item.length));
    // Set before the guess, which fills in only what is still unset (script and language), so the
    // item's own direction holds.
    api_->setDirection(buffer, item.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    api_->guessProperties(buffer);
    api_->shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = api_->glyphInfos(buffer, &count);
    const hb_glyph_position_t* positions = api_->glyphPositions(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
      // After shaping, codepoint holds a glyph index, not a character. Adding 32 before the shift
      // rounds to the nearest pixel, and y changes sign because HarfBuzz counts it upwards.
      out.push_back({item.font, infos[i].codepoint, (pen + positions[i].x_offset + 32) >> 6,
                     -((positions[i].y_offset + 32) >> 6)});
      // The pen keeps its fractions, so rounding errors do not add up: three advances of 90 put
      // glyphs at 0, 1 and 3 and return 4, where advances rounded singly would give 3.
      pen += positions[i].x_advance;
    }
    api_->bufferDestroy(buffer);
    api_->fontDestroy(font);
  }
  return (pen + 32) >> 6;
}

}  // namespace platform::x11
