// True-colour pictures to palette indexes: exact when the picture has few
// enough colours, else a median-cut palette refined by k-means, with or
// without Floyd–Steinberg error diffusion.
#pragma once

#include <cstddef>
#include <cstdint>

// A true-colour picture: rows of width pixels of 3 bytes (red, green,
// blue), stride bytes apart, top row first.
struct TrueColourPicture {
  const uint8_t* rgb;
  ptrdiff_t stride;
  int32_t width, height;
};

// The number of distinct colours of the picture, counted up to limit + 1.
int CountTrueColours(const TrueColourPicture& picture, int limit);

// Gives every pixel an index into a palette of at most maxColours (2..256)
// entries, written to out (rows outStride bytes apart) and palette. When
// the picture has at most maxColours colours the palette is those colours,
// in the order they first appear, and no pixel changes; else it is chosen
// by median cut and refined by k-means, and each pixel takes the nearest
// entry (dither: of its colour plus the error diffused from the pixels
// before it). Returns the number of palette entries, 0 when there is no
// memory.
int QuantiseColours(const TrueColourPicture& picture, int maxColours, bool dither,
                    uint8_t palette[256][3], uint8_t* out, ptrdiff_t outStride);
