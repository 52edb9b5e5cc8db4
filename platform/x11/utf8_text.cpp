/*
 * Copies text one decoded character at a time, putting the three bytes of U+FFFD where the decoder
 * reports an invalid one.
 */
#include "platform/x11/utf8_text.h"

#include "values/utf8.h"

namespace platform::x11 {

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const values::Utf8Char ch = values::NextUtf8Char(text, pos);
    if (ch.valid)
      out.append(text.substr(pos, ch.bytes));
    else
      out += "\xEF\xBF\xBD";
    pos += ch.bytes;
  }
  return out;
}

}  // namespace platform::x11
