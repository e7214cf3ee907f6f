// Drawing DIBs into bitmaps: StretchDIBits with nearest-neighbour scaling.
// Into an 8-bit bitmap every source colour is matched against the bitmap's
// own colour table, so a source whose table equals the bitmap's keeps its
// indexes exactly.
#include <climits>
#include <cstdint>
#include <unordered_map>

#include "gdi_objects.h"

namespace {

int ColourDistance(const RGBQUAD& a, BYTE r, BYTE g, BYTE b) {
  int dr = a.rgbRed - r, dg = a.rgbGreen - g, db = a.rgbBlue - b;
  return dr * dr + dg * dg + db * db;
}

// The index of (r, g, b) in table: preferred when it matches exactly, else
// the first exact match, else the nearest colour.
BYTE MatchColour(const RGBQUAD* table, int preferred, BYTE r, BYTE g, BYTE b) {
  if (preferred >= 0 && ColourDistance(table[preferred], r, g, b) == 0)
    return static_cast<BYTE>(preferred);
  int best = 0, bestDistance = INT_MAX;
  for (int i = 0; i < 256 && bestDistance > 0; ++i) {
    int d = ColourDistance(table[i], r, g, b);
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return static_cast<BYTE>(best);
}

struct Source {
  const BYTE* bits;
  int width, height, bitCount;
  bool topDown;
  size_t rowBytes;
  const RGBQUAD* table;
  int tableSize;

  const BYTE* Row(int y) const {  // y counted from the top of the picture
    return bits + static_cast<size_t>(topDown ? y : height - 1 - y) * rowBytes;
  }
  // The table index of pixel x (palette sources).
  int Index(const BYTE* row, int x) const {
    switch (bitCount) {
      case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
      case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
      default: return row[x];
    }
  }
};

}  // namespace

// StretchDIBits
int StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc,
                  int wSrc, int hSrc, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
  Bitmap* dest = SelectedBitmap(dc);
  if (!dest || !bits || !info || usage != DIB_RGB_COLORS || rop != SRCCOPY) return 0;
  if (dest->bitCount != 8 && dest->bitCount != 32) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int bitCount = h.biBitCount;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB ||
      (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) || h.biWidth <= 0 ||
      h.biHeight == 0 || h.biHeight == INT32_MIN || wDest <= 0 || hDest <= 0 || wSrc <= 0 ||
      hSrc <= 0)
    return 0;

  Source src;
  src.bits = static_cast<const BYTE*>(bits);
  src.width = h.biWidth;
  src.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  src.bitCount = bitCount;
  src.topDown = h.biHeight < 0;
  src.rowBytes = ((static_cast<size_t>(src.width) * bitCount + 31) / 32) * 4;
  src.table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
  src.tableSize = bitCount == 24 ? 0 : 1 << bitCount;
  if (h.biClrUsed && static_cast<int>(h.biClrUsed) < src.tableSize) src.tableSize = h.biClrUsed;

  // What each source table entry becomes in the destination.
  uint32_t mapped[256] = {};
  for (int i = 0; i < src.tableSize; ++i) {
    const RGBQUAD& c = src.table[i];
    mapped[i] = dest->bitCount == 8
                    ? MatchColour(dest->colors, i, c.rgbRed, c.rgbGreen, c.rgbBlue)
                    : 0xFF000000u | (c.rgbRed << 16) | (c.rgbGreen << 8) | c.rgbBlue;
  }
  std::unordered_map<uint32_t, BYTE> nearest;  // true-colour source into 8 bits

  // Source y counts rows from the top for top-down DIBs and from the bottom
  // for bottom-up ones; the rectangle's first destination row is its top.
  int firstRow = src.topDown ? ySrc : src.height - ySrc - hSrc;
  for (int dy = 0; dy < hDest; ++dy) {
    int y = yDest + dy;
    if (y < 0 || y >= dest->height) continue;
    int64_t sy = firstRow + static_cast<int64_t>(dy) * hSrc / hDest;
    if (sy < 0 || sy >= src.height) continue;
    const BYTE* row = src.Row(static_cast<int>(sy));
    BYTE* out = dest->Row(y);
    for (int dx = 0; dx < wDest; ++dx) {
      int x = xDest + dx;
      if (x < 0 || x >= dest->width) continue;
      int64_t sx = xSrc + static_cast<int64_t>(dx) * wSrc / wDest;
      if (sx < 0 || sx >= src.width) continue;
      uint32_t value;
      if (bitCount == 24) {
        const BYTE* p = row + sx * 3;
        uint32_t rgb = (p[2] << 16) | (p[1] << 8) | p[0];
        if (dest->bitCount == 32) {
          value = 0xFF000000u | rgb;
        } else {
          auto it = nearest.find(rgb);
          if (it == nearest.end())
            it = nearest.emplace(rgb, MatchColour(dest->colors, -1, p[2], p[1], p[0])).first;
          value = it->second;
        }
      } else {
        int index = src.Index(row, static_cast<int>(sx));
        value = index < src.tableSize ? mapped[index] : mapped[0];
      }
      if (dest->bitCount == 8)
        out[x] = static_cast<BYTE>(value);
      else
        reinterpret_cast<uint32_t*>(out)[x] = value;
    }
  }
  return hSrc;
}
