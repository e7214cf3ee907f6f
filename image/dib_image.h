// The image record every picture of the viewer is held in: an 8-bit indexed
// DIB with a 256-entry colour table whose pixels live in a WinG bitmap.
#pragma once

#include "gdi.h"
#include "picture_facts.h"

// Largest picture the system decodes or creates, in pixels (width x height).
constexpr uint32_t kMaxImagePixels = 1u << 26;
// Widest picture: rows are RoundRowBytes(width) long, computed in 16 bits,
// so a wider one would get rows shorter than its width.
constexpr int32_t kMaxImageWidth = 65532;

struct DibImage {
  BITMAPINFOHEADER header;  // biHeight < 0: rows run top-down
  RGBQUAD colors[256];      // directly after header: the two form a BITMAPINFO
  HBITMAP bitmap;           // owns the pixel memory; 0 = no image
  BYTE* bits;               // first byte of row 0
  int32_t stride;           // bytes from one row to the row below, > 0
  int32_t width;            // as requested, not rounded
  int32_t height;
};

// Rows run top-down in every DibImage.
constexpr int kDibOrientation = -1;

// ((n + 3) >> 2) << 2, in 16 bits.
uint16_t RoundRowBytes(uint16_t n);

// Fills image->header for an 8-bit width x height picture (rows of
// RoundRowBytes(width)) and creates its bitmap from that header and
// image->colors, which the caller has set. On success also bits, stride,
// width and height; returns the bitmap or 0. biClrImportant is left 0.
HBITMAP CreateDibImage(HDC hdc, DibImage* image, LONG width, LONG height, int forceTopDown);

// Rewrites the last 4 header bytes and the first n colour entries in place
// into a LOGPALETTE (toLogPalette nonzero) or back into the DIB form, n being
// the colour count. Returns the LOGPALETTE's address in the palette form.
LOGPALETTE* ToggleLogPalette(DibImage* image, int toLogPalette);

// Low 16 bits: number of distinct values among the first width bytes of each
// row; high 16 bits: 1 if any of them is 16 or more.
DWORD CountColors(const BYTE* bits, LONG rows, LONG width, LONG stride);
// Whether any of the first width bytes of each row is 16 or more (the high
// half of CountColors), stopping at the first row that has one.
bool UsesHighIndexes(const BYTE* bits, LONG rows, LONG width, LONG stride);

// Deletes the image's bitmap (if any) and marks the record empty.
void ReleaseDibImage(DibImage* image);

// Decoding into a new image: the colour table from the facts' palette (the
// entries past the file's all unusedColour bytes, or left as they were for
// kKeepUnusedColours), then the bitmap, created with hdc, receives the rows
// (wholeRows: the image is RoundRowBytes(width) wide, its added columns 0).
// When decoding fails after that (created), the caller releases the image.
constexpr int kKeepUnusedColours = -1;
struct DibImageTarget {
  HDC hdc;
  DibImage* image;
  int unusedColour;
  bool wholeRows;
  bool created = false;
};
PixelTarget ToPixelTarget(DibImageTarget* target);
