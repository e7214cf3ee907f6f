// True-colour BMP files (24 or 32 bits per pixel), which the indexed
// pictures of the system hold only once their colours are reduced: read
// into rows of red, green, blue, then made a palette image, exactly when the
// picture has few enough colours (colour_quantiser.h).
#pragma once

#include <cstddef>
#include <vector>

#include "dib_image.h"
#include "image_error.h"

// A BMP file's bytes as a true-colour picture: rows of width red, green,
// blue bytes, top row first. Uncompressed 24- and 32-bit files, and 32-bit
// ones whose bit fields are the usual red, green, blue bytes; the fourth
// byte of a 32-bit pixel is not read. 1, or 0 with *error (kNotBmp:
// not a BMP file; kUnsupported: another depth or compression).
int ReadTrueColourBmp(const BYTE* data, size_t size, std::vector<BYTE>* rgb, LONG* width, LONG* height,
                      ImageError* error = nullptr);

// A new image of the true-colour picture with at most maxColours (2..256)
// colours: its own when it has no more, else reduced (dither: with error
// diffusion). *reduced says which; biClrImportant is 16 or 256.
int TrueColourImage(const std::vector<BYTE>& rgb, LONG width, LONG height, int maxColours, bool dither,
                    HDC hdc, DibImage* image, bool* reduced, ImageError* error = nullptr);

// The true-colour BMP file at path as a new image of at most 256 colours.
int LoadTrueColourBmpFile(const char* path, HDC hdc, DibImage* image, bool* reduced,
                          ImageError* error = nullptr);
