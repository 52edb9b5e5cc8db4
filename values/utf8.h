// Walking UTF-8 text one character at a time, with the character's length in UTF-16.
// Shared by the command-line split (logic/) and the platform's field lengths.
#pragma once

#include <cstddef>
#include <string_view>

namespace values {

struct Utf8Char {
  std::size_t bytes;  // 1..4
  std::size_t units;  // UTF-16 units: 2 for a code point from U+10000 on, else 1
  bool valid = true;  // false: a stray byte, not a well-formed sequence
};

// The character that starts at `pos` (< text.size()). A byte that does not begin a
// complete, well-formed sequence (overlong forms and surrogates included) is one
// character of its own, so a stray byte never swallows a quote or a blank after it.
inline Utf8Char NextUtf8Char(std::string_view text, std::size_t pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  constexpr Utf8Char Stray{1, 1, false};
  if (lead < 0x80) return {1, 1};
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    if (lead == 0xE0) lo = 0xA0;  // no overlong forms
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    if (lead == 0xF0) lo = 0x90;  // no overlong forms
    if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return Stray;
  }
  if (text.size() - pos < len) return Stray;
  for (std::size_t i = 1; i < len; ++i) {
    const unsigned char c = byte(pos + i);
    if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF)) return Stray;
  }
  return {len, len == 4 ? 2u : 1u, true};
}

}  // namespace values
