// Packed DIBs and BMP files held in memory (bmp_decoder.cpp describes them).
#pragma once

#include <cstddef>

#include "dib_image.h"
#include "image_error.h"
#include "picture_facts.h"

constexpr size_t kBmpFileHeaderBytes = 14;  // "BM", file size, 0, 0, rows' offset

// Decodes a packed DIB of 4 or 8 bits per pixel, uncompressed or RLE4/RLE8:
// the facts (colors 16 when the colour table has at most 16 entries, else
// 256), then, unless target is kProbeOnly, the pixels into target's rows.
// 1, or 0 with *error.
int DecodePackedDib(const BYTE* data, size_t size, PictureFacts* facts, const PixelTarget& target,
                    ImageError* error = nullptr);
// The same for a whole BMP file: its file header, then the packed DIB.
int DecodeBmpBytes(const BYTE* data, size_t size, PictureFacts* facts, const PixelTarget& target,
                   ImageError* error = nullptr);

// A BMP file into a new image (bmp_file.cpp). 1 on success; on failure 0
// and the reason in *error.
int LoadBmpFile(const char* path, HDC hdc, DibImage* image, ImageError* error = nullptr);
