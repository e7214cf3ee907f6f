// WinG: 8-bit bitmaps whose pixel memory the program addresses directly,
// and the colour table of the bitmap selected into a WinG DC.
#include <algorithm>
#include <climits>
#include <cstring>

#include "gdi_objects.h"

// WinGCreateBitmap
HBITMAP WinGCreateBitmap(HDC, const BITMAPINFO* info, void** bits) {
  if (!info) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // INT32_MIN is refused because its negation, needed below for the row count, does not fit in 32
  // bits.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 8 ||
      h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
    return 0;
  // A negative height sets the last argument and is passed on as its absolute value: -200 gives
  // 200 rows.
  std::unique_ptr<Bitmap> b = NewBitmap(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, 8,
                                        h.biHeight < 0);
  if (!b) return 0;
  // A biClrUsed of 0 means a full table of 256 entries; 300 is cut to 256.
  DWORD entries = h.biClrUsed ? std::min<DWORD>(h.biClrUsed, 256) : 256;
  // The colours start biSize bytes in, so a header longer than BITMAPINFOHEADER is skipped whole.
  std::memcpy(b->colors, reinterpret_cast<const BYTE*>(info) + h.biSize, entries * sizeof(RGBQUAD));
  // Taken before the move below, which leaves b empty.
  BYTE* memory = b->memory;
  HBITMAP handle = AddGdiObject(std::move(b));
  if (handle && bits) *bits = memory;
  return handle;
}

namespace {

// Shared by both colour table calls: start 250 with count 10 gives n = 6. On failure n is left
// alone.
Bitmap* IndexedBitmap(HDC dc, UINT start, UINT count, UINT* n) {
  Bitmap* b = SelectedBitmap(dc);
  if (!b || b->bitCount != 8 || start >= 256) return nullptr;
  *n = std::min<UINT>(count, static_cast<UINT>(256 - start));
  return b;
}

}  // namespace

// WinGSetDIBColorTable
UINT WinGSetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors) {
  UINT n = 0;
  Bitmap* b = IndexedBitmap(dc, start, count, &n);
  if (!b || !colors) return 0;
  std::memcpy(b->colors + start, colors, n * sizeof(RGBQUAD));
  // May be less than count when the range runs past entry 255.
  return n;
}

// WinGGetDIBColorTable
UINT WinGGetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors) {
  UINT n = 0;
  Bitmap* b = IndexedBitmap(dc, start, count, &n);
  if (!b || !colors) return 0;
  std::memcpy(colors, b->colors + start, n * sizeof(RGBQUAD));
  return n;
}
