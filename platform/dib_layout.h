// The one check of a packed DIB's or a BMP file's headers against the bytes
// they lie in, for every reader of bitmaps: the image decoder, BRISA's BMP
// drawing, the bitmap resources and the toolbar. Inline, so that the codec
// library, which links nothing of the platform, uses it too.
//
//   BMP file     BITMAPFILEHEADER (14 bytes): "BM", sizes, bfOffBits; then
//                a packed DIB whose rows start at bfOffBits
//   packed DIB   BITMAPINFOHEADER (biSize >= 40) or BITMAPCOREHEADER (12),
//                the colour table (RGBQUAD, core: RGBTRIPLE), then the rows:
//                bottom row first unless the height is negative, each padded
//                to 4 bytes; or an RLE8 / RLE4 stream
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gdi.h"

// Longest side read: sides pass through 16-bit arithmetic.
constexpr LONG kMaxDibSide = 32767;

// What a reader takes: the depths (bit 1 << bitCount), whether RLE streams
// and the core header are read.
struct DibRules {
  uint32_t depths;
  bool rle = false;
  bool core = false;
};
constexpr uint32_t DibDepth(int bitCount) { return 1u << bitCount; }

// A checked DIB. Offsets count from the block's first byte (the file header
// for a BMP file).
struct DibLayout {
  LONG width = 0, height = 0;  // height in rows, > 0
  bool topDown = false;
  int bitCount = 0;
  DWORD compression = BI_RGB;
  DWORD headerBytes = 0;   // 12 (core) or biSize
  int tableEntries = 0;    // stored: biClrUsed, or 2^bitCount up to 8 bits
  int entryBytes = 4;      // 3 for the core header
  size_t headerOffset = 0;  // of the info or core header
  size_t tableOffset = 0;
  size_t bitsOffset = 0;   // rows or RLE stream
  size_t bitsBytes = 0;    // from bitsOffset to the end of the block
  size_t rowBytes = 0;     // of an uncompressed row
};

enum class DibFault { kNone, kNotDib, kUnsupported, kBadHeader, kTruncated };

namespace dib_layout_detail {

template <typename T>
T ReadAt(const BYTE* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// The header at block + at and the table after it; rows are not placed.
inline DibFault CheckHeader(const BYTE* block, size_t size, size_t at, const DibRules& rules,
                            DibLayout* d) {
  constexpr DWORD kCoreBytes = sizeof(BITMAPCOREHEADER);
  if (size < at + kCoreBytes) return DibFault::kNotDib;
  const DWORD headerBytes = ReadAt<DWORD>(block + at);
  int planes;
  DWORD clrUsed = 0;
  if (headerBytes == kCoreBytes && rules.core) {
    const auto core = ReadAt<BITMAPCOREHEADER>(block + at);
    d->width = core.bcWidth;
    d->height = core.bcHeight;
    planes = core.bcPlanes;
    d->bitCount = core.bcBitCount;
    d->entryBytes = 3;
  } else if (headerBytes >= sizeof(BITMAPINFOHEADER) && headerBytes <= size - at) {
    const auto info = ReadAt<BITMAPINFOHEADER>(block + at);
    d->width = info.biWidth;
    d->height = info.biHeight;
    planes = info.biPlanes;
    d->bitCount = info.biBitCount;
    d->compression = info.biCompression;
    clrUsed = info.biClrUsed;
  } else {
    return DibFault::kNotDib;
  }
  d->headerBytes = headerBytes;
  d->headerOffset = at;
  if (planes != 1 || d->bitCount < 1 || d->bitCount > 31 || !(rules.depths & DibDepth(d->bitCount)))
    return DibFault::kUnsupported;
  const bool rle = (d->compression == BI_RLE8 && d->bitCount == 8) ||
                   (d->compression == BI_RLE4 && d->bitCount == 4);
  if (d->compression != BI_RGB && !(rules.rle && rle)) return DibFault::kUnsupported;
  if (clrUsed > 256) return DibFault::kBadHeader;
  d->tableEntries = clrUsed ? static_cast<int>(clrUsed) : d->bitCount <= 8 ? 1 << d->bitCount : 0;
  d->topDown = d->height < 0;
  const int64_t rows = d->topDown ? -static_cast<int64_t>(d->height) : d->height;
  if (d->width < 1 || rows < 1 || d->width > kMaxDibSide || rows > kMaxDibSide ||
      (rle && d->topDown))
    return DibFault::kBadHeader;
  d->height = static_cast<LONG>(rows);
  d->tableOffset = at + headerBytes;
  if (static_cast<uint64_t>(d->tableEntries) * d->entryBytes > size - d->tableOffset)
    return DibFault::kTruncated;
  d->rowBytes = (static_cast<size_t>(d->width) * d->bitCount + 31) / 32 * 4;
  return DibFault::kNone;
}

// Places the rows at bits: after the table, and all of them inside the
// block unless they are an RLE stream.
inline DibFault PlaceRows(size_t size, uint64_t bits, DibLayout* d) {
  const uint64_t tableEnd = d->tableOffset + static_cast<uint64_t>(d->tableEntries) * d->entryBytes;
  if (bits < tableEnd) return DibFault::kBadHeader;
  if (bits > size) return DibFault::kTruncated;
  d->bitsOffset = static_cast<size_t>(bits);
  d->bitsBytes = size - d->bitsOffset;
  if (d->compression == BI_RGB && static_cast<uint64_t>(d->rowBytes) * d->height > d->bitsBytes)
    return DibFault::kTruncated;
  return DibFault::kNone;
}

}  // namespace dib_layout_detail

// A packed DIB at dib (size bytes), its rows right after the colour table.
inline DibFault CheckPackedDib(const BYTE* dib, size_t size, const DibRules& rules, DibLayout* layout) {
  *layout = DibLayout{};
  DibFault fault = dib_layout_detail::CheckHeader(dib, size, 0, rules, layout);
  if (fault != DibFault::kNone) return fault;
  return dib_layout_detail::PlaceRows(
      size, layout->tableOffset + static_cast<uint64_t>(layout->tableEntries) * layout->entryBytes, layout);
}

// A BMP file at file (size bytes), its rows at bfOffBits.
inline DibFault CheckBmpFile(const BYTE* file, size_t size, const DibRules& rules, DibLayout* layout) {
  *layout = DibLayout{};
  if (size < sizeof(BITMAPFILEHEADER)) return DibFault::kNotDib;
  const auto header = dib_layout_detail::ReadAt<BITMAPFILEHEADER>(file);
  if (header.bfType != kBitmapFileType) return DibFault::kNotDib;
  DibFault fault = dib_layout_detail::CheckHeader(file, size, sizeof(BITMAPFILEHEADER), rules, layout);
  if (fault != DibFault::kNone) return fault;
  return dib_layout_detail::PlaceRows(size, header.bfOffBits, layout);
}
