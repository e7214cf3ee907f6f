// What every drawing call of the gdi area shares: the target bitmap of a DC
// with its effective clip, pixel values for colours, and colour matching
// against an 8-bit bitmap's table.
#pragma once

#include <cstdint>

#include "gdi_objects.h"

// 0xFFRRGGBB, the 32-bit bitmaps' pixel form, of a table colour or COLORREF.
constexpr uint32_t PixelOf(const RGBQUAD& c) {
  return 0xFF000000u | (static_cast<uint32_t>(c.rgbRed) << 16) |
         (static_cast<uint32_t>(c.rgbGreen) << 8) | c.rgbBlue;
}
constexpr uint32_t PixelOf(COLORREF c) {
  return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) |
         (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr COLORREF ColorOf(uint32_t pixel) {
  return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8),
             static_cast<BYTE>(pixel));
}

// The index of (r, g, b) in an 8-bit bitmap's table: preferred when it
// holds the colour exactly, else the first exact match, else the nearest.
BYTE MatchColour(const RGBQUAD* table, int preferred, BYTE r, BYTE g, BYTE b);

// A DC's bitmap (8 or 32 bits) and the part of it drawing may touch: the
// DC's clip rectangle cut to the bitmap, right and bottom excluded.
struct Canvas {
  DeviceContext* dc;
  Bitmap* bitmap;
  int left, top, right, bottom;

  bool Empty() const { return left >= right || top >= bottom; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  // The pixel value colour becomes in this bitmap.
  uint32_t Value(COLORREF colour) const;
  // Stores value at (x, y), which must be inside.
  void Put(int x, int y, uint32_t value) const {
    BYTE* row = bitmap->Row(y);
    if (bitmap->bitCount == 8)
      row[x] = static_cast<BYTE>(value);
    else
      reinterpret_cast<uint32_t*>(row)[x] = value;
  }
  // The COLORREF of the pixel at (x, y), which must be inside.
  COLORREF Get(int x, int y) const;
  // Adds l..r-1 x t..b-1, cut to the clip, to what a window DC has drawn.
  void Touch(int64_t l, int64_t t, int64_t r, int64_t b) const;
  // Fills l..r-1 x t..b-1, cut to the clip.
  void Fill(int64_t l, int64_t t, int64_t r, int64_t b, uint32_t value) const;
};

// The canvas of dc; false when dc is not a DC or its bitmap is neither 8 nor
// 32 bits.
bool OpenCanvas(HDC dc, Canvas* canvas);
