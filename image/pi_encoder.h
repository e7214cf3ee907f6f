// Writing 16-colour Pi pictures into bytes in memory (pi_encoder.cpp) and a
// DibImage as a file (SavePi, pi_file.cpp).
#pragma once

#include <vector>

#include "dib_image.h"
#include "image_error.h"

// Writes the image (pixels at bits, rows of biWidth bytes, |biHeight| rows)
// to path with the comment *commentRef (none when commentRef or the string
// is null). Every row is written whole, so the picture's width is biWidth.
// 1, or 0 with *error; nothing is created when the image cannot be written
// (pixel values of 16 or more, sizes beyond 65535), and a failed write
// leaves a file already at path as it was. A picture that came from a Pi
// file (source, its facts) keeps that file's mode, aspect n:m and saver.
int SavePi(const char* const* commentRef, const BYTE* bits, const DibImage* image, const char* path,
           ImageError* error = nullptr, const PictureFacts* source = nullptr);

// The header fields a Pi file states besides size and palette.
struct PiWriteFields {
  BYTE mode = 0, n = 0, m = 0;
  const char* saver = nullptr;  // 4 bytes; null or empty: "Kova"
};

// The bytes of a 16-colour Pi file of the w x h picture at bits (rows of w
// bytes, one after the other; pixels of 16 or more refused within the first
// visibleWidth columns, written as 0 beyond them) with the colour table
// colors and the comment (none when null) into *out. 1, or 0 with *error.
int EncodePiBytes(const BYTE* bits, LONG w, LONG h, LONG visibleWidth, const RGBQUAD* colors,
                  const char* comment, const PiWriteFields& fields, std::vector<BYTE>* out,
                  ImageError* error = nullptr);
