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
struct SIZE {
  int16_t cx, cy;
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

// The records below keep Win16's member order and widths; none is stored
// in a file, so they have natural alignment.

// LOGFONT, Win16 layout: 16-bit numbers, a 32-byte CP932 face name.
constexpr int LF_FACESIZE = 32;
struct LOGFONT {
  int16_t lfHeight;  // > 0: cell height in pixels (internal leading included)
  int16_t lfWidth, lfEscapement, lfOrientation, lfWeight;
  BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet;
  BYTE lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
// BITMAP, Win16 layout, as GetObject fills it.
struct BITMAP {
  int16_t bmType;  // always 0
  int16_t bmWidth, bmHeight;
  int16_t bmWidthBytes;  // bytes per row, rows padded to 4 bytes
  BYTE bmPlanes, bmBitsPixel;
  void* bmBits;  // the pixel memory (top row first when the bitmap is top-down)
};
// TEXTMETRIC, Win16 layout.
struct TEXTMETRIC {
  int16_t tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading;
  int16_t tmAveCharWidth, tmMaxCharWidth, tmWeight;
  BYTE tmItalic, tmUnderlined, tmStruckOut, tmFirstChar, tmLastChar, tmDefaultChar,
      tmBreakChar, tmPitchAndFamily, tmCharSet;
  int16_t tmOverhang, tmDigitizedAspectX, tmDigitizedAspectY;
};
static_assert(sizeof(LOGFONT) == 50);

constexpr WORD kBitmapFileType = 0x4D42;  // "BM"

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

// Stock objects (GetStockObject); never deleted.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_PALETTE = 15;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Font weights and character sets.
constexpr int16_t FW_NORMAL = 400;
constexpr int16_t FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;

// GetPixel / SetPixel failure value.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// GetDeviceCaps indexes and RASTERCAPS bits.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;

// Largest pixel block a bitmap may have; larger requests fail.
constexpr DWORD kMaxBitmapBytes = 512u << 20;

// ---- Device contexts and objects --------------------------------------------
// WinGCreateDC / CreateCompatibleDC: a memory DC holding a 1 x 1 default
// bitmap until another is selected. The reference DC is ignored.
HDC WinGCreateDC();
HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);
// SelectObject: selects a bitmap (memory DCs only), pen, brush or font;
// returns the object of that kind selected before, or 0 on failure. Every DC
// starts with the stock black pen, white brush, system font and default
// palette. Palettes are selected with SelectPalette.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// DeleteObject: frees the object (a bitmap's pixel memory with it). Stock
// objects and objects still selected into a DC are not deleted (FALSE).
BOOL DeleteObject(HGDIOBJ object);
// GetStockObject: one of the stock object indexes above, or 0.
HGDIOBJ GetStockObject(int index);
// CreatePen: PS_SOLID (width 0 or 1: one pixel) or PS_NULL; 0 otherwise.
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
// CreateFontIndirect: the font is the LOGFONT itself; glyphs come from the
// text rasterizer (gdi/gdi_objects.h).
HFONT CreateFontIndirect(const LOGFONT* font);
// CreateCompatibleBitmap: a 32-bit top-down bitmap of w x h, zeroed; 0 when
// it cannot be made. The reference DC is ignored.
HBITMAP CreateCompatibleBitmap(HDC reference, int width, int height);
// GetObject: fills a BITMAP (bitmaps), a LOGFONT (fonts) or a WORD entry
// count (palettes) with at most size bytes; returns the bytes written, 0 on
// failure (also for a bitmap whose measures do not fit BITMAP's fields).
int GetObject(HGDIOBJ object, int size, void* buffer);

// ---- DC attributes ----------------------------------------------------------
// Each returns the previous value (0 or CLR_INVALID for an invalid DC).
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);

// ---- Drawing ------------------------------------------------------------------
// Every primitive clips to the DC's clip rectangle and to its bitmap. A
// COLORREF drawn into an 8-bit bitmap becomes the nearest colour of the
// bitmap's table.
// MoveTo: sets the current position; returns the old one, x in the low word
// and y in the high word.
DWORD MoveTo(HDC dc, int x, int y);
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
// LineTo: draws with the pen from the current position to (x, y), leaving
// out the end point, and moves the current position there.
BOOL LineTo(HDC dc, int x, int y);
// Rectangle: the pen's outline on columns left and right - 1 and rows top
// and bottom - 1, the inside filled with the brush.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// RoundRect: Rectangle with corners rounded by ellipses of w x h.
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int w, int h);
// FillRect: fills left..right-1 x top..bottom-1 with the brush; the pen is
// not used.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// SetPixel: returns the colour set, CLR_INVALID outside the clip.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
// GetPixel: the colour at (x, y), CLR_INVALID outside the clip.
COLORREF GetPixel(HDC dc, int x, int y);

// ---- Blits ----------------------------------------------------------------------
// BitBlt / StretchBlt (SRCCOPY only) between the bitmaps of two DCs, 8 or 32
// bits each: 8 -> 8 copies indexes unchanged, 8 -> 32 maps through the
// source's table, 32 -> 8 takes the nearest colour. StretchBlt scales by
// replicating and dropping pixels. Source and destination may be one bitmap
// and overlap: the source is read as it was before the call.
BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx,
                int scy, DWORD rop);

// ---- Text -------------------------------------------------------------------------
// TextOut: count CP932 bytes with (x, y) the top-left of the first
// character cell; a double-byte character cut by count is left out. OPAQUE
// mode fills the text box with the background colour first. Draws nothing
// without a text rasterizer.
BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
// GetTextExtent: width in the low word, height in the high word; 0 without
// a rasterizer.
DWORD GetTextExtent(HDC dc, const char* text, int count);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);

// ---- Palettes and device capabilities -------------------------------------------
HPALETTE CreatePalette(const LOGPALETTE* palette);
// SelectPalette: returns the palette selected before, 0 on failure.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
// RealizePalette: copies the DC's palette into the system palette; returns
// the number of entries that changed (always 0 on a true-colour device).
UINT RealizePalette(HDC dc);
// GetSystemPaletteEntries: copies count entries of the system palette from
// start; returns the number copied (0 on a true-colour device).
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
int GetDeviceCaps(HDC dc, int index);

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
// WinGBitBlt / WinGStretchBlt: BitBlt / StretchBlt from the bitmap selected
// into the WinG DC src.
BOOL WinGBitBlt(HDC dest, int xDest, int yDest, int width, int height, HDC src, int xSrc,
                int ySrc);
BOOL WinGStretchBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, HDC src, int xSrc,
                    int ySrc, int wSrc, int hSrc);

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
// SetDIBitsToDevice: draws cx x cy pixels of a BI_RGB DIB of 4, 8 or 24
// bits 1:1 at (xDest, yDest). bits holds scanLines rows starting with DIB row
// startScan (rows counted from the bottom of a bottom-up DIB); ySrc counts
// from the bottom of a bottom-up DIB too. Rows outside the supplied ones are
// not drawn. Returns scanLines, 0 on failure.
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, int cx, int cy, int xSrc, int ySrc,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage);
