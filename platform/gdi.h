// GDI area of the platform layer: device contexts, bitmaps, WinG's indexed
// bitmaps and DIB transfers. Rasterised by the layer itself with the
// original's pixel rules; no Qt here.
#pragma once

#include "kernel.h"

typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HGDIOBJ HBITMAP;
typedef HGDIOBJ HPALETTE;
typedef HGDIOBJ HPEN;
typedef HGDIOBJ HBRUSH;
typedef HGDIOBJ HFONT;

typedef DWORD COLORREF;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// Coordinates are the 16-bit platform's.
struct RECT {
  int16_t left, top, right, bottom;
};
struct POINT {
  int16_t x, y;
};

#pragma pack(push, 1)
struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct RGBTRIPLE {
  BYTE rgbtBlue, rgbtGreen, rgbtRed;
};
struct BITMAPFILEHEADER {  // 14 bytes, "BM" first
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1, bfReserved2;
  DWORD bfOffBits;
};
struct BITMAPCOREHEADER {  // 12 bytes, the oldest DIB header
  DWORD bcSize;
  WORD bcWidth, bcHeight;
  WORD bcPlanes, bcBitCount;
};
struct BITMAPINFOHEADER {  // 40 bytes
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows run top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];  // as many entries as the header says follow
};
struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(BITMAPCOREHEADER) == 12);
static_assert(sizeof(BITMAPINFOHEADER) == 40);

constexpr WORD kBitmapFileType = 0x4D42;  // "BM"

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

// Largest pixel block a bitmap may have; larger requests fail.
constexpr DWORD kMaxBitmapBytes = 512u << 20;

// ---- Device contexts and objects --------------------------------------------
// WinGCreateDC / CreateCompatibleDC: a memory DC holding a 1 x 1 default
// bitmap until another is selected. The reference DC is ignored.
HDC WinGCreateDC();
HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);
// SelectObject: selects a bitmap into a memory DC; returns the bitmap
// selected before, or 0 on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// DeleteObject: frees the object (a bitmap's pixel memory with it). An object
// still selected into a DC is not deleted (FALSE).
BOOL DeleteObject(HGDIOBJ object);

// ---- WinG -------------------------------------------------------------------
// WinGCreateBitmap: an 8-bit bitmap of biWidth x |biHeight| whose pixel
// memory is one plain block the program reads and writes directly; negative
// biHeight puts the top row first, positive the bottom row (DIB order). The
// colour table is copied from info (biClrUsed entries, or 256). Rows are
// biWidth rounded up to 4 bytes. The memory starts zeroed.
HBITMAP WinGCreateBitmap(HDC dc, const BITMAPINFO* info, void** bits);
// Colour table of the bitmap selected into dc; returns the entries set / got.
UINT WinGSetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
UINT WinGGetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);

// ---- DIB transfer -----------------------------------------------------------
// StretchDIBits: draws a BI_RGB DIB of 1, 4, 8 or 24 bits (bottom-up, or
// top-down with a negative height) into the bitmap selected into dc, scaled
// by pixel replication and dropping. ySrc counts rows from the picture's
// bottom for bottom-up DIBs and from its top for top-down ones. Into an
// 8-bit bitmap each source colour becomes the index of the same colour in
// the bitmap's table, the same index first, else the nearest colour.
// Returns the number of source rows, 0 on failure.
int StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc,
                  int wSrc, int hSrc, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
