// Canvas: a DC's target bitmap cut to its clip, and colour matching.
#include "raster.h"

#include <algorithm>
#include <climits>

namespace {

// OpenCanvas turns a DC handle into a target bitmap with clip bounds, and the Canvas methods read
// and write pixels through it. A colour goes through Value first, which gives a packed pixel for
// 32-bit bitmaps or a table index from MatchColour for 8-bit ones; Fill stores that value as it
// is. Fill and Touch cut to the bounds themselves, Get does not. For window DCs the drawn bounds
// grow in the DeviceContext, so they outlast the Canvas.
int ColourDistance(const RGBQUAD& a, BYTE r, BYTE g, BYTE b) {
  int dr = a.rgbRed - r, dg = a.rgbGreen - g, db = a.rgbBlue - b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

BYTE MatchColour(const RGBQUAD* table, int preferred, BYTE r, BYTE g, BYTE b) {
  if (preferred >= 0 && ColourDistance(table[preferred], r, g, b) == 0)
    return static_cast<BYTE>(preferred);
  int best = 0, bestDistance = INT_MAX;
  // Stops at an exact match; the strict comparison below keeps the lowest index among equal
  // distances.
  for (int i = 0; i < 256 && bestDistance > 0; ++i) {
    int d = ColourDistance(table[i], r, g, b);
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return static_cast<BYTE>(best);
}

uint32_t Canvas::Value(COLORREF colour) const {
  if (bitmap->bitCount == 32) return PixelOf(colour);
  return MatchColour(bitmap->colors, -1, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

COLORREF Canvas::Get(int x, int y) const {
  const BYTE* row = bitmap->Row(y);
  if (bitmap->bitCount == 8) {
    const RGBQUAD& c = bitmap->colors[row[x]];
    return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
  }
  return ColorOf(reinterpret_cast<const uint32_t*>(row)[x]);
}

void Canvas::Touch(int64_t l, int64_t t, int64_t r, int64_t b) const {
  if (!dc->surface) return;
  l = std::max<int64_t>(l, left), t = std::max<int64_t>(t, top);
  r = std::min<int64_t>(r, right), b = std::min<int64_t>(b, bottom);
  if (l >= r || t >= b) return;
  // Window surfaces are at most 32767 pixels a side, so the bounds fit.
  RECT& d = dc->drawn;
  // An empty rectangle is replaced, not merged: joining 10..20 to the initial 0..0 would give
  // 0..20.
  if (d.left >= d.right || d.top >= d.bottom) {
    d = {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
         static_cast<int16_t>(b)};
    return;
  }
  d.left = static_cast<int16_t>(std::min<int64_t>(d.left, l));
  d.top = static_cast<int16_t>(std::min<int64_t>(d.top, t));
  d.right = static_cast<int16_t>(std::max<int64_t>(d.right, r));
  d.bottom = static_cast<int16_t>(std::max<int64_t>(d.bottom, b));
}

void Canvas::Fill(int64_t l, int64_t t, int64_t r, int64_t b, uint32_t value) const {
  // Cutting comes before the narrowing to int and the pointer arithmetic below, which rely on
  // coordinates inside the bitmap.
  l = std::max<int64_t>(l, left), t = std::max<int64_t>(t, top);
  r = std::min<int64_t>(r, right), b = std::min<int64_t>(b, bottom);
  if (l >= r || t >= b) return;
  Touch(l, t, r, b);
  for (int64_t y = t; y < b; ++y) {
    BYTE* row = bitmap->Row(static_cast<int>(y));
    if (bitmap->bitCount == 8)
      std::fill(row + l, row + r, static_cast<BYTE>(value));
    else
      std::fill(reinterpret_cast<uint32_t*>(row) + l, reinterpret_cast<uint32_t*>(row) + r, value);
  }
}

bool OpenCanvas(HDC h, Canvas* canvas) {
  DeviceContext* dc = LookupDc(h);
  Bitmap* b = dc ? LookupBitmap(dc->bitmap) : nullptr;
  if (!b || (b->bitCount != 8 && b->bitCount != 32)) return false;
  canvas->dc = dc;
  canvas->bitmap = b;
  canvas->left = 0, canvas->top = 0, canvas->right = b->width, canvas->bottom = b->height;
  // A clip outside the bitmap leaves crossed bounds, still with a true result: width 100 and clip
  // 120..150 give left 120, right 100, which Fill and Touch treat as empty.
  if (dc->clipped) {
    canvas->left = std::max<int>(canvas->left, dc->clip.left);
    canvas->top = std::max<int>(canvas->top, dc->clip.top);
    canvas->right = std::min<int>(canvas->right, dc->clip.right);
    canvas->bottom = std::min<int>(canvas->bottom, dc->clip.bottom);
  }
  return true;
}
