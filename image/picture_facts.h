// What a picture decoded from bytes in memory says about itself, and where
// the decoders put its pixels. The same record backs the C interface
// (kova_codec.h) and the file loaders, which decode into a DibImage.
#pragma once

#include <cstddef>

#include "image_error.h"
#include "kernel.h"
#include "kova_codec.h"

// The C record's fields (pixels unset) and how many palette entries the
// file gave; the rest of image.palette is 0.
// pictureLeft and pictureWidth: the columns of the decoded rows the file's
// picture covers, when it is narrower than them (a MAG rectangle within the
// span it is decoded over); pictureWidth 0: all of them.
struct PictureFacts {
  KovaImage image;
  int paletteEntries;
  int32_t pictureLeft, pictureWidth;
  bool reduced;  // a true-colour picture's colours were reduced on loading
  // How far into a file with this header decoding may read, at most its
  // header and palette and the largest coded form of a picture of its size
  // and kind; 0 when the header puts its data further out than that. Where
  // reading must stay bounded (the desktop loaders) a longer file, or one
  // without a bound, is refused unread.
  uint64_t fileBound;
};

// Where a decoder writes the pixels: asked once, when the header has been
// checked and the facts are complete. Returns the first byte of the top row
// and in *stride the distance between rows (at least the width), or null when
// there is no memory. The decoder writes every pixel of every row; bytes
// between the width and the stride are left as they are.
struct PixelTarget {
  BYTE* (*rows)(void* context, const PictureFacts& facts, ptrdiff_t* stride);
  void* context;
};

// A target of null rows: the decoders stop after the header (a probe),
// which they read from the file's first bytes alone (at least
// KOVA_HEAD_BYTES of them, or the whole file): offsets and sizes beyond are
// checked only when decoding.
constexpr PixelTarget kProbeOnly = {nullptr, nullptr};
