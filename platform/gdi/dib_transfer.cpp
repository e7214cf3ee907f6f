// Drawing DIBs into bitmaps: StretchDIBits with nearest-neighbour scaling
// and SetDIBitsToDevice's 1:1 copy of a band of scan lines. Into an 8-bit
// bitmap every source colour is matched against the bitmap's own colour
// table, so a source whose table equals the bitmap's keeps its indexes
// exactly.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "raster.h"

namespace {

// A BI_RGB DIB as the caller hands it over: header, colour table, rows.
struct Source {
  const BYTE* bits;
  int width, height, bitCount;
  bool topDown;
  size_t rowBytes;
  const RGBQUAD* table;
  int tableSize;

  // The table index of pixel x (palette sources).
  int Index(const BYTE* row, int x) const {
    switch (bitCount) {
      case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
      case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
      default: return row[x];
    }
  }
};

// Reads the header of a DIB of one of the given depths (a bit mask of
// 1 << bitCount); false when it is not one.
bool OpenSource(const void* bits, const BITMAPINFO* info, UINT usage, uint32_t depths,
                Source* src) {
  if (!bits || !info || usage != DIB_RGB_COLORS) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int bitCount = h.biBitCount;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB ||
      bitCount > 24 || !(depths & (1u << bitCount)) || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biHeight == INT32_MIN)
    return false;
  src->bits = static_cast<const BYTE*>(bits);
  src->width = h.biWidth;
  src->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  src->bitCount = bitCount;
  src->topDown = h.biHeight < 0;
  src->rowBytes = ((static_cast<size_t>(src->width) * bitCount + 31) / 32) * 4;
  src->table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
  src->tableSize = bitCount == 24 ? 0 : 1 << bitCount;
  if (h.biClrUsed && static_cast<int>(h.biClrUsed) < src->tableSize) src->tableSize = h.biClrUsed;
  return true;
}

// Turns source pixels into the canvas's pixel values.
class Painter {
 public:
  Painter(const Canvas& canvas, const Source& src) : c_(canvas), src_(src) {
    for (int i = 0; i < src.tableSize; ++i) {
      const RGBQUAD& q = src.table[i];
      mapped_[i] = c_.bitmap->bitCount == 8
                       ? MatchColour(c_.bitmap->colors, i, q.rgbRed, q.rgbGreen, q.rgbBlue)
                       : PixelOf(q);
    }
  }

  // Stores source pixel sx of row at (x, y) of the canvas.
  void Put(int x, int y, const BYTE* row, int sx) {
    uint32_t value;
    if (src_.bitCount == 24) {
      const BYTE* p = row + static_cast<size_t>(sx) * 3;
      uint32_t rgb = (p[2] << 16) | (p[1] << 8) | p[0];
      if (c_.bitmap->bitCount == 32) {
        value = 0xFF000000u | rgb;
      } else {
        auto it = nearest_.find(rgb);
        if (it == nearest_.end())
          it = nearest_.emplace(rgb, MatchColour(c_.bitmap->colors, -1, p[2], p[1], p[0])).first;
        value = it->second;
      }
    } else {
      int index = src_.Index(row, sx);
      value = index < src_.tableSize ? mapped_[index] : mapped_[0];
    }
    c_.Put(x, y, value);
  }

  // What palette index index becomes (8-bit sources).
  uint32_t Mapped(int index) const { return index < src_.tableSize ? mapped_[index] : mapped_[0]; }

 private:
  const Canvas& c_;
  const Source& src_;
  uint32_t mapped_[256] = {};                   // palette source entry -> pixel value
  std::unordered_map<uint32_t, BYTE> nearest_;  // true-colour source into 8 bits
};

constexpr uint32_t kStretchDepths = (1u << 1) | (1u << 4) | (1u << 8) | (1u << 24);
constexpr uint32_t kSetBitsDepths = (1u << 4) | (1u << 8) | (1u << 24);

}  // namespace

