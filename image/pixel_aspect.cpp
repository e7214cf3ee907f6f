/*
 * Works out the size at which a picture of non-square pixels is shown and builds the stretched
 * copy; StretchToAspect takes an unchanged size from AspectSize, whether refused or not needed, as
 * nothing to do.
 */
#include "pixel_aspect.h"

#include <cstring>
#include <vector>

namespace {

constexpr int64_t kMaxSide = 32767;

}  // namespace

bool AspectStretches(int n, int m) { return n > 0 && m > 0 && n != m; }

void AspectSize(int32_t width, int32_t height, int n, int m, int32_t* shownWidth, int32_t* shownHeight) {
  *shownWidth = width;
  *shownHeight = height;
  if (!AspectStretches(n, m) || width <= 0 || height <= 0) return;
  int64_t w = width, h = height;
  // Only one side grows, and adding half the divisor rounds: width 3 at 3:2 gives (9 + 1) / 2 = 5.
  if (n > m)
    w = (int64_t{width} * n + m / 2) / m;
  else
    h = (int64_t{height} * m + n / 2) / n;
  // The sides are tested first, so the product is of two values up to 32767 and cannot overflow.
  if (w > kMaxSide || h > kMaxSide || static_cast<uint64_t>(w * h) > kMaxImagePixels) return;
  *shownWidth = static_cast<int32_t>(w);
  *shownHeight = static_cast<int32_t>(h);
}

int StretchToAspect(HDC hdc, const DibImage& source, int n, int m, DibImage* shown) {
  *shown = DibImage{};
  int32_t w, h;
  AspectSize(source.width, source.height, n, m, &w, &h);
  if (!source.bitmap || (w == source.width && h == source.height)) return 0;
  std::memcpy(shown->colors, source.colors, sizeof shown->colors);
  if (!CreateDibImage(hdc, shown, w, h, 0)) {
    *shown = DibImage{};
    return 0;
  }
  shown->header.biClrImportant = source.header.biClrImportant;
  // Shown pixel (x, y) takes stored pixel (x * width / w, y * height / h).
  std::vector<int32_t> column(static_cast<size_t>(w));
  // x < w keeps the index below source.width: 2 columns shown as 4 give 0, 0, 1, 1.
  for (int32_t x = 0; x < w; ++x) column[x] = static_cast<int32_t>(int64_t{x} * source.width / w);
  for (int32_t y = 0; y < h; ++y) {
    const BYTE* in = source.bits + static_cast<ptrdiff_t>(int64_t{y} * source.height / h) * source.stride;
    BYTE* out = shown->bits + static_cast<ptrdiff_t>(y) * shown->stride;
    for (int32_t x = 0; x < w; ++x) out[x] = in[column[x]];
  }
  return 1;
}
