// The ellipse is traced from the top of its centre column outwards, a midpoint-style walk
// that chooses at each step the neighbour whose value of the ellipse's equation is
// nearest to zero; each row is then filled from its outermost traced pixel to its mirror
// image. Measured against the system's regions (tests/platform/ellipse_region_test.cpp,
// tests/e2e/test_wine_program.py), not taken from any implementation.
//
// Everything is in half-pixel units, so that a centre between two pixels is an integer:
// with D x E pixels (one less than the rectangle), the centre lies at (D/2, E/2), a pixel
// column's offset from it is u = x + 1/2 - D/2, and U = 2u. The ellipse passes through the
// centres of the outermost pixels: radii (D-1)/2 and (E-1)/2, in these units A = D-1 and
// B = E-1; 16 times its equation is F(U, V) = B²U² + A²V² - A²B².
#include "platform/ellipse_region.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

constexpr int MaxSize = 32767;

int Clamp(long long size) { return static_cast<int>(std::clamp<long long>(size, 0, MaxSize)); }

}  // namespace

std::vector<RowSpan> EllipticRegionSpans(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const int d = Clamp(static_cast<long long>(right) - left - 1);
  const int e = Clamp(static_cast<long long>(bottom) - top - 1);
  if (d <= 0 || e <= 0) return {};
  std::vector<RowSpan> rows;
  rows.reserve(static_cast<std::size_t>(e));
  // One pixel thin: the system gives the whole row or column.
  if (d == 1 || e == 1) {
    for (int y = 0; y < e; ++y) rows.push_back({top + y, left, left + d});
    return rows;
  }

  const std::int64_t a2 = std::int64_t{d - 1} * (d - 1), b2 = std::int64_t{e - 1} * (e - 1);
  const auto f = [&](std::int64_t u, std::int64_t v) {
    return std::llabs(b2 * u * u + a2 * v * v - a2 * b2);
  };
  // The outermost traced U of each row, by V = |2y + 1 - E| (same parity as E - 1).
  std::vector<std::int64_t> reach(static_cast<std::size_t>(e), 0);
  std::int64_t u = (d % 2 == 1) ? 0 : 1, v = e - 1;
  const auto trace = [&] { reach[static_cast<std::size_t>(v)] = u; };
  // Where the slope is flatter than 45 degrees: step right, and down when that is nearer.
  while (v > 0 && b2 * u < a2 * v) {
    trace();
    const bool down = f(u + 2, v) > f(u + 2, v - 2);
    u += 2;
    if (down) v -= 2;
  }
  // Steeper: step down, and right when that is nearer.
  while (v >= 0) {
    trace();
    if (f(u, v - 2) > f(u + 2, v - 2)) u += 2;
    v -= 2;
  }
  // The middle row, where there is one, reaches the outermost pixel centres.
  if (e % 2 == 1) reach[0] = std::max<std::int64_t>(reach[0], d - 1);

  for (int y = 0; y < e; ++y) {
    const std::int64_t reachU = reach[static_cast<std::size_t>(std::abs(2 * y + 1 - e))];
    // The walk can overshoot the rectangle on a very flat ellipse: the row is then full.
    const int from = static_cast<int>(std::max<std::int64_t>((d - 1 - reachU) / 2, 0));
    rows.push_back({top + y, left + from, left + d - from});
  }
  return rows;
}

}  // namespace platform
