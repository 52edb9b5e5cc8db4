// Any text: ToIntDef either converts it or falls back, and what it converts survives
// padding with blanks and control characters and reads back from its own decimal and
// hex spellings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/require.h"
#include "logic/line_logic.h"

using guideline::ToIntDef;

namespace {

std::string Hex(std::uint32_t v) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  do {
    s.insert(s.begin(), digits[v & 15]);
    v >>= 4;
  } while (v != 0);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::int32_t a = ToIntDef(text, 0), b = ToIntDef(text, 1);
  if (a != b) {  // the fallback was used
    REQUIRE(a == 0 && b == 1);
    return 0;
  }
  const std::string padded = std::string("\0 \t", 3) + std::string(text) + "\r\n\x1f";
  REQUIRE(ToIntDef(padded, 5) == a);
  REQUIRE(ToIntDef(std::to_string(a), 5) == a);
  const std::string hex = Hex(static_cast<std::uint32_t>(a));
  REQUIRE(ToIntDef("$" + hex, 5) == a);
  REQUIRE(ToIntDef("0X000" + hex, 5) == a);
  REQUIRE(ToIntDef("-$" + hex, 5) == 5);
  return 0;
}
