// Prints platform::EllipticRegionSpans for each "left,top,right,bottom" argument, in the
// format of tests/e2e/ellipse_probe (the system's regions under Wine), so that the Wine
// suite can compare the two:
//   left,top,right,bottom: [left,y,right,y+1] ...
#include <cstdio>

#include "platform/ellipse_region.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    int l, t, r, b;
    if (std::sscanf(argv[i], "%d,%d,%d,%d", &l, &t, &r, &b) != 4) return 2;
    std::printf("%d,%d,%d,%d:", l, t, r, b);
    for (const platform::RowSpan& s : platform::EllipticRegionSpans(l, t, r, b))
      std::printf(" [%d,%d,%d,%d]", s.left, s.y, s.right, s.y + 1);
    std::printf("\n");
  }
  return 0;
}
