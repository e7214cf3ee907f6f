// PNG images for the converter, in memory: 8-bit palette images out, palette
// and grey images of at most 8 bits in. Other kinds are refused, never
// reduced.
#pragma once

#include <string>
#include <vector>

#include "dib_image.h"

// The image's width x height pixels as an 8-bit palette PNG whose palette
// is the first paletteSize (1-256) entries of its colour table.
int EncodePng(const DibImage& image, int paletteSize, std::vector<BYTE>& png, std::string* reason);

// A PNG file's bytes into a new image with the same pixel values: palette
// images keep their palette, grey images get a grey ramp. 1 on success; 0
// with the reason ("PNG is 24-bit", "PNG has an alpha channel", ...).
int DecodePng(const BYTE* data, size_t size, HDC hdc, DibImage* image, std::string* reason);
