// Thumbnails for the desktop's file managers (the freedesktop thumbnailer
// convention): a MAG, Pi or BMP file, recognised by its signature, scaled to
// fit a square box and written as a true-colour PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kova_codec.h"

// A true-colour picture: width x height pixels of red, green, blue, top row
// first, rows packed.
struct RgbPicture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// The width and height that fit within size x size keeping the picture's
// aspect (at least 1 x 1); a picture that already fits keeps its size.
void FitWithin(int32_t width, int32_t height, int32_t size, int32_t* fitWidth,
               int32_t* fitHeight);

// The picture scaled to width x height: each output pixel is the mean of
// the source pixels it covers, weighted by how much of each it covers.
RgbPicture ScalePicture(const KovaImage& image, int32_t width, int32_t height);

// Reads the file at the host path in, scales it to fit within size x size
// and writes it as a PNG into the file at the host path out itself (made
// when missing), which a failed write leaves empty. 1 on success; 0 with a
// short reason.
int WriteThumbnail(const char* in, const char* out, int32_t size, std::string* reason);
