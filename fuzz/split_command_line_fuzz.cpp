// Any command line: every argument is non-empty, holds no double quote, fits the
// argument limit, and is valid UTF-8 whenever the command line was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/require.h"
#include "logic/line_logic.h"
#include "platform/text_units.h"

using namespace guideline;

namespace {

// A decoder written apart from the logic's own, to check it.
bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
    if (n == 0 || s.size() - i < n) return false;
    std::uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = cp << 6 | (t & 0x3F);
    }
    static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const bool valid = IsValidUtf8(line.substr(0, line.find('\0')));
  std::size_t bytes = 0;
  for (const std::string& arg : SplitCommandLine(line)) {
    REQUIRE(!arg.empty());
    REQUIRE(arg.find('"') == std::string::npos);
    REQUIRE(arg.find('\0') == std::string::npos);
    REQUIRE(platform::CutToUtf16Units(arg, MaxArgumentLength) == arg);
    REQUIRE(!valid || IsValidUtf8(arg));
    bytes += arg.size();
  }
  REQUIRE(bytes <= size);
  return 0;
}
