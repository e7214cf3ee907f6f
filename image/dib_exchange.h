// Conversions between packed DIBs (BMP file contents, the clipboard's
// CF_DIB) and DibImage.
#pragma once

#include "dib_image.h"
#include "image_error.h"

// A packed DIB (BITMAPINFOHEADER or BITMAPCOREHEADER, colour table, rows) of
// 4 or 8 bits per pixel, uncompressed (bottom-up or top-down) or RLE4/RLE8,
// into a new image whose indexes are the source's. The block is locked for
// the call; the caller keeps it. 1 on success, 0 on failure.
int DibImageFromPackedDib(HGLOBAL dib, HDC hdc, DibImage* image, ImageError* error = nullptr);
// What the clipboard holds into a new image: a DibImageFromPackedDib
// picture, or a 24- or 32-bit one (uncompressed, or 32 bits with the
// standard colour masks) with its colours as the palette when it has at
// most 256, else reduced to 256 (colour_quantiser.h); biClrImportant 16
// when at most 16 entries are used, else 256. 1 on success, 0 on failure.
int DibImageFromClipboardDib(HGLOBAL dib, HDC hdc, DibImage* image, ImageError* error = nullptr);
// The inclusive rectangle of image as a bottom-up packed DIB with all 256
// colour entries, in a new moveable zeroed block; 0 on failure or when the
// rectangle does not lie inside the image.
HGLOBAL BuildClipboardDib(const DibImage* image, int left, int top, int right, int bottom);
