// Smooth enlargement of 16-colour pictures: a box of bw x bh source pixels
// becomes dw x dh pixels (bw < dw <= 2 bw - 1, bh < dh <= 2 bh - 1) by
// inserting averaged columns and rows, spread evenly between the source
// samples. Source pixels keep their exact palette colour; every inserted
// pixel is a per-channel average rounded down.
//
// The picture is produced in 24-bit bands of at most 64 KB, built bottom-up
// in one work block and handed to SetDIBitsToDevice, so no buffer of the
// whole enlarged picture is needed. The work block:
//
//   offset 0       band header (BITMAPINFOHEADER, 24 bits, biHeight = band rows)
//   offset 40      band rows, bottom row first, at most 65,240 bytes
//   offset 65536   enlargement state (SmoothState)
//   after it       colour copies (SmoothColors): 16 colours, packed, avg2 table
//   offset 69632   column step table, bw bytes (at most 4096)
//   offset 73728   row step table, bh bytes (at most 12288), bottom row first
//   size 86016
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform.h"

constexpr size_t kSmoothBlockBytes = 86016;
constexpr size_t kSmoothBandOffset = sizeof(BITMAPINFOHEADER);
constexpr size_t kSmoothBandBytes = 65240;
constexpr size_t kSmoothStateOffset = 65536;
constexpr size_t kSmoothColumnStepOffset = 69632;
constexpr size_t kSmoothRowStepOffset = 73728;
constexpr int32_t kSmoothMaxColumns = kSmoothRowStepOffset - kSmoothColumnStepOffset;
constexpr int32_t kSmoothMaxRows = kSmoothBlockBytes - kSmoothRowStepOffset;

// The part of a picture to enlarge and the size it becomes.
struct SmoothPicture {
  const BYTE* bits;       // row 0 of the picture, rows top-down
  int32_t stride;         // bytes from one row to the row below, > 0
  int32_t left, top;      // the box's top-left pixel
  int32_t bw, bh;         // the box's size
  const RGBQUAD* colors;  // the first 16 entries are used
  int32_t dw, dh;         // the enlarged size
};

// Where the next band's source rows are: kept in the work block.
struct SmoothState {
  const BYTE* source;  // left pixel of the next source row (from the bottom up)
  int32_t stride;
  int32_t bw, bh;
  int32_t rowBytes;   // of one band row: RoundRowBytes(3 dw)
  int32_t bandLimit;  // rows a band may hold
  int32_t rowsLeft;   // source rows not yet in a band
};

// The colours every pixel is looked up in.
struct SmoothColors {
  RGBQUAD single[16];      // blue, green, red, 0
  uint32_t packed[16];     // blue << 20 | green << 10 | red: four sum without overflow
  RGBQUAD avg2[16][16];    // per-channel average of two colours, rounded down
};

// Entry i (i < n - 1) is 1 when one sample is inserted after source sample
// i going from n to m samples (n <= m <= 2 n - 1), else 0; entry n - 1 is 0.
// The m - n ones are spread evenly: f(i) = i (m - 1) / (n - 1), rounded
// down, and entry i is 1 where f steps by 2.
void BuildStepTable(BYTE* table, int32_t n, int32_t m);

// 1 when the picture's sizes can be enlarged through the work block: both
// directions enlarged within 2 n - 1 and the step tables within their room.
int SmoothEnlargeFits(int32_t bw, int32_t bh, int32_t dw, int32_t dh);

// Sets a zeroed work block up for the picture: header, state, colours and
// step tables. 0 when the sizes do not fit (SmoothEnlargeFits).
int BeginSmoothEnlarge(BYTE* block, const SmoothPicture& picture);

// Builds the next band from the bottom up into the block and sets the
// header's biHeight to its row count; returns that count, 0 when the
// picture is complete.
int NextSmoothBand(BYTE* block);

// Draws the enlarged picture with its top-left corner at (x, y), band by
// band from the bottom up. 0 when the work block could not be allocated or
// the sizes do not fit; nothing is drawn then.
int DrawSmoothEnlarged(HDC hdc, const SmoothPicture& picture, int x, int y);
