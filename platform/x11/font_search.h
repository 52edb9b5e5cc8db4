// Fontconfig for the X11 backend's labels, loaded only when a font must be looked for
// (dlopen): a character the first font lacks, or no known font file. Linked, it and its
// XML parser (expat) would cost every line at start-up and in memory, while a Latin or
// Cyrillic name in DejaVu Sans never calls it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/x11/font_face.h"

namespace platform::x11 {

// A font as fontconfig names it, with the rendering its configuration gives it.
struct FontChoice {
  std::string file;
  int index = 0;
  double pixelSize = 0;
  FontRendering rendering;
};

class FontSearch {
 public:
  // Loads fontconfig at the first call; null when it cannot be loaded.
  static FontSearch* Get();
  // Whether fontconfig has been loaded in this process (for the cost measurements).
  static bool Loaded();

  // The best font for `family` at `pixelSize`.
  std::optional<FontChoice> Match(const char* family, double pixelSize) const;

  // Fontconfig's list of fonts for `family` at `pixelSize`, best first, for fallbacks.
  class List {
   public:
    ~List();
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    int Size() const;
    // Whether font `i` has `c`.
    bool Has(int i, char32_t c) const;
    std::optional<FontChoice> Choice(int i) const;

   private:
    friend class FontSearch;
    struct Handles;
    List(const FontSearch& search, std::unique_ptr<Handles> handles);
    const FontSearch& search_;
    std::unique_ptr<Handles> handles_;
  };
  std::unique_ptr<List> Sort(const char* family, double pixelSize) const;

  struct Api;
  ~FontSearch();

 private:
  explicit FontSearch(std::unique_ptr<Api> api);
  std::unique_ptr<Api> api_;
};

}  // namespace platform::x11
