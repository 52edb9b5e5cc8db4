// Positions are computed in 64 bits and stored back into the window's 32-bit fields.
#pragma once

#include <cstdint>
#include <limits>

namespace guideline {

inline std::int32_t Saturate(std::int64_t v) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v < lo ? lo : v > hi ? hi : v);
}

}  // namespace guideline
