// PNG images for the converter, in memory: 8-bit palette images out; in,
// palette and grey images of at most 8 bits as they are, every other kind
// (true colour, alpha, 16 bits, tRNS) as true colour reduced to a palette.
#pragma once

#include <string>
#include <vector>

#include "dib_image.h"

// The image's width x height pixels as a palette PNG whose palette is the
// first paletteSize (1-256) entries of its colour table; every pixel's index
// lies below paletteSize (PNG allows no other). Pixels are of 4 bits when
// paletteSize is at most 16, else of 8. Pixels of the aspect aspectN:aspectM
// (width:height, not square) are recorded in a pHYs chunk.
int EncodePng(const DibImage& image, int paletteSize, std::vector<BYTE>& png, std::string* reason,
              int aspectN = 0, int aspectM = 0);

// How a true-colour PNG becomes a palette image.
struct ColourReduction {
  uint32_t background = 0xFFFFFF;  // 0xRRGGBB under transparent pixels
  int colours = 256;               // at most this many colours (16 or 256)
  bool dither = false;             // Floyd–Steinberg when colours must go
};

// A PNG file's bytes into a new image: palette images keep their palette
// and values, grey images get a grey ramp; others are composited on the
// background, kept exactly when they have at most reduction.colours
// colours, else reduced to that many (colour_quantiser.h). biClrImportant:
// 256 when a value is 16 or more, else 16. 1 on success; 0 with the reason.
int DecodePng(const BYTE* data, size_t size, HDC hdc, DibImage* image, std::string* reason,
              const ColourReduction& reduction = {});
