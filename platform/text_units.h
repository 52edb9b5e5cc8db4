// How the window systems count a text field's length: in UTF-16 units.
#pragma once

#include <cstddef>
#include <string_view>

#include "values/utf8.h"

namespace platform {

// The longest prefix of `text` of at most `maxUnits` UTF-16 units that ends on a
// character boundary. A byte that is not part of valid UTF-8 counts as one character.
inline std::string_view CutToUtf16Units(std::string_view text, std::size_t maxUnits) {
  std::size_t pos = 0, units = 0;
  while (pos < text.size()) {
    const values::Utf8Char ch = values::NextUtf8Char(text, pos);
    if (units + ch.units > maxUnits) break;
    units += ch.units;
    pos += ch.bytes;
  }
  return text.substr(0, pos);
}

}  // namespace platform
