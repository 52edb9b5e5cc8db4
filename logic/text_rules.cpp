/*
 * Reads integers from text with a fallback value, and trims text. ToIntDef strips controls and
 * blanks from both ends, then ParseInt picks hexadecimal or decimal by the prefix. One bad digit
 * or an overflow rejects the whole text as an empty optional, which ToIntDef turns into the
 * caller's default.
 */
#include <cstdint>
#include <optional>

#include "logic/line_logic.h"

namespace guideline {
namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
// blanks.
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::optional<unsigned> HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

// Any number of leading zeros, but the value itself must fit 32 bits.
std::optional<std::int32_t> ParseHex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    const auto d = HexDigit(c);
    // Checked before the shift: above 0x0FFFFFFF the top four bits are in use and would be lost,
    // so a ninth significant digit fails.
    if (!d || value > 0x0FFFFFFFu) return std::nullopt;
    value = value << 4 | *d;
  }
  return static_cast<std::int32_t>(value);  // the 32-bit pattern: $FFFFFFFF is -1
}

std::optional<std::int32_t> ParseDecimal(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  // The negative side reaches one further: "-2147483648" parses, "2147483648" does not.
  const std::int64_t limit = negative ? 2147483648 : 2147483647;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<std::int32_t> ParseInt(std::string_view s) {
  if (s.empty()) return std::nullopt;
  // A sign leads to decimal only, so "-$10" fails at the '$'.
  if (s[0] == '+' || s[0] == '-') return ParseDecimal(s.substr(1), s[0] == '-');
  if (s[0] == '$' || s[0] == 'x' || s[0] == 'X') return ParseHex(s.substr(1));
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return ParseHex(s.substr(2));
  return ParseDecimal(s, false);
}

}  // namespace

std::int32_t ToIntDef(std::string_view text, std::int32_t def) {
  return ParseInt(TrimControls(text)).value_or(def);
}

std::string TrimSet(std::string_view set, std::string_view text) {
  while (!text.empty() && set.find(text.back()) != std::string_view::npos) text.remove_suffix(1);
  while (!text.empty() && set.find(text.front()) != std::string_view::npos) text.remove_prefix(1);
  return std::string(text);
}

// The result is a view into the caller's text and must not outlive it, whereas TrimSet returns a
// copy.
std::string_view TrimControls(std::string_view text) {
  while (!text.empty() && IsControlOrBlank(text.back())) text.remove_suffix(1);
  while (!text.empty() && IsControlOrBlank(text.front())) text.remove_prefix(1);
  return text;
}

}  // namespace guideline
