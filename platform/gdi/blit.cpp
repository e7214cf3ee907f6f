// Copies between the bitmaps of two DCs: BitBlt, StretchBlt and WinG's
// blits. Scaling replicates and drops pixels (destination pixel d takes
// source pixel s + d * sourceSize / destSize). Between 8-bit bitmaps the
// indexes are copied unchanged; an 8-bit source reaches a 32-bit bitmap
// through its own table; a 32-bit source reaches an 8-bit bitmap as the
// nearest colour of that bitmap's table.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "raster.h"

namespace {

// The source side: a bitmap of 1, 8 or 32 bits.
struct SourcePixels {
  const Bitmap* bitmap;
  std::vector<BYTE> copy;  // a snapshot when source and destination are one bitmap

  const BYTE* Row(int y) const {
    if (copy.empty()) return bitmap->Row(y);
    return copy.data() + static_cast<size_t>(y) * bitmap->stride;
  }
};

BOOL Blit(HDC destDc, int x, int y, int cx, int cy, HDC srcDc, int sx, int sy, int scx, int scy,
          DWORD rop) {
  Canvas c;
  const Bitmap* src = SelectedBitmap(srcDc);
  if (!OpenCanvas(destDc, &c) || !src || rop != SRCCOPY || cx < 0 || cy < 0 || scx < 0 ||
      scy < 0)
    return FALSE;
  if (cx == 0 || cy == 0 || scx == 0 || scy == 0 || c.Empty()) return TRUE;
  const Bitmap* dest = c.bitmap;
  c.Touch(x, y, int64_t{x} + cx, int64_t{y} + cy);

  SourcePixels in{src, {}};
  if (src == dest) {  // overlapping copies read the picture as it was
    in.copy.resize(static_cast<size_t>(src->stride) * src->height);
    for (int row = 0; row < src->height; ++row)
      std::memcpy(in.copy.data() + static_cast<size_t>(row) * src->stride, src->Row(row),
                  src->stride);
  }

  // Destination columns inside the canvas and the source column each takes.
  int64_t firstX = std::max<int64_t>(x, c.left), endX = std::min<int64_t>(int64_t{x} + cx, c.right);
  if (firstX >= endX) return TRUE;
  std::vector<int> columns;
  columns.reserve(static_cast<size_t>(endX - firstX));
  for (int64_t dx = firstX; dx < endX; ++dx) {
    int64_t s = sx + (dx - x) * scx / cx;
    columns.push_back(s >= 0 && s < src->width ? static_cast<int>(s) : -1);
  }

  // What each index of a palette source becomes.
  uint32_t mapped[256];
  if (src->bitCount == 1) {
    mapped[0] = dest->bitCount == 8 ? c.Value(RGB(0, 0, 0)) : PixelOf(RGB(0, 0, 0));
    mapped[1] = dest->bitCount == 8 ? c.Value(RGB(255, 255, 255)) : PixelOf(RGB(255, 255, 255));
  } else if (src->bitCount == 8) {
    for (int i = 0; i < 256; ++i) mapped[i] = dest->bitCount == 8 ? i : PixelOf(src->colors[i]);
  }
  std::unordered_map<uint32_t, BYTE> nearest;  // 32 -> 8

  int64_t firstY = std::max<int64_t>(y, c.top), endY = std::min<int64_t>(int64_t{y} + cy, c.bottom);
  for (int64_t dy = firstY; dy < endY; ++dy) {
    int64_t s = sy + (dy - y) * scy / cy;
    if (s < 0 || s >= src->height) continue;
    const BYTE* row = in.Row(static_cast<int>(s));
    if (src->bitCount == 8) {  // indexed pictures, the usual source: a row at a time
      BYTE* out = c.bitmap->Row(static_cast<int>(dy));
      if (dest->bitCount == 32) {
        uint32_t* o = reinterpret_cast<uint32_t*>(out) + firstX;
        for (size_t i = 0; i < columns.size(); ++i)
          if (columns[i] >= 0) o[i] = mapped[row[columns[i]]];
      } else {
        BYTE* o = out + firstX;
        for (size_t i = 0; i < columns.size(); ++i)
          if (columns[i] >= 0) o[i] = static_cast<BYTE>(mapped[row[columns[i]]]);
      }
      continue;
    }
    for (size_t i = 0; i < columns.size(); ++i) {
      int sxi = columns[i];
      if (sxi < 0) continue;
      uint32_t value;
      switch (src->bitCount) {
        case 1: value = mapped[(row[sxi >> 3] >> (7 - (sxi & 7))) & 1]; break;
        default: {
          uint32_t p = reinterpret_cast<const uint32_t*>(row)[sxi];
          if (dest->bitCount == 32) {
            value = p;
          } else {
            auto it = nearest.find(p);
            if (it == nearest.end())
              it = nearest.emplace(p, static_cast<BYTE>(c.Value(ColorOf(p)))).first;
            value = it->second;
          }
        }
      }
      c.Put(static_cast<int>(firstX + i), static_cast<int>(dy), value);
    }
  }
  return TRUE;
}

}  // namespace

// BitBlt
BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop) {
  return Blit(dest, x, y, cx, cy, src, sx, sy, cx, cy, rop);
}

// StretchBlt
BOOL StretchBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy,
                DWORD rop) {
  return Blit(dest, x, y, cx, cy, src, sx, sy, scx, scy, rop);
}

// WinGBitBlt
BOOL WinGBitBlt(HDC dest, int xDest, int yDest, int width, int height, HDC src, int xSrc,
                int ySrc) {
  return Blit(dest, xDest, yDest, width, height, src, xSrc, ySrc, width, height, SRCCOPY);
}

// WinGStretchBlt
BOOL WinGStretchBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, HDC src, int xSrc,
                    int ySrc, int wSrc, int hSrc) {
  return Blit(dest, xDest, yDest, wDest, hDest, src, xSrc, ySrc, wSrc, hSrc, SRCCOPY);
}