// StretchDIBits
int StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc,
                  int wSrc, int hSrc, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
  Canvas c;
  Source src;
  if (!OpenCanvas(dc, &c) || !OpenSource(bits, info, usage, kStretchDepths, &src) ||
      rop != SRCCOPY || wDest <= 0 || hDest <= 0 || wSrc <= 0 || hSrc <= 0)
    return 0;
  Painter painter(c, src);
  c.Touch(xDest, yDest, int64_t{xDest} + wDest, int64_t{yDest} + hDest);
  // Source y counts rows from the top for top-down DIBs and from the bottom
  // for bottom-up ones; the rectangle's first destination row is its top.
  int64_t firstRow = src.topDown ? ySrc : int64_t{src.height} - ySrc - hSrc;
  // Only the destination rows and columns inside the canvas are visited.
  int64_t dy0 = std::max<int64_t>(0, int64_t{c.top} - yDest);
  int64_t dy1 = std::min<int64_t>(hDest, int64_t{c.bottom} - yDest);
  int64_t dx0 = std::max<int64_t>(0, int64_t{c.left} - xDest);
  int64_t dx1 = std::min<int64_t>(wDest, int64_t{c.right} - xDest);
  // The source column of each visible destination column (-1: none), once.
  std::vector<int32_t> columns;
  for (int64_t dx = dx0; dx < dx1; ++dx) {
    int64_t sx = xSrc + dx * wSrc / wDest;
    columns.push_back(sx >= 0 && sx < src.width ? static_cast<int32_t>(sx) : -1);
  }
  bool indexedToIndexed = src.bitCount <= 8 && c.bitmap->bitCount == 8;
  bool indexedToTrue = src.bitCount <= 8 && c.bitmap->bitCount == 32;
  for (int64_t dy = dy0; dy < dy1; ++dy) {
    int64_t sy = firstRow + dy * hSrc / hDest;
    if (sy < 0 || sy >= src.height) continue;
    const BYTE* row = src.bits + (src.topDown ? sy : src.height - 1 - sy) * src.rowBytes;
    int y = static_cast<int>(yDest + dy);
    if (indexedToIndexed) {  // the common case of loading a picture: a row at a time
      BYTE* out = c.bitmap->Row(y) + xDest + dx0;
      for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] >= 0) out[i] = static_cast<BYTE>(painter.Mapped(src.Index(row, columns[i])));
      continue;
    }
    if (indexedToTrue) {  // a picture stretched onto a window, a row at a time
      uint32_t* out = reinterpret_cast<uint32_t*>(c.bitmap->Row(y)) + xDest + dx0;
      for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] >= 0) out[i] = painter.Mapped(src.Index(row, columns[i]));
      continue;
    }
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i] >= 0) painter.Put(static_cast<int>(xDest + dx0 + i), y, row, columns[i]);
  }
  return hSrc;
}

// SetDIBitsToDevice: rows are numbered from the bottom of a bottom-up DIB
// (from the top of a top-down one); bits starts with row startScan. The
// destination's bottom row shows row ySrc of a bottom-up DIB, its top row
// row ySrc + cy - 1.
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, int cx, int cy, int xSrc, int ySrc,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
  Canvas c;
  Source src;
  if (!OpenCanvas(dc, &c) || !OpenSource(bits, info, usage, kSetBitsDepths, &src) || cx < 0 ||
      cy < 0)
    return 0;
  Painter painter(c, src);
  c.Touch(xDest, yDest, int64_t{xDest} + cx, int64_t{yDest} + cy);
  bool trueToTrue = src.bitCount == 24 && c.bitmap->bitCount == 32;
  int64_t endScan = std::min<int64_t>(int64_t{startScan} + scanLines, src.height);
  int64_t k0 = std::max<int64_t>(0, int64_t{c.top} - yDest);
  int64_t k1 = std::min<int64_t>(cy, int64_t{c.bottom} - yDest);
  int64_t j0 = std::max<int64_t>(0, int64_t{c.left} - xDest);
  int64_t j1 = std::min<int64_t>(cx, int64_t{c.right} - xDest);
  for (int64_t k = k0; k < k1; ++k) {
    int64_t r = int64_t{ySrc} + (src.topDown ? k : cy - 1 - k);
    if (r < startScan || r >= endScan) continue;
    const BYTE* row = src.bits + static_cast<size_t>(r - startScan) * src.rowBytes;
    if (trueToTrue) {  // 24-bit rows onto a window, a row at a time
      int64_t first = std::max<int64_t>(j0, -int64_t{xSrc});
      int64_t last = std::min<int64_t>(j1, int64_t{src.width} - xSrc);
      uint32_t* out = reinterpret_cast<uint32_t*>(c.bitmap->Row(static_cast<int>(yDest + k)));
      const BYTE* p = row + (int64_t{xSrc} + first) * 3;
      for (int64_t j = first; j < last; ++j, p += 3)
        out[xDest + j] = 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      continue;
    }
    for (int64_t j = j0; j < j1; ++j) {
      int64_t sx = int64_t{xSrc} + j;
      if (sx < 0 || sx >= src.width) continue;
      painter.Put(static_cast<int>(xDest + j), static_cast<int>(yDest + k), row,
                  static_cast<int>(sx));
    }
  }
  return scanLines;
}
