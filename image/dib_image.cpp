// The DibImage record: creation over a WinG bitmap, the in-place palette
// view and the colour count.
#include "dib_image.h"

#include <cstddef>
#include <cstring>

static_assert(offsetof(DibImage, colors) == sizeof(BITMAPINFOHEADER),
              "header and colours must form one BITMAPINFO");

uint16_t RoundRowBytes(uint16_t n) {
  return static_cast<uint16_t>(static_cast<uint16_t>(n + 3) >> 2 << 2);
}

HBITMAP CreateDibImage(HDC hdc, DibImage* image, LONG width, LONG height, int forceTopDown) {
  std::memset(&image->header, 0, sizeof image->header);
  BITMAPINFOHEADER& h = image->header;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = RoundRowBytes(static_cast<uint16_t>(width));
  h.biHeight = forceTopDown ? -height : height * kDibOrientation;
  h.biPlanes = 1;
  h.biBitCount = 8;
  if (width < 1 || width > kMaxImageWidth || height < 1 ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxImagePixels) {
    image->bitmap = 0;
    return 0;
  }
  void* bits = nullptr;
  HBITMAP bitmap = WinGCreateBitmap(hdc, reinterpret_cast<const BITMAPINFO*>(&image->header), &bits);
  image->bitmap = bitmap;
  if (bitmap) {
    image->bits = static_cast<BYTE*>(bits);
    image->stride = RoundRowBytes(static_cast<uint16_t>(width));
    image->width = width;
    image->height = height;
  }
  return bitmap;
}

LOGPALETTE* ToggleLogPalette(DibImage* image, int toLogPalette) {
  // biClrImportant (the header's last 4 bytes) becomes palVersion and
  // palNumEntries; the colour entries become PALETTEENTRYs.
  BYTE* last = reinterpret_cast<BYTE*>(&image->header.biClrImportant);
  WORD low, high;
  std::memcpy(&low, last, 2);
  std::memcpy(&high, last + 2, 2);
  WORD n = toLogPalette ? low : high;
  WORD newLow = toLogPalette ? 0x0300 : n;
  WORD newHigh = toLogPalette ? n : 0;
  std::memcpy(last, &newLow, 2);
  std::memcpy(last + 2, &newHigh, 2);
  for (WORD i = 0; i < n && i < 256; ++i) {
    BYTE* e = reinterpret_cast<BYTE*>(&image->colors[i]);
    BYTE t = e[0];
    e[0] = e[2];
    e[2] = t;
    e[3] = toLogPalette ? PC_NOCOLLAPSE : 0;
  }
  return reinterpret_cast<LOGPALETTE*>(last);
}

DWORD CountColors(const BYTE* bits, LONG rows, LONG width, LONG stride) {
  bool seen[256] = {};
  DWORD distinct = 0;
  DWORD high = 0;
  for (LONG y = 0; y < rows; ++y) {
    const BYTE* row = bits + static_cast<ptrdiff_t>(y) * stride;
    for (LONG x = 0; x < width; ++x) {
      BYTE v = row[x];
      if (!seen[v]) {
        seen[v] = true;
        ++distinct;
        if (v >= 16) high = 1;
      }
    }
  }
  return (high << 16) | distinct;
}

bool UsesHighIndexes(const BYTE* bits, LONG rows, LONG width, LONG stride) {
  constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0u;
  for (LONG y = 0; y < rows; ++y) {
    const BYTE* row = bits + static_cast<ptrdiff_t>(y) * stride;
    // The row's bytes ORed together, 8 at a time: an index of 16 or more
    // leaves a bit in a high nibble.
    uint64_t any = 0;
    LONG x = 0;
    for (; x + 8 <= width; x += 8) {
      uint64_t word;
      std::memcpy(&word, row + x, sizeof word);
      any |= word;
    }
    for (; x < width; ++x) any |= row[x];
    if (any & kHighNibbles) return true;
  }
  return false;
}

void ReleaseDibImage(DibImage* image) {
  if (image->bitmap) DeleteObject(image->bitmap);
  image->bitmap = 0;
  image->bits = nullptr;
}

namespace {

BYTE* DibImageRows(void* context, const PictureFacts& facts, ptrdiff_t* stride) {
  auto* target = static_cast<DibImageTarget*>(context);
  DibImage* image = target->image;
  if (target->unusedColour != kKeepUnusedColours)
    std::memset(image->colors, target->unusedColour, sizeof image->colors);
  for (int i = 0; i < facts.paletteEntries && i < 256; ++i) {
    const uint8_t* rgb = facts.image.palette[i];
    // Reserved bytes keep the fill (0, or a BMP's light grey); unfilled, 0.
    image->colors[i].rgbBlue = rgb[2];
    image->colors[i].rgbGreen = rgb[1];
    image->colors[i].rgbRed = rgb[0];
    if (target->unusedColour == kKeepUnusedColours) image->colors[i].rgbReserved = 0;
  }
  LONG width = facts.image.width;
  if (target->wholeRows) width = RoundRowBytes(static_cast<uint16_t>(width));
  // The bitmap's memory starts as 0: the added columns need no clearing.
  if (!CreateDibImage(target->hdc, image, width, facts.image.height, 0)) return nullptr;
  target->created = true;
  *stride = image->stride;
  return image->bits;
}

}  // namespace

PixelTarget ToPixelTarget(DibImageTarget* target) { return {DibImageRows, target}; }
