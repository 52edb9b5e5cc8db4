/*
 * Finds font files through fontconfig, which is opened at run time and called only through the
 * pointers in Api. Match and Sort both start from a pattern built by Request, and ChoiceOf copies
 * what a label needs out of a prepared pattern. Match frees its patterns before it returns. A List
 * keeps its request and font set until it is destroyed, because Choice prepares an entry against
 * that same request.
 */
#include "platform/x11/font_search.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include "platform/x11/library_symbol.h"

namespace platform::x11 {

// The entry points, looked up by name in the library's stable soname.
struct FontSearch::Api {
  void* library = nullptr;
  // decltype takes each signature from fontconfig's header without calling the function, so the
  // program needs no link to the library.
  decltype(&FcPatternCreate) patternCreate = nullptr;
  decltype(&FcPatternDestroy) patternDestroy = nullptr;
  decltype(&FcPatternAddString) addString = nullptr;
  decltype(&FcPatternAddDouble) addDouble = nullptr;
  decltype(&FcPatternGetString) getString = nullptr;
  decltype(&FcPatternGetInteger) getInteger = nullptr;
  decltype(&FcPatternGetDouble) getDouble = nullptr;
  decltype(&FcPatternGetBool) getBool = nullptr;
  decltype(&FcPatternGetCharSet) getCharSet = nullptr;
  decltype(&FcCharSetHasChar) charSetHasChar = nullptr;
  decltype(&FcConfigSubstitute) configSubstitute = nullptr;
  decltype(&FcDefaultSubstitute) defaultSubstitute = nullptr;
  decltype(&FcFontMatch) fontMatch = nullptr;
  decltype(&FcFontSort) fontSort = nullptr;
  decltype(&FcFontSetDestroy) fontSetDestroy = nullptr;
  decltype(&FcFontRenderPrepare) renderPrepare = nullptr;
};

// What a List owns. It is defined here so that the header needs no fontconfig types; fonts is null
// when the sort gave nothing, and pixelSize is the size asked for, used when a prepared pattern
// names none.
struct FontSearch::List::Handles {
  FcPattern* request = nullptr;
  FcFontSet* fonts = nullptr;
  double pixelSize = 0;
};

namespace {

bool loaded = false;

// All or nothing: one symbol not found gives up the whole library, so code holding an Api calls
// its pointers without checking them.
std::unique_ptr<FontSearch::Api> Load() {
  auto api = std::make_unique<FontSearch::Api>();
  api->library = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_LOCAL);
  void* fc = api->library;
  if (FindSymbol(fc, "FcPatternCreate", api->patternCreate) &&
      FindSymbol(fc, "FcPatternDestroy", api->patternDestroy) &&
      FindSymbol(fc, "FcPatternAddString", api->addString) &&
      FindSymbol(fc, "FcPatternAddDouble", api->addDouble) &&
      FindSymbol(fc, "FcPatternGetString", api->getString) &&
      FindSymbol(fc, "FcPatternGetInteger", api->getInteger) &&
      FindSymbol(fc, "FcPatternGetDouble", api->getDouble) &&
      FindSymbol(fc, "FcPatternGetBool", api->getBool) &&
      FindSymbol(fc, "FcPatternGetCharSet", api->getCharSet) &&
      FindSymbol(fc, "FcCharSetHasChar", api->charSetHasChar) &&
      FindSymbol(fc, "FcConfigSubstitute", api->configSubstitute) &&
      FindSymbol(fc, "FcDefaultSubstitute", api->defaultSubstitute) &&
      FindSymbol(fc, "FcFontMatch", api->fontMatch) &&
      FindSymbol(fc, "FcFontSort", api->fontSort) &&
      FindSymbol(fc, "FcFontSetDestroy", api->fontSetDestroy) &&
      FindSymbol(fc, "FcFontRenderPrepare", api->renderPrepare))
    return api;
  // Api has no destructor that closes the library, so a partial load is closed by hand.
  if (fc) dlclose(fc);
  return nullptr;
}

// The request as fontconfig completes it: the configuration's edits, then its defaults.
FcPattern* Request(const FontSearch::Api& api, const char* family, double pixelSize) {
  // The caller owns the returned pattern and must destroy it.
  FcPattern* request = api.patternCreate();
  api.addString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  api.addDouble(request, FC_PIXEL_SIZE, pixelSize);
  // A null configuration means fontconfig's current one. Both substitutions must come before
  // matching or sorting, which expect a completed pattern.
  api.configSubstitute(nullptr, request, FcMatchPattern);
  api.defaultSubstitute(request);
  return request;
}

// A prepared pattern's file and rendering; fontconfig's defaults where it says nothing.
std::optional<FontChoice> ChoiceOf(const FontSearch::Api& api, FcPattern* font, double pixelSize) {
  // Points into the pattern and is not ours to free. The choice copies it into a std::string, so
  // it outlives the pattern.
  FcChar8* file = nullptr;
  if (api.getString(font, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  FontChoice choice{reinterpret_cast<const char*>(file), 0, pixelSize, {}};
  // A value the pattern lacks leaves its target alone: the index stays 0 and the size stays the
  // one asked for.
  api.getInteger(font, FC_INDEX, 0, &choice.index);
  api.getDouble(font, FC_PIXEL_SIZE, 0, &choice.pixelSize);
  const auto flag = [&](const char* name, bool& value) {
    // FcBool is an int, so the flag passes through a local one, seeded with the current value to
    // keep it when the pattern has no such entry.
    FcBool b = value ? FcTrue : FcFalse;
    api.getBool(font, name, 0, &b);
    value = b != FcFalse;
  };
  FontRendering& r = choice.rendering;
  flag(FC_ANTIALIAS, r.antialias);
  flag(FC_HINTING, r.hinting);
  flag(FC_AUTOHINT, r.autohint);
  flag(FC_EMBEDDED_BITMAP, r.embeddedBitmaps);
  // Full stands both for a missing style and for a value not among the constants tested below.
  int style = FC_HINT_FULL;
  api.getInteger(font, FC_HINT_STYLE, 0, &style);
  r.hintStyle = style == FC_HINT_NONE     ? FontRendering::Hints::Off
                : style == FC_HINT_SLIGHT ? FontRendering::Hints::Slight
                : style == FC_HINT_MEDIUM ? FontRendering::Hints::Medium
                                          : FontRendering::Hints::Full;
  return choice;
}

}  // namespace

FontSearch::FontSearch(std::unique_ptr<Api> api) : api_(std::move(api)) {}

// The library stays loaded until the process ends: its configuration is cached.
FontSearch::~FontSearch() = default;

FontSearch* FontSearch::Get() {
  // The static's initialiser runs once, so a failed load is remembered as null and not tried
  // again.
  static FontSearch* instance = [] {
    loaded = true;
    std::unique_ptr<Api> api = Load();
    return api ? new FontSearch(std::move(api)) : nullptr;  // lives as long as the process
  }();
  return instance;
}

bool FontSearch::Loaded() { return loaded; }

std::optional<FontChoice> FontSearch::Match(const char* family, double pixelSize) const {
  FcPattern* request = Request(*api_, family, pixelSize);
  FcResult result;
  FcPattern* font = api_->fontMatch(nullptr, request, &result);  // prepared for rendering
  // The match is a pattern of its own, so the request can go before the result is read.
  api_->patternDestroy(request);
  if (font == nullptr) return std::nullopt;
  std::optional<FontChoice> choice = ChoiceOf(*api_, font, pixelSize);
  api_->patternDestroy(font);
  return choice;
}

// The list is returned even when the sort fails; its Size() is then 0.
std::unique_ptr<FontSearch::List> FontSearch::Sort(const char* family, double pixelSize) const {
  auto handles = std::make_unique<List::Handles>();
  handles->request = Request(*api_, family, pixelSize);
  handles->pixelSize = pixelSize;
  FcResult result;
  // FcTrue trims the list: a font that adds no character to those before it is left out, which
  // keeps a fallback search short.
  handles->fonts = api_->fontSort(nullptr, handles->request, FcTrue, nullptr, &result);
  return std::unique_ptr<List>(new List(*this, std::move(handles)));
}

// Holds the search by reference, so the FontSearch must outlive its lists; the instance from Get()
// is never destroyed.
FontSearch::List::List(const FontSearch& search, std::unique_ptr<Handles> handles)
    : search_(search), handles_(std::move(handles)) {}

FontSearch::List::~List() {
  if (handles_->fonts != nullptr) search_.api_->fontSetDestroy(handles_->fonts);
  search_.api_->patternDestroy(handles_->request);
}

int FontSearch::List::Size() const { return handles_->fonts ? handles_->fonts->nfont : 0; }

// The index must be from 0 to Size() - 1, as it is not checked here. A font without a character
// set counts as lacking the character; the set belongs to the pattern and is not freed.
bool FontSearch::List::Has(int i, char32_t c) const {
  FcCharSet* charset = nullptr;
  return search_.api_->getCharSet(handles_->fonts->fonts[i], FC_CHARSET, 0, &charset) ==
             FcResultMatch &&
         search_.api_->charSetHasChar(charset, c);
}

std::optional<FontChoice> FontSearch::List::Choice(int i) const {
  const Api& api = *search_.api_;
  // Sorted entries are bare font patterns. Preparing one merges in the request and the
  // configuration's edits for that font, which is where its rendering values come from, and yields
  // a new pattern to destroy. The index has the same range as in Has.
  FcPattern* font = api.renderPrepare(nullptr, handles_->request, handles_->fonts->fonts[i]);
  if (font == nullptr) return std::nullopt;
  std::optional<FontChoice> choice = ChoiceOf(api, font, handles_->pixelSize);
  api.patternDestroy(font);
  return choice;
}

}  // namespace platform::x11
