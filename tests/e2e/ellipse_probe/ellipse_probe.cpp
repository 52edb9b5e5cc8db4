// Prints the pixel rows of the regions that the system's CreateEllipticRgn makes, for
// the end-to-end comparison with platform/ellipse_region: for each rectangle given as
// "left,top,right,bottom" on the command line, one line
//   left,top,right,bottom: [x0,y,x1,y+1] ...
// with the region's rectangles cut into pixel rows (x1 excluded), in the region's order.
// tests/platform/ellipse_spans prints ours in the same format.
#include <windows.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    int l, t, r, b;
    if (std::sscanf(argv[i], "%d,%d,%d,%d", &l, &t, &r, &b) != 4) return 2;
    HRGN region = CreateEllipticRgn(l, t, r, b);
    if (region == nullptr) return 3;
    const DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (GetRegionData(region, size, data) != size) return 4;
    std::printf("%d,%d,%d,%d:", l, t, r, b);
    const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
    for (DWORD k = 0; k < data->rdh.nCount; ++k)
      for (LONG y = rects[k].top; y < rects[k].bottom; ++y)
        std::printf(" [%ld,%ld,%ld,%ld]", rects[k].left, y, rects[k].right, y + 1);
    std::printf("\n");
    DeleteObject(region);
  }
  return 0;
}
