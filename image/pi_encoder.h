// Writing a DibImage as a 16-colour Pi file.
#pragma once

#include "dib_image.h"
#include "image_error.h"

// Writes the image (pixels at bits, rows of biWidth bytes, |biHeight| rows)
// to path with the comment *commentRef (none when commentRef or the string
// is null). Every row is written whole, so the picture's width is biWidth.
// 1, or 0 with *error; nothing is created when the image cannot be written
// (pixel values of 16 or more, sizes beyond 65535), and a failed write
// leaves a file already at path as it was.
int SavePi(const char* const* commentRef, const BYTE* bits, const DibImage* image, const char* path,
           ImageError* error = nullptr);
